// Map engine against plain GDAL on a generated table of 100,000 parcels (20 corners each, three
// attribute fields): open and load, write anew, window selection, memory while loading.
#include "BenchParcels.h"
#include "engine/MapEngine.h"
#include "engine/support/GdalDrivers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace engine;

namespace {
using namespace bench;

long residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// The peer writer: a plain GDAL loop; also makes the test table (with values). A new table of the
// program gets the field list and the objects but no values, so the peer of that case writes none.
GDALDataset* createTab(const QString& path, OGRLayer** layer)
{
    GDALDriver* driver = engine::GdalDriver("MapInfo File");
    GDALDataset* ds = driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    OGRSpatialReference srs;
    srs.SetLocalCS("Nonearth");
    CPLStringList lco;
    lco.SetNameValue("BOUNDS", "-10000000,-10000000,10000000,10000000");
    *layer = ds->CreateLayer("parcels", nullptr, wkbPolygon, lco.List());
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
        layer->CreateFeature(f);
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

// Run in a fresh process: resident growth while the engine opens and loads the table.
int memoryChild(const char* path)
{
    engine::RegisterGdalDrivers();
    Map m;
    const long before = residentBytes();
    Layer& l = m.Layers().Add(QString::fromUtf8(path));
    const long after = residentBytes();
    std::printf("%ld %d\n", after - before, l.FeatureCount());
    return 0;
}

long memoryGrowth(const QString& path)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const QByteArray p = path.toUtf8();
    char* argv[] = {const_cast<char*>("bench_engine"), const_cast<char*>("--memory"),
                    const_cast<char*>(p.constData()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    char buf[128] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long growth = -1;
    int count = 0;
    if (n > 0 && std::sscanf(buf, "%ld %d", &growth, &count) == 2 && count == Parcels)
        return growth;
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--memory")
        return memoryChild(argv[2]);
    engine::RegisterGdalDrivers();
    QTemporaryDir dir;
    const QString source = QDir(dir.path()).filePath(QStringLiteral("parcels.tab"));

    std::mt19937 rng(42);
    std::vector<OGRPolygon> polys;
    polys.reserve(Parcels);
    for (int i = 0; i < Parcels; ++i)
        polys.push_back(parcel(i, rng));
    writeWithGdal(source, polys, true); // the test table

    // 1. Open and load.
    // Each timing is the best of a few runs (the machine may be busy with other work).
    std::vector<Rectangle> boxes;
    readWithGdal(source, nullptr); // warm the file cache for both
    double peerOpen = readWithGdal(source, &boxes);
    peerOpen = std::min(peerOpen, readWithGdal(source, nullptr));
    double oursOpen = 1e300;
    for (int run = 0; run < 2; ++run) {
        Map scratch;
        const auto t0 = Clock::now();
        scratch.Layers().Add(source);
        oursOpen = std::min(oursOpen, msSince(t0));
    }
    Map m;
    Layer& layer = m.Layers().Add(source);
    auto t = Clock::now();
    if (layer.FeatureCount() != Parcels)
        std::fprintf(stderr, "loaded %d parcels\n", layer.FeatureCount());
    line("open and load", oursOpen, peerOpen, "ms");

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
    line("write anew", oursWrite, peerWrite, "ms");

    // 3. Window selection: 1 % of the parcels per window, 500 windows.
    std::uniform_real_distribution<double> pos(Origin, Origin + Grid * Cell * 0.9);
    const double side = Grid * Cell * 0.1;
    std::vector<Rectangle> windows;
    for (int i = 0; i < 500; ++i) {
        const double x = pos(rng), y = pos(rng);
        windows.emplace_back(x, y, x + side, y + side);
    }
    size_t oursFound = 0, peerFound = 0;
    double oursSelect = 1e300, peerSelect = 1e300;
    for (int run = 0; run < 9; ++run) {
        oursFound = peerFound = 0;
        t = Clock::now();
        for (const Rectangle& w : windows)
            oursFound += layer.KeysInRectangle(w).size();
        oursSelect = std::min(oursSelect, msSince(t));
        t = Clock::now();
        for (const Rectangle& w : windows) {
            std::vector<int> keys;
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].Intersects(w))
                    keys.push_back(static_cast<int>(i + 1));
            peerFound += keys.size();
        }
        peerSelect = std::min(peerSelect, msSince(t));
    }
    if (oursFound != peerFound)
        std::fprintf(stderr, "window selection differs: %zu against %zu\n", oursFound, peerFound);
    line("window select", oursSelect, peerSelect, "ms");

    // 4. Memory: resident growth while loading against the raw coordinate bytes.
    const double raw = 16.0 * Parcels * (Corners + 1) / (1024.0 * 1024.0);
    const long growth = memoryGrowth(source);
    if (growth < 0)
        std::fprintf(stderr, "memory measurement failed\n");
    line("memory", growth / (1024.0 * 1024.0), raw, "MB");
    return 0;
}
