// The numbered boundary points of one plot as the coordinate catalogues use them: rows of the points
// table kept as texts, found by the key of the vertex they stand for ("2_5": part 2, vertex 5, both
// from 1).
//
// Decisions:
// - The first point of a key wins, as in the table's order; the index is built once for a plot, so
//   that a catalogue of many vertices looks each one up without a scan.
// - Keys compare exactly ("01_1" is not "1_1"); coordinates that are not numbers ("." decimal point)
//   leave the vertex's own.
#pragma once

#include "core/base/Types.h"

#include <QHash>
#include <QString>

class TNamedPointIndex {
public:
    TNamedPointIndex() = default;
    explicit TNamedPointIndex(TDinArrayOfNamedPoints Points);

    int Count() const { return int(Points_.size()); }
    // The first point whose Node is NamedPointKey(PartNo, VertexNo); nullptr when none.
    const TNamedPoint* Find(int PartNo, int VertexNo) const;

private:
    TDinArrayOfNamedPoints Points_;
    // By part and vertex number: only a node written as the key is (decimal numbers without sign or
    // leading zeros, parted by one "_") can equal a key; the others are never found.
    QHash<quint64, int> First_;
};

// The key of vertex VertexNo of part PartNo.
QString NamedPointKey(int PartNo, int VertexNo);
// With TakeName and some points, Name := "" first; then the first point of the key PartNo_VertexNo,
// when there is one, gives Name (with TakeName) and X, Y (each when its text is a number). True when
// a point matched.
bool FindNamedPoint(const TNamedPointIndex& Points, int PartNo, int VertexNo, double& X, double& Y,
                    QString& Name, bool TakeName);
