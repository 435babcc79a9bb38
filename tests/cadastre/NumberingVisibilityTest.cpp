// Numbering visibility: the objects of numbered points kept in step with their flags, the working
// set's recomputation, "Показать\скрыть нумерацию" and "Информация о нумерации" in the main window,
// and the numbers put back from a workspace's saved states.
#include "cadastre/NumberingVisibility.h"
#include "LabelTestSupport.h"

#include <QMessageBox>

using platform::MessageKind;

class NumberingVisibilityTest : public LabelWindowTest {};

// A working set of two adjacent plots: each common corner is shown once, at the first of its rows
// in table order; a point no other catalogue row shares keeps its flag, and so do rows of land uses.
TEST_F(NumberingVisibilityTest, RecomputationShowsEachCommonCornerOnceAtItsFirstRow)
{
    // The catalogue: plot 2 (quarter 1) numbered 1 to 4, plot 5 beside it sharing the corners
    // (40,10) and (40,30) with plot 2's names hidden, its own corners 11 and 12 shown.
    const Corners plot2 = {{10, 10}, {10, 30}, {40, 30}, {40, 10}};
    const Corners plot5 = {{40, 10}, {40, 30}, {60, 30}, {60, 10}};
    for (int i = 0; i < 4; ++i)
        NumberPoint(QStringLiteral("tohki_cdb"), 2, i + 1, plot2[i], QString::number(i + 1), true);
    const QStringList names5 = {"4", "3", "11", "12"};
    for (int i = 0; i < 4; ++i)
        NumberPoint(QStringLiteral("tohki_cdb"), 5, i + 1, plot5[i], names5[i], i >= 2);
    NumberPoint(QStringLiteral("tohki_cdb"), 1, 1, {0, 0}, QStringLiteral("5"), false);

    // The working set, plot 5's rows first; land use 3's hidden row at plot 2's corner 1.
    TMapXLayer* quarters = WorkLayer(QStringLiteral("kvartal"));
    TMapXLayer* plots = WorkLayer(QStringLiteral("dilanka"));
    TMapXLayer* points = WorkLayer(QStringLiteral("tohki"));
    Add(QStringLiteral("kvartal"), Region({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), {{"obj_id", 1}});
    Add(QStringLiteral("dilanka"), Region(plot2), {{"obj_id", 2}, {"parent_id", 1}});
    Add(QStringLiteral("dilanka"), Region(plot5), {{"obj_id", 5}, {"parent_id", 1}});
    ASSERT_TRUE(quarters && plots && points);
    for (int i = 0; i < 4; ++i)
        NumberPoint(QStringLiteral("tohki"), 5, i + 1, plot5[i], names5[i], i >= 2);
    for (int i = 0; i < 4; ++i)
        NumberPoint(QStringLiteral("tohki"), 2, i + 1, plot2[i], QString::number(i + 1), true);
    NumberPoint(QStringLiteral("tohki"), 3, 1, plot2[0], QStringLiteral("1"), false);
    NumberPoint(QStringLiteral("tohki"), 1, 1, {0, 0}, QStringLiteral("5"), false);

    ASSERT_TRUE(ApplyNumberingVisibility(*Window, points->Layer->AllFeatures(), *points->GetDataset(), true));
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join('|').toStdString();

    const QList<TLabelRow> rows = Rows(QStringLiteral("tohki"));
    ASSERT_EQ(rows.size(), 10);
    // parent, node, flag; the object follows the flag: a text of the name or a point.
    const struct {
        const char* Parent;
        const char* Node;
        const char* Vis;
    } expected[] = {
        {"5", "1_1", "1"}, {"5", "1_2", "1"}, {"5", "1_3", "1"}, {"5", "1_4", "1"}, {"2", "1_1", "1"},
        {"2", "1_2", "1"}, {"2", "1_3", "0"}, {"2", "1_4", "0"}, {"3", "1_1", "0"}, {"1", "1_1", "0"},
    };
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]["parent_id"], QLatin1String(expected[i].Parent));
        EXPECT_EQ(rows[i]["parent_node"], QLatin1String(expected[i].Node));
        EXPECT_EQ(CatalogueLogicalText(rows[i]["pt_vis"]), QLatin1String(expected[i].Vis));
        const bool shown = QLatin1String(expected[i].Vis) == QLatin1String("1");
        EXPECT_EQ(rows[i].Type, shown ? QStringLiteral("text") : QStringLiteral("point"));
        if (shown)
            EXPECT_EQ(rows[i].Caption, rows[i]["pt_name"]);
        // A number shown from a hidden point stands on the vertex itself; a number hidden from a
        // text keeps the text's anchor, one beside the vertex.
        const QPointF vertex(rows[i]["pt_x"].toDouble(), rows[i]["pt_y"].toDouble());
        const bool wasPoint = (rows[i]["parent_id"] == "5" && i < 2) || i >= 8;
        EXPECT_EQ(rows[i].At, wasPoint ? vertex : vertex + QPointF(1, 1));
    }
}

// Saved states put back on the working set: only the first rows of a plot, as many as the state has
// items, are shown and take their point and size; "0*0*0" keeps the point; other plots and rows stay.
TEST_F(NumberingVisibilityTest, RestoreMovesAndShowsTheFirstRowsOfEachState)
{
    EXPECT_FALSE(RestoreNumberingLabels(*Window, {QStringLiteral("7")}, {QStringLiteral("1*1*1")}));

    TMapXLayer* points = WorkLayer(QStringLiteral("tohki"));
    ASSERT_NE(points, nullptr);
    const Corners plot = {{100, 100}, {100, 200}, {200, 200}, {200, 100}};
    for (int i = 0; i < 4; ++i)
        NumberPoint(QStringLiteral("tohki"), 7, i + 1, plot[i], QString::number(i + 1), i != 1);
    NumberPoint(QStringLiteral("tohki"), 8, 1, {300, 300}, QStringLiteral("9"), false);
    const QList<TLabelRow> before = Rows(QStringLiteral("tohki"));

    EXPECT_TRUE(RestoreNumberingLabels(*Window, {QStringLiteral("7"), QStringLiteral("8 OR 1=1")},
                                       {QStringLiteral("512.5*300.25*10/0*0*0"), QStringLiteral("9*9*9")}));
    const QList<TLabelRow> rows = Rows(QStringLiteral("tohki"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].Type, QStringLiteral("text"));
    EXPECT_EQ(rows[0].At, QPointF(512.5, 300.25));
    EXPECT_EQ(rows[0].FontSize, 10);
    EXPECT_EQ(rows[0].Caption, QStringLiteral("1"));
    // The second row, hidden before, is shown on its vertex and not moved.
    EXPECT_EQ(CatalogueLogicalText(rows[1]["pt_vis"]), QStringLiteral("1"));
    EXPECT_EQ(rows[1].Type, QStringLiteral("text"));
    EXPECT_EQ(rows[1].Caption, QStringLiteral("2"));
    EXPECT_EQ(rows[1].At, QPointF(100, 200));
    for (int i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].Fields, before[i].Fields);
        EXPECT_EQ(rows[i].Type, before[i].Type);
        EXPECT_EQ(rows[i].At, before[i].At);
        EXPECT_EQ(rows[i].FontSize, before[i].FontSize);
    }
}
