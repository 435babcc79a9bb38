/*
 * Shows a small label beside the cursor with what the active custom tool measures so far. Follow
 * turns the cursor pixel into a map point, gets the wording from Text, then sizes, places and
 * raises the label, or hides it when there is nothing to show. Text is static and works only from
 * its arguments, so the wording does not depend on the widget's state.
 */
#include "engine/view/ToolInfoTip.h"

#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/coords/Units.h"

namespace engine {

namespace {

QString num(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

ToolInfoTip::ToolInfoTip(QWidget* view) : QLabel(view)
{
    setObjectName(QStringLiteral("ToolInfoTip"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFrameShape(QFrame::Box);
    setMargin(2);
    // The label lies on top of the view; without this it would take the mouse events whenever the
    // cursor came over it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QString ToolInfoTip::Text(const Map& map, const CustomTool& tool, const Point& cursor, bool dragging,
                          const Point& press, const PointList& poly)
{
    const QString unit = UnitKeyword(map.MapUnit());
    auto dist = [&](const Point& a, const Point& b) { return map.Distance(a.X, a.Y, b.X, b.Y); };
    const QString coords = QStringLiteral("X: %1  Y: %2").arg(num(cursor.X), num(cursor.Y));
    switch (tool.Type) {
    case ToolType::Point:
        return coords;
    case ToolType::Line:
        return dragging ? QStringLiteral("Расстояние: %1 %2").arg(num(dist(press, cursor)), unit) : coords;
    case ToolType::Circle:
        return dragging ? QStringLiteral("Радиус: %1 %2").arg(num(dist(press, cursor)), unit) : coords;
    case ToolType::Rectangle:
        if (!dragging)
            return coords;
        // Width is measured along the press point's Y and height along its X. The unit fills both
        // places marked %3.
        return QStringLiteral("Ширина: %1 %3  Высота: %2 %3")
            .arg(num(dist(press, Point(cursor.X, press.Y))), num(dist(press, Point(press.X, cursor.Y))),
                 unit);
    case ToolType::Polyline:
    case ToolType::Polygon: {
        if (poly.isEmpty())
            return coords;
        // Adds up the finished segments and the rubber one to the cursor. In plane units, vertices
        // (0,0) and (3,0) with the cursor at (3,4) give 3 + 4 = 7; a polygon adds the closing 5
        // and shows 12.
        double len = 0;
        for (int i = 0; i + 1 < poly.size(); ++i)
            len += dist(poly[i], poly[i + 1]);
        len += dist(poly.last(), cursor);
        if (tool.Type == ToolType::Polyline)
            return QStringLiteral("Длина: %1 %2").arg(num(len), unit);
        return QStringLiteral("Периметр: %1 %2").arg(num(len + dist(cursor, poly.first())), unit);
    }
    }
    return coords;
}

void ToolInfoTip::Follow(const Map& map, const CustomTool* tool, const QPointF& cursorPx, bool dragging,
                         const Point& press, const PointList& poly)
{
    if (!tool || !tool->InfoTips) {
        hide();
        return;
    }
    try {
        setText(Text(map, *tool, map.ScreenToMap(cursorPx), dragging, press, poly));
    } catch (const MapEngineError&) {
        hide(); // a point the map cannot convert has no tip
        return;
    }
    // Must come before the placing below, which uses the label's new width and height.
    adjustSize();
    // Beside the cursor, kept inside the view.
    const QWidget* view = parentWidget();
    // The tip sits 12 pixels right of and below the cursor and flips to the other side where it
    // would overflow. In a view 200 wide, an 80 wide tip at cursor x 150 would end at 242, so it
    // moves to 150 - 4 - 80 = 66.
    int x = int(cursorPx.x()) + 12, y = int(cursorPx.y()) + 12;
    if (view) {
        if (x + width() > view->width())
            x = std::max(0, int(cursorPx.x()) - 4 - width());
        if (y + height() > view->height())
            y = std::max(0, int(cursorPx.y()) - 4 - height());
    }
    move(x, y);
    show();
    raise();
}

} // namespace engine
