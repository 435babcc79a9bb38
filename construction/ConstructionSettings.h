// The constructions' keys of the settings file and the parameters their dialogs remember during a
// run (never stored).
#pragma once

#include "core/base/Types.h"
#include "engine/Feature.h"
#include "engine/Style.h"

#include <QString>

// Section MODULES: the file of the last coordinate-system change.
extern QString GeoBuildChangeCoordSysDel5FileName;

// Slots of TConstructionParams::ConstructionAngles.
enum TConstructionAngle : int {
    caNotchAngle1 = 0, // angular notch, at the first base point
    caNotchAngle2 = 1, // angular notch, at the second base point
    caSurveyAngle = 2, // direct survey, from the north
    caPolarAngle = 3,  // polar point, from the orientation
};
// Slots of TConstructionParams::ConstructionValues.
enum TConstructionValue : int {
    cvNotchLength1 = 0,        // linear notch, from the first base point
    cvNotchLength2 = 1,        // linear notch, from the second base point
    cvPerpendicularAlong = 2,  // perpendicular, along the base
    cvPerpendicularSquare = 3, // perpendicular, square to the base
    cvSurveyDistance = 4,      // direct survey, from the station
    cvPolarDistance = 5,       // polar point, from the pole
};

// "Проставить расстояния": where the side-length labels go and how they read (the text style is
// TRememberedParams::DistanceLabelTextStyle, which the style palette sets too).
struct TLengthLabelSettings {
    QString Table;         // "Косметический слой"
    double Offset = 1.0;   // the text's distance from the side, never negative
    int Unit = 7;          // a distance-unit code (metres)
    QString Suffix;        // written right after the number
    int Digits = 2;        // decimals of the length
    int Placement = 0;     // 0 "На расстоянии" (level), 1 "Параллельно"
    int VertexDigits = -1; // RoundCoord digits of each vertex before measuring; -2: as stored
};
// "Выделение узлов объектов": the table of the node points and their symbol.
struct TNodePointSettings {
    QString Table;       // "Косметический слой"
    engine::Style Style; // CurrentStyle with the white vector symbol 34 of size 6
};

struct TConstructionParams {
    QString TargetLayerName; // every remembered target layer: "Косметический слой"
    int AreaLabelUnit = 29;  // area labels of the map operations
    QString AreaLabelPrefix; // "P="
    QString AreaLabelSuffix; // "га."
    int AreaLabelDigits = 4;
    QString ReportFileName;          // "Untitled.txt"
    int AreaLabelVertexDigits = -1;  // vertices rounded before measuring; -1: as stored
    engine::Style AreaLabelStyle;    // CurrentStyle
    engine::Style NodeNumberStyle;   // CurrentStyle
    double NodeNumberDistance = 1.0; // metres from the vertex
    // The coordinate catalogue: variant, angle mode, angle side and directional-angle side.
    int CoordReportVariant = 0;
    int CoordReportAngleMode = 0;
    int CoordReportAngleSide = 0;
    int CoordReportDirSide = 0;
    // Traversal direction: 0 "Инвертировать", 1 "По часовой", 2 "Против часовой".
    int TraversalMode = 0;
    // The border strip: width in metres, side (0 "Слева", 1 "Справа", 2 "По обе стороны"), hatch
    // style (CurrentStyle without fill, with a red border of width 1) and the target layer.
    double BorderWidth = 1.0;
    int BorderSide = 0;
    engine::Style BorderStyle;
    QString BorderTable; // "Косметический слой"
    // Buffer zones: radius, its distance unit (MapUnit at start), segments per circle
    // (ConversionResolution at start) and mode (0 each object, 1 all together).
    double BufferRadius = 1.0;
    int BufferUnit = 7;
    int BufferSegments = 32;
    int BufferMode = 0;
    // Angles (decimal degrees) and lengths (map distance unit) of the surveying constructions, by
    // the slots named in TConstructionAngle and TConstructionValue.
    double ConstructionAngles[4] = {45, 45, 45, 45};
    double ConstructionValues[6] = {1, 1, 1, 1, 1, 1};
    // Points at a distance: the target table, the point style and the step in the map's distance unit.
    QString PointsAtDistanceTable;       // "Косметический слой"
    engine::Style PointsAtDistanceStyle; // CurrentStyle
    double PointsAtDistanceStep = 1.0;
    // "Раскрасить произвольными цветами": keep each object's style, vary the fill, vary the line.
    bool RandomColoursKeepStyle = false;
    bool RandomColoursVaryFill = true;
    bool RandomColoursVaryLine = true;
    // Extending a line: mode 0 "Показать на карте" or 1 "Задать вручную", and the length (map
    // distance unit; negative shortens).
    int ExtendLineMode = 0;
    double ExtendLineLength = 1.0;
    // Extending a line to an object: whether a point marks the crossing, its table and style.
    bool ExtendToObjectMakePoint = true;
    QString ExtendToObjectTable;       // "Косметический слой"
    engine::Style ExtendToObjectStyle; // CurrentStyle
    // Parallel shift: mode, distance (negative: the other side) and "Сделать копию".
    int ParallelShiftMode = 0;
    double ParallelShiftDistance = 1.0;
    bool ParallelShiftCopy = false;
    // A side moved in parallel: mode, distance and the picked side (part, vertex, next vertex; 1-based).
    int ParallelSideMode = 0;
    double ParallelSideDistance = 1.0;
    int ParallelSidePart = 0;
    int ParallelSideVertex = 0;
    int ParallelSideNextVertex = 0;
    // The circle at a node: mode, radius (negative: cut out) and the picked node (part, vertex).
    int CircleMode = 0;
    double CircleRadius = 1.0;
    int CirclePart = 0;
    int CircleNode = 0;
    // The plot design by area: the target table, the area of one plot (the window's area unit),
    // the number of plots (fractional after "Проектировать"), the source polygon's area, its first
    // contour (0-based, without repeated and closing points, cut to four decimals) with its point
    // count, the source polygon itself (the side variant reads its traversal direction) and
    // "Не стандартная конфигурация".
    QString PlanningTable; // "Косметический слой"
    double PlanningArea = 0;
    double PlanningCount = 0;
    double PlanningFullArea = 0;
    TDinArrayOfPoints PlanningRing;
    int PlanningRingCount = 0;
    engine::Feature PlanningSource;
    bool PlanningNonStandard = false;
    // Building by coordinates: the object kind (0 point, 1 line, 2 polyline, 3 polygon) and the
    // coordinate type (0 mathematical, 1 geodetic: X and Y exchanged).
    int ManualBuildKind = 0;
    int ManualBuildCoordType = 0;
    // Coordinate recalculation: the action (0 shift, 1 rotation, 2 fit), the mode (0 on the map,
    // 1 typed), the 22 coordinates in the order of the dialog's edits and the quick flag.
    int RecalcAction = 0;
    int RecalcMode = 0;
    double RecalcCoords[22] = {};
    bool RecalcQuick = false;
    // Rounding of coordinates: "Округлять как ArcGIS" (the decimals are CoordDigits).
    bool RoundLikeArcGis = false;
    // Points at the crossings of objects: the table, the point style and whether nodes are inserted.
    QString CrossingTable;       // "Косметический слой"
    engine::Style CrossingStyle; // CurrentStyle with the white vector symbol 34 of size 6
    bool CrossingNodes = false;
    TLengthLabelSettings LengthLabelSettings;
    TNodePointSettings NodePointSettings;
    // The named sets of "Перерасчет системы координат": the lines of changecoordsys.dat, read as a
    // run starts.
    QStringList CoordSysChangePresets;
};
extern TConstructionParams ConstructionParams;

// The program folder's "changecoordsys.dat".
QString CoordSysChangePresetFile();
// Its lines that hold a set (four fields or more at " ** "), up to its first empty line; none
// without a program folder or settings file.
QStringList ReadCoordSysChangePresets();

// The options of the polygon check, remembered for the run in memory only.
struct TPolygonCheckSettings {
    bool SelfOn = false;
    engine::Style SelfStyle; // CurrentStyle with vector symbol 35, size 10, red
    bool OverlapOn = false;
    engine::Style OverlapStyle; // CurrentStyle with a solid yellow fill
    bool VoidOn = false;
    engine::Style VoidStyle; // CurrentStyle with a solid blue fill
    double VoidMaxArea = 1.0;
    int VoidAreaUnit = 21; // square metres
    QString Table;         // "Косметический слой"
};
extern TPolygonCheckSettings PolygonCheckSettings;
