// The coordinate and sheet grids: drawn by the main window's grid commands in the real program
// (the table tools and the web maps installed), their tables read back through GDAL, and the
// node rule and failures on their own.
#include "webmaps/WebMapCommands.h"

#include "webmaps/grids/MapGrids.h"

class GridDrawing : public WebMapCommands {
protected:
    // Wraps the installed grid routine: whether the map's numeric system was the same after it
    // as before it, every time it ran.
    void WatchNumericSystem(TMapWindowHooks::Command TMapWindowHooks::*Entry)
    {
        auto real = MapWindowHooks().*Entry;
        ASSERT_TRUE(real);
        MapWindowHooks().*Entry = [this, real](MapWindowContext& W) {
            const engine::CoordSys before = W.Map().NumericCoordSys();
            real(W);
            NumericKept = NumericKept && W.Map().NumericCoordSys() == before;
            ++Runs;
        };
    }
    bool NumericKept = true;
    int Runs = 0;
};

TEST_F(GridDrawing, CoordinateGridCommandDrawsFourArmsAtEveryNodeOfTheView)
{
    auto form = OpenView(1000, 2000, 390, 250);
    ASSERT_NE(Map, nullptr);
    WatchNumericSystem(&TMapWindowHooks::DrawCoordinateGrid);
    const QString path = Scratch.file(QStringLiteral("сетка.tab"));
    DocumentParams.CoordGridScaleIndex = 1; // "1000": a node every 100 m, arms of 1.5 m
    FillParameters({{"B0", path}});
    Trigger(*form, "ACT_UTILS_GRID");
    EXPECT_EQ(ErrorBoxes(), QStringList());
    // The view keeps its place while the table opens into it.
    EXPECT_NEAR(Map->Map().Bounds().XMin, 1000, 1e-6);
    EXPECT_NEAR(Map->Map().Bounds().YMin, 2000, 1e-6);

    const QList<GdalShape> lines = GdalShapes(EditedTable(path));
    ASSERT_EQ(lines.size(), 24);
    for (const GdalShape& l : lines) {
        EXPECT_EQ(l.Type, QStringLiteral("LINESTRING"));
        EXPECT_EQ(l.Points.size(), 2);
    }
    // The first node: (1100, 2100), the columns at 1000 and the rows at 2000 having their arms out.
    const QList<QList<QPointF>> first{{{1098.5, 2100}, {1100, 2100}},
                                      {{1100, 2100}, {1101.5, 2100}},
                                      {{1100, 2098.5}, {1100, 2100}},
                                      {{1100, 2100}, {1100, 2101.5}}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(lines[i].Points.size(), 2);
        EXPECT_TRUE(Near(lines[i].Points[0], first[i][0]) && Near(lines[i].Points[1], first[i][1]))
            << i << ": " << PointsText(lines[i].Points).toStdString();
    }
    // Nodes column by column from the left, each column from the bottom: the shared end of the
    // first line of each group of four.
    QList<QPointF> nodes;
    for (int i = 0; i < lines.size(); i += 4)
        nodes << lines[i].Points.value(1);
    const QList<QPointF> expected{{1100, 2100}, {1100, 2200}, {1200, 2100},
                                  {1200, 2200}, {1300, 2100}, {1300, 2200}};
    ASSERT_EQ(nodes.size(), expected.size());
    for (int i = 0; i < nodes.size(); ++i)
        EXPECT_TRUE(Near(nodes[i], expected[i])) << PointsText({nodes[i]}).toStdString();
    EXPECT_EQ(Runs, 1);
    EXPECT_TRUE(NumericKept);
    // The window shows what the table holds.
    ASSERT_NE(FindLayerByFile(Map->FLayers, path), nullptr);
    EXPECT_EQ(FindLayerByFile(Map->FLayers, path)->Layer->FeatureCount(), 24);
}

TEST_F(GridDrawing, CoordinateGridOfAViewNarrowerThanAStepIsEmptyAndSilent)
{
    auto form = OpenView(1010, 2010, 80, 80);
    ASSERT_NE(Map, nullptr);
    const QString path = Scratch.file(QStringLiteral("narrow.tab"));
    DocumentParams.CoordGridScaleIndex = 1;
    FillParameters({{"B0", path}});
    Trigger(*form, "ACT_UTILS_GRID");
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(GdalShapes(EditedTable(path)).size(), 0);
    EXPECT_EQ(ErrorBoxes(), QStringList());
    EXPECT_EQ(Messages.Shown.size(), 0);
}

TEST_F(GridDrawing, SheetGridCommandDrawsClosedOutlinesOverTheTypedExtent)
{
    struct Case {
        const char* Name;
        const char* MinX;
        const char* MaxX;
        bool Merge;
        int Objects;
    };
    const Case cases[] = {
        {"three sheets", "1000", "3500", false, 3},
        {"merged", "1000", "3500", true, 1},
        {"empty extent", "3500", "1000", false, 0},
        {"equal bounds", "1000", "1000", true, 0},
    };
    auto form = OpenView(1000, 0, 400, 300);
    ASSERT_NE(Map, nullptr);
    WatchNumericSystem(&TMapWindowHooks::DrawSheetGrid);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = Scratch.file(QStringLiteral("sheets%1.tab").arg(++n));
        DocumentParams.SheetGridScaleIndex = 1; // "2000": sheets of 1000 m
        FillParameters({{"B0", path}, {"B4", c.MinX}, {"B5", "0"}, {"B6", c.MaxX}, {"B7", "1000"}},
                       {{"B8", c.Merge}});
        Trigger(*form, "ACT_UTILS_PLANSHETGRID");
        EXPECT_EQ(ErrorBoxes(), QStringList());
        const QList<GdalShape> shapes = GdalShapes(EditedTable(path));
        ASSERT_EQ(shapes.size(), c.Objects);
        if (c.Objects == 3) {
            for (int i = 0; i < 3; ++i) {
                const double x = 1000 + 1000 * i;
                const QList<QPointF> ring{{x, 0}, {x, 1000}, {x + 1000, 1000}, {x + 1000, 0}, {x, 0}};
                EXPECT_EQ(shapes[i].Type, QStringLiteral("LINESTRING"));
                ASSERT_EQ(shapes[i].Points.size(), 5) << PointsText(shapes[i].Points).toStdString();
                for (int k = 0; k < 5; ++k)
                    EXPECT_TRUE(Near(shapes[i].Points[k], ring[k])) << PointsText(shapes[i].Points).toStdString();
            }
        }
        if (c.Merge && c.Objects == 1) {
            // One object holding the three outlines: 15 points reaching X 4000.
            EXPECT_EQ(shapes[0].Points.size(), 15) << PointsText(shapes[0].Points).toStdString();
            double maxX = 0;
            for (const QPointF& p : shapes[0].Points)
                maxX = std::max(maxX, p.x());
            EXPECT_NEAR(maxX, 4000, 1e-6);
        }
        EXPECT_EQ(Runs, n);
        EXPECT_TRUE(NumericKept);
        Messages.Clear();
    }
}

TEST_F(GridDrawing, FirstNodeIsTheFirstWhoseLowerArmLiesInTheView)
{
    struct Case {
        double Min, Step, Arm, Node;
    };
    const Case cases[] = {
        {1000, 100, 1.5, 1100},   // on a node: its arm would reach out
        {998.5, 100, 1.5, 1000},  // the arm ends exactly on the edge
        {998.6, 100, 1.5, 1100},  // the arm would reach 0.1 m out
        {1050, 100, 1.5, 1100},   // half a step
        {1149.9, 100, 1.5, 1200}, // below the half, rounded down, moved on
        {-1050, 100, 1.5, -1000}, // negative coordinates
        {-1000, 100, 1.5, -900},
        {1250, 2500, 37.5, 2500},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FirstGridNode(c.Min, c.Step, c.Arm), c.Node) << c.Min << " step " << c.Step;
}

TEST_F(GridDrawing, SizesFollowTheKeptScaleIndex)
{
    struct Case {
        int Index;
        double Step, Arm, Side;
    };
    const Case cases[] = {{0, 50, 0.75, 250},     {1, 100, 1.5, 1000}, {2, 200, 3, 2000},   {3, 500, 7.5, 250},
                          {5, 2500, 37.5, 250},   {6, 50, 0.75, 250},  {-1, 50, 0.75, 250}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(CoordGridSize(c.Index).Step, c.Step) << c.Index;
        EXPECT_DOUBLE_EQ(CoordGridSize(c.Index).Arm, c.Arm) << c.Index;
        EXPECT_DOUBLE_EQ(SheetGridSide(c.Index), c.Side) << c.Index;
    }
}

TEST_F(GridDrawing, GridWithoutItsTableInTheWindowIsReportedAsTheGridOperation)
{
    auto form = OpenView(1000, 2000, 390, 250);
    ASSERT_NE(Map, nullptr);
    DocumentParams.CoordGridTableFile = Scratch.file(QStringLiteral("not-open.tab"));
    ASSERT_TRUE(MapWindowHooks().DrawCoordinateGrid);
    MapWindowHooks().DrawCoordinateGrid(*Map);
    const QStringList errors = ErrorBoxes();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Операция: Создание сетки\rОшибка: "))) << errors[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(DocumentParams.CoordGridTableFile));
}
