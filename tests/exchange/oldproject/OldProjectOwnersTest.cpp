// "Импорт из Mapinfo" of adjoining owners and numbered points: the rows of smezhiniki_cdb and
// tohki_cdb read back through GDAL, the node marks and side lengths of the new plots, and the report.
#include "OldProjectTestSupport.h"

#include "app/mainwindow/TFormMain.h"
#include "cadastre/CadastreSettings.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Style.h"

#include <cmath>

using namespace oldprojecttest;

namespace {

// Plot 101 of 24.69 × 50 m with a square hole; its quarter.
QList<OldObject> PlotWithHole()
{
    // With the catalogue's counter at 20, the quarter takes number 21 and the plot 22, which is
    // why the tests below expect parent_id 22. The order of the vertices matters too: node marks
    // such as "1_2" are counted along these rings.
    return {{100, -1, 2, Box(0, 0, 200, 200), QString(), QString()},
            {101, 100, 1,
             QStringLiteral("POLYGON((10 10,10 60,34.69 60,34.69 10,10 10),(15 15,15 20,20 20,20 15,15 15))"),
             QString(), QString()}};
}

// An owner row of plot 101: id 7, "  Петренко І.І. " with the letters А and Б.
Row Owner(const char* X, const char* Y, int Id = 7)
{
    // The values follow the order of AdjoinerFields(): id, obj_id, name, L_1, L_2, pt_x, pt_y. The
    // empty WKT leaves the row without an object, so an owner's geometry can only come from its
    // coordinates and the strips. X and Y stay text because the number of decimals matters to the
    // search.
    return {QString(), {QString::number(Id), "101", "  Петренко І.І. ", "А", "Б", X, Y}};
}

// Closes the report of an import whose points table is empty; it stands alone when there is
// nothing else to report and follows the other entries after a blank line otherwise.
const QString NoNumbering = QStringLiteral(
    "В каталоге не найдено нумерации для импортирования.\n(Для импортированных участков)\nПропускаем.");

} // namespace

// Pins the global CoordPrecision to 2, matching the two decimals of the coordinates written by
// Owner(), and restores it afterwards so that a test which changes it doesn't affect later ones.
class OldProjectOwnersTest : public OldProjectTest {
protected:
    void SetUp() override
    {
        OldProjectTest::SetUp();
        SavedPrecision = CoordPrecision;
        CoordPrecision = 2;
    }
    void TearDown() override
    {
        CoordPrecision = SavedPrecision;
        OldProjectTest::TearDown();
    }
    // Imports the project written into the new folder Name; the report is kept.
    void ImportProject(const QString& Name, const QList<OldObject>& Objects, const QList<Row>& Adjoiners,
                       const QList<Row>& Points, const QList<Row>& Strips, bool Reported = true)
    {
        // Each project gets its own folder, so a test that imports several times must pass a
        // different Name for each.
        const QString folder = Folder(Name);
        ASSERT_NO_FATAL_FAILURE(WriteProject(folder, Objects, Adjoiners, Points, Strips));
        // The dialog answers are queued in the order in which the import opens its dialogs:
        // workspace, tables, report. All must be queued before Import() triggers the action.
        ChooseWorkspace(WriteWorkspace(folder + "/old.wor", ProjectWorkspaceLines()));
        ChooseTables();
        // Cleared so that the text of an earlier import in the same test can't satisfy a check on
        // this one.
        Report.clear();
        // Import() expects no unanswered scripts at the end, so Reported must be false for an
        // import that shows no report.
        if (Reported)
            ReadReport();
        ASSERT_NO_FATAL_FAILURE(Import());
    }
    int SavedPrecision = 2;
};

TEST_F(OldProjectOwnersTest, AnOwnerGetsItsStripPointsLettersLeadersAndName)
{
    // The strip along the west side, its points in the old table's order.
    ASSERT_NO_FATAL_FAILURE(ImportProject(
        QStringLiteral("old"), PlotWithHole(),
        {Owner("10.00", "10.00"), Owner("10.00", "35.00"), Owner("10.00", "60.00"), Owner("8.00", "60.00")},
        {}, {{"POLYGON((10 10,10 35,10 60,8 60,8 10,10 10))", {"1"}}}));
    EXPECT_EQ(Report, NoNumbering);
    const auto rows = Rows("smezhiniki_cdb");
    QStringList kinds;
    for (const cadastretest::GRow& r : rows) {
        kinds << r["parent_rel"];
        // Every row of the owner: its new number, its plot's, the name trimmed and both letters.
        EXPECT_EQ(r["obj_id"], "23");
        // The counter starts at 20: 21 goes to the quarter, 22 to the plot and 23 to the owner.
        EXPECT_EQ(r["parent_id"], "22");
        EXPECT_EQ(r["name"], QStringLiteral("Петренко І.І."));
        EXPECT_EQ(r["L_1"], QStringLiteral("А"));
        EXPECT_EQ(r["L_2"], QStringLiteral("Б"));
    }
    // The checks below address rows by this order: 0 is the strip, 1 to 4 the points, 5 and 6 the
    // letters, 7 and 8 the leaders, 9 the name.
    EXPECT_EQ(kinds, (QStringList{"brd", "pts", "pts", "pts", "pts", "le1", "le2", "lin", "lin", "nam"}));
    ASSERT_EQ(rows.size(), 10);
    // The strip is a copy of the old one.
    EXPECT_NEAR(RingArea(rows[0]), 100, 1e-6);
    // Four of the strip's five nodes; (8, 10) has no owner row and so gets no point.
    const QList<QPointF> points{{10, 10}, {10, 35}, {10, 60}, {8, 60}};
    const QStringList xs{"10.00", "10.00", "10.00", "8.00"}, ys{"10.00", "35.00", "60.00", "60.00"};
    for (int k = 0; k < 4; ++k) {
        const cadastretest::GRow& p = rows[1 + k];
        EXPECT_EQ(p["parent_node"], "0");
        EXPECT_EQ(p.At(), points[k]);
        EXPECT_EQ(p["pt_x"], xs[k]);
        EXPECT_EQ(p["pt_y"], ys[k]);
    }
    // The first letter is a text showing L_1, AdjoinBorderHeight beyond the strip's first node; the
    // leaders run between nodes of the strip.
    EXPECT_EQ(rows[5].Caption(), QStringLiteral("А"));
    // Compares within a tolerance, since the coordinates have been through a MapInfo file.
    auto isStripNode = [](const QPointF& P) {
        for (const QPointF& n :
             {QPointF(10, 10), QPointF(10, 35), QPointF(10, 60), QPointF(8, 60), QPointF(8, 10)})
            if (std::hypot(P.x() - n.x(), P.y() - n.y()) < 1e-6)
                return true;
        return false;
    };
    for (int leader : {7, 8}) {
        // value(0) yields an empty list for a row without parts, so the assertion fails before the
        // indexing below can go out of range.
        ASSERT_EQ(rows[leader].Parts.value(0).size(), 2);
        EXPECT_TRUE(isStripNode(rows[leader].Parts[0][0]));
        EXPECT_TRUE(isStripNode(rows[leader].Parts[0][1]));
    }
    // The first leader starts at the node from which the first letter is offset, so the distance
    // is measured from there.
    const QPointF first = rows[7].Parts[0][0];
    const QPointF letter = rows[5].At();
    EXPECT_NEAR(std::hypot(letter.x() - first.x(), letter.y() - first.y()),
                CadastreSettings.AdjoinBorderHeight, 1e-3);
}

TEST_F(OldProjectOwnersTest, OwnersWithoutAStripOrWithAShortOneAreReported)
{
    struct Case {
        const char* Name;
        int Precision;
        QList<Row> Owners;
        QString Strip;
        // The parent_rel values of the rows added by this case; empty when no strip is found for
        // the owner.
        QStringList Kinds;
        const char* Entries;
    };
    // At precision 3 the stored "10.00" no longer matches, although the strip passes through both
    // points. The triangle has too few nodes for the second letter and leader, so "le2" and one
    // "lin" are absent. In the last case (10, 10) is a node of the strip but (11, 60) is not, and
    // one match out of two is not enough.
    const QList<Case> cases{
        {"a point stored with fewer decimals than the precision",
         3,
         {Owner("10.00", "10.00"), Owner("10.00", "60.00")},
         "POLYGON((10 10,10 60,8 60,8 10,10 10))",
         {},
         "Операция: Поиск границы смежника с ID=7\nОшибка: Граница по точкам не найдена."},
        {"a strip of three vertices",
         2,
         {Owner("10.00", "10.00"), Owner("10.00", "60.00")},
         "POLYGON((10 10,10 60,8 60,10 10))",
         {"brd", "pts", "pts", "le1", "lin", "nam"},
         "Операция: Создание 2й буквы смежника с ID=7\nОшибка: Недостаточно узлов границы смежника.\n\n"
         "Операция: Создание 2й линии выноса смежника с ID=7\nОшибка: Недостаточно узлов границы смежника."},
        {"no point of the owner on any strip",
         2,
         {Owner("10.00", "10.00"), Owner("11.00", "60.00")},
         "POLYGON((10 10,10 60,8 60,8 10,10 10))",
         {},
         "Операция: Поиск границы смежника с ID=7\nОшибка: Граница по точкам не найдена."},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CoordPrecision = c.Precision;
        // The cases share one catalogue, so rows and counter are compared with their state before
        // each import.
        const int before = int(Rows("smezhiniki_cdb").size());
        const int counter = StoredCounter().toInt();
        ASSERT_NO_FATAL_FAILURE(ImportProject(QStringLiteral("old%1").arg(++run), PlotWithHole(), c.Owners,
                                              {}, {{c.Strip, {"1"}}}));
        EXPECT_EQ(Report, QString::fromUtf8(c.Entries) + "\n\n" + NoNumbering);
        QStringList kinds;
        const auto rows = Rows("smezhiniki_cdb");
        for (qsizetype i = before; i < rows.size(); ++i)
            kinds << rows[i]["parent_rel"];
        // Quarter and plot take two numbers, and an owner with a strip takes a third: the counter
        // goes from 20 to 22, then 25, then 27.
        EXPECT_EQ(kinds, c.Kinds);
        // An owner without strip takes no number.
        EXPECT_EQ(StoredCounter().toInt(), counter + 2 + (c.Kinds.isEmpty() ? 0 : 1));
    }
}

TEST_F(OldProjectOwnersTest, NumberedPointsAreLinkedToTheirVertices)
{
    // The plot is listed twice: its points are made once.
    QList<OldObject> objects = PlotWithHole();
    // The last value is where_row: this second index row points back to the plot's own row 2 of
    // "plots". The repeated ID is reported and adds no second set of points.
    objects << OldObject{101, 100, 1, QString(), QString(), QString(), 2};
    ASSERT_NO_FATAL_FAILURE(
        ImportProject(QStringLiteral("old"), objects, {Owner("10.00", "10.00"), Owner("10.00", "60.00")},
                      {{"POINT(10 60)", {"101", "1", "1", "10.00", "60.00", "", ""}},
                       {"POINT(20 20)", {"101", "0", "2", "20.00", "20.00", "21.5", "22.5"}},
                       {"POINT(99 99)", {"101", "1", "3", "99.00", "99.00", "", ""}}},
                      {{"POLYGON((10 10,10 60,8 60,8 10,10 10))", {"1"}}}));
    EXPECT_EQ(Report,
              QStringLiteral("Операция: Обновление полей объекта с ID=101\nОшибка: Повторный ID в индексной "
                             "таблице."));
    const auto points = Rows("tohki_cdb");
    ASSERT_EQ(points.size(), 3);
    struct Expected {
        const char* Node;
        const char* Name;
        const char* X;
        QPointF At;
    };
    // Node is ring_vertex, both counted from 1: (10, 60) is the second vertex of the outer ring,
    // "1_2", and (20, 20) the third of the hole, "2_3". (99, 99) is no vertex, so its mark is
    // empty. The second point is placed at its text_x and text_y, while pt_x keeps the vertex's
    // coordinate.
    const Expected expected[] = {
        {"1_2", "1", "10.00", {10, 60}}, {"2_3", "2", "20.00", {21.5, 22.5}}, {"", "3", "99.00", {99, 99}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i]["parent_id"], "22");
        EXPECT_EQ(points[i]["parent_node"], QLatin1String(expected[i].Node));
        EXPECT_EQ(points[i]["pt_name"], QLatin1String(expected[i].Name));
        EXPECT_EQ(points[i]["pt_x"], QLatin1String(expected[i].X));
        EXPECT_EQ(points[i].At(), expected[i].At);
    }
    // The hidden number is an invisible symbol at its label's place.
    TMapXLayer* layer = W->FindRecord(QStringLiteral("tohki_cdb"));
    const engine::Features stored = layer->Layer->AllFeatures();
    ASSERT_EQ(stored.Count(), 3);
    EXPECT_EQ(points[0]["pt_vis"], "T");
    EXPECT_EQ(points[1]["pt_vis"], "F");
    // Only the symbol's font and character are compared, not the rest of the style.
    auto invisible = [](const engine::Style& S) {
        return S.SymbolFontName() == CadastreParams.InvisibleStyle.SymbolFontName() &&
               S.SymbolCharacter() == CadastreParams.InvisibleStyle.SymbolCharacter();
    };
    // Item() counts from 1, so Item(2) is the object of points[1], the one with pt_vis "F".
    EXPECT_TRUE(invisible(stored.Item(2).Style()));
    EXPECT_FALSE(invisible(stored.Item(1).Style()));
}
