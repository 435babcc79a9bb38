// The residual land use from the main window's actions "Выделение остаточного угодья" and
// "Выделение остаточного угодья2" on a real catalogue and on the working set: the land use made
// (number, parent, code, area, perimeter, style, outline) as GDAL reads it from the table, the
// warnings that make nothing, and a failing row that leaves nothing behind.
#include "cadastre/ResidualLandUse.h"

#include "CatalogueTestSupport.h"
#include "app/mainwindow/TFormMain.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/ObjectCounter.h"
#include "common/EngineTables.h"
#include "common/ValueScope.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"
#include "engine/support/GdalDrivers.h"

#include <QPointF>
#include <optional>

using namespace cadastretest;
using platform::MessageKind;

namespace {

using Corners = QList<QPointF>;
using Row = QMap<QString, QString>;

// The residual land uses' style: an orange solid fill.
engine::Style ResidualStyle()
{
    engine::Style s;
    s.SetRegionPattern(2);
    // The low byte is red, so the value reads as red FF, green 80, blue 00. GDAL's style string
    // spells that #ff8000, the text the erasing test looks for.
    s.SetRegionColor(0x0080FF); // BGR: orange
    return s;
}

// The first ring of each object of a table as GDAL reads it.
QList<QList<QPointF>> Outlines(const QString& Path)
{
    QList<QList<QPointF>> outlines;
    // GDAL opens nothing until its drivers are registered. Styles opens files without this call,
    // so it has to run after something that registered them, as in the erasing test, where
    // Outlines comes first.
    engine::RegisterGdalDrivers();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    // A table that cannot be opened gives an empty list, just like a table without objects.
    // Callers therefore check the size first or read with value(), which yields an empty outline
    // for a missing position.
    if (!ds)
        return outlines;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        // A fresh ring for each object: one without a polygon still adds an empty entry, so that
        // position i in the result stays the i-th object of the table.
        QList<QPointF> ring;
        const OGRGeometry* g = f->GetGeometryRef();
        // wkbFlatten drops the Z and M flags, so a polygon with heights passes as well.
        // Multipolygons and other kinds give an empty ring.
        if (g && wkbFlatten(g->getGeometryType()) == wkbPolygon) {
            // Holes are not read. The ring comes with its closing point, so a square gives five
            // points and the expected lists have to end with their first corner.
            const OGRLinearRing* r = g->toPolygon()->getExteriorRing();
            for (int i = 0; i < r->getNumPoints(); ++i)
                ring << QPointF(r->getX(i), r->getY(i));
        }
        outlines << ring;
        // GetNextFeature hands the object over to the caller. The geometry g belongs to it, so the
        // points must have been copied before this call.
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return outlines;
}

// The style strings of a table's objects.
QStringList Styles(const QString& Path)
{
    QStringList styles;
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return styles;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        // GetStyleString may return null for an object without a style. The empty string in its
        // place keeps the positions in step with the rows.
        styles << QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return styles;
}

} // namespace

// Fixture with the main window opened on a fresh catalogue that holds one quarter (number 1), one
// plot in it (2) and one land use on that plot (3). Tests add objects, select plots, trigger the
// actions, and then compare what GDAL reads from the files with what the open layers and the
// message list hold.
class ResidualLandUseTest : public CatalogueWindowTest {
protected:
    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        Style.emplace(CadastreSettings.ExtractUgodieStyle, ResidualStyle());
        ASSERT_NO_FATAL_FAILURE(MakeEmptyCatalogue(QStringLiteral("catalogue"), CatalogueFolder));
        // The table has to be replaced before the form opens the catalogue below, so that the
        // window's dataset is built from the shorter field list.
        if (DropLandUsePerimeter) {
            // An older land-use table without obj_perim.
            const TCatalogueTable& table = *FindCatalogueTable(QStringLiteral("ugodie_cdb"));
            engine::Fields fields;
            for (const TCatalogueField& f : table.Fields) {
                if (f.Name == QStringLiteral("obj_perim"))
                    continue;
                // Field order and widths follow the catalogue's description. Any type other than
                // Integer is made a string field of the described width.
                if (f.Type == TCatalogueFieldType::Integer)
                    fields.AddIntegerField(f.Name);
                else
                    fields.AddStringField(f.Name, f.Width);
            }
            WriteLike(table.FilePath(CatalogueFolder), fields);
        }
        Form = std::make_unique<TFormMain>();
        Form->OpenFiles({CatalogueFolder + QStringLiteral("/cadastre.tab")}, nullptr, 1, false);
        // The cast gives null when the active window is of another class, and the assertion below
        // then ends SetUp before Window is used.
        Window = dynamic_cast<TFormMainMap*>(Form->ActiveMapWindow());
        ASSERT_NE(Window, nullptr);
        ASSERT_NE(Layer(QStringLiteral("ugodie_cdb")), nullptr);
        // The quarter and the plot of the catalogue scenario, its land use and the counter after them.
        Add(QStringLiteral("kvartal_cdb"), {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 1, 0);
        // The plot is 30 by 20, that is 600 m². The land use added next covers x 10 to 25 over the
        // full height, 15 by 20 or 300 m², which leaves 300 m² for the residual one.
        Plot = Add(QStringLiteral("dilanka_cdb"), {{10, 10}, {10, 30}, {40, 30}, {40, 10}}, 2, 1);
        Add(QStringLiteral("ugodie_cdb"), {{10, 10}, {25, 10}, {25, 30}, {10, 30}}, 3, 2);
        // The counter holds the last number given out. The objects above took 1 to 3, so the next
        // land use made has to get 4.
        ASSERT_TRUE(WriteObjectCounter(*Window, 3));
    }
    void TearDown() override
    {
        // The form goes first, while the settings and the catalogue it works on still stand.
        // Window was taken from the form and must not be used after this.
        Form.reset();
        Style.reset();
        CatalogueWindowTest::TearDown();
    }

    // An empty table at Path with Fields, in the catalogue's plan system.
    static void WriteLike(const QString& Path, const engine::Fields& Fields)
    {
        // The rectangle bounds the table's coordinates. The tests draw between 0 and 610, well
        // inside it.
        testsupport::WriteTable(Path, Fields, engine::Features(), {},
                                engine::Rectangle(-1000, -1000, 9000, 9000));
    }

    TMapXLayer* Layer(const QString& Name) const { return Window->FindRecord(Name); }

    // An object of Table with its number and parent, its outline closed.
    engine::Feature Add(const QString& Table, const Corners& Points, int Id, int Parent)
    {
        TMapXLayer* record = Layer(Table);
        // An ASSERT macro returns without a value and so cannot stand in a function returning a
        // Feature. The check is an EXPECT followed by an early return of an object that is not
        // stored.
        EXPECT_NE(record, nullptr) << Table.toStdString();
        if (!record)
            return {};
        engine::Points ring;
        for (const QPointF& p : Points)
            ring.AddXY(p.x(), p.y());
        // The first corner is repeated to close the ring, so callers list each corner once. Points
        // must not be empty, since first() needs an element.
        ring.AddXY(Points.first().x(), Points.first().y());
        engine::RowValues values(record->GetDataset()->Fields());
        values.Item(QStringLiteral("obj_id")).SetValue(Id);
        values.Item(QStringLiteral("parent_id")).SetValue(Parent);
        Window->BeginUpdate();
        engine::Feature stored =
            record->Layer->AddFeature(Window->Map().FeatureFactory().CreateRegion(ring), values);
        Window->EndUpdate();
        return stored;
    }
    void Select(TMapXLayer* Record, const QList<engine::Feature>& Objects)
    {
        Window->BeginUpdate();
        // Clearing all layers first leaves Record's layer as the one with a selection, whatever an
        // earlier step of the test had selected.
        Window->Map().Layers().ClearSelection();
        engine::Features features;
        for (const engine::Feature& f : Objects)
            features.Add(f);
        Record->Layer->Selection().Replace(features);
        Window->EndUpdate();
        Window->UpdateSelectionInfo(false);
        // Trigger demands an enabled action, so the action states have to be brought up to date
        // after the selection has changed.
        Form->UpdateActionStates();
    }
    void Trigger(const char* Action)
    {
        QAction* action = Form->Action(QString::fromLatin1(Action));
        ASSERT_NE(action, nullptr) << Action;
        // Triggering a disabled QAction does nothing and reports nothing. Without this check, a
        // test that expects no new land use could pass although the routine had not run.
        ASSERT_TRUE(action->isEnabled()) << Action;
        action->trigger();
    }
    // The rows of a table as GDAL reads them from the file the window writes.
    QList<Row> Rows(const QString& Table) const
    {
        const GdalTable t = ReadWithGdal(Layer(Table)->Layer->FileSpec());
        EXPECT_TRUE(t.Opened) << Table.toStdString();
        QList<Row> rows;
        for (const QStringList& r : t.Rows) {
            Row row;
            // Values are keyed by column name, so the tests do not depend on column order. Asking
            // a Row for an absent column gives an empty string, which looks the same as an empty
            // value.
            for (int i = 0; i < t.FieldNames.size(); ++i)
                row.insert(t.FieldNames[i], r.value(i));
            rows << row;
        }
        return rows;
    }
    QString Counter() const
    {
        const GdalTable t = ReadWithGdal(Layer(QStringLiteral("cadastre"))->Layer->FileSpec());
        // The counter is the first column of the first row of the table "cadastre". An empty
        // result means that the table has no row or could not be read.
        return t.Rows.isEmpty() ? QString() : t.Rows.first().value(0);
    }
    QStringList Texts(MessageKind Kind) const
    {
        QStringList texts;
        for (const platform::ShownMessage& m : Messages.OfKind(Kind))
            texts << m.Text;
        return texts;
    }

    // Read by SetUp, so a derived fixture has to set it before calling this class's SetUp.
    bool DropLandUsePerimeter = false;
    // Opened with the value the suffix already has, so opening the scope changes nothing by
    // itself.
    ValueScope<QString> Suffix{CatalogueSuffix, CatalogueSuffix};
    // Set after the catalogue scope has given every cadastral setting its start value.
    std::optional<ValueScope<engine::Style>> Style;
    std::unique_ptr<TFormMain> Form;
    // Not owned; valid from SetUp until Form is reset in TearDown.
    TFormMainMap* Window = nullptr;
    QString CatalogueFolder;
    engine::Feature Plot;
};

TEST_F(ResidualLandUseTest, ErasingLeavesThePlotLessItsLandUsesOnce)
{
    TMapXLayer* landUses = Layer(QStringLiteral("ugodie_cdb"));
    // Hidden on purpose: the check after the first run expects the action to have made the layer
    // visible again.
    landUses->Layer->SetVisible(false);
    Select(Layer(QStringLiteral("dilanka_cdb")), {Plot});
    Trigger("ACT_CAD_UGODIE_EXTRACT2");
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty()) << Texts(MessageKind::Warning).join('|').toStdString();
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join('|').toStdString();
    QList<Row> rows = Rows(QStringLiteral("ugodie_cdb"));
    // Row 0 is land use 3 from SetUp, row 1 the one just made. The assertion guards the indexing
    // below.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value("obj_id"), QStringLiteral("4"));
    EXPECT_EQ(rows[1].value("parent_id"), QStringLiteral("2"));
    // The two actions store different codes: 007.01 here, 35.3. in the splicing test.
    EXPECT_EQ(rows[1].value("code_6zem"), QStringLiteral("007.01"));
    // What is left spans x 25 to 40 and y 10 to 30: 15 by 20 gives 300 m², and 2 × (15 + 20) gives
    // the perimeter 70.
    EXPECT_EQ(rows[1].value("obj_sq"), QStringLiteral("300.0000"));
    EXPECT_EQ(rows[1].value("obj_perim"), QStringLiteral("70.00"));
    EXPECT_EQ(rows[1].value("info"), QString());
    EXPECT_EQ(Counter(), QStringLiteral("4"));
    // The uncovered half of the plot, in the residual style.
    const QList<QList<QPointF>> outlines = Outlines(landUses->Layer->FileSpec());
    ASSERT_EQ(outlines.size(), 2);
    // The starting values lie outside all coordinates, so the first corner replaces both.
    // Comparing extents leaves open at which corner the ring starts and which way it runs.
    double minX = 1e9, maxX = -1e9;
    for (const QPointF& p : outlines[1]) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
    }
    EXPECT_DOUBLE_EQ(minX, 25);
    EXPECT_DOUBLE_EQ(maxX, 40);
    EXPECT_TRUE(
        Styles(landUses->Layer->FileSpec()).value(1).contains(QStringLiteral("#ff8000"), Qt::CaseInsensitive))
        << Styles(landUses->Layer->FileSpec()).value(1).toStdString();
    EXPECT_TRUE(landUses->Layer->Visible());

    // Again: the land uses now cover the plot.
    Select(Layer(QStringLiteral("dilanka_cdb")), {Plot});
    // Now 300 + 300 equals the plot's 600 m². The first run left no warning, so the list, which is
    // not cleared in between, must hold exactly this one.
    Trigger("ACT_CAD_UGODIE_EXTRACT2");
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{
                  QStringLiteral("Сумма площадей угодий соответствует площади участка. Создавать нечего.")});
    EXPECT_EQ(Rows(QStringLiteral("ugodie_cdb")).size(), 2);
    // The refused run must not use up a number either.
    EXPECT_EQ(Counter(), QStringLiteral("4"));
}

TEST_F(ResidualLandUseTest, SplicingLeadsTheOutlineIntoEachLandUseAndBack)
{
    const engine::Feature plot =
        Add(QStringLiteral("dilanka_cdb"), {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 10, 1);
    // Land use 3 also lies inside this plot's outline, but its parent is plot 2. The expected
    // outline leaves it out: land uses are picked by parent number and not by position.
    Add(QStringLiteral("ugodie_cdb"), {{40, 40}, {60, 40}, {60, 60}, {40, 60}}, 11, 10);
    ASSERT_TRUE(WriteObjectCounter(*Window, 11));
    Select(Layer(QStringLiteral("dilanka_cdb")), {plot});
    Trigger("ACT_CAD_UGODIE_EXTRACT");
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty()) << Texts(MessageKind::Warning).join('|').toStdString();
    EXPECT_TRUE(Texts(MessageKind::Error).isEmpty()) << Texts(MessageKind::Error).join('|').toStdString();
    const QList<Row> rows = Rows(QStringLiteral("ugodie_cdb"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].value("obj_id"), QStringLiteral("12"));
    EXPECT_EQ(rows[2].value("parent_id"), QStringLiteral("10"));
    EXPECT_EQ(rows[2].value("code_6zem"), QStringLiteral("35.3."));
    // 100 × 100 less 20 × 20 is 9600 m². The land use runs the opposite way round to the plot, so
    // its part of the ring subtracts, and the two passes over the joining line cancel out.
    EXPECT_EQ(rows[2].value("obj_sq"), QStringLiteral("9600.0000"));
    // The plot's 400, the land use's 80 and the joining line from (0, 0) to (40, 40) counted
    // twice, 2 × 56.57, make 593.14.
    EXPECT_EQ(rows[2].value("obj_perim"), QStringLiteral("593.14"));
    // From the first corner the line goes to the land use, round it back to (40, 40), returns to
    // (0, 0) and then follows the plot. It is one ring without a hole.
    const QList<QPointF> expected = {{0, 0}, {40, 40}, {60, 40},   {60, 60}, {40, 60}, {40, 40},
                                     {0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}};
    EXPECT_EQ(Outlines(Layer(QStringLiteral("ugodie_cdb"))->Layer->FileSpec()).value(2), expected);
}

TEST_F(ResidualLandUseTest, WarningsMakeNothing)
{
    // 1000 m² with 999 m² of land uses; a land use on every vertex of its plot; a plot without any.
    const engine::Feature full =
        Add(QStringLiteral("dilanka_cdb"), {{200, 0}, {200, 20}, {250, 20}, {250, 0}}, 20, 1);
    // 49.95 × 20 is 999 m² against the plot's 50 × 20 = 1000 m², so a difference of 1 m² still
    // counts as fully covered.
    Add(QStringLiteral("ugodie_cdb"), {{200, 0}, {200, 20}, {249.95, 20}, {249.95, 0}}, 21, 20);
    const engine::Feature covered =
        Add(QStringLiteral("dilanka_cdb"), {{300, 0}, {300, 100}, {400, 100}, {400, 0}}, 22, 1);
    // The notch at (350, 10) takes 100 × 10 / 2 = 500 m² off the 10000 m², so the areas differ and
    // that check lets the plot through. All four plot corners are shared with the land use,
    // though, so splicing has nothing to build from.
    Add(QStringLiteral("ugodie_cdb"), {{300, 0}, {300, 100}, {400, 100}, {400, 0}, {350, 10}}, 23, 22);
    const engine::Feature bare =
        Add(QStringLiteral("dilanka_cdb"), {{500, 0}, {500, 10}, {510, 10}, {510, 0}}, 24, 1);
    // Number 0 is what makes this object no proper plot. It is passed over with the first warning,
    // and as nothing else is selected the second one follows.
    const engine::Feature unnumbered =
        Add(QStringLiteral("dilanka_cdb"), {{600, 0}, {600, 10}, {610, 10}, {610, 0}}, 0, 1);
    ASSERT_TRUE(WriteObjectCounter(*Window, 24));
    TMapXLayer* plots = Layer(QStringLiteral("dilanka_cdb"));
    const struct {
        const char* Name;
        const char* Action;
        engine::Feature Plot;
        QStringList Warnings;
    } cases[] = {
        {"999 of 1000 m²",
         "ACT_CAD_UGODIE_EXTRACT",
         full,
         {QStringLiteral("Сумма площадей угодий соответствует площади участка. Создавать нечего.")}},
        {"covered, spliced",
         "ACT_CAD_UGODIE_EXTRACT",
         covered,
         {QStringLiteral("Создавать остаточное угодие не из чего.")}},
        {"no land use",
         "ACT_CAD_UGODIE_EXTRACT2",
         bare,
         {QStringLiteral("К участку еще не присоединены угодья.")}},
        {"no plot",
         "ACT_CAD_UGODIE_EXTRACT2",
         unnumbered,
         {QStringLiteral("Некоторые объекты из выделенных не являются кадастровыми участками."),
          QStringLiteral("Среди выделенных нет правильных кадастровых участков.")}},
    };
    // Three rows at this point: land uses 3, 21 and 23.
    const int before = Rows(QStringLiteral("ugodie_cdb")).size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared for each case, because the whole list of warnings is compared, order included.
        Messages.Clear();
        Select(plots, {c.Plot});
        Trigger(c.Action);
        EXPECT_EQ(Texts(MessageKind::Warning), c.Warnings);
        EXPECT_TRUE(Texts(MessageKind::Error).isEmpty());
        EXPECT_EQ(Rows(QStringLiteral("ugodie_cdb")).size(), before);
    }
    EXPECT_EQ(Counter(), QStringLiteral("24"));

    // A selection on another table.
    Messages.Clear();
    // The engine's collections count from 1, so Item(1) is the one quarter made in SetUp.
    Select(Layer(QStringLiteral("kvartal_cdb")),
           {Layer(QStringLiteral("kvartal_cdb"))->Layer->AllFeatures().Item(1)});
    Trigger("ACT_CAD_UGODIE_EXTRACT");
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("Выделите участок на слое \"dilanka_cdb\" или \"dilanka\".")});

    // Two plots (the actions take one; the routine takes them all): the first without land uses is
    // passed over with its warning, the second is handled.
    Messages.Clear();
    Select(plots, {bare, Plot});
    ExtractResidualLandUse(*Window, 1);
    EXPECT_EQ(Texts(MessageKind::Warning),
              QStringList{QStringLiteral("К участку еще не присоединены угодья.")});
    const QList<Row> rows = Rows(QStringLiteral("ugodie_cdb"));
    ASSERT_EQ(rows.size(), before + 1);
    EXPECT_EQ(rows.last().value("parent_id"), QStringLiteral("2"));
    // The counter stood at 24 and the plot that was passed over took no number, so the land use of
    // plot 2 gets 25.
    EXPECT_EQ(rows.last().value("obj_id"), QStringLiteral("25"));
}

class ResidualLandUseFailureTest : public ResidualLandUseTest {
protected:
    void SetUp() override
    {
        // The flag has to be set first, since the base SetUp builds the tables and opens them in
        // the window.
        DropLandUsePerimeter = true;
        ResidualLandUseTest::SetUp();
    }
};

TEST_F(ResidualLandUseFailureTest, ARowThatCannotBeWrittenLeavesNoRegion)
{
    const QString file = Layer(QStringLiteral("ugodie_cdb"))->Layer->FileSpec();
    // Confirms that the column really is missing. With it present the row could be written and the
    // test would prove nothing.
    ASSERT_EQ(ReadWithGdal(file).FieldNames.indexOf(QStringLiteral("obj_perim")), -1);
    Select(Layer(QStringLiteral("dilanka_cdb")), {Plot});
    Trigger("ACT_CAD_UGODIE_EXTRACT2");
    const QStringList errors = Texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // Just the first line is compared, up to its "\r"; it names the plot by its number. What
    // follows depends on the failure itself.
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("Операция: Создание остаточного угодья для участка с ID: 2.\r")))
        << errors[0].toStdString();
    // Counted twice, in the file through GDAL and in the open layer: both must be back to land use
    // 3 alone, so no outline without its data remains.
    EXPECT_EQ(ReadWithGdal(file).Rows.size(), 1);
    EXPECT_EQ(Layer(QStringLiteral("ugodie_cdb"))->Layer->FeatureCount(), 1);
}

TEST_F(ResidualLandUseTest, TheWorkingSetTakesItsOwnTables)
{
    // The working tables of plot 2 beside the catalogue, as the working set copies them.
    const QString folder = Folder(QStringLiteral("work"));
    for (const char* name : {"dilanka", "ugodie"}) {
        const QString source =
            CatalogueFolder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral("_cdb");
        // A table consists of these four files, and all of them must be there for it to open.
        // chopped(4) takes ".tab" off the catalogue's file name, so dilanka_cdb.tab becomes
        // dilanka.tab in the new folder.
        for (const char* ext : {".tab", ".dat", ".map", ".id"})
            ASSERT_TRUE(QFile::copy(
                Layer(QLatin1String(name) + QStringLiteral("_cdb"))->Layer->FileSpec().chopped(4) +
                    QLatin1String(ext),
                folder + QLatin1Char('/') + QLatin1String(name) + QLatin1String(ext)))
                << source.toStdString() << ext;
    }
    // Passing Window opens the copies beside the catalogue in the same map, so both land-use
    // tables are open when the action has to choose one.
    Form->OpenFiles({folder + QStringLiteral("/dilanka.tab"), folder + QStringLiteral("/ugodie.tab")}, Window,
                    0, false);
    TMapXLayer* plots = Layer(QStringLiteral("dilanka"));
    TMapXLayer* landUses = Layer(QStringLiteral("ugodie"));
    ASSERT_NE(plots, nullptr);
    ASSERT_NE(landUses, nullptr);
    ASSERT_FALSE(plots->IsCatalogue);
    // Marked as the working set marks the tables it makes.
    plots->IsWorkSet = true;
    landUses->IsWorkSet = true;
    engine::Feature plot;
    // The value is compared as text with its padding trimmed. If no row matches, plot stays a
    // default object and the IsStored check stops the test.
    for (const engine::Feature& f : plots->Layer->AllFeatures())
        if (plots->GetDataset()->Value(f, QStringLiteral("obj_id")).trimmed() == QStringLiteral("2"))
            plot = f;
    ASSERT_TRUE(plot.IsStored());
    Select(plots, {plot});
    Trigger("ACT_CAD_UGODIE_EXTRACT2");
    EXPECT_TRUE(Texts(MessageKind::Warning).isEmpty()) << Texts(MessageKind::Warning).join('|').toStdString();
    EXPECT_EQ(CatalogueSuffix, QString());
    const QList<Row> rows = Rows(QStringLiteral("ugodie"));
    ASSERT_EQ(rows.size(), 2);
    // The copy carries land use 3 and the catalogue's counter stands at 3, so the new one gets 4
    // here too. Plot and land use are those of SetUp, hence 300 m² again.
    EXPECT_EQ(rows[1].value("obj_id"), QStringLiteral("4"));
    EXPECT_EQ(rows[1].value("parent_id"), QStringLiteral("2"));
    EXPECT_EQ(rows[1].value("obj_sq"), QStringLiteral("300.0000"));
    // The catalogue's own land uses are left alone.
    EXPECT_EQ(Rows(QStringLiteral("ugodie_cdb")).size(), 1);
}
