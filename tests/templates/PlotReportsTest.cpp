// The plot texts and coordinate catalogues of templates on working-set tables of a real map window:
// exact fixed-width texts, column blocks, numbered points, unsafe plot numbers and bad objects.
#include "WorkSetFixture.h"
#include "cadastre/CatalogueCreation.h"
#include "core/base/Messages.h"
#include "templates/reports/NamedPoints.h"
#include "templates/reports/PlotAttributeText.h"
#include "templates/reports/PlotCatalogue.h"

namespace {

// The tests put plots, corner points and neighbours into tables of a map window, have the
// catalogue and attribute texts built, and compare them row by row. The fixture opens the four
// tables before each test, and the tests then add their own objects. A catalogue is one string
// whose rows are joined by carriage returns, so it is split here into a list before it is
// compared. A plain number chooses the form of the catalogue or the attribute wanted. The last two
// tests need no window: they give point lists straight to the index that matches a vertex with its
// named point.
QStringList linesOf(const QString& Text)
{
    return Text.split(QLatin1Char('\r'));
}

} // namespace

class PlotReportsTest : public WorkSetWindowTest {
protected:
    void SetUp() override
    {
        WorkSetWindowTest::SetUp();
        // A fatal assertion in SetUp also keeps the test body from running, so a table set that
        // failed to open does not reach the lookups below.
        ASSERT_NE(OpenWorkSet({QStringLiteral("dilanka"), QStringLiteral("tohki"), QStringLiteral("ugodie"),
                               QStringLiteral("smezhiniki")}),
                  nullptr);
    }
    TMapXLayer* Points() const { return Layer(QStringLiteral("tohki")); }
    // Node is the key "part_vertex", both counted from 1 in these plots, and X and Y are stored as
    // text. Every symbol is drawn at the same place, so a coordinate in a catalogue can come only
    // from pt_x and pt_y or from the vertex, not from where the point was drawn.
    void AddPoint(int Parent, const QString& Node, const QString& Name, const QString& X, const QString& Y)
    {
        Add(QStringLiteral("tohki"), Symbol({5313400, 5306000}),
            {{"parent_id", Parent}, {"parent_node", Node}, {"pt_name", Name}, {"pt_x", X}, {"pt_y", Y}});
    }
};

// The x column prints the second map coordinate and the y column the first: vertex (5313400,
// 5306000) reads 5306000.00, then 5313400.00. Each vertex row is followed by the length of the
// side that leaves it, so the fourth length closes the ring. As the points table is empty, the
// name column repeats the vertex number.
TEST_F(PlotReportsTest, CornerPointsOfTheSquareAreTheFormCharacterForCharacter)
{
    const engine::Feature plot = AddSquarePlot();
    const QStringList expected = {
        QStringLiteral("                Координати поворотних точок                 "),
        QStringLiteral("                     земельної ділянки                      "),
        QStringLiteral(" ------------------------------------------------------------ "),
        QStringLiteral("¦  Номер  ¦  Назва  ¦ Вiдстань ¦          Координати         ¦"),
        QStringLiteral("¦  точки  ¦  точки  ¦    (м)   ¦-----------------------------¦"),
        QStringLiteral("¦         ¦         ¦          ¦      x       ¦      y       ¦"),
        QStringLiteral("¦---------+---------+----------+--------------+--------------¦"),
        QStringLiteral("¦       1 ¦       1 ¦          ¦   5306000.00 ¦   5313400.00 ¦"),
        QStringLiteral("¦         ¦         ¦    10.00 ¦              ¦              ¦"),
        QStringLiteral("¦       2 ¦       2 ¦          ¦   5306010.00 ¦   5313400.00 ¦"),
        QStringLiteral("¦         ¦         ¦    10.00 ¦              ¦              ¦"),
        QStringLiteral("¦       3 ¦       3 ¦          ¦   5306010.00 ¦   5313410.00 ¦"),
        QStringLiteral("¦         ¦         ¦    10.00 ¦              ¦              ¦"),
        QStringLiteral("¦       4 ¦       4 ¦          ¦   5306000.00 ¦   5313410.00 ¦"),
        QStringLiteral("¦         ¦         ¦    10.00 ¦              ¦              ¦"),
        QStringLiteral(" ------------------------------------------------------------ "),
    };
    // The old content shows that the builder replaces the text instead of appending to it.
    QString text = QStringLiteral("old");
    BuildPlotCatalogue(plot, Points(), 110, text);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    // A trailing separator would give the split one more, empty row.
    EXPECT_FALSE(text.endsWith(QLatin1Char('\r')));
    EXPECT_EQ(linesOf(text), expected);
    // The Latin i of the captions and the Ukrainian і of the titles, as the code page writes them.
    const QByteArray bytes = engine::Cp1251Encode(text);
    // In code page 1251 the byte A6 is the broken bar of the frame. The literals are bytes, so the
    // check does not depend on the encoding of this source.
    EXPECT_TRUE(bytes.contains("\xA6  \xCD\xEE\xEC\xE5\xF0  \xA6"));
    // The Latin i stays the ASCII letter between the escapes; as it is no hex digit, it also ends
    // the escape before it.
    EXPECT_TRUE(bytes.contains("\xC2i\xE4\xF1\xF2\xE0\xED\xFC"));
    EXPECT_TRUE(bytes.contains("\xE4\xB3\xEB\xFF\xED\xEA\xE8"));
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

// Form 104 has two title rows, five header rows, two rows for each of the four vertices and a
// closing rule: 2 + 5 + 8 + 1 = 16.
TEST_F(PlotReportsTest, AreaStatementHasInnerAndDirectionalAnglesAndTheWideHeader)
{
    const engine::Feature plot = AddSquarePlot();
    const QStringList lines = linesOf(PlotCatalogueText(plot, Points(), 104));
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.at(0).size(), 78);
    EXPECT_EQ(lines.at(2).size(), 87);
    EXPECT_EQ(lines.at(15), lines.at(2));
    for (int i = 3; i < 15; ++i)
        EXPECT_EQ(lines.at(i).size(), 88) << i;
    // Directions run clockwise from north. The first side goes from 5306000 to 5306010 in
    // northing, hence 0°; the next goes east, hence 90°, then south and west.
    const QStringList directions = {QStringLiteral("0°0’00”"), QStringLiteral("90°0’00”"),
                                    QStringLiteral("180°0’00”"), QStringLiteral("270°0’00”")};
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        // Vertex v has its row at 7 + 2v and its side at 8 + 2v, so v = 3 reads rows 13 and 14,
        // just before the closing rule.
        const QString point = lines.at(7 + 2 * v), side = lines.at(8 + 2 * v);
        // The first 34 characters hold number, name and inner angle; the side row carries its
        // direction and length in the 24 characters after them, and the coordinates begin at 58.
        EXPECT_EQ(point.mid(0, 34), QStringLiteral("¦       %1 ¦       %1 ¦   90°0’00” ¦").arg(v + 1));
        EXPECT_EQ(side.mid(34, 24), QStringLiteral(" %1 ¦    10.00 ¦").arg(directions.at(v), 10));
    }
    EXPECT_EQ(lines.at(7).mid(58), QStringLiteral("   5306000.00 ¦   5313400.00 ¦"));
}

TEST_F(PlotReportsTest, ColumnBlocksFollowTheBlockHeightAndTheLastSideRowOpensNone)
{
    // Ten lines per block are the five header rows plus five data rows; the titles and the closing
    // rule come on top. The pentagon has 5 vertices and 5 sides, so its ten data rows fill exactly
    // two blocks, and the last side must not open a third one with nothing in it.
    ReportBlockLines = 10;
    const engine::Feature plot = Add(QStringLiteral("dilanka"),
                                     Region(Ring{{5313400, 5306000},
                                                 {5313400, 5306010},
                                                 {5313405, 5306015},
                                                 {5313410, 5306010},
                                                 {5313410, 5306000}}),
                                     {{"obj_id", 1}});
    const QString h0 = QStringLiteral(" -------------------- "),
                  h1 = QStringLiteral("¦  Номер  ¦ Вiдстань ¦"),
                  h2 = QStringLiteral("¦  точки  ¦    (м)   ¦"),
                  h3 = QStringLiteral("¦         ¦          ¦"),
                  h4 = QStringLiteral("¦---------+----------¦");
    auto point = [](int N) { return QStringLiteral("¦       %1 ¦          ¦").arg(N); };
    // The length is padded on the left to 8 characters, the width of the distance column.
    auto side = [](const char* D) { return QStringLiteral("¦         ¦ %1 ¦").arg(QLatin1String(D), 8); };
    const QString gap = QStringLiteral("   ");
    // The blocks are read downwards, the left one first: it ends with point 3, and the right one
    // begins with the side that leaves it, 7.07, the root of 5² + 5². The titles stand once, while
    // the header is repeated over each block.
    const QStringList expected = {
        QStringLiteral("         Каталог      "),
        QStringLiteral("      довжин ліній    "),
        h0 + gap + h0,
        h1 + gap + h1,
        h2 + gap + h2,
        h3 + gap + h3,
        h4 + gap + h4,
        point(1) + gap + side("7.07"),
        side("10.00") + gap + point(4),
        point(2) + gap + side("10.00"),
        side("7.07") + gap + point(5),
        point(3) + gap + side("10.00"),
        h0 + gap + h0,
    };
    EXPECT_EQ(linesOf(PlotCatalogueText(plot, Points(), 107)), expected);
    EXPECT_EQ(ReportBlockLines, 10);

    // A height of zero cannot hold a row: the call puts 1000 in its place and leaves it there,
    // whereas the usable 10 above stayed as it was. With 1000 lines all ten data rows fit into one
    // block.
    ReportBlockLines = 0;
    EXPECT_EQ(linesOf(PlotCatalogueText(plot, Points(), 105)).size(), 2 + 5 + 10 + 1);
    EXPECT_EQ(ReportBlockLines, 1000);
}

// The inner ring begins at row 7 + 2 · 4 = 15. The number column counts on through the whole plot,
// while the name column starts again at 1 with each ring.
TEST_F(PlotReportsTest, SecondRingNumbersOnAndRestartsItsNames)
{
    const Ring inner = {{5313402, 5306002}, {5313402, 5306004}, {5313404, 5306004}, {5313404, 5306002}};
    const engine::Feature plot =
        Add(QStringLiteral("dilanka"), Region({templtest::SquarePlot(), inner}), {{"obj_id", 1}});
    const QStringList lines = linesOf(PlotCatalogueText(plot, Points(), 110));
    ASSERT_EQ(lines.size(), 2 + 5 + 16 + 1);
    EXPECT_EQ(lines.at(15), QStringLiteral("¦       5 ¦       1 ¦          ¦   5306002.00 ¦   5313402.00 ¦"));
    EXPECT_EQ(lines.at(17).left(21), QStringLiteral("¦       6 ¦       2 ¦"));
    // The closing side of each ring leads to that ring's first vertex.
    EXPECT_EQ(lines.at(14), QStringLiteral("¦         ¦         ¦    10.00 ¦              ¦              ¦"));
    // From (5313404, 5306002) back to (5313402, 5306002) is 2.00; a side drawn to the first vertex
    // of the outer ring would be 4.47.
    EXPECT_EQ(lines.at(22), QStringLiteral("¦         ¦         ¦     2.00 ¦              ¦              ¦"));
}

TEST_F(PlotReportsTest, NumberedPointsNameAndPlaceTheVertices)
{
    const engine::Feature plot = AddSquarePlot();
    AddPoint(1, QStringLiteral("1_1"), QStringLiteral("А"), QStringLiteral("5313400.5"),
             QStringLiteral("5306000.25"));
    // The same key a second time: the point added first wins, so neither this name nor its
    // coordinates may appear.
    AddPoint(1, QStringLiteral("1_1"), QStringLiteral("second"), QStringLiteral("1"), QStringLiteral("1"));
    // A text that is no number leaves only its own coordinate to the vertex: the y column keeps
    // 5313400.00 while the x column takes 5306010.50 from the point.
    AddPoint(1, QStringLiteral("1_2"), QStringLiteral("Б"), QStringLiteral("abc"),
             QStringLiteral("5306010.5"));
    AddPoint(1, QStringLiteral("1_4"), QStringLiteral("Довге ім'я"), QStringLiteral("5313410"),
             QStringLiteral("5306000"));
    // This point has a fitting node but belongs to plot 2, so vertex 3 of plot 1 must not pick it
    // up.
    AddPoint(2, QStringLiteral("1_3"), QStringLiteral("чужа"), QStringLiteral("1"), QStringLiteral("1"));
    const QStringList lines = linesOf(PlotCatalogueText(plot, Points(), 110));
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines.at(7), QStringLiteral("¦       1 ¦       А ¦          ¦   5306000.25 ¦   5313400.50 ¦"));
    // Lengths are measured between the replaced coordinates: the steps are 0.5 and 10.25, which
    // gives 10.26 and not the 10.00 of the drawn side.
    EXPECT_EQ(lines.at(8), QStringLiteral("¦         ¦         ¦    10.26 ¦              ¦              ¦"));
    EXPECT_EQ(lines.at(9), QStringLiteral("¦       2 ¦       Б ¦          ¦   5306010.50 ¦   5313400.00 ¦"));
    // No point for 1_3 of this plot: a blank name and the vertex's own coordinates.
    EXPECT_EQ(lines.at(11), QStringLiteral("¦       3 ¦         ¦          ¦   5306010.00 ¦   5313410.00 ¦"));
    // A longer name widens its row.
    EXPECT_EQ(lines.at(13),
              QStringLiteral("¦       4 ¦ Довге ім'я ¦          ¦   5306000.00 ¦   5313410.00 ¦"));
}

TEST_F(PlotReportsTest, PlotNumberReachesTheSearchOnlyAsABoundValue)
{
    // A plot table whose obj_id is text: an id such as "1 or 1=1" must find no point of plot 1.
    TFormMainMap* own =
        OpenPlainTable(QStringLiteral("plots"), {QStringLiteral("obj_id")}, QStringLiteral("plain"));
    ASSERT_NE(own, nullptr);
    // The plots live in the separate plain table, the points in the first map form, so the layer
    // is taken from that form by name.
    TMapXLayer* points = Layer(QStringLiteral("tohki"), Main->MapForms().value(0));
    ASSERT_NE(points, nullptr);
    // The point lies one metre off the vertex both ways, so a match shows in the coordinates as
    // well as in the name.
    Add(QStringLiteral("tohki"), Symbol({5313400, 5306000}),
        {{"parent_id", 1},
         {"parent_node", "1_1"},
         {"pt_name", "А"},
         {"pt_x", "5313401"},
         {"pt_y", "5306001"}},
        Main->MapForms().value(0));
    // Pasted into a condition, the first id would hold for every row and the last would break its
    // syntax. As a value each is just a text that equals no parent_id, so the row keeps the
    // vertex's number and coordinates.
    for (const char* id : {"1 or 1=1", "1' OR '1'='1", "1)"}) {
        SCOPED_TRACE(id);
        const engine::Feature plot = Add(QStringLiteral("plots"), Region(templtest::SquarePlot()),
                                         {{"obj_id", QString::fromUtf8(id)}}, own);
        const QStringList lines = linesOf(PlotCatalogueText(plot, points, 110));
        ASSERT_EQ(lines.size(), 16);
        EXPECT_EQ(lines.at(7),
                  QStringLiteral("¦       1 ¦       1 ¦          ¦   5306000.00 ¦   5313400.00 ¦"));
    }
    // The counter-check: the text id "1" does find the point, so the misses above come from the
    // ids and not from a point that cannot be found.
    const engine::Feature plot1 =
        Add(QStringLiteral("plots"), Region(templtest::SquarePlot()), {{"obj_id", "1"}}, own);
    EXPECT_EQ(linesOf(PlotCatalogueText(plot1, points, 110)).at(7),
              QStringLiteral("¦       1 ¦       А ¦          ¦   5306001.00 ¦   5313401.00 ¦"));
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(PlotReportsTest, NonRegionsGiveTheTypeErrorAndNoText)
{
    const engine::Feature line =
        Add(QStringLiteral("smezhiniki"), Line({{5313400, 5306000}, {5313410, 5306000}}), {{"obj_id", 3}});
    for (int kind : {104, 105, 107, 110}) {
        // Cleared for each kind, so that the count of one below belongs to this call alone.
        Messages.Clear();
        QString text = QStringLiteral("old");
        BuildPlotCatalogue(line, Points(), kind, text);
        EXPECT_TRUE(text.isEmpty());
        ASSERT_EQ(Messages.Shown.size(), 1);
        EXPECT_EQ(Messages.Shown.at(0).Caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(
            Messages.Shown.at(0).Text,
            QStringLiteral("Операция: Проверка типа объекта\rОшибка: Объект не является многоугольником."));
    }
    Messages.Clear();
    const engine::Feature plot = AddSquarePlot();
    // A number that is no catalogue form gives an empty text without a message, even for a proper
    // region.
    EXPECT_TRUE(PlotCatalogueText(plot, Points(), 106).isEmpty());
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(PlotReportsTest, AttributeTextsOfTheirKinds)
{
    // Each entry is a code, an equals sign and its name; the starred code in the second list names
    // a whole group.
    CodeList(QStringLiteral("code_ci.txt"), {QStringLiteral("02.01=Житлова забудова")});
    CodeList(QStringLiteral("CODE_6ZEM.TXT"), {QStringLiteral("*1=Група"), QStringLiteral("01.2=Рілля")});
    // Area and perimeter are stored on purpose with values the 10 by 10 square does not have, so
    // the texts show that the fields are read: 12500 / 10000 gives 1.2500, and 40.456 rounds to
    // 40.46.
    const engine::Feature plot = Add(QStringLiteral("dilanka"), Region(templtest::SquarePlot()),
                                     {{"obj_id", 7},
                                      {"obj_sq", "12500"},
                                      {"obj_perim", "40.456"},
                                      {"code_ci", "02.01"},
                                      {"fio", "Іваненко"}});
    const engine::Dataset& plots = *Layer(QStringLiteral("dilanka"))->GetDataset();
    struct Case {
        int Kind;
        const char* Text;
    };
    for (const Case& c : {Case{1, "1.2500"}, Case{2, "40.46"}, Case{9, "02.01"}, Case{10, "Житлова забудова"},
                          Case{19, "4"}, Case{20, "7"}, Case{21, "Іваненко"}, Case{0, ""}, Case{7, ""},
                          Case{8, ""}, Case{17, ""}, Case{22, ""}, Case{23, ""}, Case{-1, ""}}) {
        SCOPED_TRACE(c.Kind);
        QString text = QStringLiteral("old");
        GetPlotAttributeText(plot, plots, c.Kind, text);
        EXPECT_EQ(text, QString::fromUtf8(c.Text));
    }
    // A field the table lacks: the failure in LastMessage, the default of the kind.
    EXPECT_EQ(PlotAttributeText(plot, plots, TPlotText::LandUseCode), QString());
    EXPECT_FALSE(LastMessage.isEmpty());
    EXPECT_EQ(PlotAttributeText(plot, plots, TPlotText::LandUseGroup), QStringLiteral("0"));

    const engine::Dataset& uses = *Layer(QStringLiteral("ugodie"))->GetDataset();
    struct Group {
        const char* Code;
        const char* Group;
        const char* Name;
    };
    // The name of "01.2" is found under the full code, though its group is "1"; the bare "1" gets
    // its name from the starred entry. A code without an entry has an empty name, and an empty
    // code counts as group "0".
    for (const Group& g : {Group{"012.03", "012.03", ""}, Group{"01.2", "1", "Рілля"}, Group{"0", "0", ""},
                           Group{"", "0", ""}, Group{"010", "10", ""}, Group{"1", "1", "Група"}}) {
        SCOPED_TRACE(g.Code);
        const engine::Feature use = Add(QStringLiteral("ugodie"), Region(templtest::SquarePlot()),
                                        {{"code_6zem", QString::fromUtf8(g.Code)}, {"obj_sq", ""}});
        EXPECT_EQ(PlotAttributeText(use, uses, TPlotText::LandUseGroup), QString::fromUtf8(g.Group));
        EXPECT_EQ(PlotAttributeText(use, uses, TPlotText::LandUseName), QString::fromUtf8(g.Name));
        EXPECT_EQ(PlotAttributeText(use, uses, TPlotText::AreaHa), QStringLiteral("0.0000"));
    }

    const engine::Dataset& owners = *Layer(QStringLiteral("smezhiniki"))->GetDataset();
    const engine::Feature owner =
        Add(QStringLiteral("smezhiniki"), Line({{5313400, 5306000}, {5313410, 5306000}}),
            {{"L_1", "А"}, {"L_2", "Б"}, {"name", "ТОВ 'Нива'"}});
    // The single quotes of the stored name come out as double quotes, and the two end marks are
    // joined by a dash before it.
    EXPECT_EQ(PlotAttributeText(owner, owners, TPlotText::AdjoinerBoundary),
              QStringLiteral("А - Б ТОВ \"Нива\""));
    EXPECT_EQ(PlotAttributeText(owner, owners, TPlotText::AdjoinerName), QStringLiteral("ТОВ \"Нива\""));
}

// Here the geometry is measured and no field is read: 100 m² give 0.0100 ha, and the line with
// steps 3 and 4 is 5.00 long. What an object type lacks is a formatted zero, while an unknown kind
// is an empty text.
TEST_F(PlotReportsTest, MeasuresByObjectType)
{
    const engine::Feature plot = AddSquarePlot();
    const engine::Feature line =
        Add(QStringLiteral("smezhiniki"), Line({{5313400, 5306000}, {5313403, 5306004}}), {{"obj_id", 3}});
    const engine::Feature point = Symbol({5313400, 5306000});
    struct Case {
        const engine::Feature* Object;
        int Kind;
        const char* Text;
    };
    for (const Case& c :
         {Case{&plot, 1, "0.0100"}, Case{&plot, 2, "40.00"}, Case{&line, 1, "0.0000"}, Case{&line, 2, "5.00"},
          Case{&point, 1, "0.0000"}, Case{&point, 2, "0.00"}, Case{&plot, 3, ""}}) {
        QString text = QStringLiteral("old");
        GetFeatureMeasureText(*c.Object, c.Kind, text);
        EXPECT_EQ(text, QString::fromUtf8(c.Text)) << c.Kind;
    }
}

TEST(NamedPoints, FirstPointOfAKeyWinsAndTextsThatAreNoNumbersLeaveTheVertex)
{
    // The fields of a point are x, y, node and name, all as text.
    const TNamedPointIndex points(TDinArrayOfNamedPoints{{"10", "20", "1_1", "А"},
                                                         {"11", "21", "1_1", "Б"},
                                                         {"x", " 22.5 ", "2_3", "В"},
                                                         {"1", "1", "01_2", "Г"}});
    double x = 1, y = 2;
    QString name = QStringLiteral("7");
    EXPECT_TRUE(FindNamedPoint(points, 1, 1, x, y, name, true));
    EXPECT_EQ(name, QStringLiteral("А"));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    // The lookup before has written 10 and 20 here, so both are set again to show which one the
    // next lookup leaves alone.
    x = 1, y = 2;
    // With false as the last argument the name stays as it was. "x" is no number and keeps 1,
    // while " 22.5 " is read despite its blanks.
    EXPECT_TRUE(FindNamedPoint(points, 2, 3, x, y, name, false));
    EXPECT_EQ(name, QStringLiteral("А"));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 22.5);
    // Keys are compared as text: "01_2" is not "1_2". In an index that has points, a vertex
    // without one loses its name.
    EXPECT_FALSE(FindNamedPoint(points, 1, 2, x, y, name, true));
    EXPECT_EQ(name, QString());
    name = QStringLiteral("3");
    // An empty index leaves the name alone, which is why a plot without any points shows vertex
    // numbers as names.
    EXPECT_FALSE(FindNamedPoint(TNamedPointIndex(), 1, 3, x, y, name, true));
    EXPECT_EQ(name, QStringLiteral("3"));
}

TEST(NamedPoints, TheIndexFindsExactlyTheFirstPointAStringComparisonOfTheKeysFinds)
{
    // The oracle: the first point whose node text equals "P_V".
    const QStringList nodes = {"1_1", "01_1",  "1_01", " 1_2", "1_2 ",          "1__2", "+1_3", "1_3",
                               "1_3", "12_1",  "1_12", "0_0",  "0_1",           "1_0",  "_1",   "1_",
                               "2-1", "2_1_1", "3_4",  "４_4", "99999999999_1", "1_1"};
    TDinArrayOfNamedPoints points;
    for (int i = 0; i < nodes.size(); ++i)
        points.append({QString::number(i), QString::number(i), nodes.at(i), QString::number(i)});
    const TNamedPointIndex index(points);
    // Running to 13 covers two-digit parts, so that 12_1 and 1_12 must be told apart, and zero on
    // either side.
    for (int part = 0; part <= 13; ++part)
        for (int vertex = 0; vertex <= 13; ++vertex) {
            SCOPED_TRACE(QStringLiteral("%1_%2").arg(part).arg(vertex).toStdString());
            // indexOf gives the first match or -1. As each point carries its list position as name
            // and coordinates, the position found is also the expected answer: 1_3 must give 7,
            // not 8.
            const qsizetype expected = nodes.indexOf(NamedPointKey(part, vertex));
            // No position is negative, so a value still at -1 proves that a miss wrote nothing.
            double x = -1, y = -1;
            QString name;
            const bool found = FindNamedPoint(index, part, vertex, x, y, name, true);
            EXPECT_EQ(found, expected >= 0);
            EXPECT_EQ(name, expected >= 0 ? QString::number(expected) : QString());
            EXPECT_EQ(x, expected >= 0 ? double(expected) : -1.0);
        }
}
