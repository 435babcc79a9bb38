// The geometry of the surveying constructions against points worked out by hand (right triangles,
// isosceles triangles and the sine and cosine of the angles), on bases in several directions.
#include "construction/SurveyGeometry.h"

#include <gtest/gtest.h>
#include <vector>

namespace {
using engine::Point;
constexpr double Eps = 1e-9;

void ExpectPoint(const Point& Actual, double X, double Y, double Tolerance = Eps)
{
    EXPECT_NEAR(Actual.X, X, Tolerance);
    EXPECT_NEAR(Actual.Y, Y, Tolerance);
}
} // namespace

TEST(SurveyGeometry, AngularNotchOpensBothAnglesTowardsTheSide)
{
    const struct {
        const char* Name;
        Point P1, P2;
        int Side;
        double A1, A2;
        bool Crosses;
        double X, Y;
    } cases[] = {
        {"right angle isosceles, left", {0, 0}, {10, 0}, 1, 45, 45, true, 5, 5},
        {"right angle isosceles, right", {0, 0}, {10, 0}, 2, 45, 45, true, 5, -5},
        // tan 30 = y / x and tan 60 = y / (10 - x): x = 7.5, y = 7.5 / sqrt 3.
        {"30 and 60", {0, 0}, {10, 0}, 1, 30, 60, true, 7.5, 4.330127018922193},
        {"60 and 30", {0, 0}, {10, 0}, 1, 60, 30, true, 2.5, 4.330127018922193},
        // 120 at P1 and 30 at P2 leave 30 at X: |P1X| = |P1P2| = 10, at 120 degrees from east.
        {"obtuse at P1", {0, 0}, {10, 0}, 1, 120, 30, true, -5, 8.660254037844386},
        // A base running north; the east side is its right.
        {"north base, east side", {100, 200}, {100, 210}, 2, 45, 45, true, 105, 205},
        {"north base, west side", {100, 200}, {100, 210}, 1, 45, 45, true, 95, 205},
        // The 6-8-10 triangle on the base (0,0)-(6,8): cos A1 = 0.8, cos A2 = 0.6, X right of the base.
        {"diagonal base", {0, 0}, {6, 8}, 2, 36.86989764584402, 53.13010235415598, true, 7.68, 2.24},
        // Both angles 0: the rays run along the base and never cross.
        {"no angles", {0, 0}, {10, 0}, 1, 0, 0, false, 0, 0},
        {"zero base", {3, 3}, {3, 3}, 1, 45, 45, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Point x(-999, -999);
        ASSERT_EQ(AngularNotchPoint(c.P1, c.P2, c.Side, c.A1, c.A2, x), c.Crosses);
        if (c.Crosses)
            ExpectPoint(x, c.X, c.Y);
    }
}

TEST(SurveyGeometry, LinearNotchTakesTheOnlyCrossingOrTheFirstOnTheSide)
{
    const Point p1(0, 0), p2(10, 0);
    const engine::Points both(engine::PointList{{3.6, -4.8}, {3.6, 4.8}});
    Point x;
    ASSERT_EQ(ChooseNotchCrossing(both, p1, p2, 1, x), TNotchCrossing::Found);
    ExpectPoint(x, 3.6, 4.8);
    ASSERT_EQ(ChooseNotchCrossing(both, p1, p2, 2, x), TNotchCrossing::Found);
    ExpectPoint(x, 3.6, -4.8);

    // One crossing is taken whatever side it lies on.
    const engine::Points one(engine::PointList{{4, -0.001}});
    ASSERT_EQ(ChooseNotchCrossing(one, p1, p2, 1, x), TNotchCrossing::Found);
    ExpectPoint(x, 4, -0.001);

    // Crossings on the base line count as its right side.
    const engine::Points onLine(engine::PointList{{4, 0}, {4.0001, 0}});
    EXPECT_EQ(ChooseNotchCrossing(onLine, p1, p2, 1, x), TNotchCrossing::WrongSide);
    ASSERT_EQ(ChooseNotchCrossing(onLine, p1, p2, 2, x), TNotchCrossing::Found);
    ExpectPoint(x, 4, 0);

    EXPECT_EQ(ChooseNotchCrossing(engine::Points(), p1, p2, 1, x), TNotchCrossing::None);
}

TEST(SurveyGeometry, CrossingsOfExactCircles)
{
    const struct {
        const char* Name;
        Point P1;
        double R1;
        Point P2;
        double R2;
        std::vector<std::pair<double, double>> Expected;
    } cases[] = {
        // 36 - 64 + 100 = 20 x: x = 3.6, y = sqrt(36 - 12.96) = 4.8; the left of the base first.
        {"two", {0, 0}, 6, {10, 0}, 8, {{3.6, 4.8}, {3.6, -4.8}}},
        {"two on a base to the west", {10, 0}, 8, {0, 0}, 6, {{3.6, -4.8}, {3.6, 4.8}}},
        {"two on a diagonal base", {0, 0}, 8, {6, 8}, 6, {{0, 8}, {7.68, 2.24}}},
        {"touching outside", {0, 0}, 4, {10, 0}, 6, {{4, 0}}},
        {"touching inside", {0, 0}, 10, {4, 0}, 6, {{10, 0}}},
        {"touching outside, north base", {5, 5}, 1, {5, 8}, 2, {{5, 6}}},
        {"apart", {0, 0}, 4, {10, 0}, 5.9, {}},
        {"one inside the other", {0, 0}, 20, {10, 0}, 5, {}},
        {"same centre", {1, 1}, 3, {1, 1}, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const engine::Points got = CircleCrossings(c.P1, c.R1, c.P2, c.R2);
        ASSERT_EQ(got.Count(), static_cast<int>(c.Expected.size()));
        for (int i = 1; i <= got.Count(); ++i)
            ExpectPoint(got.Item(i), c.Expected[i - 1].first, c.Expected[i - 1].second);
    }
}

TEST(SurveyGeometry, PerpendicularGoesAlongTheBaseThenSquareToIt)
{
    const struct {
        const char* Name;
        Point P1, P2;
        int Side;
        double D1, D2;
        bool Made;
        double X, Y;
    } cases[] = {
        {"left", {0, 0}, {10, 0}, 1, 4, 3, true, 4, 3},
        {"right", {0, 0}, {10, 0}, 2, 4, 3, true, 4, -3},
        {"at the first point", {0, 0}, {10, 0}, 1, 0, 3, true, 0, 3},
        {"beyond the second point", {0, 0}, {10, 0}, 1, 15, 2, true, 15, 2},
        // Direction (0.6, 0.8): the foot is (4, 5); left is (-0.8, 0.6), right (0.8, -0.6).
        {"diagonal left", {1, 1}, {4, 5}, 1, 5, 10, true, -4, 11},
        {"diagonal right", {1, 1}, {4, 5}, 2, 5, 10, true, 12, -1},
        {"zero base", {2, 2}, {2, 2}, 1, 1, 1, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Point x;
        ASSERT_EQ(PerpendicularPoint(c.P1, c.P2, c.Side, c.D1, c.D2, x), c.Made);
        if (c.Made)
            ExpectPoint(x, c.X, c.Y);
    }
}

TEST(SurveyGeometry, DirectSurveyMeasuresFromTheNorthTowardsTheDirectionPoint)
{
    const struct {
        const char* Name;
        Point Station, Direction;
        int Side;
        double Angle, Distance;
        double X, Y;
    } cases[] = {
        {"east", {0, 0}, {5, 5}, 2, 90, 10, 10, 0},
        {"west", {0, 0}, {-5, 5}, 1, 90, 10, -10, 0},
        {"north from the east", {0, 0}, {5, 5}, 2, 0, 10, 0, 10},
        {"north from the west", {0, 0}, {-5, 5}, 1, 0, 10, 0, 10},
        {"south", {0, 0}, {5, 5}, 2, 180, 10, 0, -10},
        // The direction point on the north line or on the station: the east.
        {"on the north line", {0, 0}, {0, 5}, 2, 90, 10, 10, 0},
        {"on the station", {7, 7}, {7, 7}, 2, 90, 10, 17, 7},
        // Directional angle 30 at 20: x + 20 sin 30, y + 20 cos 30.
        {"30 degrees", {100, 200}, {150, 150}, 2, 30, 20, 110, 217.32050807568876},
        {"30 degrees west", {100, 200}, {50, 150}, 1, 30, 20, 90, 217.32050807568876},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DirectSurveySide(c.Station, c.Direction), c.Side);
        ExpectPoint(DirectSurveyPoint(c.Station, c.Side, c.Angle, c.Distance), c.X, c.Y);
    }
}

TEST(SurveyGeometry, PolarPointTurnsFromTheOrientationTowardsTheSide)
{
    const struct {
        const char* Name;
        Point Pole, Orientation;
        int Side;
        double Angle, Distance;
        bool Made;
        double X, Y;
    } cases[] = {
        {"clockwise", {0, 0}, {0, 10}, 2, 90, 2, true, 2, 0},
        {"counter-clockwise", {0, 0}, {0, 10}, 1, 90, 2, true, -2, 0},
        // 45°30': 100 + 50 sin 45.5 = 135.66252, 100 + 50 cos 45.5 = 135.04546.
        {"45 30", {100, 100}, {100, 200}, 2, 45.5, 50, true, 135.6625224, 135.0454632},
        // From the east, 30 degrees towards the north.
        {"from the east", {0, 0}, {10, 0}, 1, 30, 10, true, 8.660254037844386, 5},
        {"zero angle", {1, 1}, {4, 5}, 2, 0, 10, true, 7, 9},
        {"pole on the orientation", {3, 3}, {3, 3}, 2, 90, 5, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Point x;
        ASSERT_EQ(PolarPoint(c.Pole, c.Orientation, c.Side, c.Angle, c.Distance, x), c.Made);
        if (c.Made)
            ExpectPoint(x, c.X, c.Y, 1e-7);
    }
}
