// The info tip of a custom tool created with infoTips on: a small label beside the cursor over the
// map view with what the tool measures so far, in the map's MapUnit (keyword as in the query
// language, "m"):
//   point tools: the cursor's map coordinates, "X: 1234.56  Y: 789.00";
//   line drags: "Расстояние: 12.50 m"; circle drags: "Радиус: 12.50 m";
//   rectangle drags: "Ширина: 10.00 m  Высота: 5.00 m";
//   polylines: "Длина: 30.00 m" (the vertices so far and the rubber segment to the cursor);
//   polygons: "Периметр: 40.00 m" (closed back to the first vertex).
// Drag tools show the coordinates until the drag begins. Tools without tips hide it.
#pragma once

#include "engine/geometry/GeometryData.h"
#include "engine/view/ViewTools.h"

#include <QLabel>

namespace engine {

class Map;

class ToolInfoTip : public QLabel {
public:
    explicit ToolInfoTip(QWidget* view);

    // Shows the tip for `tool` at the cursor (pixels of the view), or hides it when `tool` is null
    // or has no tips. `press` is the map point where a drag began, `poly` the vertices of a poly tool.
    void Follow(const Map& map, const CustomTool* tool, const QPointF& cursorPx, bool dragging,
                const Point& press, const PointList& poly);
    // The text for a tool at a map point.
    static QString Text(const Map& map, const CustomTool& tool, const Point& cursor, bool dragging,
                        const Point& press, const PointList& poly);
};

} // namespace engine
