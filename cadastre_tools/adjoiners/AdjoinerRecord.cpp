/*
 * Translates between row kinds and their stored codes, fills the rows of one owner and works out
 * the letters for the next one. A proposal reads the letters from the plot's last row and passes
 * them through NextAdjoinerLetters. The two ring rules are plain comparisons that read no table.
 */
#include "cadastre_tools/adjoiners/AdjoinerRecord.h"

#include "cadastre/CatalogueQueries.h"
#include "cadastre/CatalogueSchema.h"
#include "core/base/Strings.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/WorkLayers.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/RowValues.h"

namespace {

struct TRowCode {
    TAdjoinerRow Kind;
    const char* Code;
};

// The order matters: AdjoinerRowCode takes the first entry of a kind, so "le1" has to stand before
// "let" for new rows to get the current code.
const TRowCode RowCodes[] = {
    {TAdjoinerRow::Border, "brd"},       {TAdjoinerRow::Leader, "lin"}, {TAdjoinerRow::FirstLetter, "le1"},
    {TAdjoinerRow::SecondLetter, "le2"}, {TAdjoinerRow::Name, "nam"},   {TAdjoinerRow::Node, "pts"},
    {TAdjoinerRow::FirstLetter, "let"},
};

// The entry after Index, or the letter itself when it is the last entry or not in the sequence.
QString Successor(int Index, const QString& Letter)
{
    return Index >= 0 && Index + 1 < LetterLabels.size() ? LetterLabels.at(Index + 1) : Letter;
}

} // namespace

QString AdjoinerRowCode(TAdjoinerRow Kind)
{
    for (const TRowCode& row : RowCodes)
        if (row.Kind == Kind)
            return QString::fromLatin1(row.Code);
    return QString();
}

TAdjoinerRow AdjoinerRowOf(const QString& Code)
{
    const QString code = Code.trimmed().toLower();
    for (const TRowCode& row : RowCodes)
        if (code == QLatin1String(row.Code))
            return row.Kind;
    return TAdjoinerRow::Other;
}

QString AdjoinerTableName()
{
    return QStringLiteral("smezhiniki") + CatalogueSuffix;
}

engine::RowValues AdjoinerRowValues(const engine::Dataset& Dataset, const TAdjoinerOwner& Owner,
                                    TAdjoinerRow Kind, const QString& ParentNode)
{
    // The dataset's fields once: each asking makes them anew from the table's columns.
    const engine::Fields columns = Dataset.Fields();
    engine::RowValues values(columns);
    const std::pair<const char*, QString> fields[] = {
        {"obj_id", Owner.ObjId},     {"parent_id", Owner.ParentId},
        {"parent_node", ParentNode}, {"parent_rel", AdjoinerRowCode(Kind)},
        {"name", Owner.Name},        {"L_1", Owner.Letter1},
        {"L_2", Owner.Letter2},
    };
    for (const auto& [field, value] : fields) {
        const int index = columns.IndexOf(QString::fromLatin1(field));
        // A field the table lacks is skipped, so a table with fewer columns still gets its row.
        if (index > 0)
            SetRowValue(columns, values, index, value);
    }
    return values;
}

TAdjoinerLetters NextAdjoinerLetters(const TAdjoinerLetters& Last)
{
    const int first = int(LetterLabels.indexOf(Last.First));
    const int second = int(LetterLabels.indexOf(Last.Second));
    TAdjoinerLetters next = Last;
    // Both lookups give -1 for letters outside the sequence, and the test for >= 0 keeps two such
    // letters from passing as an equal pair. An equal pair at index 5 becomes 4 and 6; at index 1
    // or 0 the first letter stays. An unequal pair moves on letter by letter, so "А"-"Б" becomes
    // "Б"-"В".
    if (first >= 0 && first == second) {
        // One adjoiner round the whole plot ("А"-"А") or a ring closed early: step the first letter
        // back, never before "А".
        if (first > 1)
            next.First = LetterLabels.at(first - 1);
    } else {
        next.First = Successor(first, Last.First);
    }
    next.Second = Successor(second, Last.Second);
    return next;
}

TAdjoinerLetters ProposeAdjoinerLetters(TMapXLayer& Layer, const QString& PlotId)
{
    const engine::Features rows = FindObjectsById(Layer, QStringLiteral("parent_id"), PlotId);
    const engine::Dataset* dataset = Layer.GetDataset();
    if (rows.Count() == 0 || !dataset)
        return TAdjoinerLetters();
    // Items count from 1, so this is the last row. Its kind does not matter, since
    // AdjoinerRowValues gives all rows of an owner the same letters.
    const engine::Feature& last = rows.Item(rows.Count());
    TAdjoinerLetters stored;
    // Trimmed because the lookup in LetterLabels is exact and a padded letter would not be found.
    stored.First = dataset->Value(last, QStringLiteral("L_1")).trimmed();
    stored.Second = dataset->Value(last, QStringLiteral("L_2")).trimmed();
    return NextAdjoinerLetters(stored);
}

bool IsWholeRingStretch(int PointCount, int PlotNodeCount)
{
    // The 3 are the two outer ends and the first node, which comes again at the end: 4 nodes give
    // 1 + 5 + 1 = 7 points. A count of 0 means no nodes are known, and without the first test 3
    // points would pass as a whole ring.
    return PlotNodeCount > 0 && PointCount == PlotNodeCount + 3;
}

bool ClosesRingAtLeader(const QString& LeaderFirstLetter)
{
    return LeaderFirstLetter.trimmed() == RingClosingLetter;
}
