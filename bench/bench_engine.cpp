// Map engine against plain GDAL on a generated table of parcels (20 corners each, three attribute
// fields; 100,000, or 1,000,000 with --large): open and load, write anew, window selection against
// a GEOS STRtree over the same boxes (and, without a goal, against a plain scan of them). Each
// figure is the best of three runs or more, taken in turn with its peer.
#include "BenchParcels.h"
#include "engine/MapEngine.h"
#include "engine/support/GdalDrivers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace engine;

namespace {
using namespace bench;

// The peer writer: a plain GDAL loop. A new table of the program gets the field list and the
// objects but no values, so the peer writes none either.
GDALDataset* createTab(const QString& path, OGRLayer** layer)
{
    GDALDataset* ds = bench::createMapInfoTable(path, "parcels", wkbPolygon, *layer);
    if (!ds)
        std::abort();
    OGRFieldDefn id("obj_id", OFTInteger);
    OGRFieldDefn name("name", OFTString);
    name.SetWidth(30);
    OGRFieldDefn area("area", OFTReal);
    (*layer)->CreateField(&id);
    (*layer)->CreateField(&name);
    (*layer)->CreateField(&area);
    return ds;
}

double writeWithGdal(const QString& path, const std::vector<OGRPolygon>& polys, bool withValues)
{
    const auto t = Clock::now();
    OGRLayer* layer = nullptr;
    GDALDataset* ds = createTab(path, &layer);
    for (size_t i = 0; i < polys.size(); ++i) {
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        if (withValues) {
            f->SetField(0, static_cast<int>(i + 1));
            f->SetField(1, "parcel");
            f->SetField(2, polys[i].get_Area());
        }
        f->SetGeometry(&polys[i]);
        if (layer->CreateFeature(f) != OGRERR_NONE)
            std::fprintf(stderr, "the peer could not write parcel %zu\n", i + 1);
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return msSince(t);
}

double readWithGdal(const QString& path, std::vector<Rectangle>* boxes)
{
    const auto t = Clock::now();
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    OGRLayer* layer = ds->GetLayer(0);
    size_t vertices = 0;
    while (OGRFeature* f = layer->GetNextFeature()) {
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            if (g->getGeometryType() == wkbPolygon)
                vertices += static_cast<const OGRPolygon*>(g)->getExteriorRing()->getNumPoints();
            if (boxes) {
                OGREnvelope e;
                g->getEnvelope(&e);
                boxes->emplace_back(e.MinX, e.MinY, e.MaxX, e.MaxY);
            }
        }
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    if (vertices == 0)
        std::fprintf(stderr, "no vertices read\n");
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    engine::RegisterGdalDrivers();
    const Scale scale = scaleOf(argc, argv);
    QTemporaryDir dir;
    const QString source = QDir(dir.path()).filePath(QStringLiteral("parcels.tab"));
    if (!makeTable(source, scale, 42)) {
        std::fprintf(stderr, "cannot write the test table\n");
        return 1;
    }
    std::mt19937 rng(42);
    std::vector<OGRPolygon> polys;
    polys.reserve(size_t(scale.Parcels));
    for (int i = 0; i < scale.Parcels; ++i)
        polys.push_back(parcel(i, scale.Grid, rng));

    // 1. Open and load, against one thread reading every feature with plain GDAL.
    std::vector<Rectangle> boxes;
    readWithGdal(source, nullptr); // warm the file cache for both
    double peerOpen = 1e300, oursOpen = 1e300;
    for (int run = 0; run < 3; ++run) {
        boxes.clear();
        peerOpen = std::min(peerOpen, readWithGdal(source, &boxes));
        Map scratch;
        const auto t0 = Clock::now();
        scratch.Layers().Add(source);
        oursOpen = std::min(oursOpen, msSince(t0));
    }
    Map m;
    Layer& layer = m.Layers().Add(source);
    auto t = Clock::now();
    if (layer.FeatureCount() != scale.Parcels)
        std::fprintf(stderr, "loaded %d parcels\n", layer.FeatureCount());
    line("open and load", oursOpen, peerOpen, 0.5);

    // 1b. The same table with a damaged .dat header claiming 2,147,483,647 records: refused at
    // once (well under a second), against opening the whole undamaged table.
    const QString damaged = QDir(dir.path()).filePath(QStringLiteral("damaged.tab"));
    for (const char* ext : {"tab", "map", "dat", "id"})
        QFile::copy(QDir(dir.path()).filePath(QStringLiteral("parcels.") + QLatin1String(ext)),
                    QDir(dir.path()).filePath(QStringLiteral("damaged.") + QLatin1String(ext)));
    {
        QFile dat(QDir(dir.path()).filePath(QStringLiteral("damaged.dat")));
        const char count[4] = {'\xff', '\xff', '\xff', '\x7f'};
        if (!dat.open(QIODevice::ReadWrite) || !dat.seek(4) || dat.write(count, 4) != 4) {
            std::fprintf(stderr, "cannot damage the copy\n");
            return 1;
        }
    }
    double oursRefuse = 1e300;
    for (int run = 0; run < 3; ++run) {
        Map scratch;
        const auto t0 = Clock::now();
        try {
            scratch.Layers().Add(damaged);
            std::fprintf(stderr, "the damaged table opened\n");
        } catch (const MapEngineError&) {
        }
        oursRefuse = std::min(oursRefuse, msSince(t0));
    }
    line("damaged header refused", oursRefuse, oursOpen, 0.5);

    // 2. Write anew: the loaded objects into a new table (layer information 7) against GDAL.
    const Features all = layer.AllFeatures();
    Fields fields;
    fields.AddIntegerField(QStringLiteral("obj_id"));
    fields.AddStringField(QStringLiteral("name"), 30);
    fields.AddFloatField(QStringLiteral("area"));
    // Best of three runs each, taken in turn, as the disk's timing swings with other work.
    double peerWrite = 1e300, oursWrite = 1e300;
    for (int run = 0; run < 3; ++run) {
        peerWrite = std::min(
            peerWrite,
            writeWithGdal(QDir(dir.path()).filePath(QStringLiteral("peer%1.tab").arg(run)), polys, false));
        const QString name = QStringLiteral("ours%1").arg(run);
        LayerInfo info(LayerInfo::NewTable);
        info.AddParameter(QStringLiteral("FileSpec"),
                          QDir(dir.path()).filePath(name + QStringLiteral(".tab")));
        info.AddParameter(QStringLiteral("Name"), name);
        info.AddParameter(QStringLiteral("Fields"), fields);
        info.AddParameter(QStringLiteral("Features"), all);
        info.AddParameter(QStringLiteral("CoordSys"), layer.CoordSys());
        t = Clock::now();
        m.Layers().Add(info);
        oursWrite = std::min(oursWrite, msSince(t));
        m.Layers().Remove(name);
    }
    line("write anew", oursWrite, peerWrite, 1.0);

    // 3. Window selection: 1 % of the parcels per window, 500 windows.
    std::uniform_real_distribution<double> pos(Origin, Origin + scale.Grid * Cell * 0.9);
    const double side = scale.Grid * Cell * 0.1;
    std::vector<Rectangle> windows;
    for (int i = 0; i < 500; ++i) {
        const double x = pos(rng), y = pos(rng);
        windows.emplace_back(x, y, x + side, y + side);
    }
    // The peer: a GEOS STRtree over the parcels' boxes, built before the clock (as our index is
    // built while the table loads), queried with each window's rectangle.
    GEOSContextHandle_t ctx = GEOS_init_r();
    GEOSSTRtree* tree = GEOSSTRtree_create_r(ctx, 10);
    std::vector<GEOSGeometry*> boxGeoms;
    boxGeoms.reserve(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Rectangle& b = boxes[i];
        boxGeoms.push_back(GEOSGeom_createRectangle_r(ctx, b.XMin, b.YMin, b.XMax, b.YMax));
        GEOSSTRtree_insert_r(ctx, tree, boxGeoms.back(), reinterpret_cast<void*>(i + 1));
    }
    std::vector<GEOSGeometry*> windowGeoms;
    for (const Rectangle& w : windows)
        windowGeoms.push_back(GEOSGeom_createRectangle_r(ctx, w.XMin, w.YMin, w.XMax, w.YMax));
    GEOSSTRtree_query_r(
        ctx, tree, windowGeoms.front(), [](void*, void*) {}, nullptr); // the tree is built on the first query
    size_t oursFound = 0, treeFound = 0, scanFound = 0;
    double oursSelect = 1e300, treeSelect = 1e300, scanSelect = 1e300;
    for (int run = 0; run < 9; ++run) {
        oursFound = treeFound = scanFound = 0;
        t = Clock::now();
        for (const Rectangle& w : windows)
            oursFound += layer.KeysInRectangle(w).size();
        oursSelect = std::min(oursSelect, msSince(t));
        t = Clock::now();
        for (const GEOSGeometry* w : windowGeoms) {
            std::vector<int> keys;
            GEOSSTRtree_query_r(
                ctx, tree, w,
                [](void* Item, void* Keys) {
                    static_cast<std::vector<int>*>(Keys)->push_back(int(reinterpret_cast<size_t>(Item)));
                },
                &keys);
            treeFound += keys.size();
        }
        treeSelect = std::min(treeSelect, msSince(t));
        t = Clock::now();
        for (const Rectangle& w : windows) {
            std::vector<int> keys;
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].Intersects(w))
                    keys.push_back(static_cast<int>(i + 1));
            scanFound += keys.size();
        }
        scanSelect = std::min(scanSelect, msSince(t));
    }
    if (oursFound != treeFound || oursFound != scanFound)
        std::fprintf(stderr, "window selection differs: %zu against %zu (GEOS) and %zu (scan)\n", oursFound,
                     treeFound, scanFound);
    line("window select", oursSelect, treeSelect, 1.0);
    line("window select, against a plain scan of the boxes", oursSelect, scanSelect);
    GEOSSTRtree_destroy_r(ctx, tree);
    for (GEOSGeometry* g : boxGeoms)
        GEOSGeom_destroy_r(ctx, g);
    for (GEOSGeometry* g : windowGeoms)
        GEOSGeom_destroy_r(ctx, g);
    GEOS_finish_r(ctx);

    return 0;
}
