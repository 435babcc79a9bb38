// The state behind a map window's MapViewControl: the cursor, the unit names of the status bar,
// the zoom lock, the view "Показать как было" goes back to, the ruler, and whether view changes are
// reported to the main window. A view change is asked for with a TViewChangeRequest.
#pragma once

#include "core/base/Types.h"

#include <QString>

// A view change: zoom in or out (about a centre when UseCenter), a rectangle to fit (UseRect), or a
// zoom width with a centre (UseZoom and UseCenter).
struct TViewChangeRequest {
    bool ZoomIn = false;
    bool ZoomOut = false;
    bool UseZoom = false;
    double Zoom = 0;
    bool UseCenter = false;
    double CenterX = 0, CenterY = 0;
    bool UseRect = false;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TMapViewState {
    // Off while the window is being made or filled: no view change reaches the main window.
    bool FReportViewChange = false;
    // A scroll bar is moving the view (until its end of scrolling).
    bool FScrolling = false;
    // The cursor in the map's numeric coordinate system, as the last mouse move left it.
    double FCursorX = 0, FCursorY = 0;
    // The unit names: coordinates, distances, areas (short and long).
    QString FCoordUnitText, FCoordUnitLongText;
    QString FLengthUnitText, FLengthUnitLongText;
    QString FAreaUnitText, FAreaUnitLongText;
    // The scale the zoom lock keeps (view width per paper width; -1: no lock) and the view left by
    // the last change.
    double FLockedScale = -1;
    double FPrevZoom = -1, FPrevCenterX = 0, FPrevCenterY = 0;
    // The ruler: on while measuring, its points so far.
    bool FRulerActive = false;
    TDinArrayOfPoints FRulerPoints;
};
