// The map-object tools of the map window: "Создать точечные объекты" from the X and Y columns of
// 100,000 records against a plain GDAL loop writing the same points into a new table (and, without
// a goal, into a copy of the target opened for update, GDAL's slow path), and
// the overlap search of one region (2 km a side) against the 100,000-parcel table against a GEOS
// STRtree query with the intersection areas. Each figure is the best of three runs taken in turn with
// its peer; every run that writes points writes them into its own fresh empty table.
#include "BenchParcels.h"
#include "BenchProgram.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/base/GlobalVar.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "documents/OverlapSearch.h"
#include "documents/TFormCreatePointsViaXY.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngine.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include <geos_c.h>

#include <vector>

using namespace bench;

namespace {

constexpr int Records = 100000;
constexpr double Side = 2000.0;

// A table of Records rows with the X and Y of a point as text (source), or an empty table of points
// (target), in the plan system the parcels use.
bool makeColumnTable(const QString& Path, bool WithRows)
{
    OGRLayer* layer = nullptr;
    GDALDataset* ds = bench::createMapInfoTable(Path, "t", wkbPoint, layer);
    if (!ds)
        return false;
    OGRFieldDefn x("x", OFTString), y("y", OFTString);
    x.SetWidth(20);
    y.SetWidth(20);
    layer->CreateField(&x);
    layer->CreateField(&y);
    for (int i = 0; WithRows && i < Records; ++i) {
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField(0, QByteArray::number(Origin + (i % 317) * 10.25, 'f', 2).constData());
        f->SetField(1, QByteArray::number(Origin + (i / 317) * 10.5, 'f', 2).constData());
        const bool ok = layer->CreateFeature(f) == OGRERR_NONE;
        OGRFeature::DestroyFeature(f);
        if (!ok) {
            GDALClose(ds);
            return false;
        }
    }
    GDALClose(ds);
    return true;
}

// The X and Y of every source row read and written as a point into the target copy opened for
// update (GDAL's slow path; a line without a goal).
double gdalPoints(const QString& Source, const QString& Target, long& Written)
{
    const auto t = Clock::now();
    GDALDataset* src = static_cast<GDALDataset*>(
        GDALOpenEx(Source.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    GDALDataset* dst = static_cast<GDALDataset*>(
        GDALOpenEx(Target.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    if (!src || !dst) {
        if (src)
            GDALClose(src);
        if (dst)
            GDALClose(dst);
        return -1;
    }
    OGRLayer* out = dst->GetLayer(0);
    Written = 0;
    for (auto& f : *src->GetLayer(0)) {
        char* end = nullptr;
        const double x = std::strtod(f->GetFieldAsString(0), &end);
        const double y = std::strtod(f->GetFieldAsString(1), &end);
        OGRFeature* n = OGRFeature::CreateFeature(out->GetLayerDefn());
        OGRPoint p(x, y);
        n->SetGeometry(&p);
        if (out->CreateFeature(n) == OGRERR_NONE)
            ++Written;
        OGRFeature::DestroyFeature(n);
    }
    GDALClose(src);
    GDALClose(dst);
    return msSince(t);
}

// The peer: the same points written by GDAL into a table it creates (as ours writes the target anew
// at the end), the fastest plain way.
double gdalPointsNewTable(const QString& Source, const QString& Target, long& Written)
{
    const auto t = Clock::now();
    GDALDataset* src = static_cast<GDALDataset*>(
        GDALOpenEx(Source.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    OGRLayer* out = nullptr;
    GDALDataset* dst = bench::createMapInfoTable(Target, "t", wkbPoint, out);
    if (!src || !dst) {
        if (src)
            GDALClose(src);
        if (dst)
            GDALClose(dst);
        return -1;
    }
    OGRFieldDefn x("x", OFTString), y("y", OFTString);
    x.SetWidth(20);
    y.SetWidth(20);
    out->CreateField(&x);
    out->CreateField(&y);
    Written = 0;
    for (auto& f : *src->GetLayer(0)) {
        char* end = nullptr;
        const double px = std::strtod(f->GetFieldAsString(0), &end);
        const double py = std::strtod(f->GetFieldAsString(1), &end);
        OGRFeature* n = OGRFeature::CreateFeature(out->GetLayerDefn());
        OGRPoint p(px, py);
        n->SetGeometry(&p);
        if (out->CreateFeature(n) == OGRERR_NONE)
            ++Written;
        OGRFeature::DestroyFeature(n);
    }
    GDALClose(src);
    GDALClose(dst);
    return msSince(t);
}

// The peer of the overlap search: the tree (built beforehand) queried with the region, and the
// area of every candidate and its intersection.
double geosOverlaps(const QString& Parcels, double X0, double Y0, long& Found)
{
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry*> geoms;
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Parcels.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    for (auto& f : *ds->GetLayer(0))
        geoms.push_back(f->GetGeometryRef()->exportToGEOS(ctx));
    GDALClose(ds);
    GEOSGeometry* region = GEOSGeom_createRectangle_r(ctx, X0, Y0, X0 + Side, Y0 + Side);
    // The tree is built before the clock starts, as the table's index is when it opens; GEOS builds
    // it at the first query, so one query far away from every parcel builds it.
    GEOSSTRtree* tree = GEOSSTRtree_create_r(ctx, 10);
    for (GEOSGeometry* g : geoms)
        GEOSSTRtree_insert_r(ctx, tree, g, g);
    GEOSGeometry* away = GEOSGeom_createPointFromXY_r(ctx, -1e9, -1e9);
    GEOSSTRtree_query_r(
        ctx, tree, away, [](void*, void*) {}, nullptr);
    GEOSGeom_destroy_r(ctx, away);
    const auto t = Clock::now();
    struct Query {
        GEOSContextHandle_t Ctx;
        const GEOSGeometry* Region;
        long Found;
        double Area;
    } q{ctx, region, 0, 0};
    GEOSSTRtree_query_r(
        ctx, tree, region,
        [](void* Item, void* Data) {
            auto* query = static_cast<Query*>(Data);
            auto* g = static_cast<GEOSGeometry*>(Item);
            if (GEOSIntersects_r(query->Ctx, g, query->Region) != 1)
                return;
            double area = 0, common = 0;
            GEOSArea_r(query->Ctx, g, &area);
            if (GEOSGeometry* i = GEOSIntersection_r(query->Ctx, g, query->Region)) {
                GEOSArea_r(query->Ctx, i, &common);
                GEOSGeom_destroy_r(query->Ctx, i);
            }
            query->Area += area + common;
            ++query->Found;
        },
        &q);
    const double ms = msSince(t);
    Found = q.Found;
    GEOSSTRtree_destroy_r(ctx, tree);
    GEOSGeom_destroy_r(ctx, region);
    for (GEOSGeometry* g : geoms)
        GEOSGeom_destroy_r(ctx, g);
    GEOS_finish_r(ctx);
    return ms;
}

QString tablePath(const QTemporaryDir& Dir, const char* Name, int Run = -1)
{
    const QString name =
        Run < 0 ? QLatin1String(Name) : QStringLiteral("%1%2").arg(QLatin1String(Name)).arg(Run);
    return QDir(Dir.path()).filePath(name + QStringLiteral(".tab"));
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchProgram program(argc, argv);
    const QTemporaryDir& dir = program.Dir();
    const Scale scale = scaleOf(argc, argv);
    const QString source = tablePath(dir, "xy");
    const QString parcelsFile = tablePath(dir, "parcels");
    if (!makeColumnTable(source, true) || !makeTable(parcelsFile, scale, 7))
        return 1;

    QWidget main;
    TFormMainMap window(&main);
    TMapXLayer* xy = nullptr;
    TMapXLayer* parcels = nullptr;
    if (!window.OpenTableLayer(source, false, xy, true) || !xy ||
        !window.OpenTableLayer(parcelsFile, false, parcels, true) || !parcels)
        return 1;

    bool failed = false;
    // Ours: each run opens its own empty target table and makes it editable before the clock starts,
    // and closes it after checking what it got.
    int oursRun = 0;
    const auto oursPoints = [&]() -> double {
        const QString target = tablePath(dir, "points", oursRun++);
        TMapXLayer* points = nullptr;
        if (!makeColumnTable(target, false) || !window.OpenTableLayer(target, false, points, true) ||
            !points) {
            std::fprintf(stderr, "no empty target table %s\n", qPrintable(target));
            failed = true;
            return -1;
        }
        window.MakeLayerEditable(points->Name);
        engine::SetDialogRunner([&](QDialog& D) {
            auto& d = dynamic_cast<TFormCreatePointsViaXY&>(D);
            d.ComboBoxTables->setCurrentIndex(d.ComboBoxTables->findText(xy->Name));
            d.ComboBoxX->setCurrentIndex(d.ComboBoxX->findText(QStringLiteral("x")));
            d.ComboBoxY->setCurrentIndex(d.ComboBoxY->findText(QStringLiteral("y")));
            d.ComboBoxDstTables->setCurrentIndex(d.ComboBoxDstTables->findText(points->Name));
            return int(QDialog::Accepted);
        });
        const auto t = Clock::now();
        CreatePointsFromColumns(window);
        const double ms = msSince(t);
        engine::SetDialogRunner({});
        if (points->Layer->FeatureCount() != Records)
            std::fprintf(stderr, "points differ: %d (records: %d)\n", points->Layer->FeatureCount(), Records);
        bool noToAll = true, yesToAll = false;
        if (!window.CloseLayer(points, noToAll, yesToAll, true)) {
            std::fprintf(stderr, "the target table did not close\n");
            failed = true;
        }
        return ms;
    };
    // The peers: each run writes into its own empty copy of the target, or into a table of its own
    // that it creates.
    int peerRun = 0, freshRun = 0;
    long written = 0, freshWritten = 0;
    const auto peerPoints = [&]() -> double {
        const QString target = tablePath(dir, "peer_points", peerRun++);
        if (!makeColumnTable(target, false)) {
            failed = true;
            return -1;
        }
        const double ms = gdalPoints(source, target, written);
        if (written != Records)
            std::fprintf(stderr, "points differ: %ld (records: %d)\n", written, Records);
        failed = failed || ms < 0;
        return ms;
    };
    const auto freshPoints = [&]() -> double {
        const double ms = gdalPointsNewTable(source, tablePath(dir, "fresh", freshRun++), freshWritten);
        if (freshWritten != Records)
            std::fprintf(stderr, "points differ: %ld (GDAL into a new table: %ld)\n", long(Records),
                         freshWritten);
        failed = failed || ms < 0;
        return ms;
    };
    const auto [ours, freshPeer] = bestInTurn(oursPoints, freshPoints);
    if (failed)
        return 1;
    line("points from X/Y columns, 100,000 records", ours, freshPeer, 1.0);
    const auto [oursAgain, peer] = bestInTurn(oursPoints, peerPoints);
    if (failed)
        return 1;
    line("points from X/Y columns, against GDAL appending to a copy of the target", oursAgain, peer);

    const double x0 = Origin + 50 * Cell + 30, y0 = Origin + 50 * Cell + 30;
    long peerFound = 0;
    engine::Points corners;
    corners.AddXY(x0, y0);
    corners.AddXY(x0 + Side, y0);
    corners.AddXY(x0 + Side, y0 + Side);
    corners.AddXY(x0, y0 + Side);
    const engine::Feature region = window.Map().FeatureFactory().CreateRegion(corners);
    const auto oursOverlaps = [&]() -> double {
        const auto t = Clock::now();
        const engine::Features found = parcels->Layer->SearchWithinFeature(region, 1);
        const TOverlapResult result = SearchLayerOverlaps(window.Map(), found, region, 0, 1, 21);
        const double ms = msSince(t);
        if (result.Kept.Count() != peerFound)
            std::fprintf(stderr, "overlaps differ: %d (GEOS: %ld)\n", result.Kept.Count(), peerFound);
        return ms;
    };
    const auto peerOverlaps = [&]() { return geosOverlaps(parcelsFile, x0, y0, peerFound); };
    const auto [oursSearch, peerSearch] = bestInTurn(oursOverlaps, peerOverlaps);
    line("overlap search, one region x 100,000 parcels", oursSearch, peerSearch, 1.0);
    return 0;
}
