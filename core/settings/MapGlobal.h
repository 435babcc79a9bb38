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
// The coordinate precision of the catalogue (2 to 4), from CADASTRE CoordPre.
extern int CoordPrecision;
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
extern bool OpenNoZoom;            // False
extern bool CanBlock;              // True

// Section CADASTRE: the keys the map windows and the core read. The catalogue's own keys are in
// cadastre/CadastreSettings.h, the table writer's in documents/DocumentSettings.h.
extern bool CadastreCorrectFontSize;  // False: text sizes of copied styles scaled
extern bool AdjoinBorderUseDirection; // True: an adjoiner is drawn with its two leaders

// The ten restriction-zone kinds; keys OgranichenieStyle<kind> and OgranichenieBorderHeight<kind>.
enum TOgranichenieKind { okLEP, okLEP2, okKAN, okTEL, okTEPLO, okVODA, okGAZ, okVODOOHR, okKUL, okOTHER };
inline constexpr int OgranichenieKindCount = 10;
inline constexpr const char* OgranichenieKindNames[OgranichenieKindCount] = {
    "LEP", "LEP2", "KAN", "TEL", "TEPLO", "VODA", "GAZ", "VODOOHR", "KUL", "OTHER"};
extern engine::Style OgranichenieStyles[OgranichenieKindCount];
extern double OgranichenieBorderHeights[OgranichenieKindCount]; // zone widths, metres
// The line layer of each zone kind ("ЛЕП_до1квт", ..., "культура", "др_ограничения"), indexed by the
// zone tool's number - 40; the zone layer of a kind is "зона_" followed by it.
inline const QString ZoneLayerNames[OgranichenieKindCount] = {
    QStringLiteral("ЛЕП_до1квт"),    QStringLiteral("ЛЕП_свыше1квт"), QStringLiteral("канализация"),
    QStringLiteral("телефон"),       QStringLiteral("теплотрасса"),   QStringLiteral("вода"),
    QStringLiteral("газ"),           QStringLiteral("водоохранка"),   QStringLiteral("культура"),
    QStringLiteral("др_ограничения")};
// The zone kind of a zone tool (40-49), -1 for any other tool.
int ZoneKindOfTool(int Tool);
// The layers of the web-map snapshots the move tools shift ("google", "публичная"), indexed by the
// tool's number - 52.
inline constexpr int WebMapLayerCount = 2;
inline const QString WebMapLayerNames[WebMapLayerCount] = {QStringLiteral("google"),
                                                           QStringLiteral("публичная")};

// ---- Parameters that operation dialogs remember during a run (never stored) ----

// The parameters several folders' dialogs share; each folder keeps its own beside its code
// (construction/ConstructionSettings.h, cadastre/CadastreSettings.h, documents/DocumentSettings.h,
// exchange/ExchangeSettings.h).
struct TRememberedParams {
    engine::Style PicketsCsvStyle; // font symbol 37 of "ZAriruvavi" 12, black
    engine::Style PicketsTxtStyle; // the same in blue
    // The text styles of the area labels, distance labels and vertex numbers (CurrentStyle).
    engine::Style AreaLabelTextStyle;
    engine::Style DistanceLabelTextStyle;
    engine::Style VertexNumberTextStyle;
    QString ListSeparator1; // 256 blanks: keeps data out of sight behind a list item's text
    QString ListSeparator2;
};
extern TRememberedParams RememberedParams;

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
// Start values of sections CADASTRE, MODULES, VARS and of the remembered parameters (step 7), the
// folders' own among them (AddRememberedStart), styles made from CurrentStyle, projections from
// DefaultProjection.
void SetDefaultCadastreSettings();

// Reads the keys that are read back from GlobalVar.Settings.IniFile: a value is taken only when it
// converts (a bad style text included), else the current value stays; never fails.
void LoadMapSettings();
// Writes every key in one replacement of the settings file. A style that cannot be written (a name
// with ",") keeps its stored text and is reported; false with LastMessage on any failure.
bool SaveMapSettings();

// Fills PaletteColours from palette.dat in the program folder (missing file: empty palette).
void LoadPalette();
