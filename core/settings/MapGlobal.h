// The process-wide state of the map engine layer: the hidden work map, the map settings with their
// start values and settings-file keys, the default and current styles, the unit tables and the start
// values of the parameters that operation dialogs remember during a run.
#pragma once

#include "core/base/Types.h"
#include "core/coords/Projections.h"
#include "engine/Feature.h"
#include "engine/LabelProperties.h"
#include "engine/Map.h"
#include "engine/Style.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>


// ---- Engine state ----

// The hidden map of the whole run (no window); every off-screen map task uses it.
extern QPointer<engine::Map> WorkMap;
// The map tool chosen in the main window (start value 1007, the select tool).
extern int CurrentMapTool;
// The current drawing style: a copy of ObjStyle whenever the settings are loaded.
extern engine::Style CurrentStyle;
// Default styles of new, selected and edited objects (settings ObjStyle, SelStyle, EditStyle).
extern engine::Style ObjStyle;
extern engine::Style SelStyle;
extern engine::Style EditStyle;
// FeatureEditMode given to every new map control (3); not stored.
extern int DefaultFeatureEditMode;
// Compact workspace writing (only the layer file and its visibility); not stored.
extern bool SaveGWPCompact;
// Decimals of RoundXYByDigits, last chosen in the round-coordinates construction (2); not stored.
extern int CoordDigits;
// Label properties given to new preset layers.
extern engine::LabelProperties DefaultLabelProperties;
// Decimal colour values of palette.dat: colours of new layers.
extern QStringList PaletteColours;
// DefaultProjection (setting Proj) and the plan bounds BOUNDS_XMIN... live in core/coords/Projections.h.

// ---- Units ----

struct mxUnitRec {
    int Code = 0;
    QString ShortName;
    QString LongName;
    QString Keyword; // the engine's keyword of the unit; the program does not use it
};
// 16 distance units and 20 area units in the program's order (filled by InitMapEngine).
extern QList<mxUnitRec> DistanceUnits;
extern QList<mxUnitRec> AreaUnits;
// The tables as InitMapEngine fills them.
QList<mxUnitRec> BuildDistanceUnits();
QList<mxUnitRec> BuildAreaUnits();

// Names of the first row with Code; empty when there is none.
QString DistanceUnitShortName(int Code);
QString DistanceUnitLongName(int Code);
QString AreaUnitShortName(int Code);
QString AreaUnitLongName(int Code);

// Distances are converted by engine::ConvertDistance (engine/coords/Units.h), from the same table.
// The map's distance between two points of its numeric system in Unit: the map's MapUnit is Unit for
// the call and is restored afterwards, also when the call throws.
double MapDistance(engine::Map& Map, int Unit, double X1, double Y1, double X2, double Y2);

// ---- Map settings (settings-file keys of the same names) ----

// Section DEFAULTS.
extern int CoordUnit;              // 7, written only
extern int MapUnit;                // 7
extern int AreaUnit;               // 21
extern int PaperUnit;              // 6, written only
extern int PointCoordRoundTo;      // 4 (0..4): decimals of new vertices
extern bool PointCoordRoundToUse;  // True: round new vertices
extern bool SnapNode;              // False, written only
extern int SnapNodeInterval;       // 5, written only
extern bool SnapNodeMoveDublicate; // False
extern bool SnapNodeDelDublicate;  // False
extern int SnapToNodeRadius;       // 3 (1..15): millimetres of paper
extern int ConversionResolution;   // 32, written only
extern bool ShowBuildMessage;      // True
extern bool SaveBuildPoints;       // False
extern bool LearnMode;             // True
extern double FindDublsRadius;     // 0.1 metres
extern bool DMFLabelsNoBuild;      // False
extern bool DMFNoError;            // False
extern bool OpenNoZoom;            // False
extern bool CanBlock;              // True

// Section CADASTRE.
extern bool CadastreCorrectUgodieGeometry;  // True
extern bool CadastreWarnOnNoRoundPts;       // True
extern bool CadastreFindDublicates;         // True
extern double CadastreFindDublicatesRadius; // 0.1
extern bool CadastreCorrectFontSize;        // False
extern bool CadastreHideDBAtStart;          // False
extern bool CadastreNoSaveWork;             // True
extern engine::Style NumericFontStyle;      // CurrentStyle with the text font Arial 10
extern double NumericLengthToLetter;        // 2.0
extern double AdjoinBorderHeight;           // 1.0
extern int AdjoinBorderType;                // 0
extern engine::Style AdjoinBorderStyle;     //
extern bool AdjoinBorderUseDirection;       // True
extern double AdjoinBorderDirectionLength;  // 3.0
extern int AdjoinBorderDirectionType;       // 1
extern bool AdjoinBorderWriteName;          // False

// The ten restriction-zone kinds; keys OgranichenieStyle<kind> and OgranichenieBorderHeight<kind>.
enum TOgranichenieKind { okLEP, okLEP2, okKAN, okTEL, okTEPLO, okVODA, okGAZ, okVODOOHR, okKUL, okOTHER };
inline constexpr int OgranichenieKindCount = 10;
extern const char* const OgranichenieKindNames[OgranichenieKindCount]; // "LEP", "LEP2", ...
extern engine::Style OgranichenieStyles[OgranichenieKindCount];
extern double OgranichenieBorderHeights[OgranichenieKindCount]; // zone widths, metres
// The line layer of each zone kind ("ЛЕП_до1квт", ..., "культура", "др_ограничения"), indexed by the
// zone tool's number - 40; the zone layer of a kind is "зона_" followed by it.
extern const QString ZoneLayerNames[OgranichenieKindCount];
// The captions of the kinds' check boxes in "Создание таблиц ограничений" ("ЛЭП (менее 1квт)", ...),
// in the order of ZoneLayerNames.
extern const QString ZoneKindCaptions[OgranichenieKindCount];
// The zone kind of a zone tool (40-49), -1 for any other tool.
int ZoneKindOfTool(int Tool);
// The layers of the web-map snapshots the move tools shift ("google", "публичная"), indexed by the
// tool's number - 52.
inline constexpr int WebMapLayerCount = 2;
extern const QString WebMapLayerNames[WebMapLayerCount];

extern QString ExportOrganizacia;        // empty
extern QString ExportPrecision;          // "00"
extern engine::Style NodeStyle;          // vector symbol 34, size 6, white
extern engine::Style GetLenStyle;        // CurrentStyle
extern double GetLenDist;                // 1.0
extern QString GetLenStrAfter;           // empty
extern int GetLenDigital;                // 2
extern int GetLenRelative;               // 1
extern engine::Style GetSqStyle;         // CurrentStyle
extern QString GetSqStrBefore;           // "P="
extern QString GetSqStrAfter;            // "га."
extern int GetSqDigital;                 // 4
extern engine::Style ExtractUgodieStyle; //

// Section MODULES.
extern QString GeoBuildChangeCoordSysDel5FileName;
// Section VARS.
extern QString AutoRasterizeRastreDir;
extern QString TifwToTabSrcDir;
extern QString TabToGridSrcDir;

// ---- Files handed from an opener to the importer that fills its table (never stored) ----

// Survey pickets: the source file, the table made for it and the table's projection, one set for
// ".csv" files (number, x, y, z) and one for ".txt" files (number y x z); the picket constructions
// and the picket tools read them.
extern QString PicketsCsvSourceFile;
extern QString PicketsCsvTableFile;
extern mxProjection PicketsCsvProjection;
extern QString PicketsTxtSourceFile;
extern QString PicketsTxtTableFile;
extern mxProjection PicketsTxtProjection;
// The exchange import table the cadastral XML and JSON importers write into, and the blocks the XML
// importer reads (the import dialog's boxes "Зона", "Участок", "Угодья", "Смежников", "Ограничения").
extern QString XmlImportTable;
extern bool XmlImportZone;
extern bool XmlImportPlots;
extern bool XmlImportLandUses;
extern bool XmlImportAdjoiners;
extern bool XmlImportRestrictions;
// The adjoining owners' names of the catalogue, built by the adjoiner dialog on first use; none
// until then, and dropped whenever a catalogue opens so that it is built from that one.
extern std::optional<QStringList> AdjoinerNames;

// ---- Parameters that operation dialogs remember during a run (never stored) ----

// Slots of TRememberedParams::ConstructionAngles.
enum TConstructionAngle : int {
    caNotchAngle1 = 0, // angular notch, at the first base point
    caNotchAngle2 = 1, // angular notch, at the second base point
    caSurveyAngle = 2, // direct survey, from the north
    caPolarAngle = 3,  // polar point, from the orientation
};
// Slots of TRememberedParams::ConstructionValues.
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

struct TRememberedParams {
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
    engine::Style PicketsCsvStyle; // font symbol 37 of "ZAriruvavi" 12, black
    engine::Style PicketsTxtStyle; // the same in blue
    engine::Style InvisibleStyle;  // "wingding" 1, character 1, no line, no fill, no border
    QString CatalogueTableName;    // "cadastre.tab"
    mxProjection CatalogueProjection;
    QString MarkerYear;    // "yyyy" of the start day
    QString MarkerMonth;   // "mm" of the start day
    QString MarkerKvartal; // the cadastral quarter of the boundary markers, empty at start
    mxProjection In4ImportProjection; // the IN4 and the cadastral XML imports' one projection
    QString IndexMapTable;           // "kvartals.tab"
    mxProjection IndexMapProjection; // bounds -10,000,000..10,000,000 on both axes
    QString IndexAnalysisTable;      // "kvartals.tab"
    QString IndexAnalysisField;      // "cadnum"
    mxProjection IndexAnalysisProjection;
    QString In4ExportCadNumber;        // "0000000000000000000"
    QStringList In4ExportFieldHeaders; // the seven "XX*...*" headers
    QString ZoneTablesFileName;        // "ограничения.tab"
    mxProjection ZoneTablesProjection;
    QString ZoneLayerList; // each kind's layer followed by its zone layer, joined by ","
    // "Раскрасить произвольными цветами": keep each object's style, vary the fill, vary the line.
    bool RandomColoursKeepStyle = false;
    bool RandomColoursVaryFill = true;
    bool RandomColoursVaryLine = true;
    QString CoordGridTableFile; // program folder + "/сетка.tab"
    QString SheetGridTableFile;
    double SheetGridWidth = 1000;
    double SheetGridHeight = 1000;
    // The grid commands: line styles (CurrentStyle with a black, for sheets a blue, line), the index
    // in their scale lists, the tables' projections (DefaultProjection), the extent to cover with
    // sheets and "Объединить объекты в один".
    engine::Style CoordGridStyle;
    int CoordGridScaleIndex = 0; // 500, 1000, 2000, 5000, 10000, 25000
    mxProjection CoordGridProjection;
    engine::Style SheetGridStyle;
    int SheetGridScaleIndex = 0; // 500, 2000, 5000
    mxProjection SheetGridProjection;
    double SheetGridMinX = 0;
    double SheetGridMinY = 0;
    double SheetGridMaxX = 1000;
    double SheetGridMaxY = 1000;
    bool SheetGridMerge = false;
    // "Собрать таблицы": the source tables joined by ";", the target, the name filter and the clearing.
    QString MergeSourceFiles;
    QString MergeTargetFile;
    QString MergeNameFilter;
    bool MergeClearTarget = false;
    // The shapefile and MIF imports.
    QString ShpImportFiles; // joined by ";"
    bool ShpImportMerge = false;
    bool ShpImportQuiet = false;
    QString MifImportSource;
    QString MifImportTarget;
    // The picket commands: projection from the file and the table's read-only mark.
    bool PicketsCsvProjectionFromFile = true;
    bool PicketsCsvReadOnly = true;
    bool PicketsTxtProjectionFromFile = true;
    bool PicketsTxtReadOnly = true;
    double SheetRegisterWidth = 1000; // batch sheet registration
    double SheetRegisterHeight = 1000;
    QString LegendCaption; // "УМОВНІ ПОЗНАЧЕННЯ"
    double LegendBlockWidth = 10;
    double LegendBlockHeight = 5;
    QFont LegendFont; // Times New Roman 10
    // The legend of the run: the target layer chosen last, one style key per row ("kind caption|style
    // text") and the rows' captions (a single TAB for a row left out).
    QString LegendDestTable;
    QStringList LegendStyleKeys;
    QStringList LegendCaptions;
    // The text styles of the area labels, distance labels and vertex numbers (CurrentStyle).
    engine::Style AreaLabelTextStyle;
    engine::Style DistanceLabelTextStyle;
    engine::Style VertexNumberTextStyle;
    QString TopoFillSeparator; // 256 blanks
    QString FillPreset;        // "-,0,500,1,1,0,-" with each "," replaced by the separator
    QString OverlapAreaUnit;   // "га"
    // The overlap search: 0 "Те, что внутри или накладываются", 1 "Все пересечения и соприкосновения".
    int OverlapSearchMode = 0;
    bool OverlapShowDetails = true;
    QString FillTargetTable; // the target table of the symbol fill
    // Points from X/Y columns (PointsCreateMode 0 adds new objects, 1 replaces each record's own).
    QString PointsSourceTable;
    QString PointsFieldX;
    QString PointsFieldY;
    engine::Style PointsStyle; // CurrentStyle
    QString PointsTargetTable;
    int PointsCreateMode = 0;
    // Texts from a column.
    QString TextsSourceTable;
    QString TextsField;
    engine::Style TextsStyle; // CurrentStyle
    QString TextsTargetTable;
    bool TextsSkipEmpty = true;
    QString ListSeparator1; // 256 blanks: keeps data out of sight behind a list item's text
    QString ListSeparator2;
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
};
extern TRememberedParams RememberedParams;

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

// ---- Start and end ----

// Creates the work map, sets every start value, builds the unit tables, loads the projection list
// (a missing MAPINFOW.PRJ is reported and not fatal), loads the settings twice (before and after the
// start values that depend on the user's default style), reads palette.dat and configures the work
// map. Called once at start, after GlobalVar is filled (by ProgramMain::StartMapEngine, which then
// loads the custom colours of the colour dialogs); a second call starts over.
void InitMapEngine();
// Frees the work map (errors swallowed).
void DoneMapEngine();

// Start values of section DEFAULTS (the bounds, DefaultProjection, and ObjStyle, SelStyle and
// EditStyle as CurrentStyle among them), DefaultFeatureEditMode, SaveGWPCompact, CoordDigits and
// DefaultLabelProperties (step 4 of the start).
void SetDefaultMapSettings();
// Start values of sections CADASTRE, MODULES, VARS and of the remembered parameters (step 7),
// styles made from CurrentStyle, projections from DefaultProjection.
void SetDefaultCadastreSettings();

// Reads the keys that are read back from GlobalVar.Settings.IniFile: a value is taken only when it
// converts (a bad style text included), else the current value stays; never fails.
void LoadMapSettings();
// Writes every key in one replacement of the settings file. A style that cannot be written (a name
// with ",") keeps its stored text and is reported; false with LastMessage on any failure.
bool SaveMapSettings();

// Fills PaletteColours from palette.dat in the program folder (missing file: empty palette).
void LoadPalette();
