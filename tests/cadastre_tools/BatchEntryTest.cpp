// "Автоматизация" run through its action in a real main window on a real catalogue: the source
// polygons of "src.tab" entered as quarters, plots and land uses with their adjoiners and
// restrictions, the checks before anything changes, the per-plot workspaces, all read back from the
// files (GDAL; styles through the engine).
#include "cadastre_tools/BatchEntry.h"
#include "BatchEntryTestSupport.h"
#include "cadastre/CatalogueEntry.h"
#include "cadastre/GdalRows.h"
#include "cadastre/RestrictionTables.h"
#include "core/settings/MapGlobal.h"
#include "engine/support/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>

using adjoinertest::Polyline;
using adjoinertest::StoredRow;
using platform::MessageKind;

namespace {

// A 10 by 10 square, so its area is 100 and its perimeter 40. The order of the vertices matters:
// the nodes 1_1 to 1_4 expected in the tests follow it, starting at (0, 0) and going up the west
// side first.
const Polyline Plot = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// Shares the whole east side of Plot, from (10, 10) to (10, 0), which are nodes 1_3 and 1_4 of
// that plot.
const Polyline East = {{10, 0}, {10, 10}, {20, 10}, {20, 0}};
const QString State = QStringLiteral("землі державної власності не надані у власність чи користування");

// Keeps the vertex order, so a moved copy has the same node numbering. Plot moved by 100 or 200
// lies 90 clear of its neighbour, so no two copies share a side and each gets a single adjoiner.
Polyline Shifted(const Polyline& Ring, double Dx, double Dy)
{
    Polyline moved;
    for (const QPointF& p : Ring)
        moved << p + QPointF(Dx, Dy);
    return moved;
}

} // namespace

class BatchEntryTest : public BatchEntryWindowTest {
protected:
    void SetUp() override
    {
        BatchEntryWindowTest::SetUp();
        // A fatal assertion inside a helper leaves only that helper. The wrapper makes SetUp stop
        // too, instead of going on with a half-opened source table.
        ASSERT_NO_FATAL_FAILURE(Source = OpenSource());
        ASSERT_NE(Source, nullptr);
    }
    // The run through ACT_CAD_AUTO (or the window's command when the main window keeps the action
    // disabled for the selection): the scale question answered Scale, the options form changed by
    // Options and closed with "Начать" (unless Options closes it). Answers whether the action was
    // enabled.
    bool Run(std::function<void(TFormCadAuto&)> Change = {},
             platform::MessageButton Scale = platform::MessageButton::Yes, bool Start = true)
    {
        // Clearing first means the tests read only what this run said. The answer has to be queued
        // before the action is triggered, because the question comes up inside that call.
        Messages.Clear();
        Messages.Answer(Scale);
        // The options form follows the scale question only when the answer is Yes. A handler
        // queued for another answer would stay unused and fail the Pending check at the end.
        if (Scale == platform::MessageButton::Yes)
            Dialogs.Then([Change, Start](QDialog& d) {
                // The cast to a reference throws if some other dialog opens, so a wrong form
                // cannot be taken for the options form.
                auto& form = dynamic_cast<TFormCadAuto&>(d);
                if (Change)
                    Change(form);
                if (Start)
                    form.BOk->click();
                else
                    form.BCancel->click();
            });
        // The enabled state is computed from the current selection, so it must be refreshed after
        // the test has selected its polygons and before isEnabled is read.
        Form->UpdateActionStates();
        QAction* action = Form->Action(QStringLiteral("ACT_CAD_AUTO"));
        const bool enabled = action->isEnabled();
        if (enabled)
            action->trigger();
        else
            MapWindowHooks().RunCadastreAutomation(*W);
        // A handler still pending means the options form did not open. Run therefore checks that
        // the form was reached as well as giving the answer about the action.
        EXPECT_EQ(Dialogs.Pending(), 0);
        return enabled;
    }
    // Switches off point numbering, node marks and side lengths, the steps that fill tohki_cdb,
    // uzly_cdb and dliny_cdb. Tests pass it to Run as it is or call it from their own change to
    // the form.
    static void NoFinishing(TFormCadAuto& F)
    {
        F.CheckBoxNums->setChecked(false);
        F.CheckBoxNodes->setChecked(false);
        F.CheckBoxLens->setChecked(false);
    }
    // One "obj_id/parent_id" per stored row in table order, so "12/11" is object 12 inside object
    // 11. A comparison with it checks the numbering, the nesting and the number of rows at once.
    QStringList Ids(const char* Table) const
    {
        QStringList ids;
        for (const StoredRow& r : Rows(Table))
            ids << r["obj_id"] + QLatin1Char('/') + r["parent_id"];
        return ids;
    }
    // Each adjoiner as "obj_id L_1-L_2 name jur_phiz" from its "nam" row.
    QStringList Owners() const
    {
        QStringList owners;
        // An adjoiner is stored as several rows that share its obj_id. Keeping only the "nam" row
        // gives one entry per adjoiner, so the size of the list is the number of adjoiners.
        for (const StoredRow& r : OfKind(Rows("smezhiniki_cdb"), "nam"))
            owners << r["obj_id"] + QLatin1Char(' ') + r["L_1"] + QLatin1Char('-') + r["L_2"] +
                          QLatin1Char(' ') + r["name"] + QLatin1Char(' ') + r["jur_phiz"];
        return owners;
    }
    // Finds the object by its obj_id, compared as trimmed text, and reads the style from the open
    // layer. An unknown id is recorded as a failure and a default style returned, so the caller
    // carries on and may report further mismatches.
    engine::Style StyleOf(const char* Table, int ObjId) const
    {
        TMapXLayer* layer = Layer(Table);
        for (const engine::Feature& f : layer->Layer->AllFeatures())
            if (layer->GetDataset()->Value(f, QStringLiteral("obj_id")).trimmed() == QString::number(ObjId))
                return f.Style();
        ADD_FAILURE() << "no object " << ObjId << " in " << Table;
        return {};
    }
    TMapXLayer* OpenZoneLayer(const char* Name)
    {
        const QString path =
            CatalogueFolder + QLatin1Char('/') + QString::fromUtf8(Name) + QStringLiteral(".tab");
        // The table must exist on disk before OpenLayers can load it. It is made in the catalogue
        // folder with the zone fields, and Layer then finds it by the bare name, without the
        // folder or ".tab".
        EXPECT_TRUE(CreateTabFile(path, DefaultProjection, ZoneTableFields(), false))
            << LastMessage.toStdString();
        EXPECT_TRUE(W->OpenLayers({path}, false));
        return Layer(Name);
    }
    void AddZone(const char* Table, const Polyline& Ring)
    {
        // The first zone of a kind creates and opens its table; later ones are added to the layer
        // already open.
        if (!Layer(Table))
            OpenZoneLayer(Table);
        AddRow(Table, Region(Ring), {});
    }
    TMapXLayer* Source = nullptr;
};

// The counter of a new catalogue stands at 10, so one polygon gives quarter 11, plot 12, land use
// 13 and adjoiner 14. With no neighbour around it, the whole outline belongs to one state land
// adjoiner.
TEST_F(BatchEntryTest, ALonePlotBecomesQuarterPlotLandUseAndOneStateLandAdjoiner)
{
    const engine::Feature polygon = AddSource(Plot, QStringLiteral("7"));
    {
        // The land use keeps the source's fill.
        engine::Style style = polygon.Style();
        style.SetRegionPattern(2);
        style.SetRegionColor(0x00FF00);
        engine::Feature styled = polygon;
        styled.SetStyle(style);
        TMapUpdateGuard update(*W);
        styled.Update();
    }
    // The variable polygon was taken before the restyle, so the selection uses the feature read
    // again from the layer. Item counts from 1.
    Select({Layer("src")->Layer->AllFeatures().Item(1)}, "src");
    ASSERT_TRUE(Run());
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Question), QStringList{"Печатный масштаб точно подходящий?"});
    EXPECT_TRUE(Messages.TextsOfKind(MessageKind::Warning).isEmpty())
        << Messages.TextsOfKind(MessageKind::Warning).join('|').toStdString();
    EXPECT_TRUE(Messages.TextsOfKind(MessageKind::Error).isEmpty())
        << Messages.TextsOfKind(MessageKind::Error).join('|').toStdString();

    // A quarter has no parent and stores 0. The plot points to its quarter and the land use to its
    // plot.
    EXPECT_EQ(Ids("kvartal_cdb"), QStringList{"11/0"});
    EXPECT_EQ(Ids("dilanka_cdb"), QStringList{"12/11"});
    EXPECT_EQ(Ids("ugodie_cdb"), QStringList{"13/12"});
    EXPECT_EQ(Rows("dilanka_cdb").first()["obj_sq"], QStringLiteral("100.0000"));
    EXPECT_EQ(Rows("dilanka_cdb").first()["obj_perim"], QStringLiteral("40.00"));
    // The quarter and the plot do not take over the source's fill: they get pattern 0. The land
    // use below keeps pattern 2 and its green, but its border is set like the other two.
    for (const auto& [table, id] : {std::pair{"kvartal_cdb", 11}, std::pair{"dilanka_cdb", 12}}) {
        const engine::Style s = StyleOf(table, id);
        EXPECT_EQ(s.RegionPattern(), 0) << table;
        EXPECT_EQ(s.RegionBorderStyle(), 1) << table;
        EXPECT_EQ(s.RegionBorderColor(), 0) << table;
    }
    const engine::Style use = StyleOf("ugodie_cdb", 13);
    EXPECT_EQ(use.RegionPattern(), 2);
    EXPECT_EQ(use.RegionColor(), 0x00FF00);
    EXPECT_EQ(use.RegionBorderStyle(), 1);
    EXPECT_EQ(use.RegionBorderColor(), 0);

    const QList<StoredRow> rows = Rows("smezhiniki_cdb");
    // Five of the eleven rows are the "pts" rows compared below. The others are checked by their
    // position in the table, so the order in which the rows are written matters here.
    ASSERT_EQ(rows.size(), 11);
    for (const StoredRow& r : rows) {
        EXPECT_EQ(r["obj_id"], QStringLiteral("14"));
        EXPECT_EQ(r["parent_id"], QStringLiteral("12"));
        // The border starts and ends at the same node, so both of its letters are "А".
        EXPECT_EQ(r["L_1"] + r["L_2"], QStringLiteral("АА"));
        EXPECT_EQ(r["name"], State);
    }
    // The letter's mark is a line from 3 below the first corner up to the corner itself, and the
    // letter stands further out, 7 below it.
    EXPECT_EQ(rows[1].Points, Polyline({{0, -3}, {0, 0}}));
    EXPECT_EQ(rows[3].Caption, QStringLiteral("А"));
    EXPECT_EQ(rows[3].Points, Polyline{QPointF(0, -7)});
    EXPECT_EQ(rows[5]["jur_phiz"], QStringLiteral("юр"));
    EXPECT_EQ(rows[5].Points, Polyline{QPointF(-1, 0)});
    QStringList nodes;
    for (const StoredRow& r : OfKind(rows, "pts"))
        nodes << r["parent_node"] + QLatin1Char(' ') + r["pt_x"] + QLatin1Char(',') + r["pt_y"];
    // The first node is listed again at the end because the border goes right round the ring: four
    // corners give five rows.
    EXPECT_EQ(nodes, QStringList({"1_1 0.00,0.00", "1_2 0.00,10.00", "1_3 10.00,10.00", "1_4 10.00,0.00",
                                  "1_1 0.00,0.00"}));
    EXPECT_EQ(ReadObjectCounter(*W), 14);
    // The finishing steps ran on the new plot: its four points numbered, with its quarter's and land
    // use's on the same corners, its nodes marked and its sides labelled.
    EXPECT_EQ(Rows("tohki_cdb").size(), 12);
    EXPECT_EQ(Rows("uzly_cdb").size(), 4);
    EXPECT_EQ(Rows("dliny_cdb").size(), 4);
    // From here on the state left behind is checked: the layers are visible, SilentMode is off,
    // the suffix is "_cdb", and the new quarter and plot are the current parents.
    EXPECT_TRUE(Layer("src")->Layer->Visible());
    EXPECT_TRUE(Layer("dilanka_cdb")->Layer->Visible());
    EXPECT_FALSE(SilentMode);
    EXPECT_EQ(CatalogueSuffix, QStringLiteral("_cdb"));
    EXPECT_EQ(CatalogueParents(*W).FParentKvartalId, QStringLiteral("11"));
    EXPECT_EQ(CatalogueParents(*W).FParentDilankaId, QStringLiteral("12"));
}

// East lies in the source table but is not selected, so it gets no quarter or plot of its own and
// serves only to name the owner along the common side. Its number field, a surname here, ends up
// in the adjoiner's name with "физ".
TEST_F(BatchEntryTest, AnUnselectedNeighbourNamesTheSharedSide)
{
    const engine::Feature polygon = AddSource(Plot, QStringLiteral("7"));
    AddSource(East, QStringLiteral("Петренко"));
    Select({polygon}, "src");
    ASSERT_TRUE(Run(&NoFinishing));
    // The outline is split at the two ends of the shared side. Adjoiner 14 runs from "А" at node
    // 1_4 round the south, west and north sides to "Б" at node 1_3, and 15 takes the east side
    // back to "А".
    EXPECT_EQ(Owners(), QStringList({QStringLiteral("14 А-Б ") + State + QStringLiteral(" юр"),
                                     QStringLiteral("15 Б-А землі гр. Петренко физ")}));
    const QList<StoredRow> borders = OfKind(Rows("smezhiniki_cdb"), "brd");
    ASSERT_EQ(borders.size(), 2);
    QStringList nodes;
    for (const StoredRow& r : OfKind(Rows("smezhiniki_cdb"), "pts"))
        nodes << r["obj_id"] + QLatin1Char(':') + r["parent_node"];
    // Three sides need four nodes and one side needs two. The corners 1_3 and 1_4 appear under
    // both adjoiners, because each border includes its end points.
    EXPECT_EQ(nodes, QStringList({"14:1_4", "14:1_1", "14:1_2", "14:1_3", "15:1_3", "15:1_4"}));
    EXPECT_EQ(ReadObjectCounter(*W), 15);
}

// Each case makes its selection, queues its answers and lists the messages expected, with "W" for
// a warning and "Q" for a question. The hook is called directly because Run would queue a scale
// answer and an options form of its own.
TEST_F(BatchEntryTest, ChecksStopBeforeAnythingChanges)
{
    const struct {
        const char* Case;
        // Kept as a function so that it runs after the catalogue has been made anew. Features
        // added earlier would belong to the previous one.
        std::function<void()> Arrange;
        QStringList Told;
    } cases[] = {
        {"only lines and points",
         [this] {
             engine::Points line;
             line.AddXY(0, 0);
             line.AddXY(5, 5);
             const engine::Feature l =
                 AddRow("src", W->Map().FeatureFactory().CreateLine(line), {{"num", "1"}});
             const engine::Feature p =
                 AddRow("src", W->Map().FeatureFactory().CreateSymbol(engine::Point(3, 3)), {{"num", "2"}});
             Select({l, p}, "src");
         },
         {"W: Среди выделенных нет многоугольников."}},
        {"an empty number",
         [this] {
             Select({AddSource(Plot, QStringLiteral("1")), AddSource(East, QString())}, "src");
         },
         {"W: Для этого объекта не заполнено поле № участка."}},
        {"duplicates answered Abort",
         [this] {
             // The two numbers differ only in case and still count as equal. Abort ends the run
             // before the scale question, so only one message is expected.
             Select({AddSource(Plot, QStringLiteral("12a")), AddSource(East, QStringLiteral("12A"))}, "src");
             Messages.Answer(platform::MessageButton::Abort);
         },
         {"Q: Для этого объекта № участка совпал с другим."}},
        {"the scale refused",
         [this] {
             Select({AddSource(Plot, QStringLiteral("1"))}, "src");
             Messages.Answer(platform::MessageButton::Cancel);
         },
         {"Q: Печатный масштаб точно подходящий?"}},
        {"the options cancelled",
         [this] {
             // The only case that gets as far as the options form: the scale is confirmed and the
             // form then closed with Cancel.
             Select({AddSource(Plot, QStringLiteral("1"))}, "src");
             Messages.Answer(platform::MessageButton::Yes);
             Dialogs.Then([](QDialog& d) { dynamic_cast<TFormCadAuto&>(d).BCancel->click(); });
         },
         {"Q: Печатный масштаб точно подходящий?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Cases must not see each other's source polygons or numbers. A new catalogue puts the
        // counter back to 10, and the source table has to be opened again in it.
        ASSERT_NO_FATAL_FAILURE(FreshCatalogue());
        ASSERT_NO_FATAL_FAILURE(Source = OpenSource());
        Messages.Clear();
        c.Arrange();
        MapWindowHooks().RunCadastreAutomation(*W);
        EXPECT_EQ(Told(), c.Told);
        EXPECT_EQ(Dialogs.Pending(), 0);
        EXPECT_TRUE(Rows("kvartal_cdb").isEmpty());
        EXPECT_TRUE(Rows("dilanka_cdb").isEmpty());
        EXPECT_TRUE(Rows("smezhiniki_cdb").isEmpty());
        // Checked besides the empty tables, because a number could be taken from the counter
        // without any row being written.
        EXPECT_EQ(ReadObjectCounter(*W), 10);
    }
}

// The polygon without a number becomes the only selection.
TEST_F(BatchEntryTest, APolygonWithoutNumberIsSelectedAlone)
{
    const engine::Feature a = AddSource(Plot, QStringLiteral("1"));
    const engine::Feature b = AddSource(East, QString());
    Select({a, b}, "src");
    MapWindowHooks().RunCadastreAutomation(*W);
    // Two polygons were selected before the call, so a count of 1 shows that the check replaced
    // the selection. The key then tells that b remained and not a.
    const engine::Features selected = Layer("src")->Layer->Selection().Clone();
    ASSERT_EQ(selected.Count(), 1);
    EXPECT_EQ(selected.Item(1).FeatureKey(), b.FeatureKey());
}

// After Ignore no later duplicate is asked about; the three polygons take nine numbers and one per
// adjoiner.
TEST_F(BatchEntryTest, IgnoredDuplicatesAreAskedOnceAndThreePolygonsTakeNineNumbersPlusTheirAdjoiners)
{
    // The second number clashes with the first when case is ignored, and the third would clash
    // again. The 90 wide gaps keep the plots from being each other's adjoiners.
    const engine::Feature a = AddSource(Plot, QStringLiteral("12a"));
    const engine::Feature b = AddSource(Shifted(Plot, 100, 0), QStringLiteral("12A"));
    const engine::Feature c = AddSource(Shifted(Plot, 200, 0), QStringLiteral("12a"));
    Select({a, b, c}, "src");
    Messages.Clear();
    // Answers are used in the order they are queued: Ignore goes to the duplicate question and Yes
    // to the scale. Run is not used because it clears the messages and queues only the scale
    // answer.
    Messages.Answer(platform::MessageButton::Ignore);
    Messages.Answer(platform::MessageButton::Yes);
    Dialogs.Then([](QDialog& d) {
        auto& form = dynamic_cast<TFormCadAuto&>(d);
        NoFinishing(form);
        form.BOk->click();
    });
    Form->UpdateActionStates();
    Form->Action(QStringLiteral("ACT_CAD_AUTO"))->trigger();
    EXPECT_EQ(
        Messages.TextsOfKind(MessageKind::Question),
        QStringList({"Для этого объекта № участка совпал с другим.", "Печатный масштаб точно подходящий?"}));
    // Each polygon takes three numbers in a row: 11 to 13, 14 to 16 and 17 to 19. The adjoiners
    // are numbered after all the polygons, otherwise the second quarter would not be 14. They take
    // 20 to 22, which leaves the counter at 22.
    EXPECT_EQ(Ids("kvartal_cdb"), QStringList({"11/0", "14/0", "17/0"}));
    EXPECT_EQ(Ids("dilanka_cdb"), QStringList({"12/11", "15/14", "18/17"}));
    EXPECT_EQ(Ids("ugodie_cdb"), QStringList({"13/12", "16/15", "19/18"}));
    EXPECT_EQ(Owners().size(), 3);
    EXPECT_EQ(ReadObjectCounter(*W), 10 + 9 + 3);
}

// Run expects its options form to be used, so the warning about the layer is looked for in a run
// with the scale and the options already confirmed. Even that late, no quarter may be written and
// no number taken.
TEST_F(BatchEntryTest, AMissingLayerStopsWithItsNameAndChangesNothing)
{
    Select({AddSource(Plot, QStringLiteral("1"))}, "src");
    ASSERT_TRUE(W->RemoveLayer(QStringLiteral("ugodie_cdb")));
    Run();
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning), QStringList{"Слой: \"ugodie_cdb\" не загружен."});
    EXPECT_TRUE(Rows("kvartal_cdb").isEmpty());
    EXPECT_EQ(ReadObjectCounter(*W), 10);
}

// A restriction is the part of a zone that lies inside the plot. Its texts come from the options
// form's row for that kind of zone, and a kind whose row is left blank must give empty texts.
TEST_F(BatchEntryTest, ZonesOverlappingThePlotBecomeRestrictionsWithTheirKindsTexts)
{
    Select({AddSource(Plot, QStringLiteral("7"))}, "src");
    // Overlaps the plot for x from 8 to 10 over its full height: 2 by 10, area 20.
    AddZone("зона_газ", {{8, -5}, {8, 15}, {12, 15}, {12, -5}});
    // Overlaps the plot for y from 0 to 2 over its full width: 10 by 2, area 20 as well.
    AddZone("зона_др_ограничения", {{-5, -5}, {-5, 2}, {15, 2}, {15, -5}});
    // Touching along the plot's west side only.
    AddZone("зона_вода", {{-5, 0}, {-5, 10}, {0, 10}, {0, 0}});
    ASSERT_TRUE(Run([](TFormCadAuto& F) {
        NoFinishing(F);
        // Without adjoiners the restrictions take the numbers straight after land use 13, so they
        // are 14 and 15.
        F.CheckBoxAdjoiners->setChecked(false);
        F.EditOgr[6][0]->setText(QStringLiteral("07.01"));
        F.EditOgr[6][1]->setText(QStringLiteral("Охоронна зона"));
        F.EditOgr[6][2]->setText(QStringLiteral("ЗУ"));
        // Fills the row of a kind that has no zone here. Its code must not turn up in either
        // restriction.
        F.EditOgr[5][0]->setText(QStringLiteral("06.01"));
    }));
    EXPECT_TRUE(Messages.TextsOfKind(MessageKind::Warning).isEmpty())
        << Messages.TextsOfKind(MessageKind::Warning).join('|').toStdString();
    const QList<StoredRow> rows = Rows("ogranichenie_cdb");
    // Three zones but two rows: the water zone meets the plot only along the line x = 0, and an
    // overlap without area gives no restriction.
    ASSERT_EQ(rows.size(), 2);
    const StoredRow& gas = rows[0];
    EXPECT_EQ(gas["obj_id"], QStringLiteral("14"));
    EXPECT_EQ(gas["parent_id"], QStringLiteral("12"));
    EXPECT_EQ(gas["obj_sq"], QStringLiteral("20.0000"));
    EXPECT_EQ(gas["info"], QStringLiteral("Газопровод"));
    EXPECT_EQ(gas["code_ogr"], QStringLiteral("07.01"));
    EXPECT_EQ(gas["text_ogr"], QStringLiteral("Охоронна зона"));
    EXPECT_EQ(gas["text_pi"], QStringLiteral("ЗУ"));
    // The test does not enter this value or the ones after it in the form; the run supplies them.
    EXPECT_EQ(gas["termin_ogr"], QStringLiteral("Постійно"));
    EXPECT_EQ(gas["pay_ogr"], QStringLiteral("Безоплатно"));
    EXPECT_EQ(gas["code_pi"], QStringLiteral("01"));
    EXPECT_EQ(gas["pi_person_jur_phiz"], QStringLiteral("юр"));
    EXPECT_EQ(gas["jur_phiz"], QStringLiteral("юр"));
    const engine::Style style = StyleOf("ogranichenie_cdb", 14);
    EXPECT_EQ(style.RegionBorderStyle(), 4);
    EXPECT_EQ(style.RegionPattern(), 0);
    // The tenth kind: "Другое" and no texts of the gas zone before it.
    const StoredRow& other = rows[1];
    EXPECT_EQ(other["obj_id"], QStringLiteral("15"));
    EXPECT_EQ(other["info"], QStringLiteral("Другое"));
    EXPECT_EQ(other["code_ogr"], QString());
    EXPECT_EQ(other["text_ogr"], QString());
    EXPECT_EQ(other["text_pi"], QString());
    EXPECT_EQ(other["obj_sq"], QStringLiteral("20.0000"));
    EXPECT_EQ(ReadObjectCounter(*W), 15);
}

TEST_F(BatchEntryTest, WithoutFinishingStepsOrPathTheRunEndsAfterTheRestrictionsAndShowsTheCatalogue)
{
    Select({AddSource(Plot, QStringLiteral("7"))}, "src");
    // Hidden beforehand, so that finding it visible after the run shows that the run turned it on
    // and did not just leave it alone.
    Layer("dilanka_cdb")->Layer->SetVisible(false);
    ASSERT_TRUE(Run(&NoFinishing));
    EXPECT_TRUE(Rows("tohki_cdb").isEmpty());
    EXPECT_TRUE(Rows("uzly_cdb").isEmpty());
    EXPECT_TRUE(Rows("dliny_cdb").isEmpty());
    EXPECT_TRUE(Layer("dilanka_cdb")->Layer->Visible());
    // Switching off the finishing steps does not switch off the adjoiners, which have their own
    // check box.
    EXPECT_EQ(Owners().size(), 1);
}

TEST(BatchPlotNames, NamesBecomeFileNamesInsideTheFolder)
{
    // Separators, tabs and wildcards turn into one underscore each, a double quote into a
    // backtick, and outer spaces are dropped. A name made only of dots is replaced dot by dot,
    // since "." and ".." would mean a folder, while "...a" stays as it is. An empty name still
    // gives a usable "_".
    const struct {
        const char* Name;
        const char* File;
    } cases[] = {{"7", "7"},      {"a/b", "a_b"},       {"..", "__"}, {".", "_"},       {" 12 ", "12"},
                 {"a\tb", "a_b"}, {"x:y*z?", "x_y_z_"}, {"", "_"},    {"...a", "...a"}, {"\"q\"", "`q`"}};
    for (const auto& c : cases)
        EXPECT_EQ(SafePlotFileName(QString::fromUtf8(c.Name)), QString::fromUtf8(c.File)) << c.Name;
}

// Both plot numbers are awkward as file names: "a/b" would make a subfolder and ".." would point
// above the target folder. Each plot is expected to get a workspace file and a folder of its own
// for the extra tables.
TEST_F(BatchEntryTest, WorkspacesPerPlotWithTheirExtraTables)
{
    const QString path = Folder(QStringLiteral("наборы"));
    const engine::Feature a = AddSource(Plot, QStringLiteral("a/b"));
    const engine::Feature b = AddSource(Shifted(Plot, 100, 0), QStringLiteral(".."));
    Select({a, b}, "src");
    const int layersBefore = int(W->FLayers.size());
    ASSERT_TRUE(Run([&path](TFormCadAuto& F) {
        NoFinishing(F);
        // The path ends in a slash here and has none in the test of numbered workspaces, so both
        // ways of typing it are covered.
        F.EditPath->setText(path + QStringLiteral("/"));
        F.CheckBoxAddSchema->setChecked(true);
        F.CheckBoxAddPlan->setChecked(true);
    }));
    EXPECT_TRUE(Messages.TextsOfKind(MessageKind::Warning).isEmpty())
        << Messages.TextsOfKind(MessageKind::Warning).join('|').toStdString();
    // The number ".." becomes "__", which after the prefix "набор_" gives three underscores in the
    // file name.
    EXPECT_EQ(cadastretest::FilesIn(path), QStringList({"__", "a_b", "набор___.gwp", "набор_a_b.gwp"}));
    // Filtered because a table is stored as several files, and only the ".tab" ones are of
    // interest.
    EXPECT_EQ(cadastretest::FilesIn(path + QStringLiteral("/a_b")).filter(QStringLiteral(".tab")),
              QStringList({"план.tab", "схема.tab"}));
    for (const char* file : {"набор_a_b.gwp", "набор___.gwp"}) {
        const QByteArray bytes = testsupport::readBytes(path + QLatin1Char('/') + QString::fromUtf8(file));
        EXPECT_TRUE(bytes.startsWith("!version 1\r\n")) << file;
    }
    // The plot's workspace holds its extra layer and its working set.
    const QString workspace =
        engine::Cp1251Decode(testsupport::readBytes(path + QStringLiteral("/набор_a_b.gwp")));
    EXPECT_TRUE(workspace.contains(QStringLiteral("схема.tab"))) << workspace.toStdString();
    EXPECT_TRUE(workspace.contains(QStringLiteral("/CADASTRE Params=11;12"))) << workspace.toStdString();
    // The copied polygon in red, 3 wide; "план" left empty.
    const QList<cadastretest::GRow> schema = cadastretest::ReadRows(path + QStringLiteral("/a_b/схема.tab"));
    ASSERT_EQ(schema.size(), 1);
    const cadastretest::GdalTable table = cadastretest::ReadWithGdal(path + QStringLiteral("/a_b/схема.tab"));
    EXPECT_EQ(table.FieldNames, QStringList{"nnn"});
    EXPECT_EQ(table.FieldWidths, QList<int>{32});
    EXPECT_TRUE(schema[0].Style.contains(QStringLiteral("c:#ff0000"))) << schema[0].Style.toStdString();
    EXPECT_TRUE(cadastretest::ReadRows(path + QStringLiteral("/a_b/план.tab")).isEmpty());
    // Nothing above the folder.
    EXPECT_FALSE(QFileInfo::exists(Folder(QString()) + QStringLiteral("/набор___.gwp")));
    // The extra layers and the working set are gone from the window, the catalogue shown again.
    EXPECT_EQ(int(W->FLayers.size()), layersBefore);
    EXPECT_EQ(W->FindRecord(QStringLiteral("схема")), nullptr);
    EXPECT_EQ(W->FindRecord(QStringLiteral("dilanka")), nullptr);
    EXPECT_TRUE(Layer("dilanka_cdb")->Layer->Visible());
    EXPECT_TRUE(Layer("src")->Layer->Visible());
}

TEST_F(BatchEntryTest, NumberedWorkspacesFollowTheSelectionOrder)
{
    const QString path = Folder(QStringLiteral("наборы"));
    const engine::Feature a = AddSource(Plot, QStringLiteral("x"));
    const engine::Feature b = AddSource(Shifted(Plot, 100, 0), QStringLiteral("y"));
    // Selected in the reverse of the order in which they were added, so numbering by table order
    // would give a different result.
    Select({b, a}, "src");
    ASSERT_TRUE(Run([&path](TFormCadAuto& F) {
        NoFinishing(F);
        F.EditPath->setText(path);
        F.RadioButtonSaveNum->setChecked(true);
    }));
    // No extra tables are ticked, so there are no plot folders beside the two workspaces.
    EXPECT_EQ(cadastretest::FilesIn(path), QStringList({"набор_1.gwp", "набор_2.gwp"}));
    // The first in the selection is b: its plot is 12.
    const QString first = engine::Cp1251Decode(testsupport::readBytes(path + QStringLiteral("/набор_1.gwp")));
    // The polygon handled first takes quarter 11 and plot 12, the second 14 and 15. Finding
    // "11;12" in file 1 ties the file number to the order of processing.
    EXPECT_TRUE(first.contains(QStringLiteral("/CADASTRE Params=11;12"))) << first.toStdString();
}
