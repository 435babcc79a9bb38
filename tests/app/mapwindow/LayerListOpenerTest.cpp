// The list opener with real files through the main window's file opening: the catalogue table set,
// its second opening, a second catalogue, a folder without catalogue tables and a shapefile.
#include "app/RealMapWindowsTest.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/EngineTables.h"
#include "core/coords/Projections.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/support/GdalDrivers.h"

#include <QDir>
#include <QFileInfo>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace {

// These tests open table and shape files through the main form's OpenFiles and then check the
// resulting map windows, their layers and the messages shown. MakeTables writes the input tables
// into a scratch folder, MapAt fetches a window by index, and DataLayers turns that window's
// layers into a list of names that can be compared in one step. MapAt gives null both for an index
// past the end and for a window of another type, so its result is asserted before use.
TFormMainMap* MapAt(TFormMain& Form, int I)
{
    return dynamic_cast<TFormMainMap*>(Form.MapWindows().value(I));
}

// The first number passed for a table grows with its position, 0, 20, 40 and so on, so no two
// tables of one folder get the same square.
void MakeTables(const QString& Folder, const QStringList& Titles)
{
    for (int i = 0; i < Titles.size(); ++i)
        testsupport::WriteSquareTable(Folder + QLatin1Char('/') + Titles[i] + QStringLiteral(".tab"), i * 20,
                                      0, 10);
}

// The order matters: the first test expects the layers from the top in exactly this sequence, and
// stops its own walk at the first title.
const QStringList CatalogueTitles = {QStringLiteral("dliny_cdb"),   QStringLiteral("uzly_cdb"),
                                     QStringLiteral("tohki_cdb"),   QStringLiteral("dilanka_cdb"),
                                     QStringLiteral("kvartal_cdb"), QStringLiteral("cadastre")};

// The data layers of the window from the top, with "*" after a catalogue layer.
QStringList DataLayers(TFormMainMap& W)
{
    QStringList out;
    for (const auto& layer : W.Map().Layers()) {
        // A layer without a record in the window is skipped, and so is the cosmetic layer.
        TMapXLayer* rec = W.FindRecord(layer->Name());
        if (!rec || layer->Name() == CosmeticLayerName)
            continue;
        out << layer->Name() + (rec->IsCatalogue ? QStringLiteral("*") : QString());
    }
    return out;
}

} // namespace

TEST_F(RealMapWindows, TheCatalogueSetOpensOnceAndAloneInItsWindow)
{
    const QString folder = Scratch.file(QStringLiteral("cat"));
    // The extra table "roads" lies in the same folder but is missing from the expected list, so
    // loading every table found there would fail the test.
    MakeTables(folder, CatalogueTitles + QStringList{QStringLiteral("roads")});
    TMapWindowHooksScope hooks;
    int cataloguesOpened = 0;
    // The handler holds a reference to the local counter. The form is declared later and so
    // destroyed first, while both still exist.
    MapWindowHooks().CatalogueOpened = [&](MapWindowContext&) { ++cataloguesOpened; };
    TFormMain form;
    // Only one of the six catalogue tables is named; the other five have to be found beside it.
    form.OpenFiles({folder + QStringLiteral("/cadastre.tab")}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), 1);
    TFormMainMap* w = MapAt(form, 0);
    ASSERT_NE(w, nullptr);
    QStringList expected;
    for (const QString& t : CatalogueTitles)
        expected << t + QStringLiteral("*");
    EXPECT_EQ(DataLayers(*w), expected);
    EXPECT_EQ(cataloguesOpened, 1) << "what was read from the catalogue before is read again from this one";
    // Only the cosmetic and service layers stay above the catalogue.
    for (const auto& layer : w->Map().Layers()) {
        if (layer->Name() == QStringLiteral("dliny_cdb"))
            break;
        EXPECT_TRUE(layer->Name() == CosmeticLayerName || layer->Name().startsWith(QLatin1Char('(')))
            << layer->Name().toStdString();
    }
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // Again into the same window: nothing new.
    const int count = w->Map().Layers().Count();
    form.OpenFiles({folder + QStringLiteral("/cadastre.tab")}, w, 0, false);
    EXPECT_EQ(w->Map().Layers().Count(), count);
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // Another catalogue into the same window: refused.
    const QString other = Scratch.file(QStringLiteral("other"));
    // The titles are the same as in the open catalogue, so only the folder tells the two apart.
    MakeTables(other, CatalogueTitles);
    form.OpenFiles({other + QStringLiteral("/cadastre.tab")}, w, 0, false);
    EXPECT_EQ(w->Map().Layers().Count(), count);
    const QList<platform::ShownMessage> warnings = Messages.OfKind(platform::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].Text,
              QStringLiteral("В одном окне нельзя открыть несколько кадастровых каталогов."));
}

TEST_F(RealMapWindows, AFolderWithOnlyTheMainCatalogueTableOpensNothing)
{
    const QString folder = Scratch.file(QStringLiteral("lonely"));
    // Five of the six catalogue titles are absent here, and "roads" does not make up for them.
    MakeTables(folder, {QStringLiteral("cadastre"), QStringLiteral("roads")});
    TFormMain form;
    form.OpenFiles({folder + QStringLiteral("/cadastre.tab")}, nullptr, 1, false);
    EXPECT_TRUE(form.MapWindows().isEmpty());
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(RealMapWindows, AShapefileOpensReadOnlyInThePlanSystem)
{
    const QString shp = Scratch.file(QStringLiteral("shape/parcels.shp"));
    QDir().mkpath(QFileInfo(shp).path());
    engine::RegisterGdalDrivers();
    {
        // Zero sizes, zero bands and an unknown pixel type are how GDAL is asked for a dataset
        // with vector data only.
        GDALDataset* ds = engine::GdalDriver("ESRI Shapefile")
                              ->Create(shp.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(ds, nullptr);
        // No spatial reference is given, so the coordinate system checked below cannot come from
        // the file.
        OGRLayer* layer = ds->CreateLayer("parcels", nullptr, wkbPoint, nullptr);
        for (int i = 0; i < 2; ++i) {
            OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
            OGRPoint p(5000 + i * 10, 7000);
            // SetGeometry copies the point, which may therefore live on the stack.
            f->SetGeometry(&p);
            ASSERT_EQ(layer->CreateFeature(f), OGRERR_NONE);
            OGRFeature::DestroyFeature(f);
        }
        // Closing writes pending data to disk, so it has to come before the form opens the file.
        GDALClose(ds);
    }
    TFormMain form;
    form.OpenFiles({shp}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), 1);
    TFormMainMap* w = MapAt(form, 0);
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord(QStringLiteral("parcels"));
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->ReadOnly);
    EXPECT_EQ(rec->Layer->FeatureCount(), 2);
    const engine::CoordSys cs = rec->Layer->CoordSys();
    EXPECT_FALSE(cs.IsEarth());
    EXPECT_EQ(cs.Units(), int(engine::unit::Meter));
    const engine::Rectangle b = cs.Bounds();
    EXPECT_EQ(b.XMin, DefaultPlanBounds.XMin);
    EXPECT_EQ(b.YMin, DefaultPlanBounds.YMin);
    EXPECT_EQ(b.XMax, DefaultPlanBounds.XMax);
    EXPECT_EQ(b.YMax, DefaultPlanBounds.YMax);
}
