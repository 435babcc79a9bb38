// The division sets of the administrative-division navigator, kept in "division.ini" (section
// "Tree") in the program folder: per set n the keys "ECaption" + n, then for each level (Obl, Raion,
// Rada, NP) the table "E<level>File" + n, the fields "CB<level>FieldCaption" / "...Coatuu" /
// "...Tip" + n and the layer style text "<level>LayerStyle" + n; an empty caption ends the list.
//
// Decisions:
// - At most MaxDivisionSets sets are read; the keys are written in the order above.
// - Each set keeps its own other tables as "ListViewOthers" + n + "_" + k (k 0..19). A set without
//   such keys (a file written before) takes the shared "ListViewOthers" + k keys, which are still
//   written, with the last set's list, for older readers.
// - The section is replaced in one write of the file (temporary file and rename), so a failure
//   never leaves half the sets.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

inline constexpr int MaxDivisionSets = 21;
inline constexpr int DivisionOtherCount = 20;

// The four levels of a set, from the oblast down to the settlements.
enum class TDivisionLevel : int { Obl = 0, Raion = 1, Rada = 2, NP = 3 };
inline constexpr int DivisionLevelCount = 4;

// One level of a set: its table, the fields of the unit's name, KOATUU code and type (may be empty)
// and its layer style text (may be empty).
struct TDivisionLevelSet {
    QString File;
    QString FieldCaption;
    QString FieldCoatuu;
    QString FieldTip;
    QString LayerStyle;
    friend bool operator==(const TDivisionLevelSet&, const TDivisionLevelSet&) = default;
};

// One division set: its name, the four levels and the further tables opened with them.
class TDivisionItem {
public:
    TDivisionItem() { Others.resize(DivisionOtherCount); }
    QString Caption;
    TDivisionLevelSet Levels[DivisionLevelCount];
    QStringList Others; // always DivisionOtherCount entries; empty ones are skipped when opening

    TDivisionLevelSet& Level(TDivisionLevel L) { return Levels[static_cast<int>(L)]; }
    const TDivisionLevelSet& Level(TDivisionLevel L) const { return Levels[static_cast<int>(L)]; }
    // The four level tables in order, then the non-empty other tables.
    QStringList Files() const;
    friend bool operator==(const TDivisionItem&, const TDivisionItem&) = default;
};

// The settings file of the sets ("division.ini" in the program folder).
QString DivisionFile();

// The sets of the file (none when it or its section is missing).
QList<TDivisionItem> ReadDivisionSets(const QString& FileName);
// Replaces the section "Tree" by Sets. False with LastMessage when the file cannot be written; the
// file then is as it was.
bool WriteDivisionSets(const QString& FileName, const QList<TDivisionItem>& Sets);
