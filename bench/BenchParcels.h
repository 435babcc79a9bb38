// What the benchmarks share: the generated table of parcels (about 20 corners each on a square
// grid of 100 m cells; 100,000 of them, or 1,000,000 with --large), the clock and the result line
// "<name>: ours .., peer .., ratio .., goal .., holds|misses".
#pragma once

#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <utility>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace bench {

constexpr int Corners = 20;
constexpr double Cell = 100.0;
constexpr double Origin = 500000.0;

// How many parcels, on a grid of how many cells a side.
struct Scale {
    int Parcels = 100000;
    int Grid = 317;
    // The raw coordinates of every parcel (16 bytes a vertex, the closing one included).
    double RawMegabytes() const { return 16.0 * Parcels * (Corners + 1) / (1024.0 * 1024.0); }
};

inline bool hasArg(int argc, char** argv, const char* arg)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], arg) == 0)
            return true;
    return false;
}

inline Scale scaleOf(int argc, char** argv)
{
    Scale s;
    if (hasArg(argc, argv, "--large")) {
        s.Parcels = 1000000;
        s.Grid = 1000;
    }
    return s;
}

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The best of Runs runs of each (in milliseconds, as each call gives them), taken in turn: the
// peer, then ours. A call that needs a fresh start (a table not yet written, a catalogue not yet
// numbered) makes it before it starts its clock. Lines whose runs are short, or whose sides swing
// apart when the machine's speed changes for a few seconds (a shared virtual machine does), take
// five.
template <class F, class G> std::pair<double, double> bestInTurn(F&& ours, G&& peer, int Runs = 3)
{
    double o = 1e300, p = 1e300;
    for (int i = 0; i < Runs; ++i) {
        p = std::min(p, peer());
        o = std::min(o, ours());
    }
    return {o, p};
}

// A line against the goal for ours / peer (the goal holds when the ratio is at most the goal).
inline void line(const char* name, double ours, double peer, double goal, const char* unit = "ms")
{
    const double ratio = ours / peer;
    std::printf("%s: ours %.1f %s, peer %.1f %s, ratio %.3f, goal %.2f, %s\n", name, ours, unit, peer, unit,
                ratio, goal, ratio <= goal ? "holds" : "misses");
    std::fflush(stdout);
}

// A line without a goal: the ratio is shown, no more.
inline void line(const char* name, double ours, double peer, const char* unit = "ms")
{
    std::printf("%s: ours %.1f %s, peer %.1f %s, ratio %.3f, no goal\n", name, ours, unit, peer, unit,
                ours / peer);
    std::fflush(stdout);
}

// Parcel i: a jittered 20-gon in its grid cell.
inline OGRPolygon parcel(int i, int grid, std::mt19937& rng)
{
    std::uniform_real_distribution<double> jitter(0.8, 1.0);
    const double cx = Origin + (i % grid) * Cell + Cell / 2, cy = Origin + (i / grid) * Cell + Cell / 2;
    OGRLinearRing ring;
    for (int k = 0; k < Corners; ++k) {
        const double a = 2 * M_PI * k / Corners, r = Cell / 2 * jitter(rng);
        ring.addPoint(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    ring.closeRings();
    OGRPolygon poly;
    poly.addRing(&ring);
    return poly;
}

// The plan bounds of the benchmarks' tables ("minX,minY,maxX,maxY"), wide enough for every one.
constexpr const char* WideBounds = "-10000000,-10000000,10000000,10000000";

// A new MapInfo table at Path holding one layer Name of Type within Bounds (Layer set to it);
// nullptr when GDAL cannot make it.
inline GDALDataset* createMapInfoTable(const QString& Path, const char* Name, OGRwkbGeometryType Type,
                                       OGRLayer*& Layer, const char* Bounds = WideBounds)
{
    Layer = nullptr;
    GDALDataset* ds =
        engine::GdalDriver("MapInfo File")->Create(Path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return nullptr;
    CPLStringList lco;
    lco.SetNameValue("BOUNDS", Bounds);
    Layer = ds->CreateLayer(Name, nullptr, Type, lco.List());
    if (!Layer) {
        GDALClose(ds);
        return nullptr;
    }
    return ds;
}

// The test table, written with plain GDAL: three fields with values, one plain style.
inline bool makeTable(const QString& path, const Scale& scale, unsigned seed)
{
    OGRLayer* layer = nullptr;
    GDALDataset* ds = createMapInfoTable(path, "parcels", wkbPolygon, layer);
    if (!ds)
        return false;
    OGRFieldDefn id("obj_id", OFTInteger);
    OGRFieldDefn name("name", OFTString);
    name.SetWidth(30);
    OGRFieldDefn area("area", OFTReal);
    layer->CreateField(&id);
    layer->CreateField(&name);
    layer->CreateField(&area);
    std::mt19937 rng(seed);
    for (int i = 0; i < scale.Parcels; ++i) {
        OGRPolygon poly = parcel(i, scale.Grid, rng);
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField(0, i + 1);
        f->SetField(1, "parcel");
        f->SetField(2, poly.get_Area());
        f->SetStyleString(
            "BRUSH(fc:#ffe0a0,bc:#ffffff,id:\"mapinfo-brush-2,ogr-brush-0\");PEN(w:1px,c:#000000,"
            "id:\"mapinfo-pen-2,ogr-pen-0\")");
        f->SetGeometry(&poly);
        if (layer->CreateFeature(f) != OGRERR_NONE) {
            OGRFeature::DestroyFeature(f);
            GDALClose(ds);
            return false;
        }
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return true;
}

// The files of a MapInfo table copied beside it under another name (a peer's own copy).
inline bool copyTable(const QString& From, const QString& To)
{
    for (const char* ext : {".tab", ".dat", ".map", ".id"}) {
        QString from = From, to = To;
        from.replace(QStringLiteral(".tab"), QString::fromLatin1(ext));
        to.replace(QStringLiteral(".tab"), QString::fromLatin1(ext));
        QFile::remove(to);
        if (!QFile::copy(from, to))
            return false;
    }
    return true;
}

// The rows of the table at Path as GDAL counts them (read whole); -1 when it does not open.
inline long gdalCount(const QString& Path)
{
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
    if (!ds)
        return -1;
    const long n = long(ds->GetLayer(0)->GetFeatureCount(TRUE));
    GDALClose(ds);
    return n;
}

} // namespace bench
