/*
 * Converts preset lists between records in memory and text values in a settings file. Reading goes
 * from ReadSection, which fetches the numbered keys, through a FromText function that splits each
 * value into fields by position; writing runs the same way back through ToText and WriteSection.
 * ReadCommon and CommonFields hold the shared first five fields and must keep the same order.
 * DefaultLabelProperties and CurrentStyle supply the fallbacks with the values they have at the
 * moment of reading, so they should be set up before the lists are loaded.
 */
#include "app/layerpanel/PresetLayers.h"

#include "app/mainwindow/TFormMain.h"
#include "core/base/Files.h"
#include "core/base/IniFiles.h"
#include "core/remote/RemoteNames.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"

#include <QStringList>
#include <exception>

namespace {

// The spaces belong to the separator, so "a**b" stays one field. Nothing is escaped: a field must
// not contain this text, or the fields after it shift.
const QString Separator = QStringLiteral(" ** ");
const QString PreLayersSection = QStringLiteral("PreLayers");
const QString PreSetsSection = QStringLiteral("PreSets");
constexpr int MinFields = 5;

QString ItemKey(int N)
{
    return QStringLiteral("Item") + QString::number(N);
}

QString Flag(bool On)
{
    return On ? QStringLiteral("1") : QStringLiteral("0");
}

// Fields 1 to 5, shared by both kinds of item.
void ReadCommon(const QStringList& Fields, TPreSetInfo& Item)
{
    // The five fields are indexed without a check; callers must have compared the count with
    // MinFields.
    Item.Name = Fields[0];
    // Lists written on Windows hold "\" separators; a remote pseudo name keeps its own.
    Item.FileName = IsRemoteFileName(Fields[1])
                        ? Fields[1]
                        : QString(Fields[1]).replace(QLatin1Char('\\'), QLatin1Char('/'));
    Item.Description = Fields[2];
    Item.OnToolbar = Fields[3] == QLatin1String("1");
    // Text without a leading number gives icon 0.
    Item.IconIndex = LeadingNumber(Fields[4]).value_or(0);
}

QStringList CommonFields(const TPreSetInfo& Item)
{
    return {Item.Name, Item.FileName, Item.Description, Flag(Item.OnToolbar),
            QString::number(Item.IconIndex)};
}

// A remote table's pseudo name rebuilt without a password (older names may carry one).
QString WithoutPassword(const QString& FileName)
{
    if (!IsRemoteFileName(FileName))
        return FileName;
    TRemoteConnection connection;
    QString table;
    bool withPassword = false;
    RemoteConnectionFromFileName(FileName, connection, table, withPassword);
    QString name;
    RemoteConnectionToFileName(connection, table, withPassword, name);
    return name;
}

template <typename T>
QList<T> ReadSection(const QString& IniFile, const QString& Section,
                     std::optional<T> (*FromText)(const QString&))
{
    QList<T> items;
    // An empty value ends the loop, while a value that does not parse is merely skipped. With
    // Item0 and Item2 good, Item1 malformed and Item3 missing, the result has two items, the
    // second taken from Item2, so a list index need not equal the key number.
    for (int n = 0; n < PresetMaxCount; ++n) {
        const QString value = IniReadString(IniFile, Section, ItemKey(n), QString());
        if (value.isEmpty())
            break;
        if (std::optional<T> item = FromText(value))
            items << *item;
    }
    return items;
}

template <typename T>
bool WriteSection(const QString& IniFile, const QString& Section, const QList<T>& Items,
                  QString (*ToText)(const T&))
{
    QList<QPair<QString, QString>> values;
    // Keys are numbered afresh from 0 without gaps, which reading relies on because it stops at
    // the first missing key.
    for (int n = 0; n < Items.size() && n < PresetMaxCount; ++n)
        values.append({ItemKey(n), ToText(Items[n])});
    // Replacing the whole section also removes old keys: after a list shrinks from five items to
    // three, a leftover Item3 would otherwise be read back.
    return IniReplaceSection(IniFile, Section, values);
}

} // namespace

QString PresetNameOf(const QString& FileName)
{
    return ExtractFileTitle(FileName, true);
}

TPreLayerInfo NewPreLayer(const QString& FileName, bool ReadOnly)
{
    TPreLayerInfo item;
    item.Name = PresetNameOf(FileName);
    item.FileName = FileName;
    item.Description = item.Name;
    item.OnToolbar = true;
    item.IconIndex = 0;
    item.ReadOnly = Flag(ReadOnly);
    item.Labelled = QStringLiteral("0");
    item.LabelProperties = DefaultLabelProperties;
    return item;
}

TPreSetInfo NewPreSet(const QString& FileName)
{
    TPreSetInfo item;
    item.Name = PresetNameOf(FileName);
    item.FileName = FileName;
    // The tool bar flag and the icon keep the defaults of the structure, true and 0.
    item.Description = item.Name;
    return item;
}

std::optional<TPreSetInfo> PreSetFromText(const QString& Value)
{
    const QStringList fields = Value.split(Separator);
    // "A ** B ** C ** 1" has four fields and is refused; with " ** 0" added it has five and is
    // accepted. Further fields are ignored for a set.
    if (fields.size() < MinFields)
        return std::nullopt;
    TPreSetInfo item;
    ReadCommon(fields, item);
    return item;
}

std::optional<TPreLayerInfo> PreLayerFromText(const QString& Value)
{
    const QStringList fields = Value.split(Separator);
    if (fields.size() < MinFields)
        return std::nullopt;
    TPreLayerInfo item;
    ReadCommon(fields, item);
    // Fields beyond the fifth are optional, so a value with just the common five loads as a layer
    // that is neither read-only nor labelled.
    item.ReadOnly = fields.size() > 5 ? fields[5] : QStringLiteral("0");
    item.Labelled = fields.size() > 6 ? fields[6] : QStringLiteral("0");
    item.LabelProperties = DefaultLabelProperties;
    if (fields.size() > 7) {
        try {
            TextToLabelProperties(fields[7], DefaultLabelProperties, item.LabelProperties);
        } catch (const std::exception&) {
            // The conversion may have altered part of the properties before it threw, so the
            // defaults are assigned again in full.
            item.LabelProperties = DefaultLabelProperties;
        }
    }
    if (fields.size() > 8) {
        engine::Style style = CurrentStyle;
        try {
            TextToStyle(fields[8], &CurrentStyle, style);
        } catch (const std::exception&) {
            style = CurrentStyle;
        }
        // Set after the label properties, so the style from the ninth field replaces whatever
        // style they carried.
        item.LabelProperties.SetStyle(style);
    }
    return item;
}

QString PreSetToText(const TPreSetInfo& Item)
{
    return CommonFields(Item).join(Separator);
}

QString PreLayerToText(const TPreLayerInfo& Item)
{
    QStringList fields = CommonFields(Item);
    // Index 1 is the file name in the order of CommonFields; just the written text changes, not
    // the item.
    fields[1] = WithoutPassword(Item.FileName);
    fields << Item.ReadOnly << Item.Labelled;
    // An item that is not labelled is written with "-", so its label properties are not kept,
    // apart from the style, which has its own field.
    QString labels = QStringLiteral("-");
    // A label text that cannot be written (a field name with ",") keeps the defaults on reading.
    if (Item.Labelled == QLatin1String("1") && !LabelPropertiesToText(Item.LabelProperties, labels))
        labels = QStringLiteral("-");
    QString style;
    if (!StyleToText(Item.LabelProperties.Style(), StylePartAll, style))
        style.clear();
    // Five common fields, two flags and these two make nine, matching the indexes 0 to 8 in
    // PreLayerFromText. The placeholders keep the style in ninth place even when there is no label
    // text.
    fields << labels << style;
    return fields.join(Separator);
}

QList<TPreLayerInfo> ReadPreLayers(const QString& IniFile)
{
    return ReadSection<TPreLayerInfo>(IniFile, PreLayersSection, &PreLayerFromText);
}

QList<TPreSetInfo> ReadPreSets(const QString& IniFile)
{
    return ReadSection<TPreSetInfo>(IniFile, PreSetsSection, &PreSetFromText);
}

bool WritePreLayers(const QString& IniFile, const QList<TPreLayerInfo>& Items)
{
    return WriteSection<TPreLayerInfo>(IniFile, PreLayersSection, Items, &PreLayerToText);
}

bool WritePreSets(const QString& IniFile, const QList<TPreSetInfo>& Items)
{
    // Sets and layers have separate sections, so each list can be saved without rewriting the
    // other.
    return WriteSection<TPreSetInfo>(IniFile, PreSetsSection, Items, &PreSetToText);
}
