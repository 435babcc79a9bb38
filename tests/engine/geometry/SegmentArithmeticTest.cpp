/*
 * Holds a quick simplicity test for closed rings against GEOS, first on hand-made rings with known
 * answers, then on seeded random ones. Rings are built open and closed just before use, since both
 * checkers are given the repeated first point. On random rings the agreement is one-sided: a ring
 * passed as simple must be valid for GEOS, while a valid ring may be turned down.
 */
#include "engine/geometry/SegmentArithmetic.h"
#include "engine/geometry/GeosConversion.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace engine;

namespace {

PointList closed(PointList ring)
{
    ring.append(ring.first());
    return ring;
}

// GEOS's own verdict on the polygon of one ring: the oracle the quick test must never contradict.
bool geosValid(const PointList& closedRing)
{
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, closedRing.size(), 2);
    for (int i = 0; i < closedRing.size(); ++i)
        GEOSCoordSeq_setXY_r(h, seq, i, closedRing[i].X, closedRing[i].Y);
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h, seq);
    GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, shell, nullptr, 0);
    // GEOSisValid_r returns 2 when it fails, so comparing with 1 counts a failure as not valid.
    const bool valid = GEOSisValid_r(h, poly) == 1;
    // The polygon owns the shell and the shell owns the sequence, so this one call frees all
    // three.
    GEOSGeom_destroy_r(h, poly);
    GEOS_finish_r(h);
    return valid;
}

} // namespace

TEST(SegmentArithmetic, RingSurelySimpleOnlyForRingsGeosCallsValid)
{
    struct Case {
        const char* Name;
        PointList Ring;
        bool Simple;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        {"triangle", {{0, 0}, {10, 0}, {5, 8}}, true},
        {"flat triangle", {{0, 0}, {10, 0}, {20, 0}}, false},
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false},
        {"corner on a far side", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, false},
        {"spike doubling back", {{0, 0}, {10, 0}, {15, 0}, {12, 0}, {10, 10}, {0, 10}}, false},
        {"point on a straight side", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
        {"ring through one corner twice", {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}, false},
        {"concave notch", {{0, 0}, {10, 0}, {10, 10}, {5, 2}, {0, 10}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const PointList ring = closed(c.Ring);
        EXPECT_EQ(segments::ringSurelySimple(ring), c.Simple);
        // A refused ring is not put to GEOS, since it need not be invalid: (5, 0) on the side from
        // (0, 0) to (10, 0) is refused, though the polygon is valid.
        if (c.Simple) {
            EXPECT_TRUE(geosValid(ring));
        }
    }
}

TEST(SegmentArithmetic, RingSurelySimpleNeverContradictsGeosOnRandomRings)
{
    // Random rings of few corners on a coarse grid: many touch, cross or run along themselves.
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> coord(0, 6), corners(3, 9);
    int simple = 0, invalid = 0;
    for (int k = 0; k < 20000; ++k) {
        PointList ring;
        const int n = corners(rng);
        for (int i = 0; i < n; ++i) {
            const Point p(coord(rng), coord(rng));
            if (ring.isEmpty() || !(ring.last() == p))
                ring.append(p);
        }
        // The loop above drops repeats between neighbours only; this does the same across the
        // ends, so that closing the ring adds no zero-length side.
        while (ring.size() > 1 && ring.first() == ring.last())
            ring.removeLast();
        if (ring.size() < 3)
            continue;
        ring = closed(ring);
        const bool valid = geosValid(ring);
        invalid += valid ? 0 : 1;
        if (segments::ringSurelySimple(ring)) {
            ++simple;
            ASSERT_TRUE(valid) << "ring " << k;
        }
    }
    // Both verdicts occur often enough for the check to mean something.
    EXPECT_GT(simple, 1000);
    EXPECT_GT(invalid, 1000);
}
