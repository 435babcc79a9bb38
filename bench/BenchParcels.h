// What the benchmarks share: the generated table of 100,000 parcels (about 20 corners each on a
// 317 x 317 grid of 100 m cells), the clock and the result line "<name>: ours .., peer .., ratio ..".
#pragma once

#include <ogrsf_frmts.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace bench {

constexpr int Grid = 317;
constexpr int Parcels = 100000;
constexpr int Corners = 20;
constexpr double Cell = 100.0;
constexpr double Origin = 500000.0;

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

inline void line(const char* name, double ours, double peer, const char* unit = "ms")
{
    std::printf("%s: ours %.1f %s, peer %.1f %s, ratio %.3f\n", name, ours, unit, peer, unit, ours / peer);
    std::fflush(stdout);
}

// Parcel i: a jittered 20-gon in its grid cell.
inline OGRPolygon parcel(int i, std::mt19937& rng)
{
    std::uniform_real_distribution<double> jitter(0.8, 1.0);
    const double cx = Origin + (i % Grid) * Cell + Cell / 2, cy = Origin + (i / Grid) * Cell + Cell / 2;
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

} // namespace bench
