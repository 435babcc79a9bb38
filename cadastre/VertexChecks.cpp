/*
 * Two yes-or-no scans over neighbouring vertices. Both hand a test to one walker, which counts
 * parts and points from 1 and stops at the first pair that fails. Closeness is judged by a
 * distance measured on the map, rounding by comparing two texts of the same coordinate.
 */
#include "cadastre/VertexChecks.h"

#include "core/geometry/CoordRounding.h"
#include "core/settings/MapGlobal.h"
#include "core/base/Strings.h"
#include "engine/Feature.h"
#include "engine/Parts.h"
#include "engine/Points.h"

#include <functional>

namespace {

// True when Suspect holds for some vertex j and its successor, j = 1 .. c - 1 of any part.
bool AnyVertexPair(const engine::Feature& Feature,
                   const std::function<bool(const engine::Points&, int J)>& Suspect)
{
    const engine::Parts& parts = Feature.Parts();
    for (int p = 1; p <= parts.Count(); ++p) {
        const engine::Points& points = parts.Item(p);
        // A part of 0 or 1 points has no pair, so the loop is not entered; with 4 points j runs 1,
        // 2, 3.
        for (int j = 1; j <= points.Count() - 1; ++j)
            if (Suspect(points, j))
                return true;
    }
    return false;
}

} // namespace

bool HasCloseVertices(const engine::Feature& Feature, engine::Map& Map, double Radius)
{
    return AnyVertexPair(Feature, [&Map, Radius](const engine::Points& Points, int J) {
        return MapDistance(Map, 7, TruncCoord(Points.X(J)), TruncCoord(Points.Y(J)),
                           TruncCoord(Points.X(J + 1)), TruncCoord(Points.Y(J + 1))) < Radius;
    });
}

bool HasUnroundedVertices(const engine::Feature& Feature, int Digits)
{
    const QString mask = Digits == 3   ? QStringLiteral("0.000")
                         : Digits == 4 ? QStringLiteral("0.0000")
                                       : QStringLiteral("0.00");
    const QString longMask = mask + QStringLiteral("###");
    // With 2 digits 12.3 gives "12.30" under both masks, because "#" adds no trailing zero, while
    // 12.304 gives "12.304" against "12.30".
    auto unrounded = [&](double Value) {
        return FormatFloatMask(longMask, Value) != FormatFloatMask(mask, Value);
    };
    return AnyVertexPair(Feature, [&](const engine::Points& Points, int J) {
        return unrounded(Points.X(J)) || unrounded(Points.Y(J));
    });
}
