// The symbol fill of imported DMF objects: the grid inside an area, the chess pattern, lines made
// into areas, and symbols on the vertices.
#include "common/ValueScope.h"
#include "core/geometry/CoordRounding.h"
#include "core/settings/MapGlobal.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "exchange/dmf/library/TDMFLibrary.h"
#include "platform/RecordingMessageService.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using Pts = QList<QPointF>;

engine::Points points(const Pts& List)
{
    engine::Points p;
    for (const QPointF& q : List)
        p.Add(engine::Point(q.x(), q.y()));
    return p;
}

// Each test builds an area or line in Style, has the library put symbols into Layer, and compares
// what stands there with positions worked out by Grid or written out by hand. Both sides are
// sorted texts, so the order of placing does not matter, while a missing, extra or doubled symbol
// does. GoogleTest makes a new fixture for each test, so Layer starts empty.
class DmfFill : public ::testing::Test {
protected:
    engine::Feature Region(const QList<Pts>& Parts)
    {
        engine::Feature f = Map.FeatureFactory().CreateRegion(points(Parts.first()), Style);
        for (int i = 1; i < Parts.size(); ++i)
            f.Parts().Add(points(Parts[i]));
        return f;
    }
    engine::Feature Line(const QList<Pts>& Parts)
    {
        engine::Feature f = Map.FeatureFactory().CreateLine(points(Parts.first()), Style);
        for (int i = 1; i < Parts.size(); ++i)
            f.Parts().Add(points(Parts[i]));
        return f;
    }
    // Where the layer's symbols stand, as "x y" texts, sorted; every object is a symbol in Style.
    QStringList Placed()
    {
        QStringList placed;
        const engine::Features all = Layer.AllFeatures();
        for (int i = 1; i <= all.Count(); ++i) {
            const engine::Feature& f = all.Item(i);
            EXPECT_EQ(f.Type(), engine::FeatureType::Symbol);
            EXPECT_EQ(f.Style().SymbolCharacter(), 40);
            // Numbers are written with arg's default of six significant digits, so 102.37 and a
            // sum a few bits away from it give the same text.
            placed << QStringLiteral("%1 %2").arg(f.Point().X).arg(f.Point().Y);
        }
        // The order is that of text, not of numbers, and lists written out by hand in the tests
        // must follow it: "0 6" comes before "6 0".
        placed.sort();
        return placed;
    }
    void Fill(const engine::Feature& F, TDMFFillFlags Flags)
    {
        TDMFLibrary::PlaceFillSymbols(Map, Layer, F, Flags, Style);
    }
    static QStringList Grid(double X0, double Y0, const QList<QPair<int, int>>& Nodes, double Step)
    {
        QStringList out;
        // A pair is row, then column: i moves Y and j moves X. With X0 = 100, Y0 = 200 and Step 2
        // the pair (1, 3) gives "106 202".
        for (const auto& [i, j] : Nodes)
            out << QStringLiteral("%1 %2").arg(X0 + j * Step).arg(Y0 + i * Step);
        out.sort();
        return out;
    }

    engine::Map Map;
    engine::Layer& Layer = Map.Layers().CreateLayer(QStringLiteral("fill"));
    engine::Style Style = [] {
        engine::Style s;
        s.SetSymbolType(0);
        s.SetSymbolCharacter(40);
        return s;
    }();
    platform::RecordingMessageService Messages;
    // With a side of 9 and nodes 2 apart, the columns stand at 102 to 108 and the next, 110, is
    // outside, so no node falls on the border.
    const Pts Square{{100, 200}, {109, 200}, {109, 209}, {100, 209}, {100, 200}};
};

// Counts from 1, because the corner itself carries no symbol.
QList<QPair<int, int>> allNodes(int N)
{
    QList<QPair<int, int>> nodes;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j)
            nodes << qMakePair(i, j);
    return nodes;
}

} // namespace

TEST_F(DmfFill, ASquareGetsItsGridFromTheLowerLeftCorner)
{
    Fill(Region({Square}), {true, 4, 4, false, false});
    EXPECT_EQ(Placed(), Grid(100, 200, allNodes(4), 2));
    EXPECT_EQ(Placed().size(), 16);
}

TEST_F(DmfFill, SymbolsStandWhereTheRoundingOfNewPointsPutsThem)
{
    // A square off whole metres: nodes at 100.37 + 2j, 200.12 + 2i; tested against the area as they
    // are, stored as new points are rounded.
    const Pts square{
        {100.37, 200.12}, {109.37, 200.12}, {109.37, 209.12}, {100.37, 209.12}, {100.37, 200.12}};
    // The nodes are whole metres apart, so rounding each one equals rounding the corner: with one
    // digit 102.37 becomes 102.4, which is 100.4 + 2. The expected grid therefore only needs
    // another origin.
    const struct {
        bool Use;
        int Digits;
        double X0, Y0;
    } cases[] = {{true, 1, 100.4, 200.1}, {true, 0, 100, 200}, {false, 0, 100.37, 200.12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("use %1, digits %2").arg(c.Use).arg(c.Digits).toStdString());
        ValueScope<bool> use(PointCoordRoundToUse, c.Use);
        ValueScope<int> digits(PointCoordRoundTo, c.Digits);
        for (const engine::Feature& f : Layer.AllFeatures())
            Layer.DeleteFeature(f);
        Layer.Pack();
        Fill(Region({square}), {true, 4, 4, false, false});
        EXPECT_EQ(Placed(), Grid(c.X0, c.Y0, allNodes(4), 2));
    }
    // The map's numeric system is its own again afterwards.
    EXPECT_EQ(Map.NumericCoordSys(), engine::Map().NumericCoordSys());
}

TEST_F(DmfFill, ChessKeepsNodesWhoseRowAndColumnAgree)
{
    Fill(Region({Square}), {true, 4, 4, true, false});
    QList<QPair<int, int>> chess;
    // Of the 16 nodes 8 remain: (1, 1) and (1, 3) stay, while (1, 2) goes.
    for (const auto& n : allNodes(4))
        if (n.first % 2 == n.second % 2)
            chess << n;
    EXPECT_EQ(Placed(), Grid(100, 200, chess, 2));
    EXPECT_EQ(Placed().size(), 8);
}

TEST_F(DmfFill, NothingForNarrowAreasZeroStepsAndOtherObjects)
{
    // All five calls share the layer and are judged once at the end, so a symbol from any of them
    // fails the test. Here the height would take four rows, but the first column would be at x =
    // 2, beyond the edge at 1.5.
    Fill(Region({{{0, 0}, {1.5, 0}, {1.5, 9}, {0, 9}, {0, 0}}}), {true, 4, 4, false, false});
    Fill(Region({Square}), {true, 0, 4, false, false});
    Fill(Region({Square}), {true, 4, 0, false, false});
    Fill(Line({{{0, 0}, {9, 9}}}), {true, 4, 4, false, false});
    Fill(Map.FeatureFactory().CreateSymbol(engine::Point(5, 5), Style), {true, 4, 4, false, false});
    EXPECT_TRUE(Placed().isEmpty());
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(DmfFill, LinesAreFilledOverThePolygonOfTheirPoints)
{
    // A closed line: as the region.
    Fill(Line({Square}), {true, 4, 4, false, false});
    EXPECT_EQ(Placed(), Grid(100, 200, allNodes(4), 2));
    Layer.Pack();
    for (const engine::Feature& f : Layer.AllFeatures())
        Layer.DeleteFeature(f);
    ASSERT_TRUE(Placed().isEmpty());
    // An open line of three points: the triangle they describe (nodes with x + y <= 9 from its corner).
    Fill(Line({{{0, 0}, {9, 0}, {0, 9}}}), {true, 4, 4, false, false});
    QList<QPair<int, int>> inside;
    // Six nodes pass, such as (1, 3) with 2 + 6 = 8, while (2, 3) with 10 does not. The sums are
    // even, so none equals 9 and no node lies on the slanting side.
    for (const auto& n : allNodes(4))
        if (2 * n.first + 2 * n.second <= 9)
            inside << n;
    EXPECT_EQ(Placed(), Grid(0, 0, inside, 2));
}

TEST_F(DmfFill, NodesGetOneSymbolEachButNotTheClosingOrARepeatedPoint)
{
    // The ring has four points but three corners; a symbol for the closing point would show up as
    // a second "0 0".
    TDMFLibrary::PlaceNodeSymbols(Map, Layer, Region({{{0, 0}, {6, 0}, {0, 6}, {0, 0}}}), {}, Style);
    EXPECT_EQ(Placed(), (QStringList{QStringLiteral("0 0"), QStringLiteral("0 6"), QStringLiteral("6 0")}));
    for (const engine::Feature& f : Layer.AllFeatures())
        Layer.DeleteFeature(f);
    // A line keeps its last point; a point repeated is marked once.
    TDMFLibrary::PlaceNodeSymbols(Map, Layer, Line({{{0, 0}, {5, 0}, {5, 0}, {5, 5}}}), {}, Style);
    EXPECT_EQ(Placed(), (QStringList{QStringLiteral("0 0"), QStringLiteral("5 0"), QStringLiteral("5 5")}));
}
