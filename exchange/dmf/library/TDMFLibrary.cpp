/*
 * Keeps a list of catalogue layers, each with a style and a fill setting held as text, and creates
 * tables for them. The constructor fills the list from the standard catalogue; LoadStyles and
 * SaveStyles move the texts between the list and the library file. LinkMap ties items to the
 * layers of a map and works out their table fields, which CreateLayerTable needs later. The texts
 * are parsed only when a style or its flags are asked for. Items are found by name regardless of
 * case. Methods that return false leave the reason in LastMessage, which is shared rather than
 * kept per library object.
 */
#include "exchange/dmf/library/TDMFLibrary.h"

#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "core/tables/TableFiles.h"
#include "engine/Fields.h"
#include "engine/support/Cp1251.h"
#include "engine/support/FileNoCase.h"
#include "exchange/dmf/file/EDmfError.h"
#include "exchange/dmf/library/DmfLayerFileName.h"
#include "exchange/dmf/library/DmfStandardCatalogue.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TVectorMap.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardItemModel>

// When set, SaveStyles calls it with the item's index before writing each line; a false result
// ends the save as a failed write would.
bool (*DmfLibraryWriteStepHook)(int Entry) = nullptr;

namespace {

// The DMF layer kinds that have tables, and the table kind of each.
bool tableKindOfLayer(int LayerKind, TDmfTableKind& Kind)
{
    switch (LayerKind) {
    case 1:
    case 2:
        Kind = TDmfTableKind::LinesRegions;
        return true;
    case 4:
        Kind = TDmfTableKind::Symbols;
        return true;
    case 12:
        Kind = TDmfTableKind::Mixed;
        return true;
    default:
        // Kind keeps the caller's value here.
        return false;
    }
}

// The sidecar's TablePreferObj of a table kind; empty for a table not linked.
QString preferredObjects(TDmfTableKind Kind)
{
    switch (Kind) {
    case TDmfTableKind::LinesRegions:
        return QStringLiteral("10");
    case TDmfTableKind::Symbols:
        return QStringLiteral("1");
    case TDmfTableKind::Mixed:
        return QStringLiteral("0");
    case TDmfTableKind::NotLinked:
        break;
    }
    return {};
}

// CurrentStyle with the members the library's two styles share; the line style, the text size
// and the symbol character are the caller's.
engine::Style libraryStyle(int LineStyle, int TextSize, int SymbolCharacter)
{
    // Members not set below keep the values CurrentStyle has at the moment of the call.
    engine::Style s = CurrentStyle;
    s.SetLineColor(0);
    s.SetLineStyle(LineStyle);
    s.SetLineWidthUnit(0);
    s.SetLineWidth(1);
    s.SetRegionColor(0);
    s.SetRegionPattern(0);
    s.SetRegionTransparent(true);
    s.SetRegionBackColor(0xFFFFFF);
    // The border repeats the line's values, so these calls must follow the line setters above.
    s.SetRegionBorderColor(s.LineColor());
    s.SetRegionBorderStyle(s.LineStyle());
    s.SetRegionBorderWidthUnit(s.LineWidthUnit());
    s.SetRegionBorderWidth(s.LineWidth());
    s.SetTextFontName(QStringLiteral("Arial"));
    s.SetTextFontSize(TextSize);
    s.SetTextFontBold(false);
    s.SetTextFontItalic(false);
    s.SetTextFontUnderline(false);
    s.SetTextFontStrikeOut(false);
    s.SetTextFontColor(0);
    s.SetSymbolType(0);
    s.SetSymbolFontName(QStringLiteral("Map Symbols"));
    s.SetSymbolFontSize(14);
    s.SetSymbolFontColor(0);
    s.SetSymbolCharacter(SymbolCharacter);
    return s;
}

QString linkError(const QString& FileName, const QString& Detail)
{
    return QStringLiteral("Ошибка загрузки связанного DMF \"") + FileName + QStringLiteral("\". Подробно: ") +
           Detail;
}

// The name, style text and fill text of a library line: split at its last two "=".
void splitLibraryLine(const QString& Line, QString& Name, QString& Style, QString& Fill)
{
    // Searched from the end because a name may itself hold "=": "a=b=S=F" gives the name "a=b",
    // the style "S" and the fill "F". With a single "=" there is no fill text.
    const qsizetype last = Line.lastIndexOf(QLatin1Char('='));
    if (last < 0) {
        Name = Line;
        Style.clear();
        Fill.clear();
        return;
    }
    // With last at 0 the search would start at -1, which lastIndexOf takes as the end of the
    // string, and the same "=" would be found again.
    const qsizetype before = last > 0 ? Line.lastIndexOf(QLatin1Char('='), last - 1) : -1;
    if (before < 0) {
        Name = Line.left(last);
        Style = Line.mid(last + 1);
        Fill.clear();
        return;
    }
    Name = Line.left(before);
    Style = Line.mid(before + 1, last - before - 1);
    Fill = Line.mid(last + 1);
}

// The plan system of the catalogue tables: metres, bounded as Bounds says when it is defined.
mxProjection planProjection(const mxCBounds& Bounds)
{
    mxProjection plan;
    plan.Params = QStringLiteral("0,7");
    ParseProjectionParams(plan.Params, plan.CoordSys);
    // Set after the parse, so that nothing it puts into CoordSys can replace the bounds.
    if (Bounds.Defined)
        plan.CoordSys.Bounds = Bounds;
    return plan;
}

void writeSidecarFile(const QString& TableFile, TDmfTableKind Kind)
{
    // Swaps the last suffix of the table's name: "roads.tab" and a bare "roads" both give
    // "roads.aaa".
    QString sidecar = TableFile;
    const QFileInfo info(TableFile);
    if (!info.suffix().isEmpty())
        sidecar.chop(info.suffix().size());
    else
        sidecar += QLatin1Char('.');
    sidecar += QStringLiteral("aaa");
    QByteArray bytes = "[PROPERTY]\r\n";
    const QString prefer = preferredObjects(Kind);
    if (!prefer.isEmpty())
        bytes += "TablePreferObj=" + prefer.toLatin1() + "\r\n";
    // The sidecar only narrows what may be drawn on the table: a failure to write it is ignored.
    QSaveFile file(sidecar);
    // Without the commit QSaveFile drops what was written, so a partial sidecar never appears.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
}

} // namespace

bool DmfTableKindOf(int LayerKind, TDmfTableKind& Kind)
{
    return tableKindOfLayer(LayerKind, Kind);
}

void WriteDmfTableSidecar(const QString& TableFile, TDmfTableKind Kind)
{
    writeSidecarFile(TableFile, Kind);
}

// Both styles are built from CurrentStyle as it stands now and do not follow later changes.
// BaseStyle backs the lookup by index, FallbackStyle the lookup by name when the caller gives no
// base. The style library is not read here; that takes a call to LoadStyles.
TDMFLibrary::TDMFLibrary()
    : LibraryFile(engine::FindFileNoCase(GlobalVar.Settings.AppDir, QStringLiteral("dmflib.dat"))),
      BaseStyle(libraryStyle(0, 8, 32)), FallbackStyle(libraryStyle(1, 14, 42)), Projection(DefaultProjection)
{
    LoadCatalogue();
}

void TDMFLibrary::LoadCatalogue()
{
    const QStringList& rows = DmfStandardCatalogue();
    // Starts the whole list over: styles, fill texts and links are dropped, as are the items
    // LinkMap added.
    Items.assign(std::size_t(rows.size()), TDMFLibItem());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        TDMFLibItem& item = Items[std::size_t(i)];
        QString code, name;
        SplitPair(rows[i], code, name, QStringLiteral("-"));
        if (code.startsWith(QLatin1Char('*'))) {
            item.Group = QLatin1Char('*');
            code.remove(0, 1);
        }
        item.Code = code;
        item.Name = name;
        item.LayerIndex = -1;
    }
}

// Gives each layer that can have a table its item in the list, adding one when the name is new.
// Service layers and kinds without a table are passed over. Items of layers that this map lacks
// keep their earlier links.
bool TDMFLibrary::LinkMap(const TVectorMap& Map)
{
    LastMessage.clear();
    try {
        for (int i = 0; i < Map.LayerCount(); ++i) {
            const TMapLayer& layer = *Map.Layers(i);
            TDmfTableKind kind = TDmfTableKind::NotLinked;
            if (layer.ServiceNo != 0 || !tableKindOfLayer(layer.Kind, kind))
                continue;
            // An added item gets this same cleaned name, so linking the map again finds it instead
            // of adding another.
            const QString name = MakeDmfLayerFileName(layer.Name);
            int index = IndexOfName(name);
            if (index < 0) {
                TDMFLibItem added;
                added.Code = QString::number(layer.Id);
                added.Name = name;
                Items.push_back(added);
                index = Count() - 1;
            }
            // Taken only after the push_back, which may move the items in memory.
            TDMFLibItem& item = Items[std::size_t(index)];
            // When two layers come to the same name, the later one's index, kind and fields stay.
            item.LayerIndex = i;
            item.TableKind = kind;
            // The three lists run in parallel: position n in each belongs to the same table field.
            // They are emptied first, so that linking again does not append to the old fields.
            item.FieldNames.clear();
            item.ParamNames.clear();
            item.ParamIndexes.clear();
            for (int j = 0; j < layer.ParamCount(); ++j) {
                const QString paramName = layer.Params(j)->Name;
                QString field = MakeValidFieldName(paramName);
                // Numbered from one: a third parameter without a usable name becomes "поле3".
                if (field.isEmpty())
                    field = QStringLiteral("поле") + QString::number(j + 1);
                item.FieldNames << field;
                item.ParamNames << paramName;
                item.ParamIndexes << j;
            }
            // A layer without parameters still gets one field, "id"; the index -1 marks that no
            // parameter stands behind it.
            if (item.FieldNames.isEmpty()) {
                item.FieldNames << QStringLiteral("id");
                item.ParamNames << QString();
                item.ParamIndexes << -1;
            }
        }
    } catch (const std::exception& e) {
        LastMessage = linkError(Map.FileName, QString::fromStdString(e.what()));
        // Items handled before the failure keep their new links, and Linked stays as it was.
        return false;
    }
    Linked = true;
    return true;
}

bool TDMFLibrary::LoadLinkedDmf(const QString& FileName)
{
    LastMessage.clear();
    if (!QFileInfo(FileName).isFile()) {
        LastMessage = linkError(FileName, QStringLiteral("Файл не существует."));
        return false;
    }
    // The layers and their parameters are linked; the objects are not needed.
    TVectorMap map;
    try {
        map.LoadWithoutObjects(FileName);
    } catch (const EDmfError& e) {
        // EDmfError is a std::exception too, so its handler must come first for its own text to be
        // used.
        LastMessage = linkError(FileName, e.Text());
        return false;
    } catch (const std::exception& e) {
        LastMessage = linkError(FileName, QString::fromStdString(e.what()));
        return false;
    }
    // The items take over names and indexes but no pointers into the map, so it may end with this
    // function.
    return LinkMap(map);
}

bool TDMFLibrary::LoadStyles()
{
    LastMessage.clear();
    QFile file(LibraryFile);
    // A missing library is no error: the items simply keep the texts they have.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        LastMessage =
            QStringLiteral("Ошибка загрузки файла библиотеки стилей DMF \"dmflib.dat\". Подробно: ") +
            file.errorString();
        return false;
    }
    const QStringList lines = engine::Cp1251Decode(file.readAll()).split(QLatin1Char('\n'));
    // The first entry of each name, as IndexOfName finds it, without a pass over the list per line.
    QHash<QString, int> first;
    // Runs backwards because insert replaces an earlier value: for a name at 3 and 7, index 7 goes
    // in first and 3 then takes its place.
    for (int i = Count() - 1; i >= 0; --i)
        first.insert(Items[std::size_t(i)].Name.toCaseFolded(), i);
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        QString name, style, fill;
        splitLibraryLine(line, name, style, fill);
        // A line without a style is skipped whole, so its fill text is not taken either.
        if (style.isEmpty())
            continue;
        const auto at = first.constFind(name.toCaseFolded());
        // Names not in the list are passed over, so items that LinkMap adds can get their styles
        // here only if the map was linked first.
        if (at == first.cend())
            continue;
        TDMFLibItem& item = Items[std::size_t(*at)];
        item.Style = style;
        item.FillFlags = fill;
    }
    return true;
}

bool TDMFLibrary::SaveStyles()
{
    LastMessage.clear();
    QSaveFile file(LibraryFile);
    if (!file.open(QIODevice::WriteOnly)) {
        LastMessage =
            QStringLiteral("Ошибка создания файла библиотеки стилей DMF. Подробно: ") + file.errorString();
        return false;
    }
    // Cancelling keeps the old library file in place. The false result lets the loop below report
    // and return in one step.
    const auto failed = [&file](const QString& Detail) {
        LastMessage = QStringLiteral("Ошибка сохранения файла библиотеки стилей DMF. Подробно: ") + Detail;
        file.cancelWriting();
        return false;
    };
    for (int i = 0; i < Count(); ++i) {
        const TDMFLibItem& item = Items[std::size_t(i)];
        // Both "=" are written even when the texts are empty, which is what lets splitLibraryLine
        // find the end of a name that holds "=" itself.
        const QByteArray line = engine::Cp1251Encode(item.Name + QLatin1Char('=') + item.Style +
                                                     QLatin1Char('=') + item.FillFlags) +
                                "\r\n";
        if (DmfLibraryWriteStepHook && !DmfLibraryWriteStepHook(i))
            return failed(QStringLiteral("Ошибка записи в файл."));
        if (file.write(line) != line.size())
            return failed(file.errorString());
    }
    if (!file.commit()) {
        LastMessage =
            QStringLiteral("Ошибка сохранения файла библиотеки стилей DMF. Подробно: ") + file.errorString();
        return false;
    }
    return true;
}

// Matches the items by position, not by name, so both lists must have the same order. With 3 items
// here and 5 in Source, the last two are first added without links, then all five get their texts.
// Items beyond the end of Source keep theirs.
void TDMFLibrary::CopyStylesFrom(const std::vector<TDMFLibItem>& Source)
{
    while (Items.size() < Source.size()) {
        const TDMFLibItem& from = Source[Items.size()];
        TDMFLibItem added;
        added.Code = from.Code;
        added.Group = from.Group;
        added.Name = from.Name;
        Items.push_back(added);
    }
    for (std::size_t i = 0; i < Items.size() && i < Source.size(); ++i) {
        Items[i].Style = Source[i].Style;
        Items[i].FillFlags = Source[i].FillFlags;
    }
}

void TDMFLibrary::FillListView(QStandardItemModel& Model) const
{
    Model.removeRows(0, Model.rowCount());
    for (int i = 0; i < Count(); ++i) {
        const TDMFLibItem& item = Items[std::size_t(i)];
        // The model takes ownership of the new cells. The last column holds the item's index,
        // padded with "0" to four characters.
        Model.appendRow({new QStandardItem(item.Code), new QStandardItem(item.Name),
                         new QStandardItem(item.Group.isNull() ? QString() : QString(item.Group)),
                         new QStandardItem(PadStr(QString::number(i), 4, true, QLatin1Char('0'), false))});
    }
}

// The first match counts, which LoadStyles relies on when it builds its own table; -1 means not
// found.
int TDMFLibrary::IndexOfName(const QString& Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items[std::size_t(i)].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TDMFLibrary::GetStyleByName(const QString& Name, const engine::Style* Base, engine::Style& Style) const
{
    const engine::Style& base = Base ? *Base : FallbackStyle;
    // Set before the lookup, so that an unknown name still leaves a complete style.
    Style = base;
    const int index = IndexOfName(Name);
    if (index < 0)
        return;
    try {
        Style = TextToStyle(Items[std::size_t(index)].Style, base);
    } catch (const std::exception&) {
        // A broken style text is reported only where the style is fetched by its index.
        Style = base;
    }
}

void TDMFLibrary::GetFillFlagsByName(const QString& Name, TDMFFillFlags& Flags) const
{
    // An unknown name leaves Flags as the caller had them, unlike GetStyleByName, which then sets
    // the base style.
    const int index = IndexOfName(Name);
    if (index >= 0)
        GetFillFlags(index, Flags);
}

void TDMFLibrary::GetStyle(int Index, engine::Style& Style) const
{
    // Outside the try on purpose of scope: an index out of range throws from at() to the caller,
    // while a broken style text is shown to the user and replaced by BaseStyle.
    const TDMFLibItem& item = Items.at(std::size_t(Index));
    try {
        Style = TextToStyle(item.Style, BaseStyle);
    } catch (const std::exception&) {
        ShowError(QString(), QStringLiteral("Стиль \"") + item.Name +
                                 QStringLiteral("\" ошибочно задан. Пересоздайте его."));
        Style = BaseStyle;
    }
}

void TDMFLibrary::GetFillFlags(int Index, TDMFFillFlags& Flags) const
{
    Flags = TextToFillFlags(Items.at(std::size_t(Index)).FillFlags);
}

// Changes the text in memory; the library file gets it with the next SaveStyles.
void TDMFLibrary::SetFillFlags(int Index, const TDMFFillFlags& Flags)
{
    Items.at(std::size_t(Index)).FillFlags = FillFlagsToText(Flags);
}

void TDMFLibrary::SetStyle(int Index, const engine::Style& Style)
{
    QString text;
    StyleToText(Style, StylePartAll, text);
    Items.at(std::size_t(Index)).Style = text;
}

// Relies on LinkMap having run for this layer, since the field names and the table kind come from
// there. The name is looked up in the list, while FileName is used as given.
bool TDMFLibrary::CreateLayerTable(const QString& Name, const QString& FileName) const
{
    LastMessage.clear();
    const int index = IndexOfName(Name);
    if (index < 0) {
        LastMessage = QStringLiteral("Операция: Создание слоя \"") + Name +
                      QStringLiteral("\". Ошибка: слой не найден в списке стандартных.");
        return false;
    }
    const TDMFLibItem& item = Items[std::size_t(index)];
    const QString operation =
        QStringLiteral("Операция: Создание таблицы \"") + Name + QStringLiteral("\".\r");
    engine::Fields fields;
    try {
        // Each parameter becomes a text field of width 100, whatever its value kind in the map.
        for (const QString& field : item.FieldNames)
            fields.AddStringField(field, 100);
    } catch (const std::exception& e) {
        LastMessage = operation + QStringLiteral("Ошибка: ") + QString::fromStdString(e.what());
        return false;
    }
    // Only the bounds come from the library's Projection; the coordinate system itself is the
    // fixed plan system.
    if (!CreateTabFile(FileName, planProjection(Projection.CoordSys.Bounds), fields, false)) {
        // The first letter of "Cоздание" is the Latin C, as the message has always read.
        LastMessage =
            operation + QStringLiteral("Ошибка: Cоздание файла \"") + FileName + QStringLiteral("\".");
        return false;
    }
    writeSidecarFile(FileName, item.TableKind);
    return true;
}
