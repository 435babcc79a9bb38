/*
 * Moves the view of an engine map: to a rectangle or object, or by scroll bar and key codes.
 * Scrolling pans by a share of the map's current width or jumps to an edge of the extent of all
 * layers, and a map without an extent stays where it is. The two scroll routines number their
 * codes differently, so a code for one must not be passed to the other. The only state carried
 * between calls is LastPos, which the caller owns.
 */
#include "core/layers/MapViewRoutines.h"

#include "engine/Feature.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/geometry/Rectangle.h"

#include <cmath>
#include <exception>
#include <optional>

namespace {

// A map 800 wide gives a line step of 32, a page step of 400 and, in ScrollOneBar, a half page of
// 200. The width is used for vertical steps too.
int LineStep(const engine::Map& Map)
{
    return static_cast<int>(std::lround(Map.Width() / 25.0));
}

int PageStep(const engine::Map& Map)
{
    return static_cast<int>(std::lround(Map.Width() / 2.0));
}

// The extent of the map's objects; none when no layer holds any.
std::optional<engine::Rectangle> LayersBounds(const engine::Map& Map)
{
    // Any standard exception counts as "no extent", so jumps to an edge do nothing instead of
    // failing.
    try {
        return Map.Layers().Bounds();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void ScrollOneBar(engine::Map& Map, const TScrollBarState* Bar, bool Horizontal, int Code, int& LastPos)
{
    const int line = LineStep(Map);
    const int page = PageStep(Map);
    const int half = static_cast<int>(std::lround(page / 2.0));
    // The vertical amount changes sign because map Y grows upwards while a bar's position grows
    // downwards.
    auto pan = [&](int Along) {
        if (Horizontal)
            Map.Pan(Along, 0);
        else
            Map.Pan(0, -Along);
    };
    switch (Code) {
    case 0:
        pan(-line);
        break;
    case 1:
        pan(line);
        break;
    case 2:
        pan(-page);
        break;
    case 3:
        pan(page);
        break;
    case 5:
        pan(Bar->Value > LastPos ? -half : half);
        break;
    case 6:
        // The start of the vertical bar is the top of the map, hence YMax here and YMin for the
        // opposite end in code 7.
        if (const auto b = LayersBounds(Map)) {
            if (Horizontal)
                Map.SetCenterX(b->XMin);
            else
                Map.SetCenterY(b->YMax);
        }
        break;
    case 7:
        if (const auto b = LayersBounds(Map)) {
            if (Horizontal)
                Map.SetCenterX(b->XMax);
            else
                Map.SetCenterY(b->YMin);
        }
        break;
    case 8:
        // Halfway along the bar becomes the position that a later code 5 compares Value with; a
        // Maximum of 1000 gives 500.
        LastPos = Bar->Maximum / 2;
        break;
    default:
        break;
    }
}

} // namespace

void ZoomToRect(engine::Map& Map, const engine::Rectangle& Rect)
{
    engine::Rectangle r = Rect;
    // A single point has no size to fit, so the map is centred on it at the present zoom.
    if (r.Width() == 0 && r.Height() == 0) {
        Map.ZoomTo(Map.Zoom(), r.XMin, r.YMin);
        return;
    }
    const double margin = r.Width() / 10.0;
    r.XMin -= margin;
    r.XMax += margin;
    r.YMin -= margin;
    r.YMax += margin;
    Map.SetBounds(r);
}

void ZoomToFeature(engine::Map& Map, const engine::Feature& Feature)
{
    try {
        // Objects of another type code, or without parts, are shown by their whole extent. For the
        // rest the first part decides, so an object of several parts may be shown only partly; a
        // first part with no points or with 2000 and more falls back to the whole extent.
        if (Feature.TypeCode() != 0 || Feature.Parts().Count() == 0) {
            ZoomToRect(Map, Feature.Bounds());
            return;
        }
        const engine::Points& points = Feature.Parts().Item(1);
        if (points.Count() >= 2000 || points.Count() == 0)
            ZoomToRect(Map, Feature.Bounds());
        else
            ZoomToRect(Map, points.Bounds());
    } catch (const engine::MapEngineError&) {
        // An empty object has no extent to show.
    }
}

// Keeps the zoom, so a rectangle larger than the view is not shown in full. X from 10 to 30 and Y
// from 40 to 60 centre the map on 20, 50.
void CenterMapOnRect(engine::Map& Map, const engine::Rectangle& Rect)
{
    Map.ZoomTo(Map.Zoom(), (Rect.XMin + Rect.XMax) / 2.0, (Rect.YMin + Rect.YMax) / 2.0);
}

void ScrollMapByScrollBar(engine::Map& Map, const TScrollBarState* HorzBar, const TScrollBarState* VertBar,
                          int Code, int& LastPos)
{
    // A null bar leaves its axis alone. When both are given they share LastPos.
    if (HorzBar)
        ScrollOneBar(Map, HorzBar, true, Code, LastPos);
    if (VertBar)
        ScrollOneBar(Map, VertBar, false, Code, LastPos);
}

// Codes 1, 4, 5 and 8 centre the view on the left, right, top and bottom edge of the objects,
// changing one coordinate only; 2, 3, 6 and 7 pan by one line step. Other codes do nothing.
void ScrollMapByKey(engine::Map& Map, int Code)
{
    const int line = LineStep(Map);
    switch (Code) {
    case 1:
        if (const auto b = LayersBounds(Map))
            Map.SetCenterX(b->XMin);
        break;
    case 2:
        Map.Pan(-line, 0);
        break;
    case 3:
        Map.Pan(line, 0);
        break;
    case 4:
        if (const auto b = LayersBounds(Map))
            Map.SetCenterX(b->XMax);
        break;
    case 5:
        if (const auto b = LayersBounds(Map))
            Map.SetCenterY(b->YMax);
        break;
    case 6:
        Map.Pan(0, line);
        break;
    case 7:
        Map.Pan(0, -line);
        break;
    case 8:
        if (const auto b = LayersBounds(Map))
            Map.SetCenterY(b->YMin);
        break;
    default:
        break;
    }
}
