// Preparing a map window's view with the program's own tools and the map settings, the numbers and
// classes of all map tools, random palette colours, the captions of map, table and 3D windows and
// the filtered lists of layer and field names that dialogs offer.
#pragma once

#include "core/MapXLayer.h"

#include <QString>
#include <QStringList>

namespace engine {
class Map;
class MapView;
class Style;
} // namespace engine

// Map tool numbers: 2-53 the program's own tools, 1001-1011 the view's built-in ones.
using TMapTool = int;
enum : int {
    mtInfo = 2,
    mtRuler = 3,
    mtClickWait = 4,
    mtSymbol = 5,
    mtLine = 6,
    mtPolyline = 7,
    mtArc = 8,
    mtChord = 9,
    mtRect = 10,
    mtCircle = 11,
    mtEllipse = 12,
    mtPolygon = 13,
    mtText = 14,
    ctMiddlePoint = 15,
    ctAngularNotch = 16,
    ctLinearNotch = 17,
    ctPerpendiculars = 18,
    ctDirectSurvey = 19,
    ctPolarPoint = 20,
    ctExtendLine = 21,
    ctParallelShift = 22,
    ctParallelSide = 23,
    ctCircleAtNode = 24,
    mtOrtho = 25,
    ctRecalcShift = 26,
    ctRecalcRotate = 27,
    ctPointsAtDistance = 28,
    mtMiddleLine = 29,
    mtZoneLep = 40,
    mtZoneLep2 = 41,
    mtZoneKan = 42,
    mtZoneTel = 43,
    mtZoneTeplo = 44,
    mtZoneVoda = 45,
    mtZoneGaz = 46,
    mtZoneVodoohr = 47,
    mtZoneKul = 48, // an action only: no custom tool 48 is made
    mtZoneOther = 49,
    mtRotateText = 50,
    ctPerpendicularToLine = 51,
    mtMoveGoogle = 52,
    mtMovePublic = 53,
    mtPan = 1001,
    mtZoomIn = 1003,
    mtZoomOut = 1004,
    mtAnnotation = 1006,
    mtSelectPoint = 1007,
    mtSelectCircle = 1008,
    mtSelectRect = 1009,
    mtSelectPolygon = 1010,
    mtSign = 1011,
};

// The filter bits of ListMapLayers; a layer must pass every bit that is set.
using TLayerFilter = unsigned;
enum : unsigned {
    lfNoCosmetic = 1,
    lfWithData = 2,
    lfModified = 4,
    lfEditable = 8,
    lfWorkCopy = 16,
    lfNormal = 32,
    lfSelected = 64,
    lfTabFile = 128,
    lfRaster = 256,
};

struct TCustomToolDef {
    int Number;
    int ToolType;
    int Cursor;
};
// The program's custom tools in increasing number: 2-29, 40-47, 49-53.
const QList<TCustomToolDef>& CustomToolDefs();

// Makes the custom tools on the view and gives its map the current style, the map settings and the
// select tool 1007 (the window applies CurrentMapTool afterwards). Runs once per view.
void SetupMapControl(engine::MapView& View);

// Color := a random palette colour (a second draw when the first equals Color); unchanged when the
// palette is empty.
void RandomPaletteColor(int& Color);
// The region colour of Style from the palette in the same way.
void SetRandomPaletteColor(engine::Style& Style);

QString MapWindowCaption(const engine::Map& Map);
QString TableWindowCaption(const TMapXLayer& Layer);
QString SurfaceWindowCaption(const QString& FileName);
// The map's layer names, leaving out the cosmetic layer, the object-process layers and the
// geocontainers, joined by ", ".
QString MapLayerNamesText(const engine::Map& Map);

// Names of the map's layers that have a record in Layers and pass Flags, in the map's order; with
// lfEditable the editable layer comes first. A nil map gives an empty list.
QStringList ListMapLayers(const engine::Map* Map, const TMapXLayerList& Layers, TLayerFilter Flags);
// Field names of the layer's dataset (with " - " and the type name when WithTypes), then "obj"
// (" - Объект") when AddObject and some field was listed. AllFields is kept for callers: every
// field of the engine has a text form, so all are listed. Any error gives an empty list.
QStringList ListLayerFields(const TMapXLayer* Layer, bool AddObject, bool AllFields, bool WithTypes);

// Tools whose clicks make objects: 5-29, 40-47, 49-53.
bool IsObjectTool(int ToolId);
// 1 construction, 2 restriction zone, 3 text rotation, 4 web-map move, 0 everything else.
int ToolKind(int ToolId);
// Whether the tool's objects may go onto a layer of the record's preferred kind.
bool ToolFitsLayer(int ToolId, const TMapXLayer& Layer);
