// Where the automatic label of an object goes in the view (pixels): the label point and angle,
// or a path along a polyline for a text longer than any single segment.
//
// - Symbols and texts: their point, when it is in the view.
// - Regions: the object's inner centre; polylines: the middle of the longest segment, the text
//   running along it. When the text (width given) is longer than that segment but the line is long
//   enough and labels run parallel, the text follows the line over several segments around the
//   middle of the line's length instead ("multi-segment").
// - Objects only partly in the view are labelled only with LabelPartialObjects on, and then on
//   their visible part: the largest visible piece of a region, the visible pieces of a line. An
//   object whose label point would fall outside the view gets no label.
#pragma once

#include "engine/geometry/GeometryData.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <functional>
#include <optional>

namespace engine {

struct LabelPlace {
    QPointF Anchor;
    double Angle = 0; // degrees counter-clockwise on the screen
    QPolygonF Path;   // non-empty: the text follows this polyline (left to right)
};

class LabelPlacement {
public:
    using ToScreen = std::function<QPointF(const Point&)>;
    // `textWidth` in pixels (0 when unknown: no multi-segment placing).
    static std::optional<LabelPlace> Place(const GeometryData& g, const ToScreen& toScreen,
                                           const QRectF& view, bool partialObjects, bool parallel,
                                           double textWidth);
    // The piece of `line` of length `length` centred on the middle of its length, running left to
    // right; empty when the line is shorter than `length`.
    static QPolygonF MiddlePiece(const QPolygonF& line, double length);
    // An edited multi-segment label: the piece of the object's polyline (its nearest part) of
    // length `length` centred on the point of the line nearest to `anchor` (moved along the line
    // when it would run past an end); empty for other objects or a line shorter than the text.
    static QPolygonF AlongLine(const GeometryData& g, const ToScreen& toScreen, const QPointF& anchor,
                               double length);
    // The pieces of a polyline inside a rectangle.
    static QList<QPolygonF> ClipLine(const QPolygonF& line, const QRectF& r);
};

} // namespace engine
