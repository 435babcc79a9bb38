// Point numbering of catalogue plots in a map window, as the batch entry calls it (automatic):
// - numbering_auto: 2,000 plots of six corners with two land uses each, in quarters of 20, against a
//   plain GDAL loop writing as many numbered-point rows (text objects with the same six values)
//   into a MapInfo table;
// - numbering_scaling: 500 such plots numbered while tohki_cdb already holds 100,000 rows, against
//   a plain GDAL loop adding as many numbered-point rows to a table of 100,000 such rows opened for
//   update, and (without a goal) against the same 500 plots with an empty tohki_cdb.
// Each figure is the best of three runs taken in turn with its peer (numbering_auto: seven; whole
// processes of ours ran a third slower in some runs while the peer did not), each run on a
// catalogue (or a peer's table) made for it before its clock starts.
#include "BenchParcels.h"
#include "app/mapwindow/WindowLayers.h"

#include "BenchProgram.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueCreation.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/PointNumbering.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngine.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

using namespace bench;

namespace {

constexpr int PlotsPerQuarter = 20;
const char* const Bounds = "-1000,-1000,20000,60000";

engine::Feature Ring(engine::Map& Map, const QList<QPointF>& C)
{
    engine::Points ring;
    for (const QPointF& p : C)
        ring.AddXY(p.x(), p.y());
    ring.AddXY(C.first().x(), C.first().y());
    engine::Parts parts;
    parts.Add(ring);
    return Map.FeatureFactory().CreateRegion(parts);
}

// The catalogue of a run: a window with the nine tables open, the plots' ids and objects.
struct Catalogue {
    std::unique_ptr<TFormMainMap> Window;
    QStringList Ids;
    QList<engine::Feature> Plots;
};

TMapXLayer* Table(TFormMainMap& Window, const char* Name)
{
    return FindLayerByName(Window.FLayers, QString::fromLatin1(Name));
}

void Add(TMapXLayer& Layer, const engine::Feature& Object, const QMap<QString, QVariant>& Given)
{
    engine::RowValues values = Layer.GetDataset()->RowValues(engine::Feature());
    for (auto it = Given.begin(); it != Given.end(); ++it)
        values.Item(it.key()).SetValue(it.value());
    Layer.Layer->AddFeature(Object, values);
}

// Plots of six corners (two land uses each) in quarters of 20 plots; PointRows rows of other
// objects in tohki_cdb before.
bool MakeCatalogue(QWidget& Main, const QString& Folder, int Plots, int PointRows, Catalogue& C)
{
    mxProjection plan;
    plan.Params = QStringLiteral("0,7,") + QString::fromLatin1(Bounds);
    if (!ParseProjectionParams(plan.Params, plan.CoordSys) || !QDir().mkpath(Folder) ||
        !CreateCatalogueTables(nullptr, Folder, plan))
        return false;
    C.Window = std::make_unique<TFormMainMap>(&Main);
    for (const TCatalogueTable& t : CatalogueTables()) {
        TMapXLayer* layer = nullptr;
        if (!C.Window->OpenTableLayer(t.FilePath(Folder), false, layer, false) || !layer)
            return false;
        layer->IsCatalogue = true;
    }
    engine::Map& map = C.Window->Map();
    TMapXLayer* quarters = Table(*C.Window, "kvartal_cdb");
    TMapXLayer* plots = Table(*C.Window, "dilanka_cdb");
    TMapXLayer* landUses = Table(*C.Window, "ugodie_cdb");
    TMapXLayer* points = Table(*C.Window, "tohki_cdb");
    if (!quarters || !plots || !landUses || !points)
        return false;
    {
        engine::LayerWriteBatch a(*quarters->Layer), b(*plots->Layer), c(*landUses->Layer), d(*points->Layer);
        const int quarterCount = (Plots + PlotsPerQuarter - 1) / PlotsPerQuarter;
        for (int q = 0; q < quarterCount; ++q) {
            const double y = q * 100.0;
            Add(*quarters, Ring(map, {{0, y}, {0, y + 100}, {400, y + 100}, {400, y}}), {{"obj_id", q + 1}});
        }
        for (int i = 0; i < Plots; ++i) {
            const int q = i / PlotsPerQuarter, j = i % PlotsPerQuarter;
            const double x = j * 20.0, y = q * 100.0 + 10;
            const int id = 10000 + i;
            Add(*plots,
                Ring(map,
                     {{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 20, y + 10}, {x + 20, y}, {x + 10, y}}),
                {{"obj_id", id}, {"parent_id", q + 1}});
            Add(*landUses, Ring(map, {{x, y}, {x, y + 10}, {x + 10, y + 10}, {x + 10, y}}),
                {{"obj_id", 100000 + 2 * i}, {"parent_id", id}});
            Add(*landUses, Ring(map, {{x + 10, y}, {x + 10, y + 10}, {x + 20, y + 10}, {x + 20, y}}),
                {{"obj_id", 100001 + 2 * i}, {"parent_id", id}});
        }
        // Rows of objects outside the run, far from its plots.
        for (int r = 0; r < PointRows; ++r) {
            const double px = 5000 + (r % 300) * 10.0, py = (r / 300) * 10.0;
            Add(*points,
                map.FeatureFactory().CreateSymbol(engine::Point(px, py), CadastreParams.InvisibleStyle),
                {{"parent_id", 1000000 + r / 6},
                 {"parent_node", QStringLiteral("1_%1").arg(r % 6 + 1)},
                 {"pt_vis", "0"},
                 {"pt_name", QString::number(r % 6 + 1)},
                 {"pt_x", QString::number(px, 'f', 2)},
                 {"pt_y", QString::number(py, 'f', 2)}});
        }
        a.Commit();
        b.Commit();
        c.Commit();
        d.Commit();
    }
    for (const engine::Feature& plot : plots->Layer->AllFeatures()) {
        C.Ids << plots->GetDataset()->Value(plot, QStringLiteral("obj_id")).trimmed();
        C.Plots << plot;
    }
    return true;
}

double Number(Catalogue& C)
{
    CatalogueSuffix = QStringLiteral("_cdb");
    const auto t = Clock::now();
    TWindowLayers layers(*C.Window);
    if (!BeginPointNumbering(layers, C.Ids, C.Plots, true))
        std::fprintf(stderr, "numbering failed: %s\n", qPrintable(LastMessage));
    return msSince(t);
}

// The six values and the text object of numbered-point row R, added to Layer.
bool AddPointRow(OGRLayer* Layer, int R)
{
    const double px = (R % 400) * 1.0, py = (R / 400) * 1.0;
    const QByteArray text = QByteArray::number(R % 6 + 1);
    OGRFeature* f = OGRFeature::CreateFeature(Layer->GetLayerDefn());
    f->SetField(1, 10000 + R / 14);
    f->SetField(2, QByteArray("1_" + QByteArray::number(R % 6 + 1)).constData());
    f->SetField(3, "T");
    f->SetField(4, text.constData());
    f->SetField(5, QByteArray::number(px, 'f', 2).constData());
    f->SetField(6, QByteArray::number(py, 'f', 2).constData());
    OGRPoint p(px, py);
    f->SetGeometry(&p);
    f->SetStyleString(("LABEL(t:\"" + text + "\",a:0,s:2.5g,c:#000000,f:\"Arial\")").constData());
    const OGRErr err = Layer->CreateFeature(f);
    OGRFeature::DestroyFeature(f);
    return err == OGRERR_NONE;
}

// A new MapInfo table of numbered points at Path with Rows rows written by GDAL: its time.
double GdalRows(const QString& Path, int Rows)
{
    const auto t = Clock::now();
    OGRLayer* layer = nullptr;
    GDALDataset* ds = bench::createMapInfoTable(Path, "peer", wkbPoint, layer, Bounds);
    if (!ds)
        return -1;
    OGRFieldDefn nnn("nnn", OFTInteger), parent("parent_id", OFTInteger), node("parent_node", OFTString);
    node.SetWidth(10);
    OGRFieldDefn vis("pt_vis", OFTString), name("pt_name", OFTString), x("pt_x", OFTString),
        y("pt_y", OFTString);
    vis.SetWidth(1);
    name.SetWidth(20);
    x.SetWidth(20);
    y.SetWidth(20);
    for (OGRFieldDefn* f : {&nnn, &parent, &node, &vis, &name, &x, &y})
        layer->CreateField(f);
    for (int r = 0; r < Rows; ++r)
        if (!AddPointRow(layer, r)) {
            GDALClose(ds);
            return -1;
        }
    GDALClose(ds);
    return msSince(t);
}

// Rows more rows added by GDAL to the table at Path opened for update: its time.
double GdalAddRows(const QString& Path, int Rows)
{
    const auto t = Clock::now();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    if (!ds)
        return -1;
    OGRLayer* layer = ds->GetLayer(0);
    for (int r = 0; r < Rows; ++r)
        if (!AddPointRow(layer, r)) {
            GDALClose(ds);
            return -1;
        }
    GDALClose(ds);
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchProgram program(argc, argv);
    QWidget main;
    const auto folder = [&](const char* Kind) { return program.Folder(Kind); };
    bool failed = false;

    {
        // Each run numbers a fresh catalogue, and the peer writes a new table.
        const int rows = 2000 * 14 + 100 * 4;
        const auto [ours, peer] = bestInTurn(
            [&] {
                Catalogue c;
                if (!MakeCatalogue(main, folder("auto"), 2000, 0, c)) {
                    failed = true;
                    return 0.0;
                }
                const double t = Number(c);
                const int numbered = Table(*c.Window, "tohki_cdb")->Layer->FeatureCount();
                if (numbered != rows)
                    std::fprintf(stderr, "numbered %d rows\n", numbered);
                return t;
            },
            [&] { return GdalRows(folder("peer") + QStringLiteral(".tab"), rows); }, 7);
        if (failed || peer < 0)
            return 1;
        // The numbered points reach the file through GDAL's MapInfo writer as the peer's rows do (the
        // engine adds the first rows of the batch one by one, then keeps the rest in memory and
        // writes the whole table anew when the batch ends); the numbering itself (the searches of
        // the plot's quarter, land uses and existing rows, the labels' places) comes on top.
        line("numbering_auto: 2,000 plots of six corners with two land uses each", ours, peer, 1.0);
    }
    {
        // Each run numbers the same 500 plots in a fresh catalogue beside 100,000 rows of other
        // points; the peer adds as many rows with GDAL to its own copy of a table of 100,000 rows.
        auto numberIn = [&](const char* name, int pointRows) {
            Catalogue c;
            if (!MakeCatalogue(main, folder(name), 500, pointRows, c)) {
                failed = true;
                return 0.0;
            }
            return Number(c);
        };
        const int rows = 500 * 14 + 25 * 4;
        const QString full = folder("full-peer") + QStringLiteral(".tab");
        if (GdalRows(full, 100000) < 0)
            return 1;
        const auto [ours, peer] =
            bestInTurn([&] { return numberIn("full", 100000); },
                       [&] {
                           const QString copy = folder("added") + QStringLiteral(".tab");
                           if (!copyTable(full, copy))
                               return -1.0;
                           const double ms = GdalAddRows(copy, rows);
                           if (gdalCount(copy) != 100000 + rows)
                               std::fprintf(stderr, "the peer added %ld rows\n", gdalCount(copy) - 100000);
                           return ms;
                       });
        if (failed || peer < 0)
            return 1;
        line("numbering_scaling: 500 plots beside 100,000 numbered points", ours, peer, 1.0);
        const auto [oursAgain, empty] =
            bestInTurn([&] { return numberIn("full", 100000); }, [&] { return numberIn("empty", 0); });
        if (failed)
            return 1;
        line("numbering_scaling, against the same 500 plots beside none", oursAgain, empty);
    }
    return 0;
}
