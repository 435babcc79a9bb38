#include "core/geometry/VertexLabels.h"
#include "common/EnginePoints.h"
#include "common/TestSupport.h"
#include "core/settings/MapGlobal.h"
#include "engine/MapEngine.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;

namespace {

using testsupport::Pts;

class VertexLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        PointCoordRoundToUse = false;
        CadastreCorrectFontSize = false;
        M.SetSize(400, 400);
        M.ZoomTo(100, 5, 5);
    }
    Map M;
    Style S;
};

} // namespace

TEST_F(VertexLabels, OutsideAClockwiseSquaresCornerOnTheBisector)
{
    Layer& l = M.Layers().CreateLayer(QStringLiteral("подписи"));
    const Feature square = M.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    const CoordSys before = M.NumericCoordSys();
    Feature label;
    AddVertexLabel(M, l, square, 1, 1, 2.0, QStringLiteral("1"), S, 3, label);
    ASSERT_EQ(label.TypeCode(), 5);
    EXPECT_EQ(label.Caption(), QStringLiteral("1"));
    EXPECT_EQ(l.FeatureCount(), 1);
    EXPECT_EQ(M.NumericCoordSys(), before);
    // Pushed away from the vertex: the whole text lies in the lower-left quadrant beyond L, its
    // top-right corner at L.
    const Rectangle box = l.GetFeatureByID(label.FeatureKey()).Bounds();
    EXPECT_NEAR(box.XMax, -std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(box.YMax, -std::sqrt(2.0), 1e-3);
    EXPECT_LT(box.YMin, -1.414);
    EXPECT_LT(box.XMin, 0);

    // Kind 4: inside the square, the label point at about (1.414, 1.414).
    Feature inside;
    AddVertexLabel(M, l, square, 1, 1, 2.0, QStringLiteral("1"), S, 4, inside);
    const Point p = inside.Point();
    EXPECT_GE(p.X, 1.414 - 1e-3);
    EXPECT_GE(p.Y, 1.414 - 1e-3);
}

TEST_F(VertexLabels, DoubledVertexAndStraightVertex)
{
    Layer& l = M.Layers().CreateLayer(QStringLiteral("подписи"));
    // The corner (0,0) doubled: its neighbours are the first different points on either side,
    // so the label goes where it goes for the plain square.
    const Feature doubled =
        M.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    Feature a;
    AddVertexLabel(M, l, doubled, 1, 2, 2.0, QStringLiteral("1"), S, 3, a);
    const Feature square = M.FeatureFactory().CreateRegion(Pts({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    Feature b;
    AddVertexLabel(M, l, square, 1, 1, 2.0, QStringLiteral("1"), S, 3, b);
    EXPECT_NEAR(a.Point().X, b.Point().X, 1e-9);
    EXPECT_NEAR(a.Point().Y, b.Point().Y, 1e-9);

    // A straight vertex of a line running north: the label point is 2 to the west of the vertex
    // and the text is pushed beyond it, so its box ends 2 from the line.
    const Feature line = M.FeatureFactory().CreateLine(Pts({{0, 0}, {0, 5}, {0, 10}}));
    Feature c;
    AddVertexLabel(M, l, line, 1, 2, 2.0, QStringLiteral("2"), S, 3, c);
    const Rectangle box = c.Bounds();
    EXPECT_NEAR(box.XMax, -2.0, 1e-6);
    EXPECT_NEAR(box.YMin, 5.0, 1e-6) << "the box starts at the label point's height, not above it";

    EXPECT_THROW(AddVertexLabel(M, l, square, 2, 1, 2.0, QStringLiteral("x"), S, 3, c), MapEngineError);
}
