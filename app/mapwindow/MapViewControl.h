// The view of one map window as the routines of the upper folders move it: the cursor, the
// remembered previous view, the scale lock, the coordinate system's bounds, the unit names the
// status bar shows and the redraw bracket.
#pragma once

#include <QString>

namespace engine {
class MapView;
}

class MapViewControl {
public:
    virtual ~MapViewControl() = default;

    // The map view widget (balloon hints point at it; a report's map object finds its window by it).
    virtual engine::MapView* View() const = 0;
    // The cursor in the map's numeric coordinate system, as the last mouse move left it.
    virtual double CursorX() const = 0;
    virtual double CursorY() const = 0;
    // The zoom lock holds (a view change then only centres).
    virtual bool ScaleLocked() const = 0;
    // The current view is remembered for "Показать как было".
    virtual void SavePreviousView() = 0;
    // Remembers the view, then makes the view Value times the paper width wide in metres.
    virtual void ZoomToScale(double Value) = 0;
    // The map's numeric system takes the bounds of its coordinate system.
    virtual void FitCoordSysBounds() = 0;
    // On: every later view change is reported to the main window (off while a window is being
    // made or filled from a workspace).
    virtual void SetReportViewChanges(bool On) = 0;
    // The unit names of the status bar: the distance unit and the area unit.
    virtual QString LengthUnitText() const = 0;
    virtual QString AreaUnitText() const = 0;
    // The snap radius in the map's distance unit.
    virtual double SnapRadius() const = 0;
    // Drawing stops until the matching ResumeRedraw (brackets nest).
    virtual void SuspendRedraw() = 0;
    virtual void ResumeRedraw() = 0;
};
