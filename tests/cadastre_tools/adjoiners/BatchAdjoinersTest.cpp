// The adjoining owners of the batch entry: the owner sections of a 10 × 10 plot among its
// neighbours (plane geometry only), and the sections stored through the adjoiner store on a real
// catalogue, read back through GDAL.
#include "cadastre_tools/adjoiners/BatchAdjoiners.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre_tools/BatchEntryTestSupport.h"
#include "core/base/Strings.h"
#include "core/settings/MapGlobal.h"

#include <cmath>

using adjoinertest::Polyline;

namespace {

// Copies the points in the order given and does not repeat the first one at the end, so the rings
// passed to DeriveOwnerSections here are open. Only X and Y are set.
TDinArrayOfPoints Ring(const Polyline& Points)
{
    TDinArrayOfPoints ring;
    for (const QPointF& p : Points) {
        TMapPoint point;
        point.X = p.x();
        point.Y = p.y();
        ring << point;
    }
    return ring;
}

// The way back from Ring, for comparing results. Rounding to four decimals lets computed leader
// ends match the literals in the expected tables, and adding 0.0 turns a negative zero into a
// plain one.
Polyline Line(const TDinArrayOfPoints& Points)
{
    Polyline line;
    for (const TMapPoint& p : Points)
        line << QPointF(std::round(p.X * 1e4) / 1e4 + 0.0, std::round(p.Y * 1e4) / 1e4 + 0.0);
    return line;
}

// Clockwise with y pointing up, and open. The case names count its vertices from 1 in this order:
// 1 is (0, 0), 2 is (0, 10), 3 is (10, 10) and 4 is (10, 0).
const Polyline Plot = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
const QString State = QStringLiteral("землі державної власності не надані у власність чи користування");

// A section as "letters name kind: points".
struct Expected {
    const char* Letters;
    // The word "state" stands for the long text in State; any other value is compared as it is.
    const char* Name;
    const char* Kind;
    // Includes the leader ends, when there are any, as the first and last point.
    Polyline Points;
};

} // namespace

TEST(BatchAdjoinerSections, OwnerSectionsOfTheTenMetrePlot)
{
    // Shares the whole side between vertices 4 and 3 of the plot, with both ends at plot vertices.
    const TNeighbourRing east{Ring({{10, 0}, {10, 10}, {20, 10}, {20, 0}}),
                              QStringLiteral("землі гр. Петренко")};
    const TNeighbourRing north{Ring({{0, 10}, {0, 20}, {10, 20}, {10, 10}}),
                               QStringLiteral("землі гр. Коваль")};
    const TNeighbourRing corner{Ring({{10, 10}, {10, 20}, {20, 20}, {20, 10}}), QStringLiteral("угол")};
    // Its vertices (10, 2) and (10, 8) lie inside the side from (10, 10) to (10, 0), and none of
    // them is a vertex of the plot.
    const TNeighbourRing onSides{Ring({{10, 2}, {10, 8}, {20, 8}, {20, 2}}), QStringLiteral("на сторонах")};
    // The same four vertices as Plot in the opposite direction, so every side of the plot is
    // shared and there is no natural place for the section to stop.
    const TNeighbourRing mirror{Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), QStringLiteral("двойник")};
    // Seven points: the leader end, the four vertices, vertex 1 again to close the turn, and the
    // leader end again. The leader is 3 long and runs straight on from side 2-1, so it ends at (0,
    // -3).
    const Polyline lone = {{0, -3}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, -3}};
    const struct {
        const char* Case;
        QList<TNeighbourRing> Neighbours;
        bool Leaders;
        QList<Expected> Sections;
    } cases[] = {
        {"lone plot: one state-land section round the ring, leader beyond vertex 1",
         {},
         true,
         {{"А-А", "state", "юр", lone}}},
        {"lone plot without leaders: only the vertices",
         {},
         false,
         {{"А-А", "state", "юр", Plot + Polyline{{0, 0}}}}},
        {"eastern neighbour: state land from vertex 4 round to 3, then the neighbour",
         {east},
         true,
         {{"А-Б", "state", "юр", {{13, 0}, {10, 0}, {0, 0}, {0, 10}, {10, 10}, {13, 10}}},
          {"Б-А", "землі гр. Петренко", "физ", {{13, 10}, {10, 10}, {10, 0}, {13, 0}}}}},
        {"a neighbour touching at one corner adds nothing", {corner}, true, {{"А-А", "state", "юр", lone}}},
        {"vertices on the plot's sides only add nothing", {onSides}, true, {{"А-А", "state", "юр", lone}}},
        {"two neighbours meeting at a vertex: no state land between them",
         {north, east},
         true,
         {{"А-Б", "state", "юр", {{13, 0}, {10, 0}, {0, 0}, {0, 10}, {0, 13}}},
          {"Б-В", "землі гр. Коваль", "физ", {{0, 13}, {0, 10}, {10, 10}, {13, 10}}},
          {"В-А", "землі гр. Петренко", "физ", {{13, 10}, {10, 10}, {10, 0}, {13, 0}}}}},
        {"a neighbour repeating the outline ends after one turn",
         {mirror},
         true,
         {{"А-А", "двойник", "физ", {{3, 10}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}, {3, 10}}}}},
    };
    // Neighbouring sections share a leader. With the eastern neighbour, the state land ends at
    // (10, 10), (13, 10) and the neighbour's section starts with the same two points reversed; the
    // letters chain the same way, А-Б and then Б-А.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Starts with the opposite of the expected value, so the check below also proves that the
        // call writes it.
        bool truncated = true;
        const QList<TOwnerSection> sections =
            DeriveOwnerSections(Ring(Plot), c.Neighbours, {State, 3, c.Leaders}, truncated);
        EXPECT_FALSE(truncated);
        // Must stop the test on a mismatch, because the loop below indexes the expected list by
        // the position of the actual section.
        ASSERT_EQ(sections.size(), c.Sections.size());
        for (int k = 0; k < sections.size(); ++k) {
            const Expected& e = c.Sections[k];
            const TOwnerSection& s = sections[k];
            EXPECT_EQ(s.Letter1 + QLatin1Char('-') + s.Letter2, QString::fromUtf8(e.Letters)) << k;
            EXPECT_EQ(s.Name,
                      QLatin1String(e.Name) == QLatin1String("state") ? State : QString::fromUtf8(e.Name))
                << k;
            EXPECT_EQ(s.Kind, QString::fromUtf8(e.Kind)) << k;
            EXPECT_EQ(Line(s.Points), e.Points) << k;
        }
    }
}

// Every side of a 90-gon shared with its own neighbour: 90 sections, the letters last for 83.
TEST(BatchAdjoinerSections, MoreSectionsThanLettersKeepTheFirst83)
{
    const int n = 90;
    Polyline plot;
    for (int i = 0; i < n; ++i) {
        // The angle falls as i grows, which gives the same direction of travel as Plot.
        const double a = -2 * M_PI * i / n; // clockwise
        // Radius 100 with coordinates rounded to 0.1. The neighbours are built from these rounded
        // points, so shared vertices are exactly equal.
        plot << QPointF(std::round(1000 * std::cos(a)) / 10, std::round(1000 * std::sin(a)) / 10);
    }
    QList<TNeighbourRing> neighbours;
    for (int i = 0; i < n; ++i) {
        const QPointF a = plot[i], b = plot[(i + 1) % n];
        // A triangle on side a-b with its tip at four times the side's midpoint, well outside the
        // plot. For i = 0, a is (100, 0), b is (99.8, -7) and the tip is (399.6, -14). Starting
        // with b, then a, runs the shared side against the plot's direction, so the triangle is
        // clockwise too.
        neighbours << TNeighbourRing{Ring({b, a, 2 * (a + b)}), QStringLiteral("N%1").arg(i)};
    }
    bool truncated = false;
    const QList<TOwnerSection> sections =
        DeriveOwnerSections(Ring(plot), neighbours, {State, 3, true}, truncated);
    EXPECT_TRUE(truncated);
    ASSERT_EQ(sections.size(), 83);
    EXPECT_EQ(sections.first().Letter1, QStringLiteral("А"));
    EXPECT_EQ(sections.first().Name, QStringLiteral("N0"));
    EXPECT_EQ(sections.last().Name, QStringLiteral("N82"));
    // Section k runs from label k to label k + 1, so 83 sections use 84 labels. A cut list does
    // not close: the last section ends at its own next label and not at А.
    EXPECT_EQ(sections.last().Letter1, LetterLabels[82]);
    EXPECT_EQ(sections.last().Letter2, LetterLabels[83]);
    // Two vertices of the shared side and a leader end at each of them.
    for (const TOwnerSection& s : sections)
        EXPECT_EQ(s.Points.size(), 4) << s.Name.toStdString();
}

// Sets up a catalogue with an open source layer for each test. Store runs one batch entry on it,
// and Owners reads the result back from the stored rows.
class BatchAdjoinersTest : public BatchEntryWindowTest {
protected:
    void SetUp() override
    {
        BatchEntryWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Source = OpenSource());
        ASSERT_NE(Source, nullptr);
    }
    // The plot entered from the source polygon Polygon (obj_id 12) with its adjoiners.
    TBatchAdjoinerOutcome Store(const engine::Feature& Polygon, int Column = 1)
    {
        // The plot's obj_id 12 must agree with the "12" passed to StoreBatchAdjoiners below, which
        // the adjoiner rows carry as parent_id.
        const engine::Feature plot = AddRow("dilanka_cdb", Region(Plot), {{"obj_id", 12}});
        TBatchAdjoinerOptions options;
        // Put in front of the neighbour's name: "Петренко" is stored as "землі гр. Петренко".
        options.NearText = QStringLiteral("землі гр. ");
        options.StateLandText = State;
        options.Column = Column;
        // Leaves only the messages of the store itself for the tests to check.
        Messages.Clear();
        return StoreBatchAdjoiners(*W, plot, QStringLiteral("12"), Polygon, *Source, options);
    }
    // Each adjoiner as "obj_id L_1-L_2 name jur_phiz" from its "nam" row.
    QStringList Owners() const
    {
        QStringList owners;
        for (const adjoinertest::StoredRow& r : OfKind(Rows("smezhiniki_cdb"), "nam"))
            owners << r["obj_id"] + QLatin1Char(' ') + r["L_1"] + QLatin1Char('-') + r["L_2"] +
                          QLatin1Char(' ') + r["name"] + QLatin1Char(' ') + r["jur_phiz"];
        return owners;
    }
    // Belongs to the current catalogue, so a test that calls FreshCatalogue must open it again.
    TMapXLayer* Source = nullptr;
};

TEST_F(BatchAdjoinersTest, LonePlotStoresOneStateLandOwnerWithEveryRow)
{
    const engine::Feature polygon = AddSource(Plot, QStringLiteral("7"));
    const TBatchAdjoinerOutcome outcome = Store(polygon);
    EXPECT_EQ(outcome.Stored, 1);
    EXPECT_EQ(outcome.Failed, 0);
    EXPECT_FALSE(SilentMode);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();

    const QList<adjoinertest::StoredRow> rows = Rows("smezhiniki_cdb");
    // One owner gives eleven rows. The check must stop the test on a mismatch, since the rows are
    // then addressed by their place in this order.
    ASSERT_EQ(adjoinertest::Kinds(rows),
              QStringList({"brd", "lin", "lin", "le1", "le2", "nam", "pts", "pts", "pts", "pts", "pts"}));
    for (const adjoinertest::StoredRow& r : rows) {
        SCOPED_TRACE(r["parent_rel"].toStdString());
        EXPECT_EQ(r["obj_id"], QStringLiteral("11"));
        EXPECT_EQ(r["parent_id"], QStringLiteral("12"));
        EXPECT_EQ(r["L_1"], QStringLiteral("А"));
        EXPECT_EQ(r["L_2"], QStringLiteral("А"));
        EXPECT_EQ(r["name"], State);
    }
    // The section starts and ends at vertex 1, so both leader lines are the same segment.
    EXPECT_EQ(rows[1].Points, Polyline({{0, -3}, {0, 0}}));
    EXPECT_EQ(rows[2].Points, Polyline({{0, -3}, {0, 0}}));
    EXPECT_EQ(rows[3].Geometry, QStringLiteral("text"));
    EXPECT_EQ(rows[3].Caption, QStringLiteral("А"));
    // Both letter rows lie on the line of the leader, 4 beyond its end at (0, -3). Here only the
    // first is a text with the caption; the second is a point.
    EXPECT_EQ(rows[3].Points, Polyline{QPointF(0, -7)});
    EXPECT_EQ(rows[4].Geometry, QStringLiteral("point"));
    EXPECT_EQ(rows[4].Points, Polyline{QPointF(0, -7)});
    EXPECT_EQ(rows[5].Geometry, QStringLiteral("point"));
    EXPECT_EQ(rows[5].Points, Polyline{QPointF(-1, 0)});
    EXPECT_EQ(rows[5]["jur_phiz"], QStringLiteral("юр"));
    QStringList nodes, xy;
    for (const adjoinertest::StoredRow& r : OfKind(rows, "pts")) {
        nodes << r["parent_node"];
        xy << r["pt_x"] + QLatin1Char(',') + r["pt_y"];
    }
    // There are five point rows for a section of seven points: the leader ends get none, and the
    // closing vertex repeats node 1_1.
    EXPECT_EQ(nodes, QStringList({"1_1", "1_2", "1_3", "1_4", "1_1"}));
    EXPECT_EQ(xy, QStringList({"0.00,0.00", "0.00,10.00", "10.00,10.00", "10.00,0.00", "0.00,0.00"}));
    // The counter holds the last number given out, here the owner's obj_id.
    EXPECT_EQ(ReadObjectCounter(*W), 11);
}

// The neighbour is named by column c of its row; a column beyond the table's last names it by its
// position in the search (the plot's own polygon, stored first, counting).
TEST_F(BatchAdjoinersTest, NeighboursAreNamedByTheirColumnOrByTheirPlaceInTheSearch)
{
    const struct {
        int Column;
        const char* Neighbour;
    } cases[] = {{1, "землі гр. Петренко"},
                 {2, "землі гр. Петро Петренко"},
                 {3, "землі гр. (3)"},
                 {0, "землі гр. (3)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Column);
        // Each case expects exactly two owners numbered 11 and 12, which holds only if nothing is
        // left from the case before.
        ASSERT_NO_FATAL_FAILURE(FreshCatalogue());
        ASSERT_NO_FATAL_FAILURE(Source = OpenSource());
        const engine::Feature polygon = AddSource(Plot, QStringLiteral("7"));
        AddSource({{10, 0}, {10, 10}, {20, 10}, {20, 0}}, QStringLiteral("Петренко"),
                  QStringLiteral("Петро Петренко"));
        const TBatchAdjoinerOutcome outcome = Store(polygon, c.Column);
        EXPECT_EQ(outcome.Stored, 2);
        EXPECT_EQ(Owners(), QStringList({QStringLiteral("11 А-Б ") + State + QStringLiteral(" юр"),
                                         QStringLiteral("12 Б-А ") + QString::fromUtf8(c.Neighbour) +
                                             QStringLiteral(" физ")}));
        EXPECT_EQ(ReadObjectCounter(*W), 12);
    }
}

// Owners take their numbers from a reserved block while it lasts, then from the counter again.
TEST_F(BatchAdjoinersTest, AReservedBlockNumbersTheOwnersUntilItIsUsedUp)
{
    const engine::Feature polygon = AddSource(Plot, QStringLiteral("7"));
    AddSource({{10, 0}, {10, 10}, {20, 10}, {20, 0}}, QStringLiteral("Петренко"));
    {
        // The block is not passed to Store; it works by being alive during the call, hence the
        // scope. It starts at 40 and holds one number, so the state land takes 40 and the
        // neighbour falls back to the counter.
        TAdjoinerNumberBlock block(40, 1);
        EXPECT_EQ(Store(polygon).Stored, 2);
    }
    EXPECT_EQ(Owners(), QStringList({QStringLiteral("40 А-Б ") + State + QStringLiteral(" юр"),
                                     QStringLiteral("11 Б-А землі гр. Петренко физ")}));
    // Only the second owner moved the counter; the number from the block left it alone.
    EXPECT_EQ(ReadObjectCounter(*W), 11);
}

// A store that fails (the adjoiner table lost) is counted, silent mode ends, and nothing is shown.
TEST_F(BatchAdjoinersTest, AFailingStoreIsCountedAndSilentModeEnds)
{
    const engine::Feature polygon = AddSource(Plot, QStringLiteral("7"));
    // The failure is set up through globals, which have to be in place before Store runs.
    adjoinertest::FailingRow = TAdjoinerRow::Border;
    adjoinertest::Writer = W;
    AdjoinerRowStagedHook = &adjoinertest::StagedRow;
    const TBatchAdjoinerOutcome outcome = Store(polygon);
    // Cleared before the checks, so that the injected failure cannot reach later tests whatever
    // the checks find.
    AdjoinerRowStagedHook = nullptr;
    adjoinertest::FailingRow.reset();
    EXPECT_EQ(outcome.Stored, 0);
    EXPECT_EQ(outcome.Failed, 1);
    EXPECT_FALSE(SilentMode);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
    // The failed owner leaves no partial rows behind.
    EXPECT_TRUE(Rows("smezhiniki_cdb").isEmpty());
}
