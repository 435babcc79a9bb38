// Map view drawing on a generated MapInfo table of parcels (about 20 corners each; 100,000, or
// 1,000,000 with --large): full-extent redraw against a plain QPainter loop over the same
// polygons, a 1 % window against our own full redraw, the time to the first complete picture of
// a view against opening and loading the table, and the peak memory of opening the table and
// drawing its first picture against the raw coordinates. Each figure is the best of three runs,
// taken in turn with its peer.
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

    // Open and load (the engine's own, the spatial index included) against the first complete
    // picture of a new view (open, load, fit the layer, draw in steps), taken in turns so that
    // both see the same file cache; nothing else holds the table open meanwhile. Best of three.
    double load = 1e300, first = 1e300;
    for (int i = 0; i < 3; ++i) {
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

    Map map;
    Layer& layer = map.Layers().Add(path);
    const Rectangle extent = layer.Bounds();
    map.SetSize(Side, Side);
    map.SetBounds(extent);

    // Peer: the same polygons from memory, drawn with the same world transform.
    std::vector<QPolygonF> polys;
    polys.reserve(size_t(scale.Parcels));
    for (const Feature& f : layer.AllFeatures()) {
        QPolygonF q;
        const GeometryData g = f.Geometry();
        for (const Point& p : g.Parts.first())
            q << QPointF(p.X, p.Y);
        polys.push_back(q);
    }
    const ViewTransform vt = ViewTransform::Of(map);
    QTransform world(vt.A, vt.C, vt.B, vt.D, vt.CenterPx - vt.A * vt.OriginX - vt.B * vt.OriginY,
                     vt.CenterPy - vt.C * vt.OriginX - vt.D * vt.OriginY);
    auto peerDraw = [&] {
        QImage img(Side, Side, QImage::Format_ARGB32_Premultiplied);
        const auto t = Clock::now();
        QPainter p(&img);
        p.fillRect(img.rect(), Qt::white);
        p.setWorldTransform(world);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(QColor(0xff, 0xe0, 0xa0));
        for (const QPolygonF& q : polys)
            p.drawPolygon(q, Qt::OddEvenFill);
        p.end();
        return msSince(t);
    };
    const auto [oursFull, peerFull] = bestInTurn([&] { return renderOnce(map); }, peerDraw);
    line("full-extent redraw 2000x2000", oursFull, peerFull, 1.3);

    // A window of 10 % x 10 % of the extent: about 1 % of the parcels.
    const Rectangle window(extent.XMin + extent.Width() * 0.45, extent.YMin + extent.Height() * 0.45,
                           extent.XMin + extent.Width() * 0.55, extent.YMin + extent.Height() * 0.55);
    const auto [windowDraw, fullDraw] = bestInTurn(
        [&] {
            map.SetBounds(window);
            return renderOnce(map);
        },
        [&] {
            map.SetBounds(extent);
            return renderOnce(map);
        });
    line("1% window redraw", windowDraw, fullDraw, 0.05);

    // Measured first, while no other map held the table open.
    line("first complete view picture", first, load, 1.5);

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
    line("peak memory of open and first picture", peak / (1024.0 * 1024.0), scale.RawMegabytes(), 1.8, "MB");
    return 0;
}
