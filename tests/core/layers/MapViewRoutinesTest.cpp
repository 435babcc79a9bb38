/*
 * Moves and zooms a small engine map through the view routines and compares the new centre and
 * zoom with numbers worked out by hand. Each test starts from a fresh View, but the steps inside a
 * test share its map, so a later expectation often rests on the position an earlier step left.
 * Scroll steps are therefore measured as differences from the centre read just before the call.
 */
#include "core/layers/MapViewRoutines.h"
#include "engine/MapEngine.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct View {
    engine::Map map;
    View()
    {
        // The size and the zoom together fix the scale that the scroll tests count in, so changing
        // either one changes the expected moves.
        map.SetSize(500, 500);
        map.ZoomTo(1000, 0, 0);
    }
    double pixel() const { return map.NumericUnitsPerPixel(); }
};

} // namespace

TEST(MapViewRoutines, ZoomToRect)
{
    View v;
    ZoomToRect(v.map, engine::Rectangle(100, 200, 200, 210)); // 100 x 10 becomes 120 x 30
    EXPECT_NEAR(v.map.CenterX(), 150, 1e-6);
    EXPECT_NEAR(v.map.CenterY(), 205, 1e-6);
    EXPECT_NEAR(v.map.Zoom(), 120, 1e-6);

    ZoomToRect(v.map, engine::Rectangle(7, 8, 7, 8)); // zero size: only re-centred
    EXPECT_NEAR(v.map.CenterX(), 7, 1e-6);
    EXPECT_NEAR(v.map.CenterY(), 8, 1e-6);
    EXPECT_NEAR(v.map.Zoom(), 120, 1e-6);

    // Centring leaves the zoom alone: it is still the 120 set by the first call, though this
    // rectangle is 40 by 60.
    CenterMapOnRect(v.map, engine::Rectangle(0, 0, 40, 60));
    EXPECT_NEAR(v.map.CenterX(), 20, 1e-6);
    EXPECT_NEAR(v.map.CenterY(), 30, 1e-6);
    EXPECT_NEAR(v.map.Zoom(), 120, 1e-6);
}

TEST(MapViewRoutines, ZoomToFeature)
{
    View v;
    engine::Points ring;
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}})
        ring.AddXY(x, y);
    engine::Points far;
    for (auto [x, y] : {std::pair{1000.0, 1000.0}, {1010.0, 1000.0}, {1010.0, 1010.0}})
        far.AddXY(x, y);
    // The two parts lie far apart, so the centre tells which of them was used: 50 for the first
    // part alone, 505 for the bounds of both.
    engine::Parts parts;
    parts.Add(ring);
    parts.Add(far);
    const engine::Feature region = v.map.FeatureFactory().CreateRegion(parts);
    ZoomToFeature(v.map, region); // a region: its first part
    EXPECT_NEAR(v.map.CenterX(), 50, 1e-6);
    EXPECT_NEAR(v.map.Zoom(), 120, 1e-6);

    const engine::Feature line = v.map.FeatureFactory().CreateLine(parts);
    // Both parts together span 0 to 1010, which gives the centre 505 and, with the margin of a
    // fifth, the width 1212.
    ZoomToFeature(v.map, line); // other objects: their bounds
    EXPECT_NEAR(v.map.CenterX(), 505, 1e-6);
    EXPECT_NEAR(v.map.Zoom(), 1010 * 1.2, 1e-6);

    // The x values alternate between 0 and 5000, so the middle of the bounds is 2500.
    engine::Points many;
    for (int i = 0; i < 2000; ++i)
        many.AddXY(i % 2 ? 5000 : 0, i);
    engine::Parts big;
    big.Add(many);
    big.Add(far);
    ZoomToFeature(v.map, v.map.FeatureFactory().CreateRegion(big)); // 2000 points: the whole bounds
    EXPECT_NEAR(v.map.CenterX(), 2500, 1e-6);

    const double zoom = v.map.Zoom();
    ZoomToFeature(v.map, engine::Feature()); // an empty object changes nothing
    EXPECT_NEAR(v.map.Zoom(), zoom, 1e-9);
}

TEST(MapViewRoutines, ScrollBars)
{
    View v;
    // The expected moves below are in pixels and are multiplied by this to get map units, so a
    // move of 20 pixels is 40 units.
    const double px = v.pixel(); // 2 map units per pixel: 1000 across 500 pixels
    TScrollBarState horz{0, 100}, vert{0, 100};
    int last = 0;
    const struct {
        int code;
        const TScrollBarState* h;
        const TScrollBarState* vb;
        // Map y grows upwards, so a step up raises the centre's y and vertical code 0 expects +20
        // where horizontal code 0 expects -20. Codes 2 and 3 move by 250 pixels, half of the
        // 500-pixel window. A null bar leaves its axis still.
        double dx, dy; // expected centre move in pixels
    } rows[] = {
        {0, &horz, nullptr, -20, 0}, {1, &horz, nullptr, 20, 0},   {2, &horz, nullptr, -250, 0},
        {3, &horz, nullptr, 250, 0}, {0, nullptr, &vert, 0, 20},   {1, nullptr, &vert, 0, -20},
        {2, nullptr, &vert, 0, 250}, {3, nullptr, &vert, 0, -250}, {4, &horz, &vert, 0, 0},
        {1, &horz, &vert, 20, -20},
    };
    for (const auto& r : rows) {
        const double x = v.map.CenterX(), y = v.map.CenterY();
        ScrollMapByScrollBar(v.map, r.h, r.vb, r.code, last);
        EXPECT_NEAR(v.map.CenterX() - x, r.dx * px, 1e-6) << r.code;
        EXPECT_NEAR(v.map.CenterY() - y, r.dy * px, 1e-6) << r.code;
    }
    // Code 8 only has to store the thumb position in last, which the code 5 calls then compare
    // with.
    ScrollMapByScrollBar(v.map, &horz, nullptr, 8, last);
    EXPECT_EQ(last, 50);
    horz.Value = 70;
    double x = v.map.CenterX();
    ScrollMapByScrollBar(v.map, &horz, nullptr, 5, last); // thumb right of the last position
    EXPECT_NEAR(v.map.CenterX() - x, -125 * px, 1e-6);
    // 10 lies below both 50 and 70, so the direction turns whichever of them is the last position.
    // The move is again 125 pixels, a quarter of the window, although the thumb went a different
    // distance.
    horz.Value = 10;
    x = v.map.CenterX();
    ScrollMapByScrollBar(v.map, &horz, nullptr, 5, last);
    EXPECT_NEAR(v.map.CenterX() - x, 125 * px, 1e-6);

    // Ends: nothing without objects, the layers' extent with them.
    x = v.map.CenterX();
    ScrollMapByScrollBar(v.map, &horz, &vert, 6, last);
    EXPECT_NEAR(v.map.CenterX(), x, 1e-9);
    engine::Layer& l = v.map.Layers().CreateLayer(QStringLiteral("pts"));
    l.AddFeature(v.map.FeatureFactory().CreateSymbol(engine::Point(-300, 400)));
    l.AddFeature(v.map.FeatureFactory().CreateSymbol(engine::Point(900, -50)));
    // The two symbols span -300 to 900 across and -50 to 400 up. Code 6 goes to the left and top
    // ends, code 7 to the right and bottom ones.
    ScrollMapByScrollBar(v.map, &horz, &vert, 6, last);
    EXPECT_NEAR(v.map.CenterX(), -300, 1e-6);
    EXPECT_NEAR(v.map.CenterY(), 400, 1e-6);
    ScrollMapByScrollBar(v.map, &horz, &vert, 7, last);
    EXPECT_NEAR(v.map.CenterX(), 900, 1e-6);
    EXPECT_NEAR(v.map.CenterY(), -50, 1e-6);
}

TEST(MapViewRoutines, Keys)
{
    View v;
    const double px = v.pixel();
    engine::Layer& l = v.map.Layers().CreateLayer(QStringLiteral("pts"));
    l.AddFeature(v.map.FeatureFactory().CreateSymbol(engine::Point(-300, 400)));
    l.AddFeature(v.map.FeatureFactory().CreateSymbol(engine::Point(900, -50)));
    // Codes 9 and 0 must leave the map where it is; the other four step by 20 pixels along one
    // axis.
    const struct {
        int code;
        double dx, dy;
    } moves[] = {{2, -20, 0}, {3, 20, 0}, {6, 0, 20}, {7, 0, -20}, {9, 0, 0}, {0, 0, 0}};
    for (const auto& m : moves) {
        const double x = v.map.CenterX(), y = v.map.CenterY();
        ScrollMapByKey(v.map, m.code);
        EXPECT_NEAR(v.map.CenterX() - x, m.dx * px, 1e-6) << m.code;
        EXPECT_NEAR(v.map.CenterY() - y, m.dy * px, 1e-6) << m.code;
    }
    // Codes 1, 4, 5 and 8 jump to the left, right, top and bottom ends of the layers' extent,
    // which is why the symbols are added first.
    ScrollMapByKey(v.map, 1);
    EXPECT_NEAR(v.map.CenterX(), -300, 1e-6);
    ScrollMapByKey(v.map, 4);
    EXPECT_NEAR(v.map.CenterX(), 900, 1e-6);
    ScrollMapByKey(v.map, 5);
    EXPECT_NEAR(v.map.CenterY(), 400, 1e-6);
    ScrollMapByKey(v.map, 8);
    EXPECT_NEAR(v.map.CenterY(), -50, 1e-6);
}
