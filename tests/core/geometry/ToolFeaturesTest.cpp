/*
 * Drives CreateToolFeature as the map tools do: clicked points go in, and a feature comes out in
 * the fixture's F. Many tools also rewrite the point list, closing it or dropping repeats, so the
 * tests check both the feature and the points. Tools depend on global settings, which SetUp puts
 * back to known values before each test, and the zone test fills in its own widths. Text tools ask
 * for input, which PromptAnswer supplies.
 */
#include "core/geometry/ToolFeatures.h"
#include "common/EnginePoints.h"
#include "common/TestSupport.h"
#include "common/TextPromptScope.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "engine/MapEngine.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

using testsupport::Pts;

PointList List(std::initializer_list<std::pair<double, double>> xy)
{
    return Pts(xy).List();
}

// Answers the text prompt for the life of the object.
class PromptAnswer {
public:
    // The handler captures this and writes into the strings below. Scope_ is declared after them,
    // so it is built last and destroyed first, and the handler does not outlive the strings it
    // fills.
    PromptAnswer(bool Ok, const QString& Text)
        : Scope_([this, Ok, Text](const QString& Caption, const QString& Prompt, QString& Value) {
              Caption_ = Caption;
              Prompt_ = Prompt;
              Start_ = Value;
              Value = Text;
              return Ok;
          })
    {
    }
    // Start_ begins with a marker, so a test can tell a starting value passed by the prompt from a
    // handler that was not called.
    QString Caption_, Prompt_, Start_ = QStringLiteral("unset");

private:
    testsupport::TextPromptScope Scope_;
};

class ToolFeatures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are globals shared with the other tests in the process, whereas M, S and F are new
        // for each test.
        ConversionResolution = 32;
        CurrentMapTool = mtSelectPoint;
    }
    // P is passed by reference because the tool may change it. F keeps what an earlier call left
    // there, which lets a test see whether a refused call touched it.
    bool Make(int Tool, Points& P, bool Preview = false)
    {
        return CreateToolFeature(Tool, M, P, S, Preview, F);
    }
    Map M;
    Style S;
    Feature F;
};

} // namespace

TEST_F(ToolFeatures, RectangleReplacesThePointsByTheClosedCorners)
{
    Points p = Pts({{100, 200}, {110, 230}});
    ASSERT_TRUE(Make(mtRect, p));
    // The two clicks are opposite corners; the tool fills in the other two and repeats the first
    // to close the ring.
    EXPECT_EQ(p.List(), List({{100, 200}, {110, 200}, {110, 230}, {100, 230}, {100, 200}}));
    EXPECT_EQ(F.TypeCode(), 0);
    EXPECT_EQ(F.Parts().Item(1).List(), p.List());
}

TEST_F(ToolFeatures, TooFewOrCoincidingPointsGiveFalseAndLeaveTheFeature)
{
    // A symbol at (7, 7) serves as a mark: type code 2 and this point must still be there after
    // each refusal.
    F = M.FeatureFactory().CreateSymbol(Point(7, 7));
    struct Case {
        int Tool;
        PointList Points;
    };
    // The named tools fail for want of distinct points. The numbered ones get two good points and
    // are refused all the same, so there it is the tool that yields no feature.
    for (const Case& c : {Case{mtLine, List({{5, 5}, {5, 5}})}, Case{mtLine, List({{5, 5}})},
                          Case{mtPolyline, List({{1, 1}, {1, 1}})}, Case{mtArc, List({{0, 0}, {0, 0}})},
                          Case{mtRect, List({{0, 0}, {0, 0}})}, Case{mtCircle, List({{1, 1}, {1, 1}})},
                          Case{mtEllipse, List({{1, 1}})}, Case{mtPolygon, List({{1, 1}})},
                          Case{mtOrtho, List({{1, 1}, {1, 1}})}, Case{mtMiddleLine, List({})},
                          Case{mtZoneLep, List({{1, 1}})}, Case{15, List({{0, 0}, {1, 1}})},
                          Case{26, List({{0, 0}, {1, 1}})}, Case{48, List({{0, 0}, {1, 1}})},
                          Case{51, List({{0, 0}, {1, 1}})}, Case{35, List({{0, 0}, {1, 1}})}}) {
        // A tool may change its points, and the row is const, so each call works on its own list.
        Points p(c.Points);
        EXPECT_FALSE(Make(c.Tool, p)) << c.Tool;
        EXPECT_EQ(F.TypeCode(), 2) << c.Tool;
        EXPECT_EQ(F.Point(), Point(7, 7)) << c.Tool;
    }
}

TEST_F(ToolFeatures, LinesPolylinesAndChords)
{
    // The repeated last point, as a double click leaves it, is dropped from both the feature and
    // the list.
    Points p = Pts({{0, 0}, {10, 0}, {10, 0}});
    ASSERT_TRUE(Make(mtPolyline, p));
    EXPECT_EQ(F.TypeCode(), 1);
    EXPECT_EQ(F.Parts().Item(1).List(), List({{0, 0}, {10, 0}}));
    EXPECT_EQ(p.Count(), 2);

    Points chord = Pts({{0, 0}, {5, 5}, {10, 0}});
    ASSERT_TRUE(Make(mtChord, chord));
    EXPECT_TRUE(F.Smooth());
    // F still holds the smooth chord at this point, so the line must replace it entirely for
    // Smooth to be false again.
    Points line = Pts({{0, 0}, {5, 5}, {5, 5}});
    ASSERT_TRUE(Make(mtLine, line));
    EXPECT_EQ(F.Parts().Item(1).Count(), 3); // the line tool keeps every point
    EXPECT_FALSE(F.Smooth());

    Points symbol = Pts({{3, 4}, {9, 9}});
    ASSERT_TRUE(Make(mtSymbol, symbol));
    EXPECT_EQ(F.TypeCode(), 2);
    EXPECT_EQ(F.Point(), Point(3, 4));
    // With no point at all the symbol tool throws instead of returning false.
    Points none;
    EXPECT_THROW(Make(mtSymbol, none), MapEngineError);
}

TEST_F(ToolFeatures, ArcsNeedADirectionOtherThanNorth)
{
    Points north = Pts({{0, 0}, {0, 10}});
    EXPECT_FALSE(Make(mtArc, north));
    Points east = Pts({{0, 0}, {10, 0}});
    ASSERT_TRUE(Make(mtArc, east));
    EXPECT_EQ(F.TypeCode(), 1);
    const Points& arc = F.Parts().Item(1);
    // Points count from 1, so the ends are X(1) and X(Count()).
    ASSERT_GE(arc.Count(), 2);
    EXPECT_NEAR(arc.X(1), 0, 1e-9);
    EXPECT_NEAR(arc.X(arc.Count()), 10, 1e-9);
}

TEST_F(ToolFeatures, CirclesAndEllipsesAreClosedRegionsAroundTheFirstPoint)
{
    // The second point lies (3, 4) from the centre, which makes the radius 5.
    Points p = Pts({{100, 100}, {103, 104}});
    ASSERT_TRUE(Make(mtCircle, p));
    ASSERT_EQ(F.TypeCode(), 0);
    const Points ring = F.Parts().Item(1);
    EXPECT_EQ(ring.Item(1), ring.Item(ring.Count()));
    for (int i = 1; i <= ring.Count(); ++i)
        EXPECT_NEAR(std::hypot(ring.X(i) - 100, ring.Y(i) - 100), 5.0, 1e-6) << i;

    Points e = Pts({{0, 0}, {6, 2}});
    ASSERT_TRUE(Make(mtEllipse, e));
    const Points er = F.Parts().Item(1);
    EXPECT_EQ(er.Item(1), er.Item(er.Count()));
    const Rectangle b = er.Bounds();
    // The second point's offsets of 6 and 2 are the half axes. A ring of separate points need not
    // hit the ends of the axes exactly, hence the wide tolerance.
    EXPECT_NEAR(b.XMin, -6, 0.05);
    EXPECT_NEAR(b.XMax, 6, 0.05);
    EXPECT_NEAR(b.YMin, -2, 0.05);
    EXPECT_NEAR(b.YMax, 2, 0.05);
}

TEST_F(ToolFeatures, PolygonsAndSquaredPolygons)
{
    // Two points are enough here: closing the list makes it three, out and back.
    Points two = Pts({{0, 0}, {10, 0}});
    ASSERT_TRUE(Make(mtPolygon, two));
    EXPECT_EQ(two.List(), List({{0, 0}, {10, 0}, {0, 0}}));
    Points tri = Pts({{0, 0}, {10, 0}, {10, 10}, {10, 10}});
    ASSERT_TRUE(Make(mtPolygon, tri));
    EXPECT_EQ(tri.List(), List({{0, 0}, {10, 0}, {10, 10}, {0, 0}}));

    // While drawing, the moving corner keeps a right angle to the previous side.
    Points preview = Pts({{0, 0}, {10, 0}, {12, 7}});
    // The side before runs along X up to (10, 0), so the moving corner (12, 7) is pulled to x = 10
    // and keeps its height.
    ASSERT_TRUE(Make(mtOrtho, preview, true));
    EXPECT_EQ(preview.Item(3), Point(10, 7));
    // At the finish the closing corner lies on the perpendicular to the first side through P1.
    Points finish = Pts({{0, 0}, {10, 0}, {10, 7}, {1, 7}});
    // The last side already meets the one before at a right angle, so the corner (1, 7) itself can
    // slide to (0, 7) and no extra corner is needed.
    ASSERT_TRUE(Make(mtOrtho, finish, false));
    EXPECT_EQ(F.TypeCode(), 0);
    EXPECT_EQ(finish.List(), List({{0, 0}, {10, 0}, {10, 7}, {0, 7}, {0, 0}}));
    // A last corner off the square keeps its place and the corner on that perpendicular follows.
    Points skew = Pts({{0, 0}, {10, 0}, {10, 7}, {1, 8}});
    ASSERT_TRUE(Make(mtOrtho, skew, false));
    EXPECT_EQ(skew.List(), List({{0, 0}, {10, 0}, {10, 7}, {1, 8}, {0, 8}, {0, 0}}));
}

TEST_F(ToolFeatures, MiddleLines)
{
    Points four = Pts({{0, 0}, {0, 10}, {10, 0}, {10, 10}});
    // The points are taken in pairs: (0,0) and (0,10) have the middle (0, 5), (10,0) and (10,10)
    // have (10, 5), and the feature joins the two.
    ASSERT_TRUE(Make(mtMiddleLine, four, true));
    EXPECT_EQ(F.Parts().Item(1).List(), List({{0, 5}, {10, 5}}));
    EXPECT_EQ(four.Count(), 4);
    Points three = Pts({{0, 0}, {0, 10}, {10, 0}});
    EXPECT_FALSE(Make(mtMiddleLine, three, true));
    // At the finish an incomplete second pair no longer refuses: both ends fall on the first
    // middle. With a single point both ends are that point.
    ASSERT_TRUE(Make(mtMiddleLine, three, false));
    EXPECT_EQ(F.Parts().Item(1).List(), List({{0, 5}, {0, 5}}));
    Points one = Pts({{3, 3}});
    ASSERT_TRUE(Make(mtMiddleLine, one, false));
    EXPECT_EQ(F.Parts().Item(1).List(), List({{3, 3}, {3, 3}}));
}

TEST_F(ToolFeatures, ZoneCorridorsTakeTheirWidthFromTheTool)
{
    // The width is the distance from the drawn line. For okLEP it applies to both sides, so a line
    // of 100 gives 100 * (2 + 2) = 400 with no rounding at the ends.
    OgranichenieBorderHeights[okLEP] = 2;
    OgranichenieBorderHeights[okVODOOHR] = 50;
    Points p = Pts({{0, 0}, {100, 0}});
    ASSERT_TRUE(Make(mtZoneLep, p));
    EXPECT_EQ(F.TypeCode(), 0);
    Rectangle b = F.Parts().Item(1).Bounds();
    EXPECT_NEAR(b.YMin, -2, 1e-9);
    EXPECT_NEAR(b.YMax, 2, 1e-9);
    EXPECT_NEAR(F.Area(21), 400, 1e-6);

    // The protection zone lies on the left of the drawn line only, whatever the current tool.
    CurrentMapTool = mtSelectPoint;
    Points w = Pts({{0, 0}, {100, 0}, {100, 0}});
    ASSERT_TRUE(Make(mtZoneVodoohr, w));
    b = F.Parts().Item(1).Bounds();
    EXPECT_NEAR(b.YMin, 0, 1e-9);
    EXPECT_NEAR(b.YMax, 50, 1e-9);
    // The tool has replaced the clicked line by the closed outline, so the first and last points
    // agree.
    EXPECT_EQ(w.Item(1), w.Item(w.Count()));
}

TEST_F(ToolFeatures, TextsAskForTheirTextAndSitAboveTheClick)
{
    // The text is raised by a distance that depends on zoom and paper width, so the map needs a
    // size and a zoom before the tool runs.
    M.SetSize(400, 300);
    M.ZoomTo(1000, 0, 0);
    {
        // The inner block ends this answer before the next PromptAnswer takes over.
        PromptAnswer cancel(false, QString());
        Points p = Pts({{10, 20}});
        EXPECT_FALSE(Make(mtText, p));
        EXPECT_EQ(cancel.Caption_, QStringLiteral("Создание текстового объекта"));
        EXPECT_EQ(cancel.Prompt_, QStringLiteral("Введите значение:"));
        EXPECT_EQ(cancel.Start_, QString());
    }
    PromptAnswer ok(true, QStringLiteral("Ділянка"));
    Points p = Pts({{10, 20}});
    ASSERT_TRUE(Make(mtText, p));
    EXPECT_EQ(F.TypeCode(), 5);
    EXPECT_EQ(F.Caption(), QStringLiteral("Ділянка"));
    const double up = 0.3 * M.Zoom() / M.PaperWidth();
    EXPECT_NEAR(F.Point().Y, 20 + up, 1e-9);
    EXPECT_NEAR(F.Point().X, 10, 1e-12);
}

TEST_F(ToolFeatures, RotateTextTurnsItTowardsTheLastPoint)
{
    F = M.FeatureFactory().CreateText(Point(0, 0), QStringLiteral("A"), 5, S);
    // The angle is taken from the text's own place to the last point of the list; (5, 5) plays no
    // part. From (0, 0) to (0, 10) it is 90, counter-clockwise from the X axis.
    Points p = Pts({{5, 5}, {0, 10}});
    ASSERT_TRUE(Make(mtRotateText, p));
    EXPECT_EQ(F.Style().TextRotation(), 90);
    Points q = Pts({{10, 10}});
    ASSERT_TRUE(Make(mtRotateText, q));
    EXPECT_EQ(F.Style().TextRotation(), 45);
    // A symbol has no text to turn, so the same points are now refused.
    Feature symbol = M.FeatureFactory().CreateSymbol(Point(0, 0));
    F = symbol;
    EXPECT_FALSE(Make(mtRotateText, q));
}
