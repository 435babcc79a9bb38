// The map tool numbers, the program's custom tools that every map view gets, and the classes of
// tools the map window's object process asks about: does a tool make objects, which family is it,
// may its objects go onto a layer.
#pragma once

#include <QList>

class TMapXLayer;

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

// The families of map tools; the object process runs one branch per family.
enum class TMapToolKind : int {
    Drawing = 0,         // 5-14, 25, 29, and every number not listed below
    Construction = 1,    // 15-24, 26-28, 51
    RestrictionZone = 2, // 40-47, 49
    TextRotation = 3,    // 50
    SnapshotMove = 4,    // 52, 53
};

struct TCustomToolDef {
    int Number;
    int ToolType;
    int Cursor;
};
// The program's custom tools in increasing number: 2-29, 40-47, 49-53.
const QList<TCustomToolDef>& CustomToolDefs();

// Tools whose clicks make objects: 5-29, 40-47, 49-53.
bool IsObjectTool(int ToolId);
TMapToolKind ToolKind(int ToolId);
// Whether the tool's objects may go onto a layer of the record's preferred kind (TObjectKind): All
// admits every tool; the other kinds admit the drawing tools of their shape, zone tools counting as
// lines and regions; an unknown kind admits nothing.
bool ToolFitsLayer(int ToolId, const TMapXLayer& Layer);
