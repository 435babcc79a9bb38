// Entering catalogue objects in the main window with a real map window: polygons drawn on a blank
// layer carried into a new catalogue with "Перенести объект в каталог", numbered from cadastre.tab
// and linked to the window's current parents; the refusals that change nothing; the "Определить",
// "Сохранить" and "Выделить рабочий участок" actions. Everything is read back through GDAL.
#include "CatalogueTestSupport.h"

#include "EditorTestSupport.h"
#include "app/mainwindow/TFormMain.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueEntry.h"
#include "cadastre/TFormCadEditGetType.h"
#include "common/ValueScope.h"
#include "core/gui/TFormDlgEditFile.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"

using namespace cadastretest;
using platform::MessageKind;

namespace {

// A value put back when the scope ends.
using Corners = QList<QPointF>;
using Row = QMap<QString, QString>;

} // namespace

// Each test starts with an empty catalogue, a main window and one map window that also holds a
// drawing layer. The helpers draw there, select, queue answers for the dialogs and trigger real
// actions; results are read back from the files. The helpers work on Window, so a test that
// assigns another window to it redirects them all.
class CatalogueEntryTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the catalogue and the main window are built on what it
        // prepares.
        CatalogueWindowTest::SetUp();
        // A plan system in metres whose bounds keep a tenth of a millimetre, for the catalogue and
        // for the blank layer.
        ASSERT_NO_FATAL_FAILURE(MakeEmptyCatalogue(QStringLiteral("catalogue"), CatalogueFolder));
        Form = std::make_unique<TFormMain>();
        // The tests count on coordinates of two decimals: it is why a vertex at 1000.005 counts as
        // unrounded below.
        ASSERT_EQ(CoordPrecision, 2);
        Window = OpenWindow();
        ASSERT_NE(Window, nullptr);
        // A fresh window has no current quarter, plot or land use; the tests check ids that appear
        // only through their own actions.
        EXPECT_TRUE(CatalogueParents(*Window).FParentKvartalId.isEmpty());
        EXPECT_TRUE(CatalogueParents(*Window).FParentDilankaId.isEmpty());
        EXPECT_TRUE(CatalogueParents(*Window).FParentEraseId.isEmpty());
        EXPECT_TRUE(CatalogueParents(*Window).FParentUgodieId.isEmpty());
    }
    void TearDown() override
    {
        // The form goes before the base class is torn down, so its map windows close while the
        // base fixture still stands. Window must not be used after this.
        Form.reset();
        CatalogueWindowTest::TearDown();
    }

    // A new map window with the catalogue and the drawing layer "черновик".
    TFormMainMap* OpenWindow()
    {
        // Only cadastre.tab is named, yet the quarter table must be there as well, which shows
        // that opening the counter table brings in the catalogue. Null is returned when any step
        // fails, and the callers assert on it.
        Form->OpenFiles({CatalogueFolder + QStringLiteral("/cadastre.tab")}, nullptr, 1, false);
        auto* window = dynamic_cast<TFormMainMap*>(Form->ActiveMapWindow());
        if (!window || !window->FindRecord(QStringLiteral("kvartal_cdb")))
            return nullptr;
        // The number grows with each window, giving draft1, draft2 and so on, so that a second
        // window gets a drawing file of its own.
        const QString draft =
            Folder(QStringLiteral("draft%1").arg(++Windows)) + QStringLiteral("/черновик.tab");
        if (!window->CreateBlankLayer(draft, 32, 1))
            return nullptr;
        return window;
    }
    // Null when the window has no such layer. Most helpers use the result unchecked, so the table
    // has to be open when they are called.
    TMapXLayer* Layer(const QString& Name) const { return Window->FindRecord(Name); }
    TMapXLayer* Draft() const { return Layer(QStringLiteral("черновик")); }

    // A region (closed ring of Points) or a polyline drawn on the drawing layer.
    engine::Feature Draw(const Corners& Points, bool Region = true)
    {
        // Points must hold at least one corner and must not repeat the first one: for a region the
        // closing vertex is added here, so four corners make a ring of five. The direction of the
        // corners is kept, which the land use test relies on.
        engine::Parts parts;
        engine::Points ring;
        for (const QPointF& p : Points)
            ring.AddXY(p.x(), p.y());
        if (Region)
            ring.AddXY(Points.first().x(), Points.first().y());
        parts.Add(ring);
        engine::Style style;
        // The pattern and colour are unusual enough to tell later whether a carried object kept
        // the drawn fill or got the style of its table.
        style.SetRegionPattern(2);
        style.SetRegionColor(0x00FF00);
        engine::FeatureFactory& factory = Window->Map().FeatureFactory();
        const engine::Feature made =
            Region ? factory.CreateRegion(parts, style) : factory.CreateLine(parts, style);
        Window->BeginUpdate();
        // The feature returned is the stored one, since selecting and carrying need an object that
        // belongs to the layer.
        engine::Feature stored = Draft()->Layer->AddFeature(made);
        Window->EndUpdate();
        return stored;
    }
    void Select(TMapXLayer* Record, const QList<engine::Feature>& Objects)
    {
        Window->BeginUpdate();
        // The selections of all layers are cleared first, so the commands see objects of Record
        // alone.
        Window->Map().Layers().ClearSelection();
        engine::Features features;
        for (const engine::Feature& f : Objects)
            features.Add(f);
        Record->Layer->Selection().Replace(features);
        Window->EndUpdate();
        // The selection was changed in code, so the window's selection info and the action states
        // are brought up to date by hand; Trigger insists on an enabled action.
        Window->UpdateSelectionInfo(false);
        Form->UpdateActionStates();
    }
    // Triggers the main window's action (after the kind dialog's answer the editor scripts wait).
    void Trigger(const char* Action)
    {
        // Edit keeps its scripts in EditorScripts and ChooseKind puts its own straight into
        // Dialogs. Adding the editors only now places them behind the kind dialog, so a test may
        // call Edit before Carry and still match the order in which the dialogs open.
        for (testsupport::DialogScripts::Script& script : EditorScripts)
            Dialogs.Then(std::move(script));
        EditorScripts.clear();
        QAction* action = Form->Action(QString::fromLatin1(Action));
        // A failed ASSERT here leaves Trigger but not the test, which goes on with its own checks.
        ASSERT_NE(action, nullptr) << Action;
        ASSERT_TRUE(action->isEnabled()) << Action;
        action->trigger();
    }
    // The kind dialog answers Index.
    void ChooseKind(int Index)
    {
        // Index is captured by value because the script runs long after ChooseKind has returned.
        // In these tests 0 is a quarter, 1 a plot and 2 a land use.
        Dialogs.Then([Index](QDialog& d) {
            auto* dialog = dynamic_cast<TFormCadEditGetType*>(&d);
            ASSERT_NE(dialog, nullptr);
            dialog->SetItemIndex(Index);
            dialog->BOk->click();
        });
    }
    // The next editor, of type E, worked by Work, then closed with "Сохранить" (Confirm) or
    // "Отменить".
    template <typename E> void Edit(std::function<void(E&)> Work, bool Confirm = true)
    {
        // An editor of another type fails the cast and the script ends before any button is
        // clicked. Work may be empty, as in Edit<E>({}, false), which just closes the editor. What
        // Work captures by reference must live until the action has been triggered.
        EditorScripts << [Work, Confirm](QDialog& d) {
            auto* editor = dynamic_cast<E*>(&d);
            ASSERT_NE(editor, nullptr) << d.objectName().toStdString();
            if (Work)
                Work(*editor);
            (Confirm ? editor->BOk : editor->BCancel)->click();
        };
    }
    // "Перенести объект в каталог" on Objects of the drawing layer as kind Index.
    void Carry(const QList<engine::Feature>& Objects, int Index)
    {
        // The selection comes first because it decides whether the action is enabled. Any editor
        // expected after the kind dialog must have been announced with Edit before this call.
        Select(Draft(), Objects);
        ChooseKind(Index);
        Trigger("ACT_CAD_ADDOBJ");
    }

    // The rows of a catalogue table as GDAL reads them from the files the window writes.
    QList<Row> Rows(const QString& Table) const
    {
        // The rows are keyed by field name, so the checks don't depend on column positions. A
        // value missing from a row becomes an empty string.
        const GdalTable t = ReadWithGdal(Layer(Table)->Layer->FileSpec());
        EXPECT_TRUE(t.Opened) << Table.toStdString();
        QList<Row> rows;
        for (const QStringList& r : t.Rows) {
            Row row;
            for (int i = 0; i < t.FieldNames.size(); ++i)
                row.insert(t.FieldNames[i], r.value(i));
            rows << row;
        }
        return rows;
    }
    // The counter as cadastre.tab holds it on disk ("" without a row).
    QString Counter() const
    {
        // Read from the file and not from the window, so a number that was issued but not written
        // would be noticed.
        const GdalTable t = ReadWithGdal(CatalogueFolder + QStringLiteral("/cadastre.tab"));
        return t.Rows.isEmpty() ? QString() : t.Rows.first().value(0);
    }
    QStringList Texts(MessageKind Kind) const
    {
        QStringList texts;
        for (const platform::ShownMessage& m : Messages.OfKind(Kind))
            texts << m.Text;
        return texts;
    }
    // The stored object of a table with obj_id Id.
    engine::Feature ById(const QString& Table, const QString& Id)
    {
        // Compares trimmed texts and returns the first match. When there is none the test is
        // marked as failed and an empty feature is returned, so the caller still runs on.
        TMapXLayer* record = Layer(Table);
        for (const engine::Feature& f : record->Layer->AllFeatures())
            if (record->GetDataset()->Value(f, QStringLiteral("obj_id")).trimmed() == Id)
                return f;
        ADD_FAILURE() << "no " << Id.toStdString() << " in " << Table.toStdString();
        return {};
    }

    // Quarter Q, plot P and land use U entered as the scenario of the catalogue does.
    void EnterQuarterPlotAndLandUse()
    {
        // A clockwise square of 100 by 100 m, that is 10000 square metres or 1 ha. The Ok queued
        // next answers the question about its area, which comes up for the quarter alone.
        const engine::Feature q = Draw({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
        Messages.Answer(platform::MessageButton::Ok);
        Edit<TFormCadEditKvartal>([](TFormCadEditKvartal& e) {
            // The editor of a new object shows a placeholder instead of a number; cancelling it
            // uses up none, as the refusal test confirms.
            EXPECT_EQ(e.EditObjID->text(), QStringLiteral("<новое>"));
            testsupport::TypeText(e.EditInfo, QStringLiteral("Квартал тест"));
        });
        Carry({q}, 0);
        ASSERT_EQ(Dialogs.Pending(), 0);
        // The plot below takes its parent from here, so there is no point in going on if the
        // quarter did not become current.
        ASSERT_EQ(CatalogueParents(*Window).FParentKvartalId, QStringLiteral("1"));

        // 30 by 20 m inside the quarter: area 600, perimeter 100. The editor must already show
        // quarter 1 as its parent.
        const engine::Feature p = Draw({{10, 10}, {10, 30}, {40, 30}, {40, 10}});
        Edit<TFormCadEditDilanka>([](TFormCadEditDilanka& e) {
            EXPECT_EQ(e.EditParentID->text(), QStringLiteral("1"));
            e.EditFio->setText(QStringLiteral("Замовник 1"));
            e.EditAddress->setText(QStringLiteral("вул. Тестова, 1"));
            e.EditShifr->setText(QStringLiteral("01.01"));
            e.EditCI->setText(QStringLiteral("02.01"));
        });
        Carry({p}, 1);
        ASSERT_EQ(Dialogs.Pending(), 0);

        // The left half of the plot, 15 by 20 m, drawn counter-clockwise while the plot is
        // clockwise. It is kept in the member U because other tests carry or select the same
        // object again.
        U = Draw({{10, 10}, {25, 10}, {25, 30}, {10, 30}});
        Edit<TFormCadEditUgodie>([](TFormCadEditUgodie& e) {
            EXPECT_EQ(e.EditParentID->text(), QStringLiteral("2"));
            e.EditCode->setText(QStringLiteral("001.01"));
        });
        Carry({U}, 2);
        ASSERT_EQ(Dialogs.Pending(), 0);
    }

    editortest::RememberedValuesScope Remembered;
    // Each scope is given the variable's present value, so it changes nothing at the start and
    // just puts the value back when the fixture is destroyed.
    ValueScope<int> KindIndex{TFormCadEditGetType::RememberedIndex, TFormCadEditGetType::RememberedIndex};
    ValueScope<QString> Suffix{CatalogueSuffix, CatalogueSuffix};
    testsupport::DialogScripts Dialogs;
    // Editor scripts waiting for the next Trigger, which moves them behind the kind dialog and
    // empties the list.
    QList<testsupport::DialogScripts::Script> EditorScripts;
    std::unique_ptr<TFormMain> Form;
    // Not owned here: the window belongs to Form and goes with it.
    TFormMainMap* Window = nullptr;
    QString CatalogueFolder;
    int Windows = 0;
    engine::Feature U;
};

// Follows the three objects from the drawing to the files: numbers 1, 2 and 3 in the order of
// entry, each parent_id naming the object entered before, measures computed from the outline, and
// the style each table gives.
TEST_F(CatalogueEntryTest, QuarterPlotAndLandUseAreNumberedLinkedAndMeasured)
{
    EnterQuarterPlotAndLandUse();
    const QList<platform::ShownMessage> questions = Messages.OfKind(MessageKind::Question);
    // Exactly one question for three objects: the plot and the land use are entered without being
    // asked about.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(
        questions[0].Text,
        QStringLiteral("Занести участок в базу площадью:\rОригинальной  1 га\rРасчетной  1.0000 га\r?"));
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty()) << Texts(MessageKind::Warning).join('|').toStdString();
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join('|').toStdString();

    const QList<Row> quarters = Rows(QStringLiteral("kvartal_cdb"));
    ASSERT_EQ(quarters.size(), 1);
    EXPECT_EQ(quarters[0]["obj_id"], QStringLiteral("1"));
    // A quarter has no parent, which is stored as "0" and not as an empty value.
    EXPECT_EQ(quarters[0]["parent_id"], QStringLiteral("0"));
    EXPECT_EQ(quarters[0]["info"], QStringLiteral("Квартал тест"));
    // Areas are stored in square metres with four decimals and perimeters in metres with two: 100
    // * 100 and 4 * 100 here.
    EXPECT_EQ(quarters[0]["obj_sq"], QStringLiteral("10000.0000"));
    EXPECT_EQ(quarters[0]["obj_perim"], QStringLiteral("400.00"));
    const engine::Style quarterStyle = ById(QStringLiteral("kvartal_cdb"), QStringLiteral("1")).Style();
    EXPECT_EQ(quarterStyle.RegionBorderStyle(), 1);
    EXPECT_EQ(quarterStyle.RegionBorderColor(), 0);
    // The drawn pattern was 2, so 0 shows that a quarter loses its fill and keeps just a border.
    EXPECT_EQ(quarterStyle.RegionPattern(), 0);

    const QList<Row> plots = Rows(QStringLiteral("dilanka_cdb"));
    ASSERT_EQ(plots.size(), 1);
    EXPECT_EQ(plots[0]["obj_id"], QStringLiteral("2"));
    EXPECT_EQ(plots[0]["parent_id"], QStringLiteral("1"));
    EXPECT_EQ(plots[0]["erase_id"], QStringLiteral("0"));
    EXPECT_EQ(plots[0]["fio"], QStringLiteral("Замовник 1"));
    EXPECT_EQ(plots[0]["address"], QStringLiteral("вул. Тестова, 1"));
    EXPECT_EQ(plots[0]["code_shifr"], QStringLiteral("01.01"));
    EXPECT_EQ(plots[0]["code_ci"], QStringLiteral("02.01"));
    // The script left this field alone; an empty entry is stored as one space, as is the land
    // use's info below.
    EXPECT_EQ(plots[0]["cadnum"], QStringLiteral(" "));
    EXPECT_EQ(plots[0]["obj_sq"], QStringLiteral("600.0000"));
    EXPECT_EQ(plots[0]["obj_perim"], QStringLiteral("100.00"));

    const QList<Row> landUses = Rows(QStringLiteral("ugodie_cdb"));
    ASSERT_EQ(landUses.size(), 1);
    EXPECT_EQ(landUses[0]["obj_id"], QStringLiteral("3"));
    EXPECT_EQ(landUses[0]["parent_id"], QStringLiteral("2"));
    EXPECT_EQ(landUses[0]["code_6zem"], QStringLiteral("001.01"));
    EXPECT_EQ(landUses[0]["info"], QStringLiteral(" "));
    EXPECT_EQ(landUses[0]["obj_sq"], QStringLiteral("300.0000"));
    EXPECT_EQ(landUses[0]["obj_perim"], QStringLiteral("70.00"));
    // The land use keeps its counter-clockwise order (against its clockwise plot) and its fill.
    const auto rings = editortest::GdalRings(Layer(QStringLiteral("ugodie_cdb"))->Layer->FileSpec());
    ASSERT_EQ(rings.size(), 1);
    ASSERT_EQ(rings[0].size(), 1);
    const QList<QPointF> expected = {{10, 10}, {25, 10}, {25, 30}, {10, 30}, {10, 10}};
    QList<QPointF> ring = rings[0][0];
    ASSERT_EQ(ring.size(), expected.size());
    // The stored ring may start at another vertex; compare from the first drawn one.
    const int start = int(std::find(ring.begin(), ring.end() - 1, expected[0]) - ring.begin());
    ring.removeLast();
    std::rotate(ring.begin(), ring.begin() + start, ring.end());
    ring << ring.first();
    EXPECT_EQ(ring, expected);
    const engine::Style landUseStyle = ById(QStringLiteral("ugodie_cdb"), QStringLiteral("3")).Style();
    // Unlike the quarter, the land use keeps pattern and colour as drawn; its border is black.
    EXPECT_EQ(landUseStyle.RegionPattern(), 2);
    EXPECT_EQ(landUseStyle.RegionColor(), 0x00FF00);
    EXPECT_EQ(landUseStyle.RegionBorderColor(), 0);

    // The counter: one point at (0, 0) holding the last number.
    const GdalTable counter = ReadWithGdal(CatalogueFolder + QStringLiteral("/cadastre.tab"));
    ASSERT_EQ(counter.Rows.size(), 1);
    EXPECT_EQ(counter.Rows[0].value(0), QStringLiteral("3"));
    ASSERT_EQ(counter.Points.size(), 1);
    EXPECT_EQ(counter.Points[0], QPointF(0, 0));
    EXPECT_EQ(CatalogueParents(*Window).FParentDilankaId, QStringLiteral("2"));
    // Entering plot 2 also makes it the current parent for erased parts, so both ids hold the same
    // number.
    EXPECT_EQ(CatalogueParents(*Window).FParentEraseId, QStringLiteral("2"));
    EXPECT_EQ(CatalogueParents(*Window).FParentUgodieId, QStringLiteral("3"));
    // The drawn objects stay where they were.
    EXPECT_EQ(Draft()->Layer->FeatureCount(), 3);
}

// Each refusal or cancellation is compared with the state after the three regular entries, so a
// leftover from one case would also fail those after it.
TEST_F(CatalogueEntryTest, RefusedCarriesChangeNothing)
{
    EnterQuarterPlotAndLandUse();
    Messages.Clear();
    const QList<Row> landUses = Rows(QStringLiteral("ugodie_cdb"));
    const QList<Row> plots = Rows(QStringLiteral("dilanka_cdb"));
    const QList<Row> quarters = Rows(QStringLiteral("kvartal_cdb"));
    // Besides rows and counter it checks that no dialog script is left over, meaning that each
    // dialog the case expected did open.
    auto unchanged = [&] {
        EXPECT_EQ(Rows(QStringLiteral("ugodie_cdb")), landUses);
        EXPECT_EQ(Rows(QStringLiteral("dilanka_cdb")), plots);
        EXPECT_EQ(Rows(QStringLiteral("kvartal_cdb")), quarters);
        EXPECT_EQ(Counter(), QStringLiteral("3"));
        EXPECT_EQ(Dialogs.Pending(), 0);
    };

    // The same land use again: Abort adds nothing.
    Messages.Answer(platform::MessageButton::Abort);
    // No editor is queued, because Abort must end the command before one opens.
    Carry({U}, 2);
    EXPECT_EQ(Texts(MessageKind::Question),
              QStringList{QStringLiteral("Объект уже существуют в базе кадастра.")});
    unchanged();
    // Ignore copies it again (the editor shows it beside the first); cancelling removes the copy.
    Messages.Clear();
    Messages.Answer(platform::MessageButton::Ignore);
    int duringEdit = 0;
    Edit<TFormCadEditUgodie>(
        [&](TFormCadEditUgodie&) { duringEdit = Layer(QStringLiteral("ugodie_cdb"))->Layer->FeatureCount(); },
        false);
    Carry({U}, 2);
    EXPECT_EQ(duringEdit, 2);
    unchanged();

    struct TCase {
        const char* Name;
        Corners Points;
        const char* Question;
    };
    // Each outline trips one check alone. The first keeps to two decimals but has two vertices
    // 0.05 m apart; the second has its vertices far apart but an x of 1000.005, which needs a
    // third decimal.
    const TCase cases[] = {
        {"vertices 5 cm apart",
         {{200, 200}, {200, 200.05}, {200, 300}, {300, 300}, {300, 200}},
         "Один из объектов содержит дубликаты точек."},
        {"an unrounded vertex",
         {{1000.005, 0}, {1000.005, 50}, {1050, 50}, {1050, 0}},
         "Участок имеет неокругленные точки."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.Clear();
        const engine::Feature plot = Draw(c.Points);
        Messages.Answer(platform::MessageButton::Abort);
        Carry({plot}, 1);
        // The list must hold this one question, so a second check asking as well would be noticed.
        EXPECT_EQ(Texts(MessageKind::Question), QStringList{QString::fromUtf8(c.Question)});
        unchanged();
    }
    // With the duplicate search off the close vertices are not asked about; the plot editor
    // cancelled leaves nothing.
    {
        // The inner block limits the changed setting to this one case; it is back before the
        // polyline is tried.
        ValueScope<bool> off(CadastreSettings.CadastreFindDublicates, false);
        Messages.Clear();
        const engine::Feature plot = Draw(cases[0].Points);
        // The editor does open this time, which is the proof that the close vertices were let
        // through. Cancelling it keeps the tables as they were.
        Edit<TFormCadEditDilanka>({}, false);
        Carry({plot}, 1);
        EXPECT_TRUE(Texts(MessageKind::Question).isEmpty());
        unchanged();
    }

    // A polyline with a polygon.
    Messages.Clear();
    const engine::Feature polygon = Draw({{500, 500}, {500, 600}, {600, 600}, {600, 500}});
    const engine::Feature line = Draw({{500, 500}, {700, 700}}, false);
    // Select and Trigger are used in place of Carry because the refusal comes before the kind
    // dialog; an answer queued for that dialog would stay pending.
    Select(Draft(), {polygon, line});
    const QStringList shownBefore = Dialogs.Shown;
    Trigger("ACT_CAD_ADDOBJ");
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Добавлять можно только многоугольники.")});
    EXPECT_EQ(Dialogs.Shown, shownBefore);
    unchanged();

    // Cancelling the quarter editor removes the copy; the counter stays.
    Messages.Clear();
    // The polygon is 100 by 100 m like the first quarter, so the area question comes again and
    // needs its Ok before the editor opens.
    Messages.Answer(platform::MessageButton::Ok);
    Edit<TFormCadEditKvartal>({}, false);
    Carry({polygon}, 0);
    // Counted in the open layer as well, since unchanged() looks at the files.
    EXPECT_EQ(Layer(QStringLiteral("kvartal_cdb"))->Layer->FeatureCount(), 1);
    unchanged();
    // A cancelled quarter must not become the current one either.
    EXPECT_EQ(CatalogueParents(*Window).FParentKvartalId, QStringLiteral("1"));

    // Without dilanka_cdb the plot table is named.
    // Closed without saving its changes.
    Messages.Clear();
    // The No answers the question about saving on closing. The messages are cleared again
    // afterwards so that the warning below is judged alone.
    Messages.Answer(platform::MessageButton::No);
    Window->CloseLayers({QStringLiteral("dilanka_cdb")}, true);
    Messages.Clear();
    ASSERT_EQ(Layer(QStringLiteral("dilanka_cdb")), nullptr);
    Carry({polygon}, 1);
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{QStringLiteral("Слой \"dilanka_cdb\" не загружен.")});
    // unchanged() can't be used here: it reads dilanka_cdb through its layer, which is now closed.
    // The counter and the quarters are checked one by one instead.
    EXPECT_EQ(Counter(), QStringLiteral("3"));
    EXPECT_EQ(Rows(QStringLiteral("kvartal_cdb")), quarters);
}

// The current parents belong to a window and not to the catalogue: a second window on the same
// files starts without a plot, although plot 2 is stored there, and a land use is refused.
TEST_F(CatalogueEntryTest, ANewWindowHasNoCurrentPlot)
{
    EnterQuarterPlotAndLandUse();
    Messages.Clear();
    // From here on Draw, Carry and Rows work on the new window, whose drawing layer is empty.
    Window = OpenWindow();
    ASSERT_NE(Window, nullptr);
    EXPECT_TRUE(CatalogueParents(*Window).FParentDilankaId.isEmpty());
    const engine::Feature landUse = Draw({{30, 10}, {40, 10}, {40, 30}, {30, 30}});
    // No editor is queued, since the missing plot has to be noticed before one opens.
    Carry({landUse}, 2);
    EXPECT_EQ(
        Texts(MessageKind::Warning),
        QStringList{QStringLiteral("В процессе оформления потерян код участка.\r\rРешение: выделите его "
                                   "в кадастровом каталоге и выполните меню:\rКадастр/Сохранить участок")});
    EXPECT_EQ(Rows(QStringLiteral("ugodie_cdb")).size(), 1);
    EXPECT_EQ(Counter(), QStringLiteral("3"));
}

// One sequence in which each part builds on the numbers before it: plots 4 to 6 carried together,
// plot 7 numbered in place, then the current plot changed by saving, selected, and finally lost.
TEST_F(CatalogueEntryTest, SeveralPlotsTakeOneEditorAndTheDefineSaveAndSelectActions)
{
    EnterQuarterPlotAndLandUse();
    Messages.Clear();
    const QList<engine::Feature> three = {Draw({{50, 50}, {50, 60}, {60, 60}, {60, 50}}),
                                          Draw({{60, 50}, {60, 60}, {70, 60}, {70, 50}}),
                                          Draw({{70, 50}, {70, 60}, {80, 60}, {80, 50}})};
    int editors = 0;
    // A single script for three plots: a second editor would find none waiting, and the counter
    // shows that just one opened. What is typed in it goes to all three plots.
    Edit<TFormCadEditDilanka>([&](TFormCadEditDilanka& e) {
        ++editors;
        e.EditFio->setText(QStringLiteral("Замовник 3"));
    });
    Carry(three, 1);
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{QStringLiteral("Участки заносятся по одному.")});
    QList<Row> plots = Rows(QStringLiteral("dilanka_cdb"));
    ASSERT_EQ(plots.size(), 4);
    // Row 0 is plot 2 from the scenario, so the new plots are rows 1 to 3 with the numbers 4 to 6.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plots[i]["obj_id"], QString::number(3 + i));
        EXPECT_EQ(plots[i]["parent_id"], QStringLiteral("1"));
        EXPECT_EQ(plots[i]["fio"], QStringLiteral("Замовник 3"));
        EXPECT_EQ(plots[i]["obj_sq"], QStringLiteral("100.0000"));
    }
    EXPECT_EQ(Counter(), QStringLiteral("6"));
    // Of several plots the last one entered becomes current.
    EXPECT_EQ(CatalogueParents(*Window).FParentDilankaId, QStringLiteral("6"));

    // "Определить участок" on numbered plots.
    Messages.Clear();
    // Plot 4 has its number already, so there is nothing to define; no editor is queued for it.
    Select(Layer(QStringLiteral("dilanka_cdb")), {ById(QStringLiteral("dilanka_cdb"), QStringLiteral("4"))});
    Trigger("ACT_CAD_DILANKA_CREATE");
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral(
                  "Среди выделенных нет многоугольников или неопределенных кадастровых объектов.")});
    // On an unnumbered copy (made by hand in the plot table) it numbers it.
    Messages.Clear();
    // The region goes straight into the plot table, past the carrying command, so it has neither a
    // number nor a parent.
    Window->BeginUpdate();
    const engine::Feature bare = Layer(QStringLiteral("dilanka_cdb"))
                                     ->Layer->AddFeature(Window->Map().FeatureFactory().CreateRegion(
                                         [] {
                                             engine::Parts parts;
                                             parts.Add(editortest::ClockwiseRect(80, 50, 90, 60));
                                             return parts;
                                         }(),
                                         engine::Style()));
    Window->EndUpdate();
    // A numbered plot is selected along with the bare one. It must be passed over: the counter
    // goes from 6 to 7, not to 8, and one editor is enough.
    Select(Layer(QStringLiteral("dilanka_cdb")),
           {bare, ById(QStringLiteral("dilanka_cdb"), QStringLiteral("5"))});
    Edit<TFormCadEditDilanka>([](TFormCadEditDilanka& e) {
        EXPECT_EQ(e.EditParentID->text(), QStringLiteral("1"));
        e.EditFio->setText(QStringLiteral("Замовник 4"));
    });
    Trigger("ACT_CAD_DILANKA_CREATE");
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty());
    plots = Rows(QStringLiteral("dilanka_cdb"));
    ASSERT_EQ(plots.size(), 5);
    EXPECT_EQ(plots[4]["obj_id"], QStringLiteral("7"));
    EXPECT_EQ(plots[4]["parent_id"], QStringLiteral("1"));
    EXPECT_EQ(plots[4]["fio"], QStringLiteral("Замовник 4"));
    EXPECT_EQ(Counter(), QStringLiteral("7"));
    EXPECT_EQ(CatalogueParents(*Window).FParentDilankaId, QStringLiteral("7"));

    // "Сохранить участок" on a quarter, then on plot 2.
    Messages.Clear();
    // The quarter is the wrong layer for saving a plot, so plot 7 stays current. The same
    // selection then serves for saving the quarter, where it is the right one.
    Select(Layer(QStringLiteral("kvartal_cdb")), {ById(QStringLiteral("kvartal_cdb"), QStringLiteral("1"))});
    Trigger("ACT_CAD_DILANKA_SAVE");
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Выделите участок на слое \"dilanka_cdb\".")});
    EXPECT_EQ(CatalogueParents(*Window).FParentDilankaId, QStringLiteral("7"));
    Trigger("ACT_CAD_KVARTAL_SAVE");
    EXPECT_EQ(CatalogueParents(*Window).FParentKvartalId, QStringLiteral("1"));
    Select(Layer(QStringLiteral("dilanka_cdb")), {ById(QStringLiteral("dilanka_cdb"), QStringLiteral("2"))});
    Trigger("ACT_CAD_DILANKA_SAVE");
    EXPECT_EQ(CatalogueParents(*Window).FParentDilankaId, QStringLiteral("2"));

    // "Выделить рабочий участок": plot 2 selected alone; a missing plot 7 is told.
    Select(Layer(QStringLiteral("kvartal_cdb")), {ById(QStringLiteral("kvartal_cdb"), QStringLiteral("1"))});
    Messages.Clear();
    Trigger("ACT_CAD_WORKDIL_SELECT");
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty());
    EXPECT_EQ(Window->GetSelectedLayerName(), QStringLiteral("dilanka_cdb"));
    EXPECT_EQ(Layer(QStringLiteral("kvartal_cdb"))->Layer->Selection().Count(), 0);
    const engine::Selection& selected = Layer(QStringLiteral("dilanka_cdb"))->Layer->Selection();
    // Item counts from 1, so the count must be known to be 1 before Item(1) is read.
    ASSERT_EQ(selected.Count(), 1);
    EXPECT_EQ(selected.Item(1).FeatureKey(),
              ById(QStringLiteral("dilanka_cdb"), QStringLiteral("2")).FeatureKey());

    // The id is set by hand and its plot is then deleted, which leaves the window pointing at a
    // plot that no longer exists.
    CatalogueParents(*Window).FParentDilankaId = QStringLiteral("7");
    Window->BeginUpdate();
    Layer(QStringLiteral("dilanka_cdb"))
        ->Layer->DeleteFeature(ById(QStringLiteral("dilanka_cdb"), QStringLiteral("7")));
    Window->EndUpdate();
    Messages.Clear();
    Trigger("ACT_CAD_WORKDIL_SELECT");
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Рабочий участок с ID 7 на слое не найден.")});
    // The failed search also drops the earlier selection of plot 2, so no other plot can be taken
    // for the working one.
    EXPECT_EQ(Window->GetSelectedLayerName(), QStringLiteral("(нет)"));
}

// Catalogue object information, the plot summary and the land-use balance on the objects entered.
class CatalogueReportTest : public CatalogueEntryTest {
protected:
    // Sets fields of a stored object (values as texts) through its row.
    void SetValues(const QString& Table, engine::Feature Object, const QMap<QString, QString>& Values)
    {
        // The whole row is read, the named fields are replaced and the row is written back, so
        // fields that are not named keep their values.
        engine::RowValues row = Layer(Table)->GetDataset()->RowValues(Object);
        for (auto it = Values.begin(); it != Values.end(); ++it)
            row.Item(it.key()).SetValue(it.value());
        Window->BeginUpdate();
        Object.Update(row);
        Window->EndUpdate();
    }
    // Adds a point to Table with the given values.
    void AddPoint(const QString& Table, double X, double Y, const QMap<QString, QString>& Values)
    {
        // Used where a table's row values matter and its geometry does not. The object is fetched
        // again by its key before its fields are set.
        Window->BeginUpdate();
        const engine::Feature made = Layer(Table)->Layer->AddFeature(
            Window->Map().FeatureFactory().CreateSymbol(engine::Point(X, Y), engine::Style()));
        Window->EndUpdate();
        SetValues(Table, Layer(Table)->Layer->GetFeatureByID(made.FeatureKey()), Values);
    }
    engine::Feature AddRegion(const QString& Table, const engine::Points& Ring,
                              const QMap<QString, QString>& Values)
    {
        // Adds the object past the catalogue's commands: the numbers are those given in Values and
        // the counter stays as it is. The object is fetched again at the end, so the caller gets
        // it with its values written.
        engine::Parts parts;
        parts.Add(Ring);
        Window->BeginUpdate();
        const engine::Feature made = Layer(Table)->Layer->AddFeature(
            Window->Map().FeatureFactory().CreateRegion(parts, engine::Style()));
        Window->EndUpdate();
        const engine::Feature stored = Layer(Table)->Layer->GetFeatureByID(made.FeatureKey());
        SetValues(Table, stored, Values);
        return Layer(Table)->Layer->GetFeatureByID(made.FeatureKey());
    }
    engine::Feature Plot(const QString& Id) { return ById(QStringLiteral("dilanka_cdb"), Id); }
    void SelectPlots(const QList<engine::Feature>& Plots)
    {
        Select(Layer(QStringLiteral("dilanka_cdb")), Plots);
    }
    // The first information message, or an empty string when there was none.
    QString Info() const { return Texts(MessageKind::Information).value(0); }
    // The lines of the next text viewer, with its caption.
    void ExpectViewer(const QString& Caption, QStringList& Lines)
    {
        // The caption is copied but Lines is held by reference: the caller's list must outlive the
        // viewer, and it is filled only when the viewer opens.
        Dialogs.Then([Caption, &Lines](QDialog& d) {
            auto* viewer = dynamic_cast<TFormDlgEditFile*>(&d);
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->windowTitle(), Caption);
            Lines = viewer->Lines();
            d.reject();
        });
    }
};

// Opens the editor for a plot, a conditional plot and a land use, from the main window and from
// the map's pop-up menu, then tries two objects that must be refused.
TEST_F(CatalogueReportTest, ObjectInformationOpensTheEditorOfTheObjectsTable)
{
    EnterQuarterPlotAndLandUse();
    Messages.Clear();
    const QList<Row> plots = Rows(QStringLiteral("dilanka_cdb"));

    // An ordinary plot; cancel writes nothing.
    SelectPlots({Plot(QStringLiteral("2"))});
    Dialogs.Then([](QDialog& d) {
        auto* editor = dynamic_cast<TFormCadEditDilanka*>(&d);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(d.windowTitle(), QStringLiteral(":: Участок"));
        EXPECT_EQ(editor->EditObjID->text(), QStringLiteral("2"));
        EXPECT_EQ(editor->EditAddress->text(), QStringLiteral("вул. Тестова, 1"));
        // The text is changed before cancelling, so an editor that wrote its fields anyway would
        // show up in the comparison below.
        editor->EditAddress->setText(QStringLiteral("інша"));
        editor->BCancel->click();
    });
    Trigger("ACT_CAD_INFO");
    EXPECT_EQ(Rows(QStringLiteral("dilanka_cdb")), plots);

    // A changed outline keeps its stored area until "Обновить с геометрии объекта"; the write keeps
    // the number. The map window's pop-up command opens the same editor.
    engine::Feature plot = Plot(QStringLiteral("2"));
    engine::Parts larger;
    // The outline grows from 30 by 20 to 30 by 30 m: area 900 and perimeter 120, while the row
    // still says 600 and 100.
    larger.Add(editortest::ClockwiseRect(10, 10, 40, 40));
    Window->BeginUpdate();
    plot.Update(Window->Map().FeatureFactory().CreateRegion(larger, engine::Style()));
    Window->EndUpdate();
    SelectPlots({Plot(QStringLiteral("2"))});
    // The pass without the refresh has to come first: once the new measures are written, the old
    // ones could no longer be seen to survive a save.
    for (bool refresh : {false, true}) {
        SCOPED_TRACE(refresh);
        Dialogs.Then([refresh](QDialog& d) {
            auto* editor = dynamic_cast<TFormCadEditDilanka*>(&d);
            ASSERT_NE(editor, nullptr);
            if (refresh)
                editor->BRefreshSq->click();
            editor->BOk->click();
        });
        // The pop-up menu is prepared first, because the visibility and state of its command are
        // checked right after.
        Window->PopupMenuMapPopup();
        QAction* popup = Window->Action(QStringLiteral("ACT_OBJ_CAD"));
        ASSERT_TRUE(popup->isVisible() && popup->isEnabled());
        popup->trigger();
        EXPECT_EQ(Dialogs.Pending(), 0);
        const Row row = Rows(QStringLiteral("dilanka_cdb")).value(0);
        EXPECT_EQ(row["obj_id"], QStringLiteral("2"));
        EXPECT_EQ(row["obj_sq"], refresh ? QStringLiteral("900.0000") : QStringLiteral("600.0000"));
        EXPECT_EQ(row["obj_perim"], refresh ? QStringLiteral("120.00") : QStringLiteral("100.00"));
    }

    // A conditional plot (erase_id 12) opens its own editor.
    const engine::Feature carved =
        AddRegion(QStringLiteral("dilanka_cdb"), editortest::ClockwiseRect(12, 12, 14, 14),
                  {{QStringLiteral("obj_id"), QStringLiteral("20")},
                   {QStringLiteral("erase_id"), QStringLiteral("12")}});
    SelectPlots({carved});
    Dialogs.Then([](QDialog& d) {
        EXPECT_NE(dynamic_cast<TFormCadEditDilankaUmovna*>(&d), nullptr);
        EXPECT_EQ(d.windowTitle(), QStringLiteral(":: Условный участок"));
        d.reject();
    });
    Trigger("ACT_CAD_INFO");
    EXPECT_EQ(Dialogs.Pending(), 0);

    // The land use with its own editor.
    Select(Layer(QStringLiteral("ugodie_cdb")), {ById(QStringLiteral("ugodie_cdb"), QStringLiteral("3"))});
    Dialogs.Then([](QDialog& d) {
        auto* editor = dynamic_cast<TFormCadEditUgodie*>(&d);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->EditCode->text(), QStringLiteral("001.01"));
        d.reject();
    });
    Trigger("ACT_CAD_INFO");
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_TRUE(Messages.Shown.isEmpty()) << Messages.Shown.value(0).Text.toStdString();

    // Refusals: a drawing, an unnumbered catalogue polygon.
    struct TRefusal {
        TMapXLayer* Record;
        engine::Feature Object;
        QString Warning;
    };
    // In a catalogue table but without an obj_id, which is a different refusal from the drawn
    // object that lies in no catalogue table.
    const engine::Feature bare =
        AddRegion(QStringLiteral("kvartal_cdb"), editortest::ClockwiseRect(300, 300, 310, 310), {});
    const TRefusal refusals[] = {
        {Draft(), U, QStringLiteral("Выделите объект из кадастрового каталога.")},
        {Layer(QStringLiteral("kvartal_cdb")), bare,
         QStringLiteral("Выделенный объект не содержит кадастровой информации.")},
    };
    for (const TRefusal& r : refusals) {
        SCOPED_TRACE(r.Warning.toStdString());
        Messages.Clear();
        Select(r.Record, {r.Object});
        Trigger("ACT_CAD_INFO");
        EXPECT_EQ(Texts(MessageKind::Warning), QStringList{r.Warning});
        EXPECT_EQ(Dialogs.Pending(), 0);
    }
}

TEST_F(CatalogueReportTest, AReadOnlyCatalogueOpensItsObjectsViewOnly)
{
    EnterQuarterPlotAndLandUse();
    Messages.Clear();
    // The flag is set on the layer record just before the command, so the editor has to take its
    // mode from the record when it opens.
    Layer(QStringLiteral("dilanka_cdb"))->ReadOnly = true;
    SelectPlots({Plot(QStringLiteral("2"))});
    Dialogs.Then([](QDialog& d) {
        auto* editor = dynamic_cast<TFormCadEditDilanka*>(&d);
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->FViewOnly);
        EXPECT_TRUE(editor->EditAddress->isReadOnly());
        d.reject();
    });
    Trigger("ACT_CAD_INFO");
    EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(CatalogueReportTest, PlotSummaryTellsWhatBelongsToThePlot)
{
    EnterQuarterPlotAndLandUse();
    // Numbered points of the plot, its quarter and its land use.
    for (const char* parent : {"2", "1", "3"})
        AddPoint(QStringLiteral("tohki_cdb"), 10, 10,
                 {{QStringLiteral("parent_id"), QString::fromLatin1(parent)}});
    Messages.Clear();
    SelectPlots({Plot(QStringLiteral("2"))});
    Trigger("ACT_CAD_FULLINFO");
    EXPECT_EQ(Info(), QStringLiteral(
                          "Информация об участке:\r\rУчасток::\rВ наличие: Да\rАдрес: \"вул. Тестова, "
                          "1\"\rШифр рядка: \"01.01\"\rЦел.исп.: \"02.01\"\rНумерация: Есть\r\rКвартал::\rВ "
                          "наличие: Да\rНумерация: Есть\r\rУгодья::\rВ наличие: Да\r1) код: \"001.01\"; "
                          "Нумерация: Есть\r\rСмежники::\rВ наличие: Нет\r\rОграничения: 0"));
    EXPECT_EQ(CatalogueSuffix, QStringLiteral("_cdb"));

    // An empty address; an owner drawn in six rows is listed once.
    SetValues(QStringLiteral("dilanka_cdb"), Plot(QStringLiteral("2")),
              {{QStringLiteral("address"), QString()}});
    // Six rows share obj_id 8 and parent_id 2, and the summary must merge them into one entry. The
    // letters from L_1 and L_2 are joined to "АБ".
    for (int part = 0; part < 6; ++part)
        AddPoint(QStringLiteral("smezhiniki_cdb"), 20 + part, 10,
                 {{QStringLiteral("obj_id"), QStringLiteral("8")},
                  {QStringLiteral("parent_id"), QStringLiteral("2")},
                  {QStringLiteral("name"), QStringLiteral("Сусід")},
                  {QStringLiteral("L_1"), QStringLiteral("А")},
                  {QStringLiteral("L_2"), QStringLiteral("Б")}});
    Messages.Clear();
    SelectPlots({Plot(QStringLiteral("2"))});
    Trigger("ACT_CAD_FULLINFO");
    // An empty address is written as the bare word "Нет", with no quotation marks around it.
    EXPECT_TRUE(Info().contains(QStringLiteral("\rАдрес: Нет\r"))) << Info().toStdString();
    EXPECT_TRUE(Info().contains(QStringLiteral(
        "\r\rСмежники::\rВ наличие: Да\r1) Название: \"Сусід\"; Буквы: \"АБ\"\r\rОграничения: 0")))
        << Info().toStdString();

    // The quarter selected; the numbering layer closed.
    Messages.Clear();
    Select(Layer(QStringLiteral("kvartal_cdb")), {ById(QStringLiteral("kvartal_cdb"), QStringLiteral("1"))});
    Trigger("ACT_CAD_FULLINFO");
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Выделите участок на слое \"dilanka_cdb\" или \"dilanka\".")});
    Messages.Clear();
    // Refuses saving on closing, as the points added above are still unsaved changes of the table.
    Messages.Answer(platform::MessageButton::No);
    Window->CloseLayers({QStringLiteral("tohki_cdb")}, true);
    ASSERT_EQ(Layer(QStringLiteral("tohki_cdb")), nullptr);
    Messages.Clear();
    SelectPlots({Plot(QStringLiteral("2"))});
    Trigger("ACT_CAD_FULLINFO");
    EXPECT_EQ(Texts(MessageKind::Warning), QStringList{QStringLiteral("Не найден слой \"tohki_cdb\"")});
    EXPECT_TRUE(Texts(MessageKind::Information).isEmpty());
}

TEST_F(CatalogueReportTest, LandUseBalanceInHectaresFromTheGeometry)
{
    EnterQuarterPlotAndLandUse();
    Messages.Clear();
    QStringList lines;
    ExpectViewer(QStringLiteral("Баланс площадей"), lines);
    SelectPlots({Plot(QStringLiteral("2"))});
    Trigger("ACT_CAD_BALANS");
    EXPECT_EQ(Dialogs.Pending(), 0);
    // The land use has 300 square metres, 0.0300 ha, and the plot 600, 0.0600 ha. Each plot's
    // block ends with an empty line.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("S угодья 1, га = 0.0300"),
                                  QStringLiteral("S всех угодий, га = 0.0300"),
                                  QStringLiteral("S участка, га = 0.0600"), QString()}));
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // Plot 30 of 0.2000 ha with land uses of 0.1234 and 0.0500 ha; a plot without a number between.
    const engine::Feature plot30 =
        AddRegion(QStringLiteral("dilanka_cdb"), editortest::ClockwiseRect(200, 0, 240, 50),
                  {{QStringLiteral("obj_id"), QStringLiteral("30")}});
    // 12.34 by 100 m make 0.1234 ha. The strip reaches beyond the plot, which ends at y = 50, and
    // still counts in full: it belongs to the plot by parent_id, not by position.
    AddRegion(QStringLiteral("ugodie_cdb"), editortest::ClockwiseRect(200, 0, 212.34, 100),
              {{QStringLiteral("obj_id"), QStringLiteral("31")},
               {QStringLiteral("parent_id"), QStringLiteral("30")}});
    AddRegion(QStringLiteral("ugodie_cdb"), editortest::ClockwiseRect(220, 0, 230, 50),
              {{QStringLiteral("obj_id"), QStringLiteral("32")},
               {QStringLiteral("parent_id"), QStringLiteral("30")}});
    const engine::Feature bare =
        AddRegion(QStringLiteral("dilanka_cdb"), editortest::ClockwiseRect(300, 0, 310, 10), {});
    // The main window offers the command for one selected plot; several reach the routine itself.
    SelectPlots({Plot(QStringLiteral("2")), bare, plot30});
    ExpectViewer(QStringLiteral("Баланс площадей"), lines);
    // The hook is checked before it is called, since calling an unset one would end the test run.
    ASSERT_TRUE(MapWindowHooks().ShowLandUseBalance);
    MapWindowHooks().ShowLandUseBalance(*Window);
    EXPECT_EQ(
        Texts(MessageKind::Warning),
        QStringList{QStringLiteral("Некоторые объекты из выделенных не являются кадастровыми участками.")});
    // The plot without a number gives one warning and no block, and the plots around it are still
    // reported. The numbering of land uses starts again at 1 for each plot, and 0.1234 + 0.0500
    // gives the 0.1734 of the second.
    EXPECT_EQ(
        lines,
        (QStringList{QStringLiteral("S угодья 1, га = 0.0300"), QStringLiteral("S всех угодий, га = 0.0300"),
                     QStringLiteral("S участка, га = 0.0600"), QString(),
                     QStringLiteral("S угодья 1, га = 0.1234"), QStringLiteral("S угодья 2, га = 0.0500"),
                     QStringLiteral("S всех угодий, га = 0.1734"), QStringLiteral("S участка, га = 0.2000"),
                     QString()}));
    EXPECT_EQ(Dialogs.Pending(), 0);
}
