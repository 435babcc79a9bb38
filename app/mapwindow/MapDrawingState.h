// The state behind a map window's MapDrawing: what is being drawn or picked. The window's mouse
// handlers, its object-creation state machine and the constructions share it: the operation waiting
// for a click or a selection, the clicked points, the previews on the creation layer and the
// window's drawing styles (made with the window).
#pragma once

#include "core/base/Types.h"
#include "engine/Feature.h"
#include "engine/Style.h"

#include <QString>
#include <optional>

struct TMapDrawingState {
    // Object events, the LParam of WM_MAP_OBJECT_EVENT (the window's object-creation state machine).
    enum TObjectEvent : int {
        oeButtonDown = 1,
        oeToolUsed = 2,
        oeMouseMove = 3,
        oeCancel = 4,
        oeFinish = 5,
        oeDropVertex = 6,
        oeAddCursorPoint = 7,
    };

    // The pick protocol: the operation code and what it waits for.
    int FPendingOp = 0;
    bool FWaitSelection = false, FWaitClick = false;
    // The object being drawn: whether a drawing is in progress, its points, the last point in map
    // units and the last click in view pixels; the previous construction's points.
    bool FDrawing = false;
    TDinArrayOfPoints FPoints;
    double FLastPointX = 0, FLastPointY = 0;
    float FClickX = 0, FClickY = 0;
    TDinArrayOfPoints FPrevPoints;
    // Set while the window applies a tool the main window chose: the cancel it sends then drops
    // the object in progress without choosing another tool (a construction tool just made current
    // would otherwise hand over to the select tool at once).
    bool FToolChanging = false;
    // The message of the construction window.
    QString FBuildMessage;
    // The drawing styles: the object being drawn, the reference-point markers "1", "2", "3", "4"
    // and "?", nodes, a construction's previews and the red fill of marks.
    engine::Style FDraftStyle;
    engine::Style FNumberStyles[5];
    engine::Style FNodeStyle;
    engine::Style FConstructionStyle;
    engine::Style FRedFillStyle;
    // Previews on the creation layer: the object being drawn, reference-point markers, the "?"
    // marker (or a zone tool's line, or a move vector) and a constructed object awaiting save
    // (FPendingFeature is its detached original).
    std::optional<engine::Feature> FDraftFeature;
    std::optional<engine::Feature> FPointMarkers[4];
    std::optional<engine::Feature> FQueryMarker;
    std::optional<engine::Feature> FPendingObject;
    std::optional<engine::Feature> FPendingFeature;
    // The object the first step of a two-step operation or construction chose (a line to extend,
    // an object to shift, the object whose side or node is used).
    std::optional<engine::Feature> FOperationTarget;
};
