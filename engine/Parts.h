// The parts of a feature, counted from 1: the rings of a region (outer rings and holes in stored
// order), the sections of a polyline, the points of a multipoint. Each part is a Points list that
// callers edit in place through Item(p); the feature takes the edits to its table on Update.
#pragma once

#include "engine/Points.h"

#include <QList>

namespace engine {

class Parts {
public:
    Parts() = default;
    explicit Parts(const QList<PointList>& parts);

    int Count() const { return static_cast<int>(parts_.size()); }
    // Part 1..Count, live: edits through the reference change this collection. Throws outside.
    Points& Item(int index);
    const Points& Item(int index) const;
    // Appends a part (no type check: a region may receive polyline parts and the other way round).
    void Add(const Points& points);
    void Remove(int index);
    void RemoveAll() { parts_.clear(); }

    // Extent of every point; throws MapEngineError when there is none.
    Rectangle Bounds() const;
    int PointCount() const;

    QList<PointList> ToList() const;
    friend bool operator==(const Parts&, const Parts&) = default;

private:
    void check(int index) const;
    QList<Points> parts_;
};

} // namespace engine
