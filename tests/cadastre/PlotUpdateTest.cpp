// "Обновить участок в каталоге" and "Обновить кад.участки новыми данными" in the main window with a
// real catalogue: the checks that write nothing, the worked cascade over every dependent table,
// the quarter at the plot's corner, adjoining owners, pairing of annotation rows, and all or nothing
// (a bad row found while planning, an engine write failing at every position, batches). The
// catalogue rows the numbering, annotation and adjoiner commands would make are written directly;
// everything is read back through GDAL.
#include "cadastre/PlotUpdate.h"
#include "CatalogueTestSupport.h"
#include "EditorTestSupport.h"
#include "GdalRows.h"
#include "app/mainwindow/TFormMain.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "common/ValueScope.h"
#include "core/layers/MapLayersHost.h"
#include "documents/TFormGetTables.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"

#include <QListWidget>
#include <QMenuBar>
#include <QRegularExpression>

using namespace cadastretest;
using platform::MessageKind;

namespace {

using Corners = QList<QPointF>;
using Values = QMap<QString, QVariant>;

// A move read through the files, at the catalogue's four decimals (the files keep coordinates in
// steps of a few micrometres).
QPointF Delta(const QPointF& After, const QPointF& Before)
{
    const QPointF d = After - Before;
    return QPointF(std::round(d.x() * 1e4) / 1e4 + 0.0, std::round(d.y() * 1e4) / 1e4 + 0.0);
}

const QStringList TableNames = {"cadastre",   "kvartal_cdb",      "dilanka_cdb",
                                "ugodie_cdb", "ogranichenie_cdb", "smezhiniki_cdb",
                                "tohki_cdb",  "uzly_cdb",         "dliny_cdb"};

} // namespace

class PlotUpdateTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeEmptyCatalogue(QStringLiteral("catalogue"), CatalogueFolder));
        ASSERT_NO_FATAL_FAILURE(OpenInNewMainWindow(CatalogueFolder, Form, Window));
        ASSERT_NE(Layer(QStringLiteral("dliny_cdb")), nullptr);
        ASSERT_TRUE(Window->CreateBlankLayer(
            Folder(QStringLiteral("draft")) + QStringLiteral("/черновик.tab"), 32, 1));
        ASSERT_NE(Draft(), nullptr);
    }
    void TearDown() override
    {
        Form.reset();
        CatalogueWindowTest::TearDown();
    }

    TMapXLayer* Layer(const QString& Name) const { return Window->FindRecord(Name); }
    TMapXLayer* Draft() const { return Layer(QStringLiteral("черновик")); }
    QString Path(const QString& Table) const { return Layer(Table)->Layer->FileSpec(); }
    QList<GRow> Rows(const QString& Table) const { return ReadRows(Path(Table)); }
    // Every catalogue table as GDAL reads it.
    QMap<QString, QStringList> All() const
    {
        QMap<QString, QStringList> all;
        for (const QString& t : TableNames)
            all.insert(t, Snapshot(Path(t)));
        return all;
    }

    engine::FeatureFactory& Factory() const { return Window->Map().FeatureFactory(); }
    static engine::Points Ring(const Corners& Points)
    {
        engine::Points ring;
        for (const QPointF& p : Points)
            ring.AddXY(p.x(), p.y());
        ring.AddXY(Points.first().x(), Points.first().y());
        return ring;
    }
    engine::Feature Region(const QList<Corners>& Contours) const
    {
        engine::Parts parts;
        for (const Corners& c : Contours)
            parts.Add(Ring(c));
        return Factory().CreateRegion(parts);
    }
    engine::Feature Line(const Corners& Points) const
    {
        engine::Points line;
        for (const QPointF& p : Points)
            line.AddXY(p.x(), p.y());
        return Factory().CreateLine(line);
    }
    engine::Feature Symbol(double X, double Y) const { return Factory().CreateSymbol(engine::Point(X, Y)); }
    engine::Feature Text(double X, double Y, const QString& Caption) const
    {
        return Factory().CreateText(engine::Point(X, Y), Caption);
    }
    // A row of Table with Object and the values given (the others blank).
    engine::Feature Add(const QString& Table, const engine::Feature& Object, const Values& Given)
    {
        TMapXLayer* record = Layer(Table);
        engine::RowValues values = record->GetDataset()->RowValues(engine::Feature());
        for (auto it = Given.begin(); it != Given.end(); ++it)
            values.Item(it.key()).SetValue(it.value());
        Window->BeginUpdate();
        const engine::Feature stored = record->Layer->AddFeature(Object, values);
        Window->EndUpdate();
        return stored;
    }
    engine::Feature Draw(const QList<Corners>& Contours)
    {
        return Add(QStringLiteral("черновик"), Region(Contours), {});
    }

    // A plot's annotation as the numbering and annotation commands write it: node marks, "len"
    // labels outside each side, the "sq" label at Centre and numbered points "1" ... shown as texts.
    void Annotate(int PlotId, const Corners& C, const QPointF& Centre, int FirstName = 1, int Part = 1)
    {
        const int n = int(C.size());
        for (const QPointF& p : C)
            Add(QStringLiteral("uzly_cdb"), Symbol(p.x(), p.y()), {{"parent_id", PlotId}});
        for (int i = 0; i < n; ++i) {
            const QPointF a = C[i], b = C[(i + 1) % n];
            const QPointF mid = (a + b) / 2;
            const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
            Add(QStringLiteral("dliny_cdb"),
                Text(mid.x() + (mid.x() - Centre.x()) * 0.1, mid.y() + (mid.y() - Centre.y()) * 0.1,
                     QString::number(length, 'f', 2)),
                {{"parent_id", PlotId}, {"parent_rel", "len"}});
        }
        if (Part == 1)
            Add(QStringLiteral("dliny_cdb"), Text(Centre.x(), Centre.y(), QStringLiteral("P=0.0600га.")),
                {{"parent_id", PlotId}, {"parent_rel", "sq"}});
        for (int i = 0; i < n; ++i)
            NumberPoint(PlotId, Part, i + 1, C[i], QString::number(FirstName + i), true);
    }
    void NumberPoint(int ParentId, int Part, int Vertex, const QPointF& P, const QString& Name, bool Shown)
    {
        const engine::Feature object = Shown ? Text(P.x() + 1, P.y() + 1, Name) : Symbol(P.x(), P.y());
        Add(QStringLiteral("tohki_cdb"), object,
            {{"parent_id", ParentId},
             {"parent_node", QStringLiteral("%1_%2").arg(Part).arg(Vertex)},
             {"pt_vis", Shown ? "1" : "0"},
             {"pt_name", Name},
             {"pt_x", QString::number(P.x(), 'f', 2)},
             {"pt_y", QString::number(P.y(), 'f', 2)}});
    }

    void Select(const QList<QPair<TMapXLayer*, engine::Feature>>& Objects)
    {
        Window->BeginUpdate();
        Window->Map().Layers().ClearSelection();
        for (const auto& o : Objects)
            o.first->Layer->Selection().Add(o.second);
        Window->EndUpdate();
        Window->UpdateSelectionInfo(false);
        Form->UpdateActionStates();
    }
    // "Обновить участок в каталоге" on Plot with Outline, the question answered OK.
    // The action is on only while the first selected object is a region: a polyline on top is
    // handed to the routine directly.
    void Update(const engine::Feature& Plot, const engine::Feature& Outline)
    {
        Select({{Layer(QStringLiteral("dilanka_cdb")), Plot}, {Draft(), Outline}});
        Messages.Answer(platform::MessageButton::Ok);
        QAction* action = Form->Action(QStringLiteral("ACT_CAD_UPDATE"));
        if (Outline.Type() != engine::FeatureType::Region) {
            EXPECT_FALSE(action->isEnabled());
            MapWindowHooks().UpdatePlotFromObject(*Window, 0);
            return;
        }
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    // "Обновить кад.участки новыми данными" over the table Table.
    void UpdateFromTable(const QString& Table)
    {
        Dialogs.Then([Table](QDialog& d) {
            auto& pick = dynamic_cast<TFormGetTables&>(d);
            const QList<QListWidgetItem*> items = pick.ListBoxFiles->findItems(Table, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            pick.ListBoxFiles->setCurrentItem(items.first());
            pick.BOk->click();
        });
        QAction* n45 = Form->menuBar()->findChild<QAction*>(QStringLiteral("N45"));
        ASSERT_NE(n45, nullptr);
        n45->trigger();
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
    QStringList Texts(MessageKind Kind) const
    {
        QStringList texts;
        for (const platform::ShownMessage& m : Messages.OfKind(Kind))
            texts << m.Text;
        return texts;
    }
    static QList<QPointF> Closed(const Corners& C) { return C + Corners{C.first()}; }

    // The worked case: quarter 1, plot 2, land uses 3 and 4, the plot's annotation and the numbered
    // points of the quarter and of land use 3 as numbering writes them.
    void WorkedCase()
    {
        Quarter = Add(QStringLiteral("kvartal_cdb"), Region({{{0, 0}, {0, 100}, {100, 100}, {100, 0}}}),
                      {{"obj_id", 1}, {"obj_sq", "10000.0000"}, {"obj_perim", "400.00"}});
        Plot = Add(QStringLiteral("dilanka_cdb"), Region({PlotCorners}),
                   {{"obj_id", 2}, {"parent_id", 1}, {"obj_sq", "600.0000"}, {"obj_perim", "100.00"}});
        Add(QStringLiteral("ugodie_cdb"), Region({{{10, 10}, {25, 10}, {25, 30}, {10, 30}}}),
            {{"obj_id", 3}, {"parent_id", 2}, {"obj_sq", "300.0000"}, {"obj_perim", "70.00"}});
        Add(QStringLiteral("ugodie_cdb"), Region({{{25, 10}, {40, 10}, {40, 30}, {25, 30}}}),
            {{"obj_id", 4}, {"parent_id", 2}, {"obj_sq", "300.0000"}, {"obj_perim", "70.00"}});
        Annotate(2, PlotCorners, {25, 20});
        const Corners quarter = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
        for (int i = 0; i < 4; ++i)
            NumberPoint(1, 1, i + 1, quarter[i], QString::number(5 + i), false);
        NumberPoint(3, 1, 1, {10, 10}, QStringLiteral("1"), false);
        NumberPoint(3, 1, 2, {25, 10}, QStringLiteral("9"), false);
        NumberPoint(3, 1, 3, {25, 30}, QStringLiteral("10"), false);
        NumberPoint(3, 1, 4, {10, 30}, QStringLiteral("2"), false);
    }

    ValueScope<int> Precision{CoordPrecision, 2};
    ValueScope<QString> Suffix{CatalogueSuffix, CatalogueSuffix};
    testsupport::DialogScripts Dialogs;
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* Window = nullptr;
    QString CatalogueFolder;
    const Corners PlotCorners = {{10, 10}, {10, 30}, {40, 30}, {40, 10}};
    const Corners NewCorners = {{10, 10}, {10, 30}, {42, 30}, {40, 10}};
    engine::Feature Quarter, Plot;
};

TEST_F(PlotUpdateTest, WorkedCaseReachesEveryDependentTable)
{
    WorkedCase();
    const QList<GRow> marksBefore = Rows(QStringLiteral("uzly_cdb"));
    const QList<GRow> labelsBefore = Rows(QStringLiteral("dliny_cdb"));
    const QList<GRow> pointsBefore = Rows(QStringLiteral("tohki_cdb"));
    const QList<GRow> quarterBefore = Rows(QStringLiteral("kvartal_cdb"));
    Update(Plot, Draw({NewCorners}));
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join('|').toStdString();
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty()) << Texts(MessageKind::Warning).join('|').toStdString();
    const QList<platform::ShownMessage> questions = Messages.OfKind(MessageKind::Question);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(
        questions[0].Text,
        QStringLiteral("Обновление в виду сложности делается только для 1го контура участка,\rа для других "
                       "объектов - только общие точки с контуром участка.\rПродолжить?"));

    const QList<GRow> plots = Rows(QStringLiteral("dilanka_cdb"));
    ASSERT_EQ(plots.size(), 1);
    EXPECT_EQ(plots[0].Parts, (QList<QList<QPointF>>{Closed(NewCorners)}));
    EXPECT_EQ(plots[0]["obj_sq"], QStringLiteral("620.0000"));
    EXPECT_EQ(plots[0]["obj_perim"], QStringLiteral("102.10"));

    const QList<GRow> quarters = Rows(QStringLiteral("kvartal_cdb"));
    ASSERT_EQ(quarters.size(), 1);
    EXPECT_EQ(quarters[0].Parts, quarterBefore[0].Parts);
    EXPECT_EQ(quarters[0]["obj_sq"], QStringLiteral("10000.0000"));
    EXPECT_EQ(quarters[0]["obj_perim"], QStringLiteral("400.00"));

    const QList<GRow> landUses = Rows(QStringLiteral("ugodie_cdb"));
    ASSERT_EQ(landUses.size(), 2);
    EXPECT_EQ(landUses[0].Parts, (QList<QList<QPointF>>{Closed({{10, 10}, {25, 10}, {25, 30}, {10, 30}})}));
    EXPECT_EQ(landUses[0]["obj_sq"], QStringLiteral("300.0000"));
    EXPECT_EQ(landUses[0]["obj_perim"], QStringLiteral("70.00"));
    EXPECT_EQ(landUses[1].Parts, (QList<QList<QPointF>>{Closed({{25, 10}, {40, 10}, {42, 30}, {25, 30}})}));
    EXPECT_EQ(landUses[1]["obj_sq"], QStringLiteral("320.0000"));
    EXPECT_EQ(landUses[1]["obj_perim"], QStringLiteral("72.10"));

    const QList<GRow> marks = Rows(QStringLiteral("uzly_cdb"));
    ASSERT_EQ(marks.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(marks[i].At(), NewCorners[i]);
        EXPECT_EQ(marks[i]["parent_id"], QStringLiteral("2"));
    }
    EXPECT_NE(marks[2].At(), marksBefore[2].At());

    const QList<GRow> labels = Rows(QStringLiteral("dliny_cdb"));
    ASSERT_EQ(labels.size(), 5);
    const QStringList captions = {"20.00", "32.00", "20.10", "30.00", "P=0.0620га."};
    const QList<QPointF> moves = {{0, 0}, {0, 0}, {2, 0}, {0, 0}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i].Caption(), captions[i]);
        EXPECT_EQ(Delta(labels[i].At(), labelsBefore[i].At()), moves[i]);
    }

    const QList<GRow> points = Rows(QStringLiteral("tohki_cdb"));
    ASSERT_EQ(points.size(), pointsBefore.size());
    for (int i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(points[i]["parent_id"].toStdString() + " " + points[i]["parent_node"].toStdString());
        const bool plotPoint3 = points[i]["parent_id"] == QStringLiteral("2") && points[i]["pt_name"] == "3";
        EXPECT_EQ(points[i]["pt_x"], plotPoint3 ? QStringLiteral("42.00") : pointsBefore[i]["pt_x"]);
        EXPECT_EQ(points[i]["pt_y"], plotPoint3 ? QStringLiteral("30.00") : pointsBefore[i]["pt_y"]);
        EXPECT_EQ(Delta(points[i].At(), pointsBefore[i].At()), plotPoint3 ? QPointF(2, 0) : QPointF(0, 0));
        EXPECT_EQ(points[i]["pt_name"], pointsBefore[i]["pt_name"]);
    }
}

// An engine write failing at any position of the worked case puts back every row written before
// it (the failing one too): all nine tables read back as before, the error box is shown and no
// "Завершено."; the run without a failure then completes.
TEST_F(PlotUpdateTest, FailedWriteAtAnyPositionLeavesEveryTableAsBefore)
{
    WorkedCase();
    const engine::Feature outline = Draw({NewCorners});
    const QMap<QString, QStringList> before = All();
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        Messages.Clear();
        int writes = 0;
        bool failed = false;
        {
            CatalogueWriteProbeScope probe([&](const engine::Feature&) {
                if (++writes == failAt) {
                    failed = true;
                    throw engine::MapEngineError(QStringLiteral("Диск переполнен"));
                }
            });
            Update(Plot, outline);
        }
        if (!failed) {
            // Nineteen rows: the plot, the quarter, two land uses, four marks, five labels, the four
            // plot points and the two points land use 3 shares with the plot.
            EXPECT_EQ(failAt, 20);
            EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
            EXPECT_EQ(Rows(QStringLiteral("dilanka_cdb")).value(0)["obj_sq"], QStringLiteral("620.0000"));
            break;
        }
        EXPECT_EQ(Texts(MessageKind::Error),
                  QStringList{QStringLiteral("Ошибка обновления: Диск переполнен")});
        EXPECT_TRUE(Texts(MessageKind::Information).isEmpty());
        const QMap<QString, QStringList> after = All();
        for (const QString& table : TableNames)
            ASSERT_EQ(after[table].join('\n').toStdString(), before[table].join('\n').toStdString())
                << table.toStdString();
    }
}

// The checks and refusals: each shows its text and writes nothing.
TEST_F(PlotUpdateTest, ChecksRefuseWithTheirTextsAndWriteNothing)
{
    WorkedCase();
    const QMap<QString, QStringList> before = All();
    const QString mismatch = QStringLiteral("Несовпадение кол-ва точек объектов. Обновление невозможно.");
    const struct {
        const char* Name;
        std::function<engine::Feature()> Outline;
        QString Warning;
    } cases[] = {
        {"one corner more",
         [&] {
             return Draw({{{10, 10}, {10, 30}, {42, 30}, {41, 20}, {40, 10}}});
         },
         mismatch},
        {"no closing point",
         [&] {
             return Add(QStringLiteral("черновик"), Line({{10, 10}, {10, 30}, {42, 30}, {40, 10}}), {});
         },
         mismatch},
        {"consecutive vertices 0.05 m apart",
         [&] {
             return Draw({{{10, 10}, {10, 30}, {42, 30}, {42.05, 30}}});
         },
         QStringLiteral("Новый участок содержит дубликаты точек.")},
        // Equal vertices that are not consecutive pass the duplicate check (and meet the count).
        {"equal vertices apart",
         [&] {
             return Draw({{{10, 10}, {10, 30}, {25, 20}, {40, 30}, {40, 10}, {25, 20}}});
         },
         mismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        Update(Plot, c.Outline());
        EXPECT_EQ(Texts(MessageKind::Warning), QStringList{c.Warning});
        EXPECT_TRUE(Texts(MessageKind::Information).isEmpty());
        EXPECT_EQ(All(), before);
    }

    // Selections: the plot alone, the other object alone, nothing.
    const engine::Feature outline = Draw({NewCorners});
    Messages.Clear();
    Select({{Layer(QStringLiteral("dilanka_cdb")), Plot}});
    Form->Action(QStringLiteral("ACT_CAD_UPDATE"))->trigger();
    Select({{Draft(), outline}});
    Form->Action(QStringLiteral("ACT_CAD_UPDATE"))->trigger();
    Select({});
    // The action is off without a selection; the routine itself still answers.
    MapWindowHooks().UpdatePlotFromObject(*Window, 0);
    EXPECT_EQ(Texts(MessageKind::Warning),
              (QStringList{QStringLiteral("Участок для обновления не найден."),
                           QStringLiteral("Участок в кадастровом каталоге не найден."),
                           QStringLiteral(
                               "Сделайте выделение объектов: кадастровый участок и тот, кем обновить (через "
                               "Ctrl).")}));
    EXPECT_TRUE(Messages.OfKind(MessageKind::Question).isEmpty());

    // Cancel of the confirmation writes nothing.
    Messages.Clear();
    Select({{Layer(QStringLiteral("dilanka_cdb")), Plot}, {Draft(), outline}});
    Messages.Answer(platform::MessageButton::Cancel);
    Form->Action(QStringLiteral("ACT_CAD_UPDATE"))->trigger();
    EXPECT_EQ(Messages.OfKind(MessageKind::Question).size(), 1);
    EXPECT_TRUE(Texts(MessageKind::Information).isEmpty());
    EXPECT_EQ(All(), before);

    // The working set open stops both entries first.
    ASSERT_TRUE(
        Window->CreateBlankLayer(Folder(QStringLiteral("work")) + QStringLiteral("/dilanka.tab"), 32, 1));
    Messages.Clear();
    Select({{Layer(QStringLiteral("dilanka_cdb")), Plot}, {Draft(), outline}});
    Form->Action(QStringLiteral("ACT_CAD_UPDATE"))->trigger();
    Form->menuBar()->findChild<QAction*>(QStringLiteral("N45"))->trigger();
    const QString workSet =
        QStringLiteral("Открыты участки для печати. Перед обновлением этот режим необходимо закрыть.");
    EXPECT_EQ(Texts(MessageKind::Warning), (QStringList{workSet, workSet}));
    EXPECT_TRUE(Messages.OfKind(MessageKind::Question).isEmpty());
    EXPECT_EQ(Dialogs.Shown, QStringList{});
    EXPECT_EQ(All(), before);
}

// With CoordPre 4 an X of 100.12345 asks once whether to go on; OK updates, Cancel writes nothing;
// 100.12 passes without a question.
TEST_F(PlotUpdateTest, UnroundedVerticesAskOnce)
{
    ValueScope<int> precision{CoordPrecision, 4};
    const Corners corners = {{100, 10}, {100, 30}, {130, 30}, {130, 10}};
    Plot = Add(QStringLiteral("dilanka_cdb"), Region({corners}), {{"obj_id", 7}});
    const QMap<QString, QStringList> before = All();
    const engine::Feature unrounded =
        Draw({{{100.12345, 10.12345}, {100.12345, 30}, {130.12345, 30}, {130, 10}}});

    Messages.Clear();
    Select({{Layer(QStringLiteral("dilanka_cdb")), Plot}, {Draft(), unrounded}});
    Messages.Answer(platform::MessageButton::Ok);     // the confirmation
    Messages.Answer(platform::MessageButton::Cancel); // the rounding question
    Form->Action(QStringLiteral("ACT_CAD_UPDATE"))->trigger();
    ASSERT_EQ(Messages.OfKind(MessageKind::Question).size(), 2);
    EXPECT_EQ(Messages.OfKind(MessageKind::Question)[1].Text,
              QStringLiteral("Участок имеет неокругленные точки."));
    EXPECT_TRUE(Texts(MessageKind::Information).isEmpty());
    EXPECT_EQ(All(), before);

    Messages.Clear();
    Select({{Layer(QStringLiteral("dilanka_cdb")), Plot}, {Draft(), unrounded}});
    Messages.Answer(platform::MessageButton::Ok);
    Messages.Answer(platform::MessageButton::Ok);
    Form->Action(QStringLiteral("ACT_CAD_UPDATE"))->trigger();
    EXPECT_EQ(Messages.OfKind(MessageKind::Question).size(), 2);
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
    // Stored cut after the fourth decimal.
    EXPECT_EQ(Rows(QStringLiteral("dilanka_cdb"))[0].Parts.value(0).value(0), QPointF(100.1234, 10.1234));

    Messages.Clear();
    Update(Plot, Draw({{{100.12, 10}, {100, 30}, {130, 30}, {130, 10}}}));
    EXPECT_EQ(Messages.OfKind(MessageKind::Question).size(), 1); // only the confirmation
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
}

// A plot at the quarter's corner moves the quarter's shared vertex and its numbered point; a
// restriction vertex on a plot side between vertices stays; a restriction sharing no vertex keeps
// its geometry and still gets its area and perimeter.
TEST_F(PlotUpdateTest, QuarterAtThePlotsCornerAndRestrictions)
{
    const Corners quarter = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    const Corners plot = {{0, 80}, {0, 100}, {30, 100}, {30, 80}};
    Add(QStringLiteral("kvartal_cdb"), Region({quarter}), {{"obj_id", 1}});
    Plot = Add(QStringLiteral("dilanka_cdb"), Region({plot}), {{"obj_id", 2}, {"parent_id", 1}});
    Add(QStringLiteral("ogranichenie_cdb"), Region({{{0, 90}, {0, 100}, {15, 100}, {15, 90}}}),
        {{"obj_id", 3}, {"parent_id", 2}});
    Add(QStringLiteral("ogranichenie_cdb"), Region({{{5, 82}, {5, 85}, {8, 85}, {8, 82}}}),
        {{"obj_id", 4}, {"parent_id", 2}});
    for (int i = 0; i < 4; ++i)
        NumberPoint(2, 1, i + 1, plot[i], QString::number(i + 1), true);
    for (int i = 0; i < 4; ++i)
        NumberPoint(1, 1, i + 1, quarter[i], i == 1 ? QStringLiteral("2") : QString::number(5 + i), false);
    NumberPoint(3, 1, 2, {0, 100}, QStringLiteral("2"), false);
    const QList<GRow> pointsBefore = Rows(QStringLiteral("tohki_cdb"));

    Update(Plot, Draw({{{0, 80}, {0, 102}, {30, 100}, {30, 80}}}));
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
    const GRow p = Rows(QStringLiteral("dilanka_cdb"))[0];
    EXPECT_EQ(p["obj_sq"], QStringLiteral("630.0000"));
    EXPECT_EQ(p["obj_perim"], QStringLiteral("102.07"));
    const GRow q = Rows(QStringLiteral("kvartal_cdb"))[0];
    EXPECT_EQ(q.Parts, (QList<QList<QPointF>>{Closed({{0, 0}, {0, 102}, {100, 100}, {100, 0}})}));
    EXPECT_EQ(q["obj_sq"], QStringLiteral("10100.0000"));
    EXPECT_EQ(q["obj_perim"], QStringLiteral("402.02"));
    const QList<GRow> restrictions = Rows(QStringLiteral("ogranichenie_cdb"));
    ASSERT_EQ(restrictions.size(), 2);
    EXPECT_EQ(restrictions[0].Parts,
              (QList<QList<QPointF>>{Closed({{0, 90}, {0, 102}, {15, 100}, {15, 90}})}));
    EXPECT_EQ(restrictions[1].Parts, (QList<QList<QPointF>>{Closed({{5, 82}, {5, 85}, {8, 85}, {8, 82}})}));
    EXPECT_EQ(restrictions[1]["obj_sq"], QStringLiteral("9.0000"));
    EXPECT_EQ(restrictions[1]["obj_perim"], QStringLiteral("12.00"));
    EXPECT_FALSE(restrictions[0]["obj_sq"].isEmpty());

    const QList<GRow> points = Rows(QStringLiteral("tohki_cdb"));
    ASSERT_EQ(points.size(), pointsBefore.size());
    for (int i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(points[i]["parent_id"].toStdString() + " " + points[i]["parent_node"].toStdString());
        const bool shared = points[i]["pt_name"] == QStringLiteral("2");
        EXPECT_EQ(points[i]["pt_y"], shared ? QStringLiteral("102.00") : pointsBefore[i]["pt_y"]);
        EXPECT_EQ(points[i]["pt_x"], pointsBefore[i]["pt_x"]);
        EXPECT_EQ(Delta(points[i].At(), pointsBefore[i].At()), shared ? QPointF(0, 2) : QPointF(0, 0));
    }
}

// An adjoining owner bordering vertices 3 to 5 of a six-corner plot: its "pts" rows take the new
// texts of those vertices (their objects stay), and each drawing part follows the node it hangs on.
TEST_F(PlotUpdateTest, AdjoiningOwnerFollowsItsNodes)
{
    Corners corners = {{0, 0}, {0, 20}, {10, 30}, {20, 30}, {30, 20}, {30, 0}};
    Plot = Add(QStringLiteral("dilanka_cdb"), Region({corners}), {{"obj_id", 2}});
    const QString table = QStringLiteral("smezhiniki_cdb");
    auto owner = [](const char* Relation, const QString& Node = QString()) {
        return Values{{"obj_id", 9}, {"parent_id", 2}, {"parent_rel", Relation}, {"parent_node", Node}};
    };
    for (int v : {3, 4, 5}) {
        Values values = owner("pts", QStringLiteral("1_%1").arg(v));
        values.insert(QStringLiteral("pt_x"), QString::number(corners[v - 1].x(), 'f', 2));
        values.insert(QStringLiteral("pt_y"), QString::number(corners[v - 1].y(), 'f', 2));
        Add(table, Symbol(corners[v - 1].x(), corners[v - 1].y()), values);
    }
    Add(table, Line({{10, 30}, {8, 34}}), owner("lin"));
    Add(table, Line({{30, 20}, {34, 22}}), owner("lin"));
    Add(table, Text(7, 35, QStringLiteral("А")), owner("le1"));
    Add(table, Text(35, 23, QStringLiteral("Б")), owner("le2"));
    Add(table, Text(6, 36, QStringLiteral("Иванов")), owner("nam"));
    Add(table, Region({{{9, 31}, {10, 30}, {20, 30}, {30, 20}, {31, 21}, {32, 23}, {21, 33}, {9, 33}}}),
        owner("brd"));
    // Rows by kind in stored order: pts 0-2, lin 3-4, le1 5, le2 6, nam 7, brd 8.
    const struct {
        int Vertex;
        QPointF Move;
        QList<int> Moved;       // rows moved by Move
        QList<int> StripPoints; // points of the strip moved by Move (1-based)
    } steps[] = {
        {4, {0, 1}, {}, {3}},
        {5, {1, 0}, {4, 6}, {4, 5, 6, 7}},
        {3, {0, 1}, {3, 5, 7}, {1, 2, 8, 9}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Vertex);
        const QList<GRow> before = Rows(table);
        corners[step.Vertex - 1] += step.Move;
        Messages.Clear();
        Update(Plot, Draw({corners}));
        ASSERT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
        const QList<GRow> after = Rows(table);
        ASSERT_EQ(after.size(), 9);
        for (int i = 0; i < 3; ++i) {
            const QPointF v = corners[2 + i];
            EXPECT_EQ(after[i]["pt_x"], QString::number(v.x(), 'f', 2)) << i;
            EXPECT_EQ(after[i]["pt_y"], QString::number(v.y(), 'f', 2)) << i;
            EXPECT_EQ(after[i].At(), before[i].At()) << i;
        }
        for (int i = 3; i < 8; ++i)
            for (int k = 0; k < after[i].Parts.value(0).size(); ++k)
                EXPECT_EQ(Delta(after[i].Parts[0][k], before[i].Parts[0][k]),
                          step.Moved.contains(i) ? step.Move : QPointF(0, 0))
                    << "row " << i << " point " << k;
        ASSERT_EQ(after[8].Parts.value(0).size(), 9);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(Delta(after[8].Parts[0][k], before[8].Parts[0][k]),
                      step.StripPoints.contains(k + 1) ? step.Move : QPointF(0, 0))
                << "strip point " << k + 1;
    }
}

// Rows are paired with contour 1 only: a plot of two contours changes its first contour (its area
// and perimeter are those of the whole new geometry) and leaves the annotation of contour 2; a
// plot whose node marks were made twice updates the first four and leaves the others.
TEST_F(PlotUpdateTest, RowsPairWithTheFirstContourOnly)
{
    const Corners second = {{50, 10}, {50, 20}, {60, 20}, {60, 10}};
    Plot = Add(QStringLiteral("dilanka_cdb"), Region({PlotCorners, second}), {{"obj_id", 2}});
    Annotate(2, PlotCorners, {25, 20});
    Annotate(2, second, {55, 15}, 5, 2);
    const QList<GRow> marksBefore = Rows(QStringLiteral("uzly_cdb"));
    const QList<GRow> labelsBefore = Rows(QStringLiteral("dliny_cdb"));
    const QList<GRow> pointsBefore = Rows(QStringLiteral("tohki_cdb"));
    Update(Plot, Draw({NewCorners, {{50, 10}, {50, 25}, {60, 25}, {60, 10}}}));
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
    const GRow p = Rows(QStringLiteral("dilanka_cdb"))[0];
    EXPECT_EQ(p.Parts, (QList<QList<QPointF>>{Closed(NewCorners), Closed(second)}));
    EXPECT_EQ(p["obj_sq"], QStringLiteral("770.0000"));
    EXPECT_EQ(p["obj_perim"], QStringLiteral("152.10"));
    const QList<GRow> marks = Rows(QStringLiteral("uzly_cdb"));
    ASSERT_EQ(marks.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(marks[i].At(), i < 4 ? NewCorners[i] : marksBefore[i].At()) << i;
    const QList<GRow> labels = Rows(QStringLiteral("dliny_cdb"));
    ASSERT_EQ(labels.size(), 9); // four "len", "sq", four "len" of contour 2
    for (int i = 5; i < 9; ++i) {
        EXPECT_EQ(labels[i].Caption(), labelsBefore[i].Caption()) << i;
        EXPECT_EQ(labels[i].At(), labelsBefore[i].At()) << i;
    }
    EXPECT_EQ(labels[2].Caption(), QStringLiteral("20.10"));
    const QList<GRow> points = Rows(QStringLiteral("tohki_cdb"));
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(points[i]["parent_node"], QStringLiteral("2_%1").arg(i - 3));
        EXPECT_EQ(points[i].Fields, pointsBefore[i].Fields) << i;
        EXPECT_EQ(points[i].At(), pointsBefore[i].At()) << i;
    }

    // Node marks made twice.
    Messages.Clear();
    const engine::Feature twice =
        Add(QStringLiteral("dilanka_cdb"), Region({{{100, 10}, {100, 30}, {130, 30}, {130, 10}}}),
            {{"obj_id", 5}});
    for (int round = 0; round < 2; ++round)
        for (const QPointF& c : Corners{{100, 10}, {100, 30}, {130, 30}, {130, 10}})
            Add(QStringLiteral("uzly_cdb"), Symbol(c.x(), c.y()), {{"parent_id", 5}});
    Update(twice, Draw({{{100, 10}, {100, 30}, {131, 30}, {130, 10}}}));
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join('|').toStdString();
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
    const QList<GRow> all = Rows(QStringLiteral("uzly_cdb"));
    ASSERT_EQ(all.size(), 16);
    EXPECT_EQ(all[10].At(), QPointF(131, 30));
    EXPECT_EQ(all[14].At(), QPointF(130, 30));
}

// A problem found while planning writes nothing: an adjoiner's node "1_x".
TEST_F(PlotUpdateTest, BadNodeNumberChangesNothing)
{
    WorkedCase();
    Add(QStringLiteral("smezhiniki_cdb"), Text(6, 36, QStringLiteral("Иванов")),
        {{"obj_id", 9}, {"parent_id", 2}, {"parent_rel", "nam"}});
    Add(QStringLiteral("smezhiniki_cdb"), Symbol(10, 30),
        {{"obj_id", 9}, {"parent_id", 2}, {"parent_rel", "pts"}, {"parent_node", "1_x"}});
    const QMap<QString, QStringList> before = All();
    Update(Plot, Draw({NewCorners}));
    EXPECT_EQ(Texts(MessageKind::Error),
              QStringList{QStringLiteral(
                  "Ошибка обновления: Номер узла \"1_x\" смежника с ID: 9 не является числом.")});
    EXPECT_TRUE(Texts(MessageKind::Information).isEmpty());
    EXPECT_EQ(All(), before);
}

// The batch: plots updated before a failing one stay updated, each complete; the failing one and
// those after it are not, and its object is selected. Objects outside every plot change nothing.
TEST_F(PlotUpdateTest, BatchStopsAtTheFailingPlot)
{
    const QList<Corners> plots = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}},
                                  {{20, 0}, {20, 10}, {30, 10}, {30, 0}},
                                  {{40, 0}, {40, 10}, {50, 10}, {50, 0}}};
    QList<engine::Feature> outlines;
    for (int i = 0; i < 3; ++i) {
        Add(QStringLiteral("dilanka_cdb"), Region({plots[i]}), {{"obj_id", 2 + i}});
        Corners moved = plots[i];
        moved[2] += QPointF(1, 0);
        outlines << Draw({moved});
    }
    // The second plot's adjoiner carries a node number that cannot be.
    Add(QStringLiteral("smezhiniki_cdb"), Text(25, 12, QStringLiteral("Петров")),
        {{"obj_id", 9}, {"parent_id", 3}, {"parent_rel", "nam"}});
    Add(QStringLiteral("smezhiniki_cdb"), Symbol(20, 10),
        {{"obj_id", 9}, {"parent_id", 3}, {"parent_rel", "pts"}, {"parent_node", "1_7"}});
    const QList<GRow> before = Rows(QStringLiteral("dilanka_cdb"));

    UpdateFromTable(QStringLiteral("черновик"));
    EXPECT_EQ(Texts(MessageKind::Error),
              QStringList{QStringLiteral(
                  "Ошибка обновления: Номер узла \"1_7\" смежника с ID: 9 лежит вне контура участка.")});
    EXPECT_TRUE(Texts(MessageKind::Information).isEmpty());
    const QList<GRow> after = Rows(QStringLiteral("dilanka_cdb"));
    ASSERT_EQ(after.size(), 3);
    Corners first = plots[0];
    first[2] += QPointF(1, 0);
    EXPECT_EQ(after[0].Parts, (QList<QList<QPointF>>{Closed(first)}));
    EXPECT_EQ(after[0]["obj_sq"], QStringLiteral("105.0000"));
    EXPECT_EQ(after[1].Fields, before[1].Fields);
    EXPECT_EQ(after[1].Parts, before[1].Parts);
    EXPECT_EQ(after[2].Fields, before[2].Fields);
    EXPECT_EQ(after[2].Parts, before[2].Parts);
    const engine::Features selected = Draft()->Layer->Selection().Clone();
    ASSERT_EQ(selected.Count(), 1);
    EXPECT_EQ(selected.Item(1).FeatureKey(), outlines[1].FeatureKey());
    EXPECT_EQ(Window->GetSelectedLayerName(), QStringLiteral("черновик"));

    // A table of objects lying outside every plot.
    Messages.Clear();
    Add(QStringLiteral("ugodie_cdb"), Region({{{500, 500}, {500, 510}, {510, 510}, {510, 500}}}),
        {{"obj_id", 20}});
    const QMap<QString, QStringList> unchanged = All();
    UpdateFromTable(QStringLiteral("ugodie_cdb"));
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty());
    EXPECT_EQ(All(), unchanged);
}

// A run over a table of many outlines (enough for the plots' table to be written anew as a whole)
// writes every plot's update and shows one "Завершено."; the files, read back through GDAL, hold
// every new outline and area, and the plots without an outline stay as they were.
TEST_F(PlotUpdateTest, BatchOverManyPlotsWritesEveryPlotWhenTheRunEnds)
{
    constexpr int Plots = 300, Moved = 280;
    const auto square = [](int i) {
        const double x = 20.0 * (i % 20), y = 20.0 * (i / 20);
        return Corners{{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}};
    };
    for (int i = 0; i < Plots; ++i) {
        Add(QStringLiteral("dilanka_cdb"), Region({square(i)}), {{"obj_id", 1000 + i}});
        if (i >= Moved)
            continue;
        Corners moved = square(i);
        moved[2] += QPointF(1, 0);
        Draw({moved});
    }
    const QList<GRow> before = Rows(QStringLiteral("dilanka_cdb"));
    ASSERT_EQ(before.size(), Plots);

    UpdateFromTable(QStringLiteral("черновик"));
    EXPECT_EQ(Texts(MessageKind::Information), QStringList{QStringLiteral("Завершено.")});
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty());
    const QList<GRow> after = Rows(QStringLiteral("dilanka_cdb"));
    ASSERT_EQ(after.size(), Plots);
    for (int i = 0; i < Plots; ++i) {
        SCOPED_TRACE(i);
        if (i >= Moved) {
            EXPECT_EQ(after[i].Parts, before[i].Parts);
            EXPECT_EQ(after[i].Fields, before[i].Fields);
            continue;
        }
        Corners moved = square(i);
        moved[2] += QPointF(1, 0);
        ASSERT_EQ(after[i].Parts, (QList<QList<QPointF>>{Closed(moved)}));
        EXPECT_EQ(after[i]["obj_sq"], QStringLiteral("105.0000"));
        EXPECT_EQ(after[i]["obj_id"], QString::number(1000 + i));
    }
}

// The cascade needs the layers, not the window: the worked case copied beside, opened in a plain
// engine map with no window at all, and brought up to date there reaches the dependent tables the
// same way (read back through GDAL).
TEST_F(PlotUpdateTest, TheCascadeRunsOverPlainLayersWithoutAWindow)
{
    WorkedCase();
    const QString copy = Folder(QStringLiteral("plain"));
    for (const QString& table : TableNames) {
        const QFileInfo tab(Path(table));
        for (const QFileInfo& file :
             tab.dir().entryInfoList({tab.completeBaseName() + QStringLiteral(".*")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(file.absoluteFilePath(), copy + QLatin1Char('/') + file.fileName()));
    }
    Form.reset();
    Window = nullptr;

    engine::Map map;
    for (const QString& table : TableNames)
        map.Layers().Add(copy + QLatin1Char('/') + table + QStringLiteral(".tab"));
    TPlainMapLayers layers(map);
    ASSERT_EQ(layers.LayerRecords().size(), TableNames.size());
    TMapXLayer* plots = layers.FindLayer(QStringLiteral("DILANKA_CDB"));
    ASSERT_NE(plots, nullptr);
    const engine::Features stored = plots->Layer->AllFeatures();
    ASSERT_EQ(stored.Count(), 1);
    engine::Parts parts;
    parts.Add(Ring(NewCorners));
    const engine::Feature outline = map.FeatureFactory().CreateRegion(parts);

    EXPECT_TRUE(UpdatePlotGeometry(layers, stored.Item(1), outline));
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join('|').toStdString();
    EXPECT_EQ(layers.UpdateDepth, 0);
    map.Layers().RemoveAll();

    const QList<GRow> plotRows = ReadRows(copy + QStringLiteral("/dilanka_cdb.tab"));
    ASSERT_EQ(plotRows.size(), 1);
    EXPECT_EQ(plotRows[0].Parts, (QList<QList<QPointF>>{Closed(NewCorners)}));
    EXPECT_EQ(plotRows[0]["obj_sq"], QStringLiteral("620.0000"));
    const QList<GRow> landUses = ReadRows(copy + QStringLiteral("/ugodie_cdb.tab"));
    ASSERT_EQ(landUses.size(), 2);
    EXPECT_EQ(landUses[1].Parts, (QList<QList<QPointF>>{Closed({{25, 10}, {40, 10}, {42, 30}, {25, 30}})}));
    EXPECT_EQ(landUses[1]["obj_sq"], QStringLiteral("320.0000"));
    const QList<GRow> marks = ReadRows(copy + QStringLiteral("/uzly_cdb.tab"));
    ASSERT_EQ(marks.size(), 4);
    EXPECT_EQ(marks[2].At(), NewCorners[2]);
    const QList<GRow> labels = ReadRows(copy + QStringLiteral("/dliny_cdb.tab"));
    ASSERT_EQ(labels.size(), 5);
    EXPECT_EQ(labels[4].Caption(), QStringLiteral("P=0.0620га."));
}
