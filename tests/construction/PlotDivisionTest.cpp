// Dividing a plot by area on a real MapInfo table, without a window: strips parallel to a side and
// fans from a node, each mode with its remainder, the triangle ahead of both chains, the area unit,
// and the failures with the texts the user reads; the plots read back through GDAL.
#include "construction/PlotDivision.h"
#include "MouseConstructionWindow.h"
#include "common/TestSupport.h"
#include "core/geometry/FeatureGeometry.h"
#include "engine/coords/Units.h"
#include "platform/RecordingMessageService.h"

using namespace mousetest;

namespace {

using Mode = TFormGeoBuildPlanning::TDesignMode;

const Ring Square = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};            // clockwise
const Ring SquareCcw = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};         // counter-clockwise
const Ring Kite = {{0, 0}, {0, 40}, {60, 100}, {100, 0}};                // 6200 square metres
const Ring Triangle = {{0, 0}, {0, 60}, {90, 0}};                        // 2700 square metres
const Ring Trapezoid = {{0, 0}, {20, 50}, {80, 50}, {100, 0}};           // 4000 square metres
const Ring Pentagon = {{0, 0}, {0, 50}, {50, 100}, {100, 50}, {100, 0}}; // 7500 square metres

// GDAL hands polygon rings back with the first point repeated at the end, while the constants
// above leave it out. R is a copy, so the constants stay open; it must not be empty, because
// front() is read.
Ring Closed(Ring R)
{
    R.push_back(R.front());
    return R;
}

// A table with the source polygon as its only object, opened in a map of its own; the division
// writes into it and GDAL reads it back.
class DivisionTable {
public:
    // Member order matters: Path is initialised from Scratch, and on destruction Source, Record
    // and Map go before the folder that holds their table.
    testsupport::ScratchDir Scratch;
    platform::RecordingMessageService Messages;
    QString Path = Scratch.file(QStringLiteral("plots.tab"));
    engine::Map Map;
    std::unique_ptr<TMapXLayer> Record;
    engine::Feature Source;
    // The initialiser runs before the constructor body switches the global flag off, so it keeps
    // the value the destructor puts back. Without that, one table would change rounding for the
    // tests that follow.
    bool SavedRounding = PointCoordRoundToUse;

    explicit DivisionTable(const Ring& Outline)
    {
        PointCoordRoundToUse = false;
        {
            // The writing map lives only in this block, so it is gone before the member Map opens
            // the same table.
            engine::Map m;
            engine::Features f;
            f.Add(Region(m, {Outline}));
            engine::Fields fields;
            fields.AddIntegerField(QStringLiteral("obj_id"));
            testsupport::WriteTable(Path, fields, f);
        }
        engine::LayerInfo info(engine::LayerInfo::Table);
        info.AddParameter(QStringLiteral("FileSpec"), Path);
        info.AddParameter(QStringLiteral("Name"), QStringLiteral("plots"));
        engine::Layer& layer = Map.Layers().Add(info);
        // The record is built by hand around the opened layer, sharing its ownership, because
        // there is no window here to make one.
        Record = std::make_unique<TMapXLayer>(layer.shared_from_this());
        // Engine collections count from 1, so this is the single source polygon, taken from the
        // opened table and not from the Outline passed in.
        Source = layer.AllFeatures().Item(1);
    }
    ~DivisionTable() { PointCoordRoundToUse = SavedRounding; }

    // The division of the source polygon with its own ring and area (in AreaUnit).
    TPlotDivision Division(Mode M, double Area, double Count, const XY& P1, const XY& P2 = {},
                           int AreaUnit = engine::unit::SquareMeter)
    {
        TPlotDivision d;
        // The ring comes from the feature as the table returned it, so the division works on the
        // stored coordinates and their order.
        PointsToRoundedArray(Source.Parts().Item(1), d.Ring);
        d.P1 = TMapPoint{P1.first, P1.second, QString()};
        d.P2 = TMapPoint{P2.first, P2.second, QString()};
        d.Source = Source;
        d.Mode = M;
        d.PlotArea = Area;
        d.PlotCount = Count;
        d.AreaUnit = AreaUnit;
        // FullArea must be in the same unit as PlotArea. For the square in hectares it is 1
        // against plots of 0.25; mixing units would put the two a factor of 10000 apart.
        d.FullArea = FeatureArea(Source, Map, AreaUnit);
        return d;
    }
    // The objects the division added (the source is row 1).
    std::vector<Row> Added() const
    {
        // New objects follow the source, in the order they were written, with a remainder last.
        // The test for an empty result is needed because begin() + 1 is out of range on an empty
        // vector.
        std::vector<Row> rows = ReadRows(Path);
        return rows.empty() ? rows : std::vector<Row>(rows.begin() + 1, rows.end());
    }
    QStringList Errors() const { return Messages.TextsOfKind(platform::MessageKind::Error); }
};

// Side picks DivideAlongSide or DivideFromNode. For a side, P1 and P2 are its two ends; for a fan,
// P1 is the node and P2 the next vertex of the ring, and the first expected plot begins with these
// two points. Plots leaves the remainder out, so Expected may hold one ring more. Tolerance is for
// coordinates in metres; the area checks scale it up.
struct DivisionCase {
    const char* Name;
    Ring Outline;
    bool Side;
    Mode M;
    double Area, Count;
    XY P1, P2;
    int AreaUnit;
    std::vector<Ring> Expected; // plots, then the remainder, closed
    int Plots;
    double Tolerance;
};

// Two rows worked through. Kite cut at 5000 from its base: up to height 40 there are 3680, and the
// width there is 84, shrinking by 1.4 per metre; 84t - 0.7t² = 1320 gives t = 18.596, so the cut
// lies at 58.596. Pentagon fan of 3000: the first triangle gives 1250, the next holds 3750, so the
// missing 1750 is 7/15 of the edge from (50, 100) to (100, 50), which is (73.3333, 76.6667).
const DivisionCase kDivisions[] = {
    {"cut four strips of 2500",
     Square,
     true,
     Mode::dmCut,
     2500,
     4,
     {0, 0},
     {0, 100},
     engine::unit::SquareMeter,
     {Closed({{25, 0}, {0, 0}, {0, 100}, {25, 100}}), Closed({{50, 0}, {25, 0}, {25, 100}, {50, 100}}),
      Closed({{75, 0}, {50, 0}, {50, 100}, {75, 100}}), Closed({{100, 0}, {75, 0}, {75, 100}, {100, 100}})},
     4,
     1e-6},
    {"split three strips and the remainder",
     Square,
     true,
     Mode::dmSplit,
     2500,
     3,
     {0, 0},
     {0, 100},
     engine::unit::SquareMeter,
     {Closed({{25, 0}, {0, 0}, {0, 100}, {25, 100}}), Closed({{50, 0}, {25, 0}, {25, 100}, {50, 100}}),
      Closed({{75, 0}, {50, 0}, {50, 100}, {75, 100}}), Closed({{75, 0}, {75, 100}, {100, 100}, {100, 0}})},
     3,
     1e-6},
    {"design plots of 3000 and a remainder of 1000",
     Square,
     true,
     Mode::dmDesign,
     3000,
     0,
     {0, 0},
     {0, 100},
     engine::unit::SquareMeter,
     {Closed({{30, 0}, {0, 0}, {0, 100}, {30, 100}}), Closed({{60, 0}, {30, 0}, {30, 100}, {60, 100}}),
      Closed({{90, 0}, {60, 0}, {60, 100}, {90, 100}}), Closed({{90, 0}, {90, 100}, {100, 100}, {100, 0}})},
     3,
     1e-6},
    {"hectares design the plots of square metres",
     Square,
     true,
     Mode::dmCut,
     0.25,
     4,
     {0, 0},
     {0, 100},
     engine::unit::Hectare,
     {Closed({{25, 0}, {0, 0}, {0, 100}, {25, 100}}), Closed({{50, 0}, {25, 0}, {25, 100}, {50, 100}}),
      Closed({{75, 0}, {50, 0}, {50, 100}, {75, 100}}), Closed({{100, 0}, {75, 0}, {75, 100}, {100, 100}})},
     4,
     1e-6},
    {"a counter-clockwise ring climbs the same way",
     SquareCcw,
     true,
     Mode::dmSplit,
     4000,
     1,
     {100, 0},
     {100, 100},
     engine::unit::SquareMeter,
     {Closed({{60, 0}, {100, 0}, {100, 100}, {60, 100}}), Closed({{60, 0}, {60, 100}, {0, 100}, {0, 0}})},
     1,
     1e-6},
    {"the triangle ahead of both chains is cut at the missing area",
     Kite,
     true,
     Mode::dmCut,
     5000,
     1,
     {100, 0},
     {0, 0},
     engine::unit::SquareMeter,
     {Closed({{76.5616, 58.5961}, {100, 0}, {0, 0}, {0, 40}, {18.5961, 58.5961}})},
     1,
     1e-3},
    {"a strip ending exactly at a vertex: the next plot starts from that side",
     Pentagon,
     true,
     Mode::dmSplit,
     5000,
     1,
     {100, 0},
     {0, 0},
     engine::unit::SquareMeter,
     {Closed({{100, 50}, {100, 0}, {0, 0}, {0, 50}}), Closed({{100, 50}, {0, 50}, {50, 100}})},
     1,
     1e-6},
    {"a trapezoid narrowing upwards",
     Trapezoid,
     true,
     Mode::dmSplit,
     1900,
     1,
     {100, 0},
     {0, 0},
     engine::unit::SquareMeter,
     {Closed({{91.7133, 20.7167}, {100, 0}, {0, 0}, {8.2867, 20.7167}}),
      Closed({{91.7133, 20.7167}, {8.2867, 20.7167}, {20, 50}, {80, 50}})},
     1,
     1e-3},
    {"fans from a node with the remainder",
     Square,
     false,
     Mode::dmSplit,
     2500,
     3,
     {0, 0},
     {0, 100},
     engine::unit::SquareMeter,
     {Closed({{0, 0}, {0, 100}, {50, 100}}), Closed({{0, 0}, {50, 100}, {100, 100}}),
      Closed({{0, 0}, {100, 100}, {100, 50}}), Closed({{0, 0}, {100, 50}, {100, 0}})},
     3,
     1e-6},
    {"a fan reaching the area at a vertex ends there",
     Square,
     false,
     Mode::dmDesign,
     5000,
     0,
     {0, 0},
     {0, 100},
     engine::unit::SquareMeter,
     {Closed({{0, 0}, {0, 100}, {100, 100}}), Closed({{0, 0}, {100, 100}, {100, 0}})},
     2,
     1e-6},
    {"a fan over a whole triangle ends on the next edge",
     Pentagon,
     false,
     Mode::dmCut,
     3000,
     1,
     {0, 0},
     {0, 50},
     engine::unit::SquareMeter,
     {Closed({{0, 0}, {0, 50}, {50, 100}, {73.3333, 76.6667}})},
     1,
     1e-3},
    {"a triangle through its vertex: every cut from the node",
     Triangle,
     false,
     Mode::dmCut,
     900,
     3,
     {0, 0},
     {0, 60},
     engine::unit::SquareMeter,
     {Closed({{0, 0}, {0, 60}, {30, 40}}), Closed({{0, 0}, {30, 40}, {60, 20}}),
      Closed({{0, 0}, {60, 20}, {90, 0}})},
     3,
     1e-6},
};

} // namespace

TEST(PlotDivision, PlotsAndRemaindersLieWhereTheAreasPutThem)
{
    for (const DivisionCase& c : kDivisions) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own table, so Added() returns only what this one division wrote.
        DivisionTable t(c.Outline);
        const TPlotDivision d = t.Division(c.M, c.Area, c.Count, c.P1, c.P2, c.AreaUnit);
        TDivisionOutcome outcome;
        const bool done = c.Side ? DivideAlongSide(t.Map, *t.Record, d, &outcome)
                                 : DivideFromNode(t.Map, *t.Record, d, &outcome);
        EXPECT_TRUE(done);
        EXPECT_TRUE(t.Errors().isEmpty()) << t.Errors().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(outcome.Plots, c.Plots);
        const std::vector<Row> rows = t.Added();
        // Has to stop the test on a mismatch, since the loop below indexes c.Expected by row.
        ASSERT_EQ(rows.size(), c.Expected.size());
        // A remainder shows up as one row beyond the plots: 4 rows for 3 plots means true, 4 rows
        // for 4 plots means false.
        EXPECT_EQ(outcome.Remainder, int(rows.size()) > c.Plots);
        double total = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(rows[i].Type, wkbPolygon);
            ExpectRing(rows[i].Rings.at(0), c.Expected[i], c.Tolerance);
            total += rows[i].Area;
            // The index test skips the remainder, whose area is whatever was left. dmDesign plots
            // are not compared with the asked area here; their rings and the total below hold them
            // instead.
            if (int(i) < c.Plots && c.M != Mode::dmDesign) {
                // Row areas are in square metres, so they are brought to the unit of the case
                // first: 2500 / 10000 = 0.25 hectares.
                EXPECT_NEAR(rows[i].Area / engine::AreaUnitToSquareMeters(c.AreaUnit), c.Area,
                            c.Tolerance * 1000 + 1e-6)
                    << "a plot misses its area";
            }
        }
        // Plots and remainder never overlap and never leave the polygon: the areas add up.
        if (c.M != Mode::dmCut) {
            // dmCut is left out because it writes no remainder: the kite cut at 5000 leaves 1200
            // of its 6200 without a row, so the sum would fall short.
            EXPECT_NEAR(total, d.FullArea * engine::AreaUnitToSquareMeters(c.AreaUnit),
                        c.Tolerance * 1000 + 1e-6);
        }
        // The tally is the engine's area of the plots written (the table keeps 4 decimals).
        double made = 0;
        // Only the plots are summed, as AreaMade does not include the remainder: for plots of 3000
        // on the square it is 9000, not 10000.
        for (int i = 0; i < c.Plots; ++i)
            made += rows[size_t(i)].Area;
        EXPECT_NEAR(outcome.AreaMade * engine::AreaUnitToSquareMeters(c.AreaUnit), made, c.Tolerance * 10);
        // The source stays as it was.
        ExpectRing(ReadRows(t.Path).at(0).Rings.at(0), Closed(c.Outline));
    }
}

TEST(PlotDivision, TheWholePolygonAsOnePlotLeavesNoRemainder)
{
    for (const bool side : {true, false}) {
        SCOPED_TRACE(side);
        DivisionTable t(Square);
        // The asked area equals the polygon's 10000, so nothing is left after the first plot. The
        // division must end there and not add an empty remainder, whichever of the two ways it
        // cuts.
        const TPlotDivision d = t.Division(Mode::dmDesign, 10000, 0, {0, 0}, {0, 100});
        TDivisionOutcome outcome;
        EXPECT_TRUE(side ? DivideAlongSide(t.Map, *t.Record, d, &outcome)
                         : DivideFromNode(t.Map, *t.Record, d, &outcome));
        EXPECT_EQ(outcome.Plots, 1);
        EXPECT_FALSE(outcome.Remainder);
        ASSERT_EQ(t.Added().size(), 1u);
        EXPECT_NEAR(t.Added()[0].Area, 10000, 1e-6);
    }
}

TEST(PlotDivision, AskingForMorePlotsThanThePolygonHoldsStopsWhenItIsUsedUp)
{
    // A count beyond the polygon (the dialog refuses it, a rounded area may not): no empty plots.
    for (const bool side : {true, false}) {
        SCOPED_TRACE(side);
        DivisionTable t(Kite);
        // Five plots of 2000 want 10000, but the kite holds 6200. Three full plots use 6000, the
        // fourth takes the last 200, and the fifth is not written.
        const TPlotDivision d = t.Division(Mode::dmSplit, 2000, 5, {100, 0}, {0, 0});
        TDivisionOutcome outcome;
        EXPECT_TRUE(side ? DivideAlongSide(t.Map, *t.Record, d, &outcome)
                         : DivideFromNode(t.Map, *t.Record, d, &outcome));
        EXPECT_TRUE(t.Errors().isEmpty()) << t.Errors().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(outcome.Plots, 4);
        // The short fourth piece is counted as a plot, so even in dmSplit mode no remainder is
        // reported.
        EXPECT_FALSE(outcome.Remainder);
        const std::vector<Row> rows = t.Added();
        ASSERT_EQ(rows.size(), 4u);
        double total = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            total += rows[i].Area;
            // The fourth plot has no check of its own; the total of 6200 pins it to about 200.
            if (i < 3) {
                EXPECT_NEAR(rows[i].Area, 2000, 0.05) << i;
            }
        }
        EXPECT_NEAR(total, 6200, 0.05);
    }
}

TEST(PlotDivision, FailuresShowTheirTexts)
{
    // A source whose direction cannot be told.
    {
        DivisionTable t(Square);
        TPlotDivision d = t.Division(Mode::dmCut, 2500, 1, {0, 0}, {0, 100});
        // Only Source is emptied. Ring and FullArea were already filled by Division, so the
        // failure comes from telling the direction and not from missing input.
        d.Source = engine::Feature();
        EXPECT_FALSE(DivideAlongSide(t.Map, *t.Record, d));
        // The shown error carries the operation's name in front, separated by a carriage return,
        // while LastMessage keeps the bare reason. Both forms are checked because they are set to
        // different texts.
        EXPECT_EQ(t.Errors(),
                  QStringList{QStringLiteral("Операция: Проектирование по стороне.\rОшибка: "
                                             "Невозможно определить направление обхода у фигуры.")});
        EXPECT_EQ(LastMessage, QStringLiteral("Невозможно определить направление обхода у фигуры."));
        EXPECT_TRUE(t.Added().empty());
    }
    // "Не стандартная конфигурация" on a plain square turns the angles outwards: the chains run
    // away from the polygon and the coordinate buffer overflows, with one plot or none written.
    {
        DivisionTable t(Square);
        TPlotDivision d = t.Division(Mode::dmSplit, 2500, 2, {0, 0}, {0, 100});
        d.NonStandard = true;
        TDivisionOutcome outcome;
        // The result itself is not pinned, since both outcomes are accepted here. What must hold
        // is that a failure is reported under the operation's name and that the tally matches the
        // table.
        const bool done = DivideAlongSide(t.Map, *t.Record, d, &outcome);
        if (!done) {
            ASSERT_FALSE(t.Errors().isEmpty());
            EXPECT_TRUE(t.Errors().back().startsWith(QStringLiteral("Операция: Проектирование")));
        }
        // Holds after a failure too: plots written before the run broke off stay in the table, so
        // outcome has to count them as well.
        EXPECT_EQ(int(t.Added().size()), outcome.Plots + (outcome.Remainder ? 1 : 0));
    }
    // A target without its table (closed meanwhile): nothing written, nothing said.
    for (const bool side : {true, false}) {
        SCOPED_TRACE(side);
        DivisionTable t(Square);
        const TPlotDivision d = t.Division(Mode::dmCut, 2500, 2, {0, 0}, {0, 100});
        // The source polygon and its map stay open; only the target record is empty, so this is
        // the one thing the division can stop on.
        TMapXLayer none;
        // A false result does not always come with an error message: here it is returned with
        // none, so a caller cannot expect a text after each failure.
        EXPECT_FALSE(side ? DivideAlongSide(t.Map, none, d) : DivideFromNode(t.Map, none, d));
        EXPECT_TRUE(t.Errors().isEmpty());
    }
}
