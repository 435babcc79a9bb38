// dmf_fill: the symbol fill that a DMF import runs for every area it brings (TDMFLibrary::
// PlaceFillSymbols with a 10 x 10 mm grid of a 1:500 plan, 5 m steps) over 2,000 generated regions of
// about 1 ha (20 corners, every fifth with a hole) of an in-memory layer, into an in-memory layer;
// against the same grid nodes tested one by one with a GEOS prepared geometry of each region and
// written as points through OGR into an in-memory layer. Each figure is the best of three runs
// taken in turn with its peer.
#include "BenchParcels.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "exchange/dmf/library/TDMFLibrary.h"

#include <geos_c.h>

#include <QApplication>

#include <vector>

namespace {

constexpr int Regions = 2000;
constexpr int PerRow = 45;
constexpr double Spacing = 150.0;
constexpr int Corners = 20;
constexpr int GridUnits = 10; // millimetres of a 1:500 plan
constexpr double Step = GridUnits / 10.0 * 5;

using Ring = std::vector<std::pair<double, double>>;

// Region i: a 20-gon of about 57 m radius (1 ha) around its grid cell's centre, its corners moved
// in and out a little; every fifth has a 20-gon hole of 15 m radius.
std::vector<Ring> RegionRings(int I, std::mt19937& Random)
{
    std::uniform_real_distribution<double> wobble(-3.0, 3.0);
    const double cx = bench::Origin + (I % PerRow) * Spacing, cy = bench::Origin + (I / PerRow) * Spacing;
    std::vector<Ring> rings(1);
    for (int k = 0; k < Corners; ++k) {
        const double a = 6.283185307179586 * k / Corners;
        const double r = 57.0 + wobble(Random);
        rings[0].emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    if (I % 5 == 0) {
        rings.emplace_back();
        for (int k = 0; k < Corners; ++k) {
            const double a = 6.283185307179586 * k / Corners;
            rings[1].emplace_back(cx + 15 * std::cos(a), cy + 15 * std::sin(a));
        }
    }
    for (Ring& ring : rings)
        ring.push_back(ring.front());
    return rings;
}

GEOSGeometry* GeosPolygon(GEOSContextHandle_t Ctx, const std::vector<Ring>& Rings)
{
    std::vector<GEOSGeometry*> linear;
    for (const Ring& ring : Rings) {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(Ctx, unsigned(ring.size()), 2);
        for (size_t k = 0; k < ring.size(); ++k)
            GEOSCoordSeq_setXY_r(Ctx, seq, unsigned(k), ring[k].first, ring[k].second);
        linear.push_back(GEOSGeom_createLinearRing_r(Ctx, seq));
    }
    return GEOSGeom_createPolygon_r(Ctx, linear[0], linear.size() > 1 ? &linear[1] : nullptr,
                                    unsigned(linear.size() - 1));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    engine::RegisterGdalDrivers();
    std::mt19937 random(20261215);
    std::vector<std::vector<Ring>> rings;
    for (int i = 0; i < Regions; ++i)
        rings.push_back(RegionRings(i, random));

    engine::Map map;
    engine::Layer& regions = map.Layers().CreateLayer(QStringLiteral("regions"));
    for (const std::vector<Ring>& region : rings) {
        engine::Parts parts;
        for (const Ring& ring : region) {
            engine::Points points;
            for (const auto& [x, y] : ring)
                points.AddXY(x, y);
            parts.Add(points);
        }
        regions.AddFeature(map.FeatureFactory().CreateRegion(parts));
    }
    const engine::Features areas = regions.AllFeatures();
    engine::Style style;
    style.SetSymbolType(0);
    style.SetSymbolCharacter(40);
    const TDMFFillFlags flags{true, GridUnits, GridUnits, false, false};

    int oursRun = 0;
    int oursPlaced = -1;
    const auto ours = [&]() -> double {
        engine::Layer& target = map.Layers().CreateLayer(QStringLiteral("fill %1").arg(++oursRun));
        const bench::Clock::time_point start = bench::Clock::now();
        for (int i = 1; i <= areas.Count(); ++i)
            TDMFLibrary::PlaceFillSymbols(map, target, areas.Item(i), flags, style);
        const double ms = bench::msSince(start);
        oursPlaced = target.FeatureCount();
        // Gone again like the peer's dataset, so that each run starts from the same memory.
        map.Layers().Remove(target.Name());
        return ms;
    };

    GEOSContextHandle_t ctx = GEOS_init_r();
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("Memory");
    int peerPlaced = -1;
    const auto peer = [&]() -> double {
        GDALDataset* ds = memory->Create("fill", 0, 0, 0, GDT_Unknown, nullptr);
        OGRLayer* out = ds->CreateLayer("fill", nullptr, wkbPoint, nullptr);
        const bench::Clock::time_point start = bench::Clock::now();
        for (const std::vector<Ring>& region : rings) {
            GEOSGeometry* polygon = GeosPolygon(ctx, region);
            const GEOSPreparedGeometry* prepared = GEOSPrepare_r(ctx, polygon);
            for (const Ring& ring : region) {
                double minX = ring[0].first, maxX = minX, minY = ring[0].second, maxY = minY;
                for (const auto& [x, y] : ring) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
                const int rows = int((maxY - minY) / Step), columns = int((maxX - minX) / Step);
                for (int i = 1; i <= rows; ++i)
                    for (int j = 1; j <= columns; ++j) {
                        const double x = minX + j * Step, y = minY + i * Step;
                        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(ctx, x, y);
                        if (GEOSPreparedIntersects_r(ctx, prepared, point) == 1) {
                            OGRFeature feature(out->GetLayerDefn());
                            feature.SetGeometry(std::make_unique<OGRPoint>(x, y).get());
                            if (out->CreateFeature(&feature) != OGRERR_NONE)
                                std::abort();
                        }
                        GEOSGeom_destroy_r(ctx, point);
                    }
            }
            GEOSPreparedGeom_destroy_r(ctx, prepared);
            GEOSGeom_destroy_r(ctx, polygon);
        }
        const double ms = bench::msSince(start);
        peerPlaced = int(out->GetFeatureCount());
        GDALClose(ds);
        return ms;
    };
    const auto [oursMs, peerMs] = bench::bestInTurn(ours, peer);
    GEOS_finish_r(ctx);
    if (oursPlaced != peerPlaced || oursPlaced <= 0) {
        std::fprintf(stderr, "fill symbols differ: ours %d, peer %d\n", oursPlaced, peerPlaced);
        return 1;
    }
    bench::line("dmf_fill", oursMs, peerMs, 1.0);
    return 0;
}
