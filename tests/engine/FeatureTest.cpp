/*
 * Checks the geometry side of the engine: editing points and parts, measures, styles, the shapes
 * made by FeatureFactory, and copies against clones. Features come from the factory of a map local
 * to the test, whose units, zoom and default style enter into the expected values. Points and
 * parts are numbered from 1 and kept as given, with no closing or removal of duplicates. Bad
 * positions and empty geometry must raise MapEngineError.
 */
#include "engine/MapEngine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
// Lists the corners from (x0, y0) along x first. With closed the first corner is repeated, which
// makes 5 points instead of 4.
Points square(double x0, double y0, double side, bool closed)
{
    Points p;
    p.AddXY(x0, y0);
    p.AddXY(x0 + side, y0);
    p.AddXY(x0 + side, y0 + side);
    p.AddXY(x0, y0 + side);
    if (closed)
        p.AddXY(x0, y0);
    return p;
}
} // namespace

TEST(FeaturePoints, OneBasedVerbatimEditing)
{
    Points p;
    p.AddXY(1, 1);
    p.AddXY(1, 1); // duplicates stay
    p.AddXY(3, 4);
    p.Add(Point(0, 0), 1); // becomes point 1
    // The order is now (0,0), (1,1), (9,9), (1,1), (3,4).
    p.InsertAfter(2, Point(9, 9));
    ASSERT_EQ(p.Count(), 5);
    EXPECT_EQ(p.Item(1), Point(0, 0));
    EXPECT_EQ(p.Item(3), Point(9, 9));
    EXPECT_EQ(p.Item(5), Point(3, 4));
    p.SetXY(5, 7, 8);
    // Removing point 1 moves the others down by one, so the (7,8) just set at position 5 is found
    // at 4.
    p.Remove(1);
    EXPECT_EQ(p.Item(1), Point(1, 1));
    EXPECT_EQ(p.Item(4), Point(7, 8));
    EXPECT_EQ(p.Bounds(), Rectangle(1, 1, 9, 9));
    // Four points are left: 5 is just past the end, and 0 would be valid only if counting started
    // at zero.
    for (int bad : {0, 5, -1})
        EXPECT_THROW(p.Item(bad), MapEngineError) << bad;
    EXPECT_THROW(p.Add(Point(), 6), MapEngineError);
    // An empty list has no extent, and this is an error rather than a zero rectangle.
    EXPECT_THROW(Points().Bounds(), MapEngineError);
}

TEST(FeatureParts, LiveEditsThroughItemAndNoTypeCheck)
{
    Map m;
    Feature f = m.FeatureFactory().CreateRegion(square(0, 0, 10, true));
    ASSERT_EQ(f.Type(), FeatureType::Region);
    ASSERT_EQ(f.Parts().Count(), 1);
    EXPECT_EQ(f.Parts().Item(1).Count(), 5); // kept as given, closing point included
    // Item refers to the part inside f, so the edit reaches the feature's geometry without being
    // set back.
    f.Parts().Item(1).SetXY(3, 20, 20);
    // Geometry() exposes plain containers counted from 0: [0][2] is point 3 of part 1.
    EXPECT_EQ(f.Geometry().Parts[0][2], Point(20, 20));
    f.Parts().Add(square(2, 2, 1, false)); // a part without its closing point survives in the object
    EXPECT_EQ(f.Parts().Item(2).Count(), 4);
    // The added square moves up to become part 1, so part 2 no longer exists.
    f.Parts().Remove(1);
    EXPECT_EQ(f.Parts().Count(), 1);
    EXPECT_THROW(f.Parts().Item(2), MapEngineError);
    // Degenerate parts (P, P, P) are accepted as they are.
    Points degenerate;
    for (int i = 0; i < 3; ++i)
        degenerate.AddXY(5, 5);
    Feature d = m.FeatureFactory().CreateRegion(degenerate);
    EXPECT_EQ(d.Parts().Item(1).Count(), 3);
}

TEST(FeatureMeasures, SquareAreaPerimeterInUnits)
{
    Map m; // NonEarth metres
    Feature sq = m.FeatureFactory().CreateRegion(square(500, 700, 100, true));
    EXPECT_NEAR(sq.Area(unit::SquareMeter), 10000.0, 1e-9);
    EXPECT_NEAR(sq.Area(unit::Hectare), 1.0, 1e-12);
    EXPECT_NEAR(sq.Perimeter(unit::Meter), 400.0, 1e-9);
    // Through the map's units.
    m.SetAreaUnit(unit::Hectare);
    m.SetMapUnit(unit::Kilometer);
    // Without an argument, Area uses the map's area unit and the lengths use its map unit. The two
    // are set separately: 10000 square metres give 1 hectare, 400 m give 0.4 km. For a region,
    // Length equals Perimeter.
    EXPECT_NEAR(sq.Area(), 1.0, 1e-12);
    EXPECT_NEAR(sq.Perimeter(), 0.4, 1e-12);
    EXPECT_NEAR(sq.Length(), 0.4, 1e-12);
    // Non-regions have no area; a line's length is the sum of its parts.
    Points l;
    l.AddXY(0, 0);
    l.AddXY(3, 4);
    Feature line = m.FeatureFactory().CreateLine(l);
    EXPECT_EQ(line.Area(unit::SquareMeter), 0.0);
    EXPECT_NEAR(line.Length(unit::Meter), 5.0, 1e-12);
    EXPECT_EQ(line.Perimeter(unit::Meter), 0.0);
}

TEST(FeatureMeasures, CentreOfConcaveRegionLiesInside)
{
    Map m;
    // A U shape whose bounding-box centre lies outside.
    Points u;
    for (const Point& p : {Point(0, 0), Point(30, 0), Point(30, 30), Point(20, 30), Point(20, 10),
                           Point(10, 10), Point(10, 30), Point(0, 30), Point(0, 0)})
        u.Add(p);
    Feature f = m.FeatureFactory().CreateRegion(u);
    // The bounding-box centre is (15, 15), in the gap between the arms. Any point strictly inside
    // an arm or the base is accepted, so the test does not depend on how the centre is chosen.
    const Point c = f.Center();
    const bool inLeftArm = c.X > 0 && c.X < 10 && c.Y > 0 && c.Y < 30;
    const bool inRightArm = c.X > 20 && c.X < 30 && c.Y > 0 && c.Y < 30;
    const bool inBase = c.X > 0 && c.X < 30 && c.Y > 0 && c.Y < 10;
    EXPECT_TRUE(inLeftArm || inRightArm || inBase) << c.X << " " << c.Y;
    // Symbols: the point itself.
    Feature s = m.FeatureFactory().CreateSymbol(Point(4, 5));
    EXPECT_EQ(s.CenterX(), 4);
    EXPECT_EQ(s.CenterY(), 5);
}

TEST(FeatureStyle, HandedOutAsCopies)
{
    Map m;
    Style red;
    red.SetRegionColor(ColorFromRgb(255, 0, 0));
    Feature f = m.FeatureFactory().CreateRegion(square(0, 0, 1, true), red);
    Style s = f.Style();
    s.SetRegionColor(ColorFromRgb(0, 0, 255));
    EXPECT_EQ(f.Style().RegionColor(), ColorFromRgb(255, 0, 0)); // unchanged until set back
    f.SetStyle(s);
    EXPECT_EQ(f.Style().RegionColor(), ColorFromRgb(0, 0, 255));
    // No style: the map's default style.
    Style def = m.DefaultStyle();
    def.SetLineColor(ColorFromRgb(1, 2, 3));
    // The default style is also handed out as a copy, so the edit counts only once it is set back,
    // here before the line is created.
    m.SetDefaultStyle(def);
    Points l;
    l.AddXY(0, 0);
    l.AddXY(1, 1);
    EXPECT_EQ(m.FeatureFactory().CreateLine(l).Style().LineColor(), ColorFromRgb(1, 2, 3));
}

TEST(FeatureFactory, TextHeightFromScaleAndRotationInStyle)
{
    Map m;
    m.SetSize(960, 480);           // 25.4 cm of paper
    // The size must be set first, because PaperWidth follows from it. At 1:500 one centimetre of
    // paper is 5 m, so the zoom is 25.4 * 5 = 127 m.
    m.SetZoom(m.PaperWidth() * 5); // 1:500
    Style s;
    s.SetTextFontSize(10);
    s.SetTextRotation(30);
    Feature t = m.FeatureFactory().CreateText(Point(100, 100), QStringLiteral("Участок 12"), 5, s);
    ASSERT_EQ(t.Type(), FeatureType::Text);
    // 10 pt = 10/72 inch = 0.3528 cm of paper = 1.764 m at 1:500.
    EXPECT_NEAR(t.TextHeight(), 10.0 / 72.0 * 2.54 * 5.0, 1e-9);
    EXPECT_EQ(t.Style().TextRotation(), 30);
    EXPECT_EQ(t.Caption(), QStringLiteral("Участок 12"));
    const Rectangle b = t.Bounds();
    EXPECT_GT(b.Width(), 0);
    EXPECT_GT(b.Height(), 0);
    // Doubling the zoom doubles the height of a new text.
    m.SetZoom(m.Zoom() * 2);
    Feature t2 = m.FeatureFactory().CreateText(Point(0, 0), QStringLiteral("x"), 0, s);
    // Also shows that t keeps the height it got at creation: had it followed the new zoom, twice
    // its height would no longer match.
    EXPECT_NEAR(t2.TextHeight(), 2 * t.TextHeight(), 1e-9);
}

TEST(FeatureFactory, CircleHasResolutionPlusOnePointsAndRadiusInUnit)
{
    Map m;
    // 999 segments need 1000 points, because the outline ends by repeating its first point.
    Feature c = m.FeatureFactory().CreateCircularRegion(0, Point(10, 10), 50, unit::Centimeter, 999);
    ASSERT_EQ(c.Parts().Count(), 1);
    EXPECT_EQ(c.Parts().Item(1).Count(), 1000);
    // Compared exactly, so the closing point has to equal the first one without any rounding
    // difference.
    EXPECT_EQ(c.Parts().Item(1).Item(1), c.Parts().Item(1).Item(1000));
    // The outline is a polygon with an odd number of sides, so its width can fall a few millionths
    // of a metre short of 1 m; the tolerance allows for that.
    EXPECT_NEAR(c.Bounds().Width(), 1.0, 1e-5);                             // 50 cm radius
    Feature d = m.FeatureFactory().CreateCircularRegion(0, Point(0, 0), 2); // MapUnit m, resolution 32
    EXPECT_EQ(d.Parts().Item(1).Count(), 33);
    EXPECT_THROW(m.FeatureFactory().CreateCircularRegion(0, Point(0, 0), 0), MapEngineError);
}

TEST(FeatureFactory, EmptyAndBrokenGeometryGiveClearErrors)
{
    Map m;
    EXPECT_THROW(m.FeatureFactory().CreateRegion(Points()), MapEngineError);
    EXPECT_THROW(m.FeatureFactory().CreateLine(Points()), MapEngineError);
    EXPECT_THROW(m.FeatureFactory().BufferFeatures(Features(), 10), MapEngineError);
    // A bow-tie (self-intersecting) region: the operations answer or throw MapEngineError, never crash.
    Points bow;
    for (const Point& p : {Point(0, 0), Point(10, 10), Point(10, 0), Point(0, 10), Point(0, 0)})
        bow.Add(p);
    // The factory takes the crossing outline without complaint; trouble can only show up in a
    // later operation.
    Feature b = m.FeatureFactory().CreateRegion(bow);
    Feature sq = m.FeatureFactory().CreateRegion(square(2, 2, 2, true));
    // Both outcomes pass, a result of a known type or a MapEngineError with a text. Any other
    // exception is not caught here and fails the test.
    try {
        Feature r = m.FeatureFactory().EraseFeature(b, sq);
        EXPECT_NE(r.Type(), FeatureType::Unknown);
    } catch (const MapEngineError& e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
    // A default-constructed Feature has no geometry to work on.
    Feature empty;
    try {
        m.FeatureFactory().EraseFeature(empty, sq);
        ADD_FAILURE() << "erasing from an empty object must throw";
    } catch (const MapEngineError& e) {
        EXPECT_FALSE(e.text().isEmpty());
    }
    EXPECT_THROW(empty.Bounds(), MapEngineError);
}

TEST(FeatureFactory, OffsetAndCloneIdentity)
{
    Map m;
    Feature a = m.FeatureFactory().CreateSymbol(Point(1, 2));
    Feature copy = a;
    Feature clone = a.Clone();
    // SameAs compares identity, not coordinates: the clone has the same point and is still a
    // different object, while a plain copy counts as the same one.
    EXPECT_TRUE(copy.SameAs(a));
    EXPECT_FALSE(clone.SameAs(a));
    a.Offset(10, -2);
    EXPECT_EQ(a.Point(), Point(11, 0));
    EXPECT_EQ(copy.Point(), Point(1, 2)); // a value: edits change this object only
}
