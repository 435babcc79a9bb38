// Conversion and restructuring of selected objects through the main window's commands, on MapInfo
// tables read back through GDAL after saving.
#include "ConstructionTestUtil.h"
#include "GdalShapes.h"
#include "app/MapCommandsFixture.h"

using namespace mapcommands;

namespace {

using Points = std::vector<std::pair<double, double>>;

// Takes the vertices as they come and adds no closing one.
engine::Points Ring(const QList<engine::Point>& P)
{
    engine::Points points;
    for (const engine::Point& p : P)
        points.Add(p);
    return points;
}

// Fixture for tests that run in one order: Table writes the objects to a file, OpenEditable loads
// it, Select and Trigger run a command, and Saved writes the result out and reads it back. What
// the tests check is therefore the stored table, not just the state in memory.
class Restructuring : public MapCommands {
protected:
    void SetUp() override
    {
        MapCommands::SetUp();
        InstallConstruction();
        // With rounding off, the coordinates and areas can be compared with the exact numbers the
        // objects were built from.
        PointCoordRoundToUse = false;
    }

    // A region of these rings or a line of these sections, in a style of its own colour.
    engine::Feature Object(bool Region, const QList<QList<engine::Point>>& Parts, qint32 Colour)
    {
        engine::Parts parts;
        for (const auto& p : Parts)
            parts.Add(Ring(p));
        engine::Style style;
        style.SetRegionPattern(2);
        style.SetRegionColor(Colour);
        // Both colours are set, so one helper serves regions and lines, and objects given
        // different colours can be told apart by style after a command.
        style.SetLineColor(Colour);
        return Region ? Factory.FeatureFactory().CreateRegion(parts, style)
                      : Factory.FeatureFactory().CreateLine(parts, style);
    }
    // "plots" with an integer obj_id numbering the objects from 1.
    QString Table(const QList<engine::Feature>& Objects)
    {
        // The path is fixed, so a second call within a test writes to the same file.
        const QString path = Scratch.file(QStringLiteral("shared/plots.tab"));
        engine::Features fs;
        QList<QList<QVariant>> values;
        for (const engine::Feature& f : Objects) {
            fs.Add(f);
            // The size is taken before the row is appended: the first object finds 0 rows and gets
            // 1, the second finds 1 and gets 2.
            values << QList<QVariant>{int(values.size()) + 1};
        }
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        testsupport::WriteTable(path, fields, fs, values);
        return path;
    }
    void OpenEditable(const QString& Path)
    {
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_NE(Open({Path}), nullptr);
        W->MakeLayerEditable(QStringLiteral("plots"));
    }
    // A command changes the table inside the program, so the files have to be saved before GDAL
    // can see the result. A failed save is reported, and the file is read all the same.
    std::vector<gdalshapes::Shape> Saved(const QString& Path)
    {
        EXPECT_TRUE(W->SaveTableFiles(Record(QStringLiteral("plots"))));
        return gdalshapes::Read(Path);
    }
    QStringList Texts(platform::MessageKind Kind) const { return Messages.TextsOfKind(Kind); }

    // Used only to make features for the file, apart from the map of the window under test.
    engine::Map Factory;
    constructiontest::GlobalsScope Globals;
    TOperationTablesScope Tables;
};

QList<engine::Point> Sq(double X, double Y, double Side)
{
    return Square(X, Y, Side);
}

} // namespace

// Object 1 is a line of two points, object 2 a square with a hole and object 3 a line of three
// points, so each conversion command meets its own kind of input.
TEST_F(Restructuring, PolylinesBecomePolygonsAndPolygonsPolylinesKeepingTheirValues)
{
    const QString path =
        Table({Object(false, {{{0, 0}, {10, 0}}}, 0xFF), Object(true, {Sq(0, 20, 10), Sq(3, 23, 4)}, 0xFF00),
               Object(false, {{{20, 0}, {30, 0}, {30, 10}}}, 0xFF0000)});
    OpenEditable(path);
    Select(QStringLiteral("plots"), {1, 3});
    Trigger("ACT_ANALITIC_TOREGION");
    // Row 2 is still the square here: the first conversion left the objects in their places.
    Select(QStringLiteral("plots"), {2});
    Trigger("ACT_ANALITIC_TOPOLY");
    // A selection that is only partly suitable passes without a message, although object 1 was
    // skipped.
    EXPECT_TRUE(Messages.Shown.isEmpty());

    const auto shapes = Saved(path);
    ASSERT_EQ(shapes.size(), 3u);
    // Two points make no polygon: the line stays as it was.
    EXPECT_EQ(shapes[0].Type, wkbLineString);
    EXPECT_EQ(shapes[0].Points, (Points{{0, 0}, {10, 0}}));
    // The square with its hole: one polyline of two sections, 40 + 16 long.
    EXPECT_EQ(shapes[1].Type, wkbMultiLineString);
    // One section comes from the outline, 4 x 10 = 40 long, and one from the hole, 4 x 4 = 16.
    EXPECT_EQ(shapes[1].Parts, 2);
    EXPECT_NEAR(shapes[1].Length, 56, 1e-9);
    // The obj_id given by Table is still there, so the conversion kept the object's values.
    EXPECT_EQ(shapes[1].Values, QStringList{QStringLiteral("2")});
    // The three-point line closed into a triangle of 10 x 10 / 2.
    EXPECT_EQ(shapes[2].Type, wkbPolygon);
    // The closing side runs from (30, 10) back to (20, 0).
    EXPECT_NEAR(shapes[2].Area, 50, 1e-9);
    EXPECT_EQ(shapes[2].Values, QStringList{QStringLiteral("3")});

    // Nothing suitable: the warning names what can be converted.
    Select(QStringLiteral("plots"), {1});
    // Object 1 is still a line and this command takes polygons, so nothing in the selection fits.
    Trigger("ACT_ANALITIC_TOPOLY");
    EXPECT_EQ(Texts(platform::MessageKind::Warning),
              QStringList{QStringLiteral(
                  "На редактируемом слое нет подходящих объектов.\rСделайте слой редактируемым "
                  "или измените выделение объектов.\rКонвертировать можно многоугольники.")});
}

// The four objects cover a square with a hole, a region of two squares, a line of two sections and
// a single square that has nothing to split.
TEST_F(Restructuring, DecombineGivesEveryPieceTheValuesOfItsOwnObject)
{
    const QString path = Table({Object(true, {Sq(0, 0, 10), Sq(3, 3, 4)}, 0xFF),
                                Object(true, {Sq(20, 0, 5), Sq(30, 0, 5)}, 0xFF00),
                                Object(false, {{{0, 40}, {10, 40}}, {{0, 50}, {20, 50}}}, 0xFF0000),
                                Object(true, {Sq(50, 0, 5)}, 0xFF)});
    OpenEditable(path);
    Select(QStringLiteral("plots"), {1, 2, 3, 4});
    Trigger("ACT_GEOBUILD_DECOMBINE");
    EXPECT_TRUE(Messages.Shown.isEmpty());

    const auto shapes = Saved(path);
    // Two pieces from each of the first three objects and one from the last: 2 + 2 + 2 + 1.
    ASSERT_EQ(shapes.size(), 7u);
    // The first piece of each object keeps its row, which gives 100, 25, 10 and 25. The remaining
    // pieces follow at the end in object order: the 4 x 4 hole (16), the second square (25) and
    // the 20-long section. The text beside each measure is the obj_id of the object the piece came
    // from.
    const std::vector<std::pair<double, QString>> expected = {{100, "1"}, {25, "2"}, {10, "3"}, {25, "4"},
                                                              {16, "1"},  {25, "2"}, {20, "3"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const double measure = shapes[i].Type == wkbLineString ? shapes[i].Length : shapes[i].Area;
        EXPECT_EQ(shapes[i].Parts, 1);
        // A polygon must have its outline and no hole left; a line has no rings.
        EXPECT_EQ(shapes[i].Rings, shapes[i].Type == wkbPolygon ? 1 : 0);
        EXPECT_NEAR(measure, expected[i].first, 1e-9);
        EXPECT_EQ(shapes[i].Values, QStringList{expected[i].second});
    }
    // The hole became a filled polygon in its object's style.
    EXPECT_EQ(shapes[4].Style, shapes[0].Style);
}

TEST_F(Restructuring, CombineGathersThePartsIntoTheFirstAndDeletesTheOthers)
{
    const QString path = Table({Object(true, {Sq(0, 0, 5)}, 0xFF), Object(true, {Sq(10, 0, 5)}, 0xFF00),
                                Object(true, {Sq(20, 0, 5)}, 0xFF0000)});
    // Taken from the file before the command runs, because Saved overwrites it later. Both styles
    // then come through the same reader and can be compared directly.
    const QString firstStyle = gdalshapes::Read(path).at(0).Style;
    OpenEditable(path);
    Select(QStringLiteral("plots"), {1, 2, 3});
    Trigger("ACT_GEOBUILD_COMBINE");
    const auto shapes = Saved(path);
    ASSERT_EQ(shapes.size(), 1u);
    // The squares lie apart, at x 0 to 5, 10 to 15 and 20 to 25, so they remain three polygons of
    // one object.
    EXPECT_EQ(shapes[0].Type, wkbMultiPolygon);
    EXPECT_EQ(shapes[0].Parts, 3);
    // Three squares of 5 x 5 = 25.
    EXPECT_NEAR(shapes[0].Area, 75, 1e-9);
    // Of the values 1, 2 and 3, those of the first object survive.
    EXPECT_EQ(shapes[0].Values, QStringList{QStringLiteral("1")});
    EXPECT_EQ(shapes[0].Style, firstStyle);
}

// Object 2 lies wholly inside object 1, while object 3 only shares the side x = 100 with it.
TEST_F(Restructuring, CutNestedTakesOnlyTheSmallerPlotInside)
{
    const QString path = Table({Object(true, {Sq(0, 0, 100)}, 0xFF), Object(true, {Sq(10, 10, 20)}, 0xFF00),
                                Object(true, {Sq(100, 0, 200)}, 0xFF0000)});
    OpenEditable(path);
    // Only the outer plot is selected; the command finds the nested one on the layer by itself.
    Select(QStringLiteral("plots"), {1});
    Trigger("ACT_GEOBUILD_CUT_INSIDE");
    EXPECT_EQ(Texts(platform::MessageKind::Information),
              QStringList{QStringLiteral("Завершено. Вырезано объектов: 1")});
    // The neighbour touches and is larger, so it is left alone.
    Messages.Clear();
    Select(QStringLiteral("plots"), {3});
    Trigger("ACT_GEOBUILD_CUT_INSIDE");
    EXPECT_EQ(Texts(platform::MessageKind::Information),
              QStringList{QStringLiteral("Завершено. Вырезано объектов: 0")});

    const auto shapes = Saved(path);
    ASSERT_EQ(shapes.size(), 3u);
    // The outline counts with its full 100 x 100 = 10000, without the hole's 20 x 20 = 400 taken
    // off.
    EXPECT_EQ(shapes[0].RingAreas, (std::vector<double>{10000, 400}));
    EXPECT_EQ(shapes[0].Values, QStringList{QStringLiteral("1")});
    // The plot that was cut out stays in the table as an object of its own, now filling the hole.
    EXPECT_NEAR(shapes[1].Area, 400, 1e-9);
    EXPECT_NEAR(shapes[2].Area, 40000, 1e-9);
    // A single ring shows that no hole was made in the larger neighbour.
    EXPECT_EQ(shapes[2].Rings, 1);
}

TEST_F(Restructuring, JoinLinesNeedsTwoLinesAndAnEditableLayer)
{
    // The first line ends where the second begins, at (10, 0).
    const QString path =
        Table({Object(false, {{{0, 0}, {10, 0}}}, 0xFF), Object(false, {{{10, 0}, {10, 10}}}, 0xFF00)});
    const QString firstStyle = gdalshapes::Read(path).at(0).Style;
    // Opened without OpenEditable, because the first two steps need a layer that is not editable.
    ASSERT_NE(Open({path}), nullptr);

    // One line: nothing happens.
    Select(QStringLiteral("plots"), {1});
    Trigger("ACT_GEOBUILD_JOIN_LINES");
    EXPECT_TRUE(Messages.Shown.isEmpty());
    // Two lines without an editable layer: refused, both stay.
    Select(QStringLiteral("plots"), {1, 2});
    Trigger("ACT_GEOBUILD_JOIN_LINES");
    EXPECT_EQ(
        Texts(platform::MessageKind::Error),
        QStringList{QStringLiteral("Операция: Объединение линий\rОшибка: Сделайте слой редактируемым.")});
    // Counted on the open layer, since nothing has been saved at this point.
    EXPECT_EQ(Layer(QStringLiteral("plots")).FeatureCount(), 2);

    // Editable: one new line through the common end, the two deleted.
    W->MakeLayerEditable(QStringLiteral("plots"));
    Select(QStringLiteral("plots"), {1, 2});
    Trigger("ACT_GEOBUILD_JOIN_LINES");
    const auto shapes = Saved(path);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].Type, wkbLineString);
    // The common vertex (10, 0) appears once: 2 + 2 points give 3.
    EXPECT_EQ(shapes[0].Points, (Points{{0, 0}, {10, 0}, {10, 10}}));
    // The joined line takes neither 1 nor 2 from its sources: it is a new object, and its integer
    // column reads as 0.
    EXPECT_EQ(shapes[0].Values, QStringList{QStringLiteral("0")});
    EXPECT_EQ(shapes[0].Style, firstStyle);
}
