// The record of one adjoining owner of a catalogue plot: the rows of "smezhiniki" + CatalogueSuffix
// that share one obj_id, the letters that run round a plot ("А"-"Б", "Б"-"В", ... and back to "А")
// and the ring rules the store asks about.
//
// Decisions:
// - Row kinds are read trimmed and without regard to case; "let" is an old code of the first letter
//   and reads as "le1". Nothing writes "let".
// - Letters are looked up in LetterLabels exactly (case-sensitive): a lower-case or Latin letter is
//   not in the sequence and is proposed again unchanged.
// - The proposal takes the letters of the last row of the plot found in stored order (the most
//   recently stored adjoiner); a plot without rows gets "А" and "Б".
#pragma once

#include <QString>

class TMapXLayer;
namespace engine {
class Dataset;
class RowValues;
} // namespace engine

// Row kinds in the order a new adjoiner's rows are written.
enum class TAdjoinerRow { Border, Leader, FirstLetter, SecondLetter, Name, Node, Other };

// "brd", "lin", "le1", "le2", "nam", "pts"; "" for Other.
QString AdjoinerRowCode(TAdjoinerRow Kind);
// The kind of a parent_rel text ("let" is the first letter); Other for anything else.
TAdjoinerRow AdjoinerRowOf(const QString& Code);
// "smezhiniki" + CatalogueSuffix.
QString AdjoinerTableName();

// The values every row of one owner carries.
struct TAdjoinerOwner {
    QString ObjId, ParentId, Name, Letter1, Letter2;
};
// A new row of kind Kind for Owner: obj_id, parent_id, parent_node (ParentNode), parent_rel, name,
// L_1 and L_2, each where Dataset has the field.
engine::RowValues AdjoinerRowValues(const engine::Dataset& Dataset, const TAdjoinerOwner& Owner,
                                    TAdjoinerRow Kind, const QString& ParentNode = QStringLiteral(" "));

struct TAdjoinerLetters {
    QString First = QStringLiteral("А");
    QString Second = QStringLiteral("Б");
    bool operator==(const TAdjoinerLetters&) const = default;
};

// The letters that follow an adjoiner stored with Last.
TAdjoinerLetters NextAdjoinerLetters(const TAdjoinerLetters& Last);
// The proposal for a new adjoiner of the plot PlotId (bound, never pasted) on Layer. The engine's
// errors pass on; a PlotId that is no integer text finds no rows.
TAdjoinerLetters ProposeAdjoinerLetters(TMapXLayer& Layer, const QString& PlotId);

// The ring rules: a stretch of PointCount points round a plot of PlotNodeCount nodes, drawn with
// leaders, that runs once round the whole plot (it is then the plot's only adjoiner).
bool IsWholeRingStretch(int PointCount, int PlotNodeCount);
// The last node touches the leader of a plot's first adjoiner (first letter LeaderFirstLetter): the
// new adjoiner closes the ring.
bool ClosesRingAtLeader(const QString& LeaderFirstLetter);
// The second letter that closes a ring.
inline const QString RingClosingLetter = QStringLiteral("А");
