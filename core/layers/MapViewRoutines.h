// Showing a rectangle or an object on a map, and panning the map by scroll bars and keys (the map
// window's scroll-bar and key handlers call these).
#pragma once

namespace engine {
class Feature;
class Map;
struct Rectangle;
} // namespace engine


// A zero-size rectangle only re-centres the map on its minimum corner; any other becomes the map's
// bounds with a tenth of its width added on every side (the same margin in Y).
void ZoomToRect(engine::Map& Map, const engine::Rectangle& Rect);
// ZoomToRect on the object's bounds; a region of fewer than 2000 points on its first part's.
// An empty object leaves the view as it is.
void ZoomToFeature(engine::Map& Map, const engine::Feature& Feature);
// Re-centres on the rectangle's centre at the current zoom.
void CenterMapOnRect(engine::Map& Map, const engine::Rectangle& Rect);
// Where a scroll bar of the map window stands: its value and its maximum.
struct TScrollBarState {
    int Value = 0;
    int Maximum = 0;
};
// Scroll codes 0..8 (line, page, thumb, ends, end of scrolling) for the horizontal bar, then the
// vertical bar (each when given); steps from the map's width in pixels.
void ScrollMapByScrollBar(engine::Map& Map, const TScrollBarState* HorzBar, const TScrollBarState* VertBar,
                          int Code, int& LastPos);
// Key codes 1..8: 1 left end, 2 left, 3 right, 4 right end, 5 top end, 6 up, 7 down, 8 bottom end.
void ScrollMapByKey(engine::Map& Map, int Code);
