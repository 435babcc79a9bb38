// polygon_overlaps: the overlap search of "Проверка полигонов" over 5,000 selected parcels of a
// quarter grid (square parcels, neighbours touching, 2 % of them reaching 5 m into the next one)
// against a plain GEOS loop over the same polygons: an STRtree query per parcel, then the
// intersection of each candidate. Each figure is the best of three runs taken in turn with its peer.
#include "BenchParcels.h"
#include "construction/PolygonCheck.h"
#include "engine/Map.h"

#include <geos_c.h>

#include <QApplication>

#include <vector>

namespace {

constexpr int Parcels = 5000;
constexpr int Grid = 71;
constexpr int PerSide = 5; // corners along each side

// Parcel i: its grid cell with PerSide points along each side; every 50th reaches into the east
// neighbour.
std::vector<std::pair<double, double>> ParcelRing(int i)
{
    const double x0 = bench::Origin + (i % Grid) * bench::Cell, y0 = bench::Origin + (i / Grid) * bench::Cell;
    const double x1 = x0 + bench::Cell + (i % 50 == 7 ? 5.0 : 0.0), y1 = y0 + bench::Cell;
    std::vector<std::pair<double, double>> ring;
    for (int k = 0; k < PerSide; ++k)
        ring.emplace_back(x0 + (x1 - x0) * k / PerSide, y0);
    for (int k = 0; k < PerSide; ++k)
        ring.emplace_back(x1, y0 + (y1 - y0) * k / PerSide);
    for (int k = 0; k < PerSide; ++k)
        ring.emplace_back(x1 - (x1 - x0) * k / PerSide, y1);
    for (int k = 0; k < PerSide; ++k)
        ring.emplace_back(x0, y1 - (y1 - y0) * k / PerSide);
    return ring;
}

struct QueryState {
    GEOSContextHandle_t Ctx;
    std::vector<const GEOSGeometry*> Found;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    engine::Map map;
    QList<engine::Feature> polygons;
    for (int i = 0; i < Parcels; ++i) {
        engine::Points points;
        for (const auto& [x, y] : ParcelRing(i))
            points.AddXY(x, y);
        polygons.append(map.FeatureFactory().CreateRegion(points));
    }

    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry*> geoms;
    for (int i = 0; i < Parcels; ++i) {
        const auto ring = ParcelRing(i);
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(ring.size() + 1), 2);
        for (size_t k = 0; k <= ring.size(); ++k) {
            const auto& p = ring[k % ring.size()];
            GEOSCoordSeq_setXY_r(ctx, seq, unsigned(k), p.first, p.second);
        }
        geoms.push_back(GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, seq), nullptr, 0));
    }

    // Each run of the peer builds its own tree and queries it once per parcel.
    long peerPairs = -1;
    bool peerSame = true;
    const auto peer = [&]() -> double {
        const bench::Clock::time_point peerStart = bench::Clock::now();
        GEOSSTRtree* tree = GEOSSTRtree_create_r(ctx, 10);
        for (GEOSGeometry* g : geoms)
            GEOSSTRtree_insert_r(ctx, tree, g, g);
        long pairs = 0;
        for (GEOSGeometry* g : geoms) {
            QueryState q{ctx, {}};
            GEOSSTRtree_query_r(
                ctx, tree, g,
                [](void* Item, void* Data) {
                    static_cast<QueryState*>(Data)->Found.push_back(static_cast<GEOSGeometry*>(Item));
                },
                &q);
            for (const GEOSGeometry* other : q.Found) {
                if (other == g)
                    continue;
                GEOSGeometry* common = GEOSIntersection_r(ctx, g, other);
                double area = 0;
                if (common && GEOSArea_r(ctx, common, &area) == 1 && area > 0)
                    ++pairs;
                if (common)
                    GEOSGeom_destroy_r(ctx, common);
            }
        }
        GEOSSTRtree_destroy_r(ctx, tree);
        const double ms = bench::msSince(peerStart);
        peerSame = peerSame && (peerPairs < 0 || pairs == peerPairs);
        peerPairs = pairs;
        return ms;
    };
    size_t oursFound = 0;
    bool oursSame = true;
    int oursRuns = 0;
    const auto ours = [&]() -> double {
        const bench::Clock::time_point oursStart = bench::Clock::now();
        const std::vector<TPolygonOverlap> found = FindOverlaps(polygons, map.FeatureFactory());
        const double ms = bench::msSince(oursStart);
        oursSame = oursSame && (oursRuns++ == 0 || found.size() == oursFound);
        oursFound = found.size();
        return ms;
    };
    const auto [oursMs, peerMs] = bench::bestInTurn(ours, peer);
    for (GEOSGeometry* g : geoms)
        GEOSGeom_destroy_r(ctx, g);
    GEOS_finish_r(ctx);

    // The plain loop finds each overlap from both sides; the check marks it once.
    if (!oursSame || !peerSame || long(oursFound) * 2 != peerPairs) {
        std::fprintf(stderr, "overlaps differ: %zu (GEOS pairs: %ld)\n", oursFound, peerPairs);
        return 1;
    }
    bench::line("polygon_overlaps", oursMs, peerMs, 1.0);
    return 0;
}
