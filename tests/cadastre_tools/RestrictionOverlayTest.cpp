// "Наложить зоны ограничений" run through its action in a real main window on a real catalogue: the
// restriction rows read back through GDAL (and the engine where a blank must be told from nothing),
// the counter, and what the user is told.
#include "CadastreToolsTestSupport.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CatalogueRowKeeper.h"
#include "cadastre/GdalRows.h"
#include "cadastre/ObjectCounter.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"

#include <QAction>

namespace {

using Ring = QList<QPointF>;
using Values = QMap<QString, QVariant>;

// The rectangle from (X1, Y1) to (X2, Y2).
Ring Box(double X1, double Y1, double X2, double Y2)
{
    return {{X1, Y1}, {X1, Y2}, {X2, Y2}, {X2, Y1}};
}

const Ring PlotRing = Box(0, 0, 100, 100);
// Crosses the plot's east side: 10 × 100 m inside.
const Ring EastStrip = Box(90, -10, 110, 110);
const Values GasZone = {{"code_ogr", "01.05"}, {"code_pi", "01"}, {"termin_pi", "Постійно"}};

} // namespace

class RestrictionOverlayTest : public CadastreToolsWindowTest {
public:
    void SetUp() override
    {
        CadastreToolsWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(FreshCatalogue());
    }
    // A new main window on a new catalogue: counter 14, plot 12 selected.
    void FreshCatalogue()
    {
        Form.reset();
        ASSERT_NO_FATAL_FAILURE(
            MakeEmptyCatalogue(QStringLiteral("catalogue%1").arg(++Catalogues), CatalogueFolder));
        ASSERT_NO_FATAL_FAILURE(OpenInNewMainWindow(CatalogueFolder, Form, W));
        ASSERT_NE(Layer("ogranichenie_cdb"), nullptr);
        ASSERT_TRUE(WriteObjectCounter(*W, 14));
        Plot = AddRow("dilanka_cdb", Region({PlotRing}), {{"obj_id", 12}});
        Select({Plot}, "dilanka_cdb");
    }
    void TearDown() override
    {
        Form.reset();
        CadastreToolsWindowTest::TearDown();
    }

    TMapXLayer* Layer(const QString& Name) const { return W->FindRecord(Name); }
    TMapXLayer* Layer(const char* Name) const { return Layer(QString::fromUtf8(Name)); }
    engine::Feature Region(const QList<Ring>& Rings) const
    {
        engine::Parts parts;
        for (const Ring& r : Rings) {
            engine::Points ring;
            for (const QPointF& p : r)
                ring.AddXY(p.x(), p.y());
            ring.AddXY(r.first().x(), r.first().y());
            parts.Add(ring);
        }
        return W->Map().FeatureFactory().CreateRegion(parts);
    }
    engine::Feature AddRow(const char* Table, const engine::Feature& Object, const Values& Given)
    {
        TMapXLayer* layer = Layer(Table);
        engine::RowValues values = layer->GetDataset()->RowValues(engine::Feature());
        for (auto it = Given.begin(); it != Given.end(); ++it)
            values.Item(it.key()).SetValue(it.value());
        TMapUpdateGuard update(*W);
        return layer->Layer->AddFeature(Object, values);
    }
    // A zone table Name ("зона_газ") made beside the catalogue and opened in the window.
    TMapXLayer* OpenZoneLayer(const char* Name)
    {
        const QString path =
            CatalogueFolder + QStringLiteral("/") + QString::fromUtf8(Name) + QStringLiteral(".tab");
        EXPECT_TRUE(CreateTabFile(path, DefaultProjection, ZoneTableFields(), false))
            << LastMessage.toStdString();
        EXPECT_TRUE(W->OpenLayers({path}, false));
        TMapXLayer* layer = Layer(Name);
        EXPECT_NE(layer, nullptr) << Name;
        return layer;
    }
    engine::Feature AddZone(const char* Table, const QList<Ring>& Rings, const Values& Given = GasZone)
    {
        if (!Layer(Table))
            OpenZoneLayer(Table);
        return AddRow(Table, Region(Rings), Given);
    }
    void Select(const QList<engine::Feature>& Objects, const char* Table)
    {
        for (TMapXLayer* layer : W->FLayers)
            if (layer->Layer)
                layer->Layer->Selection().ClearSelection();
        for (const engine::Feature& f : Objects)
            Layer(Table)->Layer->Selection().Add(f);
    }
    // Runs the command through its action; the main window enables it only for one selected region,
    // so with another selection the window's command is run as the action would run it. Answers
    // whether the action was enabled.
    bool Overlay()
    {
        Messages.Clear();
        Form->UpdateActionStates();
        QAction* action = Form->Action(QStringLiteral("ACT_CAD_OBM_ADD"));
        const bool enabled = action->isEnabled();
        if (enabled)
            action->trigger();
        else
            MapWindowHooks().OverlayRestrictionZones(*W);
        return enabled;
    }
    // What the user was told: "I: text", "W: text", "E: text".
    QStringList Told() const
    {
        QStringList told;
        for (const platform::ShownMessage& m : Messages.Shown)
            told << (m.Kind == platform::MessageKind::Information ? QStringLiteral("I: ")
                     : m.Kind == platform::MessageKind::Warning   ? QStringLiteral("W: ")
                                                                  : QStringLiteral("E: ")) +
                        m.Text;
        return told;
    }
    QList<cadastretest::GRow> Restrictions() const
    {
        return cadastretest::ReadRows(Layer("ogranichenie_cdb")->Layer->FileSpec());
    }
    // Each restriction as "obj_id parent_id obj_sq obj_perim code_ogr", in stored order.
    QStringList RestrictionSummary() const
    {
        QStringList rows;
        for (const cadastretest::GRow& r : Restrictions())
            rows << QStringList{r["obj_id"], r["parent_id"], r["obj_sq"], r["obj_perim"], r["code_ogr"]}.join(
                ' ');
        return rows;
    }
    // The value of Field in the engine's row of restriction ObjId.
    QString StoredValue(int ObjId, const char* Field) const
    {
        TMapXLayer* layer = Layer("ogranichenie_cdb");
        for (const engine::Feature& f : layer->Layer->AllFeatures())
            if (layer->GetDataset()->Value(f, QStringLiteral("obj_id")).trimmed() == QString::number(ObjId))
                return layer->GetDataset()->Value(f, QString::fromLatin1(Field));
        return QStringLiteral("<none>");
    }

    int Catalogues = 0;
    QString CatalogueFolder;
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* W = nullptr;
    engine::Feature Plot;
};

TEST_F(RestrictionOverlayTest, GasZoneAcrossThePlotBecomesOneRestrictionAndASecondRunIsRefused)
{
    AddZone("зона_газ", {EastStrip});
    ASSERT_TRUE(Overlay());
    EXPECT_EQ(Told(), QStringList{QStringLiteral("I: Завершено.")});
    const QList<cadastretest::GRow> rows = Restrictions();
    ASSERT_EQ(rows.size(), 1);
    const cadastretest::GRow& r = rows.first();
    EXPECT_EQ(r["obj_id"], QStringLiteral("15"));
    EXPECT_EQ(r["parent_id"], QStringLiteral("12"));
    EXPECT_EQ(r["obj_sq"], QStringLiteral("1000.0000"));
    EXPECT_EQ(r["obj_perim"], QStringLiteral("220.00"));
    EXPECT_EQ(r["code_ogr"], QStringLiteral("01.05"));
    EXPECT_EQ(r["code_pi"], QStringLiteral("01"));
    EXPECT_EQ(r["termin_ogr"], QStringLiteral("Постійно"));
    // The file pads texts, so the blanks are read from the engine's row.
    for (const char* field : {"date_reg", "nomer_reg", "inn"})
        EXPECT_EQ(StoredValue(15, field), QStringLiteral(" ")) << field;
    // The overlap, not the zone: x from 90 to 100 over the plot's height.
    ASSERT_EQ(r.Parts.size(), 1);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const QPointF& p : r.Parts.first()) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    EXPECT_NEAR(minX, 90, 1e-6);
    EXPECT_NEAR(maxX, 100, 1e-6);
    EXPECT_NEAR(minY, 0, 1e-6);
    EXPECT_NEAR(maxY, 100, 1e-6);
    // Border pattern 4, no fill.
    const engine::Feature stored = Layer("ogranichenie_cdb")->Layer->AllFeatures().Item(1);
    EXPECT_EQ(stored.Style().RegionBorderStyle(), 4);
    EXPECT_EQ(stored.Style().RegionPattern(), 0);
    EXPECT_EQ(ReadObjectCounter(*W), 15);

    Overlay();
    EXPECT_EQ(Told(),
              QStringList{QStringLiteral("W: Данная функция требует отсутствия ранее созданных "
                                         "ограничений на участке.\rУдалите ограничения и начните заново.")});
    EXPECT_EQ(Restrictions().size(), 1);
    EXPECT_EQ(ReadObjectCounter(*W), 15);
}

TEST_F(RestrictionOverlayTest, CasesOfTheOverlay)
{
    const QString done = QStringLiteral("I: Завершено.");
    const QString noZones = QStringLiteral("W: Зоны ограничения не созданы или ничего содержат.");
    struct Case {
        const char* Name;
        std::function<void(RestrictionOverlayTest&)> Prepare;
        QStringList Told;
        QStringList Rows; // obj_id parent_id obj_sq obj_perim code_ogr
        int Counter;
        bool Enabled = true;
    };
    const QList<Case> cases = {
        {"touching along x = 100",
         [](RestrictionOverlayTest& t) { t.AddZone("зона_газ", {Box(100, -10, 120, 110)}); },
         {done},
         {},
         14},
        {"zone layers all empty",
         [](RestrictionOverlayTest& t) {
             t.OpenZoneLayer("зона_газ");
             t.OpenZoneLayer("зона_вода");
         },
         {noZones},
         {},
         14},
        {"no zone layer open", [](RestrictionOverlayTest&) {}, {noZones}, {}, 14},
        {"two overlapping zones of one kind",
         [](RestrictionOverlayTest& t) {
             t.AddZone("зона_газ", {EastStrip});
             t.AddZone("зона_газ", {Box(80, -10, 95, 110)}, {{"code_ogr", "01.06"}});
         },
         {done},
         {"15 12 1000.0000 220.00 01.05", "16 12 1500.0000 230.00 01.06"},
         16},
        {"a zone of two parts is one restriction",
         [](RestrictionOverlayTest& t) {
             t.AddZone("зона_газ", {EastStrip, Box(-10, -10, 10, 110)});
         },
         {done},
         {"15 12 2000.0000 440.00 01.05"},
         15},
        {"power lines before gas whatever the window's order",
         [](RestrictionOverlayTest& t) {
             t.OpenZoneLayer("зона_ЛЕП_до1квт");
             // The gas zones open last and so stand first in the window.
             t.AddZone("зона_газ", {EastStrip});
             t.AddZone("зона_ЛЕП_до1квт", {Box(-10, -10, 10, 110)}, {{"code_ogr", "01.01"}});
         },
         {done},
         {"15 12 1000.0000 220.00 01.01", "16 12 1000.0000 220.00 01.05"},
         16},
        {"only the first of two selected plots",
         [](RestrictionOverlayTest& t) {
             const engine::Feature second =
                 t.AddRow("dilanka_cdb", t.Region({Box(100, 0, 200, 100)}), {{"obj_id", 13}});
             t.AddZone("зона_газ", {EastStrip});
             t.Select({t.Plot, second}, "dilanka_cdb");
         },
         {done},
         {"15 12 1000.0000 220.00 01.05"},
         15,
         false},
        {"nothing selected",
         [](RestrictionOverlayTest& t) {
             t.AddZone("зона_газ", {EastStrip});
             t.Select({}, "dilanka_cdb");
         },
         {QStringLiteral("W: Выделите участок из кадастрового каталога.")},
         {},
         14,
         false},
        {"a selection on another layer",
         [](RestrictionOverlayTest& t) { t.Select({t.AddZone("зона_газ", {EastStrip})}, "зона_газ"); },
         {QStringLiteral("W: Выделите участок на слое \"dilanka_cdb\".")},
         {},
         14},
        {"a plot not entered into the catalogue",
         [](RestrictionOverlayTest& t) {
             t.AddZone("зона_газ", {EastStrip});
             t.Select({t.AddRow("dilanka_cdb", t.Region({PlotRing}), {{"obj_id", 0}})}, "dilanka_cdb");
         },
         {QStringLiteral("W: Выделенный объект не является кадастровым участком.")},
         {},
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(FreshCatalogue());
        c.Prepare(*this);
        EXPECT_EQ(Overlay(), c.Enabled);
        EXPECT_EQ(Told(), c.Told);
        EXPECT_EQ(RestrictionSummary(), c.Rows);
        EXPECT_EQ(ReadObjectCounter(*W), c.Counter);
    }
}

TEST_F(RestrictionOverlayTest, EmptyTermBecomesABlank)
{
    AddZone("зона_газ", {EastStrip}, {{"code_ogr", "01.05"}, {"code_pi", "01"}});
    Overlay();
    EXPECT_EQ(Told(), QStringList{QStringLiteral("I: Завершено.")});
    EXPECT_EQ(StoredValue(15, "termin_ogr"), QStringLiteral(" "));
    EXPECT_EQ(StoredValue(15, "code_pi"), QStringLiteral("01"));
}

TEST_F(RestrictionOverlayTest, WindowWithoutRestrictionLayerIsTold)
{
    AddZone("зона_газ", {EastStrip});
    const QString restrictions = Layer("ogranichenie_cdb")->Layer->FileSpec();
    ASSERT_TRUE(W->RemoveLayer(QStringLiteral("ogranichenie_cdb")));
    Overlay();
    EXPECT_EQ(Told(), QStringList{QStringLiteral("W: Слой: \"ogranichenie_cdb\" не загружен.")});
    EXPECT_TRUE(cadastretest::ReadRows(restrictions).isEmpty());
    EXPECT_EQ(ReadObjectCounter(*W), 14);
}

TEST_F(RestrictionOverlayTest, AFailedRowLeavesNoObjectAndIsCounted)
{
    AddZone("зона_газ", {EastStrip});
    AddZone("зона_газ", {Box(-10, -10, 10, 110)}, {{"code_ogr", "01.06"}});
    int writes = 0;
    {
        CatalogueWriteProbeScope probe([&writes](const engine::Feature&) {
            if (++writes == 1)
                throw engine::MapEngineError(QStringLiteral("Таблица не принимает строку."));
        });
        Overlay();
    }
    EXPECT_EQ(Told(), QStringList{QStringLiteral("W: Завершено.\rНе удалось записать ограничений: 1.")});
    // The first piece took 15 and failed; its number stays unused.
    EXPECT_EQ(RestrictionSummary(), QStringList{"16 12 1000.0000 220.00 01.06"});
    EXPECT_EQ(Layer("ogranichenie_cdb")->Layer->AllFeatures().Count(), 1);
    EXPECT_EQ(ReadObjectCounter(*W), 16);
}
