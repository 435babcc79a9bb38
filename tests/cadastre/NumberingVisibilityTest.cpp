// Numbering visibility: the objects of numbered points kept in step with their flags, the working
// set's recomputation, "Показать\скрыть нумерацию" and "Информация о нумерации" in the main window,
// and the numbers put back from a workspace's saved states.
#include "cadastre/NumberingVisibility.h"
#include "LabelTestSupport.h"
#include "cadastre/TFormCadEditNum.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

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

    ASSERT_TRUE(
        ApplyNumberingVisibility(Layers(), points->Layer->AllFeatures(), *points->GetDataset(), true));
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
    EXPECT_FALSE(RestoreNumberingLabels(Layers(), {QStringLiteral("7")}, {QStringLiteral("1*1*1")}));

    TMapXLayer* points = WorkLayer(QStringLiteral("tohki"));
    ASSERT_NE(points, nullptr);
    const Corners plot = {{100, 100}, {100, 200}, {200, 200}, {200, 100}};
    for (int i = 0; i < 4; ++i)
        NumberPoint(QStringLiteral("tohki"), 7, i + 1, plot[i], QString::number(i + 1), i != 1);
    NumberPoint(QStringLiteral("tohki"), 8, 1, {300, 300}, QStringLiteral("9"), false);
    const QList<TLabelRow> before = Rows(QStringLiteral("tohki"));

    EXPECT_TRUE(RestoreNumberingLabels(Layers(), {QStringLiteral("7"), QStringLiteral("8 OR 1=1")},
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

namespace {

// The flag of a row read through GDAL as the catalogue compares it.
QString Vis(const TLabelRow& Row)
{
    return CatalogueLogicalText(Row["pt_vis"]);
}

QPointF Vertex(const TLabelRow& Row)
{
    return QPointF(Row["pt_x"].toDouble(), Row["pt_y"].toDouble());
}

} // namespace

// The catalogue of the numbering: quarter 1 with plot 2 (land use 3) and plot 5 beside it, quarter 6
// without plots; plot 2 numbered 1 to 4 shown, the quarter's and land use's points hidden (the land
// use takes the plot's names at the shared corners), plot 5 numbered in a run of its own.
class NumberingCommandsTest : public LabelWindowTest {
protected:
    void SetUp() override
    {
        LabelWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString quarters = QStringLiteral("kvartal_cdb"), plots = QStringLiteral("dilanka_cdb");
        Quarter = Add(quarters, Region({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), {{"obj_id", 1}});
        EmptyQuarter = Add(quarters, Region({{200, 0}, {200, 100}, {300, 100}, {300, 0}}), {{"obj_id", 6}});
        Plot = Add(plots, Region(PlotCorners), {{"obj_id", 2}, {"parent_id", 1}});
        Neighbour = Add(plots, Region(NeighbourCorners), {{"obj_id", 5}, {"parent_id", 1}});
        LandUse = Add(QStringLiteral("ugodie_cdb"), Region({{10, 10}, {25, 10}, {25, 30}, {10, 30}}),
                      {{"obj_id", 3}, {"parent_id", 2}});
        const QString points = QStringLiteral("tohki_cdb");
        for (int i = 0; i < 4; ++i)
            NumberPoint(points, 2, i + 1, PlotCorners[i], QString::number(i + 1), true);
        const Corners quarter = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
        for (int i = 0; i < 4; ++i)
            NumberPoint(points, 1, i + 1, quarter[i], QString::number(5 + i), false);
        const QStringList landUseNames = {"1", "9", "10", "2"};
        const Corners landUse = {{10, 10}, {25, 10}, {25, 30}, {10, 30}};
        for (int i = 0; i < 4; ++i)
            NumberPoint(points, 3, i + 1, landUse[i], landUseNames[i], false);
        for (int i = 0; i < 4; ++i)
            NumberPoint(points, 5, i + 1, NeighbourCorners[i], QString::number(i + 1), true);
    }

    // "Показать\скрыть нумерацию" on the selection with Mode chosen in the dialog.
    void SetVisibility(int Mode)
    {
        Dialogs.Then([Mode](QDialog& d) {
            auto* combo = qobject_cast<QComboBox*>(FormDialog->FieldControl(QStringLiteral("B0")));
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Видимость нумерации"));
            EXPECT_EQ(combo->count(), 5);
            EXPECT_EQ(combo->currentIndex(), 0);
            combo->setCurrentIndex(Mode);
            FormDialog->BSave->click();
            if (d.isVisible())
                d.reject();
        });
        QAction* action = Form->Action(QStringLiteral("ACT_NUM_VIS"));
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    void SelectPlot() { Select({{Layer(QStringLiteral("dilanka_cdb")), Plot}}); }
    QList<TLabelRow> Points() const { return FileRows(QStringLiteral("tohki_cdb")); }

    const Corners PlotCorners = {{10, 10}, {10, 30}, {40, 30}, {40, 10}};
    const Corners NeighbourCorners = {{40, 10}, {40, 30}, {60, 30}, {60, 10}};
    engine::Feature Quarter, EmptyQuarter, Plot, Neighbour, LandUse;
};

// Mode 2 with plot 2 selected: its rows shown as texts of their names, every other row of the layer
// hidden as a point (the quarter's, the land use's and the neighbour's too); no row is lost. A text
// hidden keeps its anchor; a point shown stands on the vertex itself, a text shown again at its
// former anchor (mode 3 then shows every row, duplicates too).
TEST_F(NumberingCommandsTest, ShowForSelectedHidesTheOthersAndShowAllShowsEveryRow)
{
    const QList<TLabelRow> before = Points();
    ASSERT_EQ(before.size(), 16);
    SelectPlot();
    SetVisibility(2);
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty()) << Texts(MessageKind::Warning).join('|').toStdString();
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join('|').toStdString();
    QList<TLabelRow> rows = Points();
    ASSERT_EQ(rows.size(), 16);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]["parent_node"], before[i]["parent_node"]);
        EXPECT_EQ(rows[i]["pt_name"], before[i]["pt_name"]);
        const bool plot2 = rows[i]["parent_id"] == QStringLiteral("2");
        EXPECT_EQ(Vis(rows[i]), plot2 ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(rows[i].Type, plot2 ? QStringLiteral("text") : QStringLiteral("point"));
        if (plot2)
            EXPECT_EQ(rows[i].Caption, rows[i]["pt_name"]);
        EXPECT_EQ(rows[i].At, before[i].At);
    }

    SetVisibility(3);
    rows = Points();
    ASSERT_EQ(rows.size(), 16);
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Vis(rows[i]), QStringLiteral("1"));
        EXPECT_EQ(rows[i].Type, QStringLiteral("text"));
        EXPECT_EQ(rows[i].Caption, rows[i]["pt_name"]);
        // Stored hidden by numbering: on the vertex; a text hidden and shown again: where it was.
        const bool numberedHidden = before[i].Type == QStringLiteral("point");
        EXPECT_EQ(rows[i].At, numberedHidden ? Vertex(rows[i]) : Vertex(rows[i]) + QPointF(1, 1));
    }
}

// Mode 4: a quarter without plots and a plot without land uses warn and change nothing; quarter 1
// hides the numbers of its plots and their land uses, not its own.
TEST_F(NumberingCommandsTest, HideNestedWarnsWithoutNestedObjects)
{
    const QList<TLabelRow> before = Points();
    const struct {
        const char* Table;
        engine::Feature* Object;
        const char* Warning;
    } refusals[] = {
        {"kvartal_cdb", &EmptyQuarter, "Вложенных участков не найдено."},
        {"dilanka_cdb", &Neighbour, "Вложенных угодий не найдено."},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.Warning);
        Messages.Clear();
        Select({{Layer(QLatin1String(c.Table)), *c.Object}});
        SetVisibility(4);
        EXPECT_EQ(Texts(MessageKind::Warning), QStringList{QString::fromUtf8(c.Warning)});
        const QList<TLabelRow> rows = Points();
        ASSERT_EQ(rows.size(), before.size());
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Fields, before[i].Fields) << i;
            EXPECT_EQ(rows[i].Style, before[i].Style) << i;
        }
    }

    Messages.Clear();
    Select({{Layer(QStringLiteral("kvartal_cdb")), Quarter}});
    SetVisibility(4);
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty()) << Texts(MessageKind::Warning).join('|').toStdString();
    const QList<TLabelRow> rows = Points();
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const bool quarter = rows[i]["parent_id"] == QStringLiteral("1");
        EXPECT_EQ(Vis(rows[i]), quarter ? Vis(before[i]) : QStringLiteral("0"));
        EXPECT_EQ(rows[i].Type, QStringLiteral("point"));
    }
}

// The selection's refusals: objects on the catalogue and on the working set together, and a layer
// that is not a catalogue table; nothing is written and no dialog opens.
TEST_F(NumberingCommandsTest, SelectionRefusalsWarnAndWriteNothing)
{
    const QList<TLabelRow> before = Points();
    WorkLayer(QStringLiteral("tohki"));
    WorkLayer(QStringLiteral("ugodie"));
    const engine::Feature workLandUse =
        Add(QStringLiteral("ugodie"), Region({{10, 10}, {25, 10}, {25, 30}, {10, 30}}),
            {{"obj_id", 3}, {"parent_id", 2}});
    ASSERT_TRUE(
        Window->CreateBlankLayer(Folder(QStringLiteral("draft")) + QStringLiteral("/черновик.tab"), 32, 1));
    const engine::Feature draft = Add(QStringLiteral("черновик"), Region(PlotCorners), {});
    const struct {
        const char* Name;
        QList<QPair<TMapXLayer*, engine::Feature>> Selection;
        QStringList Warnings;
    } cases[] = {
        {"base and working layers",
         {{Layer(QStringLiteral("dilanka_cdb")), Plot}, {Layer(QStringLiteral("ugodie")), workLandUse}},
         {QStringLiteral("Объекты выделены на базовом и рабочем кадастровых слоях одновременно.\r"
                         "Необходимо использовать что-то одно.")}},
        {"not a catalogue layer",
         {{Layer(QStringLiteral("черновик")), draft}},
         {QStringLiteral("Слой: \"черновик\"\rСлой не кадастровый."),
          QStringLiteral("Объекты для изменения видимости нумерации не найдены.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        Select(c.Selection);
        QAction* action = Form->Action(QStringLiteral("ACT_NUM_VIS"));
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        EXPECT_TRUE(Dialogs.Shown.isEmpty());
        EXPECT_EQ(Texts(MessageKind::Warning), c.Warnings);
        const QList<TLabelRow> rows = Points();
        ASSERT_EQ(rows.size(), before.size());
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].Style, before[i].Style) << i;
    }
}

namespace {

QString CellText(const TFormCadEditNum& Form, int Row, int Column)
{
    const QTableWidgetItem* item = Form.ListXY->item(Row, Column);
    return item ? item->text() : QString();
}

} // namespace

class NumberingInfoTest : public NumberingCommandsTest {
protected:
    // "Информация о нумерации" on the selected plot 2; Script works the dialog.
    void Info(std::function<void(TFormCadEditNum&)> Script)
    {
        Dialogs.Then([Script](QDialog& d) {
            auto* form = dynamic_cast<TFormCadEditNum*>(&d);
            ASSERT_NE(form, nullptr);
            Script(*form);
            if (d.isVisible())
                d.reject();
        });
        QAction* action = Form->Action(QStringLiteral("ACT_NUM_INFO"));
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    static void SetCell(TFormCadEditNum& F, int Row, int Column, const QString& Text)
    {
        F.ListXY->item(Row, Column)->setText(Text);
    }
};

// The grid lists plot 2's points; a new name reaches pt_name and the text's caption, a new X only
// the stored text (the label stays where it was).
TEST_F(NumberingInfoTest, ListsThePointsAndSavesNamesAndTexts)
{
    SelectPlot();
    const QList<TLabelRow> before = Points();
    QStringList listed;
    Info([&](TFormCadEditNum& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral(":: Нумерация"));
        EXPECT_EQ(f.size(), QSize(450, 400));
        EXPECT_EQ(f.EditParentID->text(), QStringLiteral("2"));
        EXPECT_TRUE(f.BOk->isVisible());
        for (int r = 0; r < f.ListXY->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < TFormCadEditNum::ColumnCount; ++c)
                cells << CellText(f, r, c);
            listed << cells.join('|');
        }
        SetCell(f, 3, TFormCadEditNum::ColName, QStringLiteral("4a"));
        SetCell(f, 0, TFormCadEditNum::ColX, QStringLiteral("11.50"));
        // A coordinate typed with a decimal comma is taken and written with the point.
        SetCell(f, 1, TFormCadEditNum::ColY, QStringLiteral(" 30,25"));
        f.BOk->click();
    });
    EXPECT_EQ(listed, (QStringList{"1_1|1|1|10.00|10.00", "1_2|1|2|10.00|30.00", "1_3|1|3|40.00|30.00",
                                   "1_4|1|4|40.00|10.00"}));
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join('|').toStdString();
    const QList<TLabelRow> rows = Points();
    ASSERT_EQ(rows.size(), before.size());
    EXPECT_EQ(rows[3]["pt_name"], QStringLiteral("4a"));
    EXPECT_EQ(rows[3].Caption, QStringLiteral("4a"));
    EXPECT_EQ(rows[0]["pt_x"], QStringLiteral("11.50"));
    EXPECT_EQ(rows[1]["pt_y"], QStringLiteral("30.25"));
    EXPECT_EQ(rows[0].At, before[0].At);
    for (int i = 4; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].Fields, before[i].Fields) << i;
}

// "Сохранить" refuses a faulty cell with its balloon and keeps the dialog open; Escape in the grid
// closes it as "Отменить"; nothing is written in either case.
TEST_F(NumberingInfoTest, FaultyCellsAreRefusedAndEscapeCancels)
{
    SelectPlot();
    const QList<TLabelRow> before = Points();
    const struct {
        int Column;
        const char* Text;
        const char* Balloon;
    } cases[] = {
        {TFormCadEditNum::ColName, "", "Значение \"Имя\" не должно быть пустым."},
        {TFormCadEditNum::ColVis, "2", "Значение \"Видимости\" должно быть 0 или 1."},
        {TFormCadEditNum::ColX, "abc", "Значение \"Координаты X\" должно быть вещественным числом."},
        {TFormCadEditNum::ColY, "", "Значение \"Координаты Y\" должно быть вещественным числом."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Balloon);
        Messages.Clear();
        bool open = false;
        int column = -1;
        Info([&](TFormCadEditNum& f) {
            SetCell(f, 2, c.Column, QString::fromUtf8(c.Text));
            f.BOk->click();
            open = f.isVisible();
            column = f.ListXY->currentColumn();
            EXPECT_EQ(f.ListXY->currentRow(), 2);
        });
        EXPECT_TRUE(open);
        EXPECT_EQ(column, c.Column);
        const QList<platform::ShownMessage> balloons = Messages.OfKind(MessageKind::Balloon);
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_EQ(balloons[0].Text, QString::fromUtf8(c.Balloon));
    }
    Info([&](TFormCadEditNum& f) {
        SetCell(f, 0, TFormCadEditNum::ColName, QStringLiteral("99"));
        f.ListXY->setFocus();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(f.ListXY, &escape);
        EXPECT_FALSE(f.isVisible());
    });
    const QList<TLabelRow> rows = Points();
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].Fields, before[i].Fields) << i;
        EXPECT_EQ(rows[i].Style, before[i].Style) << i;
    }
}

// A read-only numbering layer shows the grid without "Сохранить" and with "Закрыть"; an object
// without rows and a window without the numbering layer warn.
TEST_F(NumberingInfoTest, ReadOnlyLookAndMissingNumbering)
{
    SelectPlot();
    {
        TMapXLayer* points = Layer(QStringLiteral("tohki_cdb"));
        const bool saved = points->ReadOnly;
        points->ReadOnly = true;
        Info([](TFormCadEditNum& f) {
            EXPECT_FALSE(f.BOk->isVisible());
            EXPECT_EQ(f.BCancel->text(), QStringLiteral("Закрыть"));
            EXPECT_EQ(f.ListXY->editTriggers(), QAbstractItemView::NoEditTriggers);
        });
        points->ReadOnly = saved;
    }
    EXPECT_EQ(Dialogs.Shown.size(), 1);

    const engine::Feature bare = Add(QStringLiteral("dilanka_cdb"), Region({{70, 70}, {70, 80}, {80, 80}}),
                                     {{"obj_id", 7}, {"parent_id", 1}});
    Messages.Clear();
    Select({{Layer(QStringLiteral("dilanka_cdb")), bare}});
    Form->Action(QStringLiteral("ACT_NUM_INFO"))->trigger();
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{QStringLiteral("Нумерация не создана.")});

    // The question whether to save the changed table is answered No.
    Messages.Answer(platform::MessageButton::No);
    Window->CloseLayers({QStringLiteral("tohki_cdb")}, true);
    ASSERT_EQ(Layer(QStringLiteral("tohki_cdb")), nullptr);
    Messages.Clear();
    SelectPlot();
    Form->Action(QStringLiteral("ACT_NUM_INFO"))->trigger();
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{QStringLiteral("Слой нумерации не загружен.")});
    EXPECT_EQ(Dialogs.Shown.size(), 1);
}
