/*
 * Turns a list of division sets into numbered keys of one ini section and back. Reading and
 * writing share the same helpers for key names and for the order of a level's five texts, so both
 * sides stay in step when one changes. Reading goes set by set and decides for each whether its
 * further tables come from its own keys or from the shared ones. Writing collects everything first
 * and replaces the section with it in a single call.
 */
#include "webmaps/division/DivisionSets.h"

#include "core/base/IniDocument.h"
#include "core/base/IniFiles.h"

#include <QFile>
#include <QPair>

#include <array>

namespace {

const QString Section = QStringLiteral("Tree");

// The key stems of a level, in the order they are written.
struct LevelKeys {
    const char* File;
    const char* Caption;
    const char* Coatuu;
    const char* Tip;
    const char* Style;
};

// Level indexes the table unchecked and must be 0 to DivisionLevelCount - 1.
const LevelKeys& levelKeys(int Level)
{
    static const LevelKeys keys[DivisionLevelCount] = {
        {"EOblFile", "CBOblFieldCaption", "CBOblFieldCoatuu", "CBOblFieldTip", "OblLayerStyle"},
        {"ERaionFile", "CBRaionFieldCaption", "CBRaionFieldCoatuu", "CBRaionFieldTip", "RaionLayerStyle"},
        {"ERadaFile", "CBRadaFieldCaption", "CBRadaFieldCoatuu", "CBRadaFieldTip", "RadaLayerStyle"},
        {"ENPFile", "CBNPFieldCaption", "CBNPFieldCoatuu", "CBNPFieldTip", "NPLayerStyle"},
    };
    return keys[Level];
}

QString key(const char* Stem, int Set)
{
    return QString::fromLatin1(Stem) + QString::number(Set);
}

QString sharedOtherKey(int K)
{
    return QStringLiteral("ListViewOthers") + QString::number(K);
}

// The underscore keeps the two key families apart: set 1, entry 2 gives "ListViewOthers1_2", while
// "ListViewOthers12" is the shared entry 12.
QString ownOtherKey(int Set, int K)
{
    return QStringLiteral("ListViewOthers") + QString::number(Set) + QLatin1Char('_') + QString::number(K);
}

// The pointers of a level's five texts in key order.
template <typename L> auto levelValues(L& Level)
{
    // The pointers lead into Level itself, so the reader can assign through them. Their order must
    // match that of stems(), since the two arrays are paired by index.
    return std::array{&Level.File, &Level.FieldCaption, &Level.FieldCoatuu, &Level.FieldTip,
                      &Level.LayerStyle};
}

std::array<const char*, 5> stems(int Level)
{
    const LevelKeys& k = levelKeys(Level);
    return {k.File, k.Caption, k.Coatuu, k.Tip, k.Style};
}

// One own key is enough, even with an empty value, because the question is whether the set was
// written with its own list, not whether that list has content.
bool hasOwnOthers(const IniDocument& Doc, int Set)
{
    QString unused;
    for (int k = 0; k < DivisionOtherCount; ++k)
        if (Doc.findValue(Section, ownOtherKey(Set, k), unused))
            return true;
    return false;
}

} // namespace

QStringList TDivisionItem::Files() const
{
    QStringList files;
    // Level tables are added even when empty, so the first four entries always stand for the four
    // levels.
    for (const TDivisionLevelSet& level : Levels)
        files << level.File;
    for (const QString& other : Others)
        if (!other.isEmpty())
            files << other;
    return files;
}

QString DivisionFile()
{
    return IniFilePath(QStringLiteral("division.ini"));
}

QList<TDivisionItem> ReadDivisionSets(const QString& FileName)
{
    QList<TDivisionItem> sets;
    QFile file(IniFilePath(FileName));
    if (!file.open(QIODevice::ReadOnly))
        return sets;
    const IniDocument doc = IniDocument::fromBytes(file.readAll());
    const QString none;
    for (int n = 0; n < MaxDivisionSets; ++n) {
        TDivisionItem item;
        item.Caption = doc.value(Section, key("ECaption", n), none);
        if (item.Caption.isEmpty())
            break;
        for (int level = 0; level < DivisionLevelCount; ++level) {
            const auto values = levelValues(item.Levels[level]);
            const auto names = stems(level);
            for (size_t i = 0; i < values.size(); ++i)
                *values[i] = doc.value(Section, key(names[i], n), none);
        }
        // The choice holds for the whole set: once it has an own key, its absent entries read as
        // empty and are not filled from the shared list.
        const bool own = hasOwnOthers(doc, n);
        for (int k = 0; k < DivisionOtherCount; ++k)
            item.Others[k] = doc.value(Section, own ? ownOtherKey(n, k) : sharedOtherKey(k), none);
        sets.append(item);
    }
    return sets;
}

bool WriteDivisionSets(const QString& FileName, const QList<TDivisionItem>& Sets)
{
    QList<QPair<QString, QString>> values;
    for (int n = 0; n < Sets.size(); ++n) {
        const TDivisionItem& item = Sets[n];
        values.append({key("ECaption", n), item.Caption});
        for (int level = 0; level < DivisionLevelCount; ++level) {
            const auto texts = levelValues(item.Levels[level]);
            const auto names = stems(level);
            for (size_t i = 0; i < texts.size(); ++i)
                values.append({key(names[i], n), *texts[i]});
        }
        // Empty entries are written too. Without them a set with no further tables would have no
        // own keys and would take over the shared list on the next read.
        for (int k = 0; k < DivisionOtherCount; ++k)
            values.append({ownOtherKey(n, k), item.Others.value(k)});
    }
    // The guard is needed because last() must not be called on an empty list.
    if (!Sets.isEmpty())
        for (int k = 0; k < DivisionOtherCount; ++k)
            values.append({sharedOtherKey(k), Sets.last().Others.value(k)});
    // Replacing the section also drops the keys of removed sets. If three sets became two and
    // "ECaption2" stayed behind, the reader would bring the third one back.
    return IniReplaceSection(IniFilePath(FileName), Section, values);
}
