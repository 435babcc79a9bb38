// The adjoining owner being drawn in one map window, kept by the window for the adjoiner creation
// (Window.State): the stretch's points (the first leader's outer end when leaders are used, the
// nodes in walking order, the last leader's outer end), the strip's two edges (one point per point;
// the side without a strip repeats the stretch), the leader awaited, the previews on the cosmetic
// layer, the walking direction round the plot and the point object of the last node chosen.
#pragma once

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Types.h"
#include "engine/Feature.h"

#include <optional>

struct TAdjoinerDrawing {
    TDinArrayOfPoints Points;
    TDinArrayOfPoints LeftLine, RightLine;
    bool WaitFirstLeader = false, WaitLastLeader = false;
    std::optional<engine::Feature> LeaderPreview, StripPreview;
    int Direction = 0;
    std::optional<engine::Feature> NodeFeature;
};

// Window's adjoiner drawing (empty until the creation starts on it).
inline TAdjoinerDrawing& AdjoinerDrawingOf(MapWindowContext& Window)
{
    return Window.State<TAdjoinerDrawing>();
}
