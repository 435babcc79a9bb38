// Map view drawing on a generated MapInfo table of parcels (about 20 corners each; 100,000, or
// 1,000,000 with --large): full-extent redraw against a plain QPainter loop over the same polygons
// split into as many strips of the picture as the engine uses threads, a 1 % window against that
// loop over only the polygons that touch the window (and against our own full redraw), the time to
// the first complete picture of a view against GDAL reading the table plus the strip loop, and the
// peak memory of opening the table and drawing its first picture against the raw coordinates. Each
// figure is the best of three runs, taken in turn with its peer (the redraws, a few milliseconds
// each: five, the full one seven, as a busy machine slows either side now and then).
#include "BenchParcels.h"
#include "engine/MapEngine.h"
#include "engine/support/GdalDrivers.h"
#include "engine/view/MapRenderer.h"
#include "engine/view/MapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace engine;

namespace {
using namespace bench;
constexpr int Side = 2000;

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

// The peak resident size since the last reset (the kernel keeps it per process).
long peakBytes()
{
    long kb = -1;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char text[256];
        while (std::fgets(text, sizeof text, f))
            if (std::sscanf(text, "VmHWM: %ld kB", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb * 1024;
}

bool resetPeak()
{
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// Opens the table in a new map, fits it and draws it; gives the number of rows loaded.
int drawFirstPicture(const QString& path, QImage& img)
{
    Map map;
    map.SetSize(img.width(), img.height());
    Layer& l = map.Layers().Add(path);
    map.SetBounds(l.Bounds());
    QPainter p(&img);
    MapRenderer(map).Render(p, QRectF(0, 0, img.width(), img.height()));
    p.end();
    return l.FeatureCount();
}

// Run in a fresh process: the peak resident size while a map opens the table and draws its first
// picture, above what the process held before. A small table is opened and drawn first, so that
// what the libraries set up once per process (drivers, coordinate system tables, fonts) is not
// counted as the table's.
int memoryChild(const char* path, const char* warmUpPath)
{
    QImage img(1000, 800, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    drawFirstPicture(QString::fromUtf8(warmUpPath), img);
    const long before = residentBytes();
    if (!resetPeak())
        return 1;
    const int count = drawFirstPicture(QString::fromUtf8(path), img);
    std::printf("%ld %d\n", peakBytes() - before, count);
    return 0;
}

long peakGrowth(const QString& path, const QString& warmUpPath, int parcels)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const QByteArray p = path.toUtf8(), w = warmUpPath.toUtf8();
    char* argv[] = {const_cast<char*>("bench_view"), const_cast<char*>("--memory"),
                    const_cast<char*>(p.constData()), const_cast<char*>(w.constData()), nullptr};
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
    if (n > 0 && std::sscanf(buf, "%ld %d", &growth, &count) == 2 && count == parcels)
        return growth;
    return -1;
}

// As many threads as the engine draws with: one a core, at most 16.
int drawThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
}

// The peer's drawing: Img split into drawThreads() strips of rows, each drawn by a thread of its own
// with a QPainter of its own: the background, then every polygon (of Which, or all) whose box
// (in map units) meets the strip, in the map's world transform.
void drawInStrips(QImage& Img, const QTransform& World, const std::vector<QPolygonF>& Polys,
                  const std::vector<QRectF>& Boxes, const std::vector<size_t>* Which = nullptr)
{
    const int strips = drawThreads(), rows = Img.height();
    const QTransform back = World.inverted();
    std::vector<std::thread> threads;
    for (int k = 0; k < strips; ++k)
        threads.emplace_back([&, k] {
            const int y0 = rows * k / strips, y1 = rows * (k + 1) / strips;
            if (y1 <= y0)
                return;
            QImage strip(Img.scanLine(y0), Img.width(), y1 - y0, int(Img.bytesPerLine()), Img.format());
            const QRectF area = back.mapRect(QRectF(0, y0, Img.width(), y1 - y0));
            QPainter p(&strip);
            p.fillRect(strip.rect(), Qt::white);
            p.setWorldTransform(World * QTransform::fromTranslate(0, -y0));
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(QColor(0xff, 0xe0, 0xa0));
            const size_t count = Which ? Which->size() : Polys.size();
            for (size_t n = 0; n < count; ++n) {
                const size_t i = Which ? (*Which)[n] : n;
                if (Boxes[i].intersects(area))
                    p.drawPolygon(Polys[i], Qt::OddEvenFill);
            }
        });
    for (std::thread& t : threads)
        t.join();
}

QTransform worldOf(const Map& map)
{
    const ViewTransform vt = ViewTransform::Of(map);
    return QTransform(vt.A, vt.C, vt.B, vt.D, vt.CenterPx - vt.A * vt.OriginX - vt.B * vt.OriginY,
                      vt.CenterPy - vt.C * vt.OriginX - vt.D * vt.OriginY);
}

// The peer of the first picture: the table read with plain GDAL into polygons, then drawn in
// strips into a picture of the view's size with the view's transform.
double gdalFirstPicture(const QString& path, const QTransform& world, QImage& img, size_t& count)
{
    const auto t = Clock::now();
    std::vector<QPolygonF> polys;
    std::vector<QRectF> boxes;
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    OGRLayer* layer = ds->GetLayer(0);
    while (OGRFeature* f = layer->GetNextFeature()) {
        if (const OGRGeometry* g = f->GetGeometryRef(); g && wkbFlatten(g->getGeometryType()) == wkbPolygon) {
            const OGRLinearRing* ring = static_cast<const OGRPolygon*>(g)->getExteriorRing();
            QPolygonF q(ring->getNumPoints());
            for (int k = 0; k < ring->getNumPoints(); ++k)
                q[k] = QPointF(ring->getX(k), ring->getY(k));
            boxes.push_back(q.boundingRect());
            polys.push_back(std::move(q));
        }
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    drawInStrips(img, world, polys, boxes);
    count = polys.size();
    return msSince(t);
}

double renderOnce(Map& map)
{
    QImage img(map.Width(), map.Height(), QImage::Format_ARGB32_Premultiplied);
    const auto t = Clock::now();
    QPainter p(&img);
    MapRenderer r(map);
    r.Render(p, QRectF(0, 0, map.Width(), map.Height()));
    p.end();
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--memory") == 0)
        return memoryChild(argv[2], argv[3]);
    const Scale scale = scaleOf(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parcels.tab"));
    if (!makeTable(path, scale, 7)) {
        std::fprintf(stderr, "cannot write the test table\n");
        return 1;
    }

    // The first complete picture of a new view (open, load, fit the layer, draw in steps) against
    // GDAL reading the table and the strip loop drawing it into a picture of the same size, and
    // (without a goal) against the engine's own open and load; taken in turns so that all see the
    // same file cache; nothing else holds the table open meanwhile. Best of three.
    QTransform firstWorld;
    {
        Map fit;
        fit.SetSize(1000, 800);
        fit.SetBounds(fit.Layers().Add(path).Bounds());
        firstWorld = worldOf(fit);
    }
    double load = 1e300, first = 1e300, gdalFirst = 1e300;
    size_t gdalCount = 0;
    for (int i = 0; i < 3; ++i) {
        {
            QImage img(1000, 800, QImage::Format_ARGB32_Premultiplied);
            gdalFirst = std::min(gdalFirst, gdalFirstPicture(path, firstWorld, img, gdalCount));
        }
        {
            Map m;
            const auto t = Clock::now();
            Layer& l = m.Layers().Add(path);
            l.KeysInRectangle(Rectangle(0, 0, 1, 1)); // the spatial index is part of being loaded
            load = std::min(load, msSince(t));
        }
        const auto t = Clock::now();
        MapView view;
        view.resize(1000, 800);
        view.show();
        Layer& l = view.Map().Layers().Add(path);
        view.Map().SetBounds(l.Bounds());
        bool done = false;
        QObject::connect(&view, &MapView::RenderFinished, [&] { done = true; });
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        first = std::min(first, msSince(t));
    }
    if (gdalCount != size_t(scale.Parcels))
        std::fprintf(stderr, "the peer read %zu parcels\n", gdalCount);

    Map map;
    Layer& layer = map.Layers().Add(path);
    const Rectangle extent = layer.Bounds();
    map.SetSize(Side, Side);
    map.SetBounds(extent);

    // Peer: the same polygons from memory, drawn in strips with the same world transform.
    std::vector<QPolygonF> polys;
    std::vector<QRectF> boxes;
    polys.reserve(size_t(scale.Parcels));
    for (const Feature& f : layer.AllFeatures()) {
        QPolygonF q;
        const GeometryData g = f.Geometry();
        for (const Point& p : g.Parts.first())
            q << QPointF(p.X, p.Y);
        boxes.push_back(q.boundingRect());
        polys.push_back(q);
    }
    const QTransform world = worldOf(map);
    auto peerDraw = [&] {
        QImage img(Side, Side, QImage::Format_ARGB32_Premultiplied);
        const auto t = Clock::now();
        drawInStrips(img, world, polys, boxes);
        return msSince(t);
    };
    const auto [oursFull, peerFull] = bestInTurn([&] { return renderOnce(map); }, peerDraw, 7);
    line("full-extent redraw 2000x2000", oursFull, peerFull, 1.0);

    // A window of 10 % x 10 % of the extent: about 1 % of the parcels. Its peer draws only the
    // polygons whose boxes meet the window (picked before its clock, as our index is built before).
    const Rectangle window(extent.XMin + extent.Width() * 0.45, extent.YMin + extent.Height() * 0.45,
                           extent.XMin + extent.Width() * 0.55, extent.YMin + extent.Height() * 0.55);
    map.SetBounds(window);
    const QTransform windowWorld = worldOf(map);
    const QRectF windowArea = windowWorld.inverted().mapRect(QRectF(0, 0, Side, Side));
    std::vector<size_t> touching;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].intersects(windowArea))
            touching.push_back(i);
    const auto [windowDraw, peerWindow] = bestInTurn(
        [&] {
            map.SetBounds(window);
            return renderOnce(map);
        },
        [&] {
            QImage img(Side, Side, QImage::Format_ARGB32_Premultiplied);
            const auto t = Clock::now();
            drawInStrips(img, windowWorld, polys, boxes, &touching);
            return msSince(t);
        },
        5);
    line("1% window redraw", windowDraw, peerWindow, 1.0);
    const auto [windowAgain, fullDraw] = bestInTurn(
        [&] {
            map.SetBounds(window);
            return renderOnce(map);
        },
        [&] {
            map.SetBounds(extent);
            return renderOnce(map);
        },
        5);
    line("1% window redraw, against our full redraw", windowAgain, fullDraw, 0.05);

    // Measured first, while no other map held the table open.
    line("first complete view picture", first, gdalFirst, 1.0);
    line("first complete view picture, against our open and load", first, load);

    // Peak memory of opening and a first picture, in a fresh process each time.
    const QString warmUp = dir.filePath(QStringLiteral("small.tab"));
    if (!makeTable(warmUp, Scale{16, 4}, 3)) {
        std::fprintf(stderr, "cannot write the small table\n");
        return 1;
    }
    long peak = -1;
    for (int run = 0; run < 3; ++run) {
        const long g = peakGrowth(path, warmUp, scale.Parcels);
        if (g >= 0 && (peak < 0 || g < peak))
            peak = g;
    }
    if (peak < 0) {
        std::fprintf(stderr, "memory measurement failed\n");
        return 1;
    }
    // A .tab's corners are kept as the integers of its grid (most in 4 bytes): the table and its
    // first picture take less than its corners would as doubles, at a million parcels at most three
    // quarters (0.72 measured); at 100,000 the memory every run takes whatever the table (the
    // windows, GDAL's and Qt's own) weighs more (0.81).
    const double memoryGoal = scale.Parcels >= 1000000 ? 0.75 : 1.0;
    line("peak memory of open and first picture", peak / (1024.0 * 1024.0), scale.RawMegabytes(), memoryGoal,
         "MB");
    return 0;
}
