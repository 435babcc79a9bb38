// The codes under which the main window, the map window's wait timers and its object process ask a
// map window for a map operation or a construction, with the routine of each code and the name a
// failure box shows after "Операция: ".
//
// Decisions:
// - 66 and 67 belong to no routine; codes above 75 are never produced and belong to none either.
// - A first step without a failure path of its own is named by its command's caption.
#pragma once

#include <QString>
#include <QtGlobal>

class MapWindowContext;

enum TMapOperation : quint8 {
    moUnionObjects = 0,
    moErasePart = 1,
    moKeepOverlap = 2,
    moSplitByPolyline = 3,
    moCutLoop = 4,
    moReplaceGeometry = 5,
    moCheckPolygons = 6,
    moBufferZones = 7,
    moToRegion = 8,
    moToPolyline = 9,
    moDecombine = 10,
    moCombine = 11,
    moCutNested = 12,
    moSplitLineAtNode = 13,
    moSplitLineAtNodeClick = 14,
    moLabelLengths = 15,
    moLabelAreas = 16,
    moNodesToPoints = 17,
    moExportCoordinates = 18,
    moChangeDirection = 19,
    moSetFirstNode = 20,
    moSetFirstNodeClick = 21,
    moBuildBorder = 22,
    moBuildBorderSelection = 23,
    moNumberNodes = 24,
    moMiddlePoint = 25,
    moPointsAtDistance = 26,
    moAngularNotch = 27,
    moLinearNotch = 28,
    moPerpendiculars = 29,
    moDirectSurvey = 30,
    moPolarPoint = 31,
    moExtendLine = 32,
    moExtendLineApply = 33,
    moExtendToCrossing = 34,
    moExtendToObject = 35,
    moExtendToObjectSelection = 36,
    moParallelShift = 37,
    moParallelShiftApply = 38,
    moParallelSide = 39,
    moParallelSideClick = 40,
    moParallelSideApply = 41,
    moCircleAtNode = 42,
    moCircleAtNodeClick = 43,
    moCircleAtNodeApply = 44,
    moBuildByCoordinates = 45,
    moCrossingNodes = 46,
    moRecalcCoordinates = 47,
    moRecalcCoordinatesApply = 48,
    moRoundCoordinates = 49,
    moPicketsCsv = 50,
    moPicketsTxt = 51,
    moAdjoinerStart = 52,
    moAdjoinerAddPoint = 53,
    moAdjoinerLeaderMove = 54,
    moAdjoinerLeaderClick = 55,
    moAdjoinerFinish = 56,
    moAdjoinerStore = 57,
    moDesignBySide = 58,
    moDesignThroughNode = 59,
    moDesignClick = 60,
    moDesignCancelWait = 61,
    moDesignCompute = 62,
    moRemoveDuplicateNodes = 63,
    moRandomColours = 64,
    moLoopsToHoles = 65,
    moRecalcCoordSys = 68,
    moCutSeventhDigit = 69,
    moJoinLines = 70,
    moSelectDuplicates = 71,
    moDockSide = 72,
    moDockSideSelection = 73,
    moPerpendicularToLine = 74,
    moPerpendicularToLineApply = 75,
};

inline constexpr int MaxMapOperation = 75;

// The map-window routine that runs a code.
enum class TOperationRoutine { None, GisOperation, Construction, Adjoiner, PlotDesign };

struct TMapOperationInfo {
    TOperationRoutine Routine = TOperationRoutine::None;
    const char* Constant = ""; // "moUnionObjects"
    const char* Name = "";     // the operation in failure boxes
};

// The row of a code; a code outside 0..75 gets the row of no routine.
const TMapOperationInfo& MapOperationInfo(int Code);
TOperationRoutine MapOperationRoutine(int Code);
QString MapOperationName(int Code);

// Hands Code to the window's routine of that code (nothing for a code of no routine).
void RunMapOperation(MapWindowContext& Window, int Code);
