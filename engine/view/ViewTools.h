// The tools of a map view: the built-in tools 1001-1011 and the program's custom tools (number,
// type, cursors), and the cursor constants the program passes, turned into Qt cursors.
//
// Custom tool types: 0 point (each click), 1 line (a drag with a rubber line), 2 circle (a drag
// with a rubber circle), 3 rectangle (a drag with a rubber rectangle), 4 polyline and 5 polygon
// (clicks add vertices; a double click ends, Esc ends with flag 3).
// Cursor constants: 0 default arrow, 1 arrow, 2 rotate (drawn here), 3 I-beam, 4 wait,
// 5 cross, 6 size, 7 hand, 18 click-wait (a pointing hand with an hourglass feel: Qt's busy
// pointer), 36 drawing (crosshair); others fall back to the crosshair.
//
// Select tools 1008-1010 select the objects whose centre lies inside the circle, rectangle or
// polygon, from the topmost visible selectable layer that has such objects (as a click does).
#pragma once

#include <QCursor>
#include <QMap>

namespace engine {

namespace tool {
constexpr int Pan = 1001;
constexpr int ZoomIn = 1003;
constexpr int ZoomOut = 1004;
constexpr int Annotation = 1006;
constexpr int Select = 1007;
constexpr int SelectCircle = 1008;
constexpr int SelectRect = 1009;
constexpr int SelectPolygon = 1010;
constexpr int Label = 1011;
} // namespace tool

enum class ToolType : int { Point = 0, Line = 1, Circle = 2, Rectangle = 3, Polyline = 4, Polygon = 5 };

struct CustomTool {
    int Number = 0;
    ToolType Type = ToolType::Point;
    int Cursor = 36, ShiftCursor = 36, CtrlCursor = 36;
    bool InfoTips = false;
};

class ViewTools {
public:
    // Adds or replaces a custom tool; throws MapEngineError for a number of a built-in tool, a
    // number below 1, or an unknown type.
    void CreateCustomTool(int number, int type, int cursor, int shiftCursor, int ctrlCursor,
                          bool infoTips = false);
    void RemoveCustomTool(int number) { custom_.remove(number); }
    bool IsCustom(int number) const { return custom_.contains(number); }
    static bool IsBuiltIn(int number)
    {
        return number >= 1001 && number <= 1011 && number != 1002 && number != 1005;
    }
    const CustomTool* Find(int number) const;
    QList<int> CustomNumbers() const { return custom_.keys(); }

    // The cursor of a tool for the modifier state (shift / ctrl).
    QCursor CursorFor(int number, bool shift, bool ctrl) const;
    static QCursor CursorFromConstant(int constant);

private:
    QMap<int, CustomTool> custom_;
};

} // namespace engine
