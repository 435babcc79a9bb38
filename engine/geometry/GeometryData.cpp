/*
 * Grows one rectangle around the anchor, part points and members of an object by a recursive walk,
 * using a shared flag to tell whether a point has been met yet.
 */
#include "engine/geometry/GeometryData.h"

#include <limits>

namespace engine {

namespace {
void extend(Rectangle& r, bool& any, const Point& p)
{
    if (!any) {
        // The first point replaces the default rectangle, so that one never widens the result.
        r = Rectangle(p.X, p.Y, p.X, p.Y);
        any = true;
        return;
    }
    r = r.United(Rectangle(p.X, p.Y, p.X, p.Y));
}

void collect(const GeometryData& g, Rectangle& r, bool& any)
{
    if (g.Type == FeatureType::Symbol || g.Type == FeatureType::Text)
        extend(r, any, g.Anchor);
    for (const PointList& part : g.Parts)
        for (const Point& p : part)
            extend(r, any, p);
    for (const GeometryData& m : g.Members)
        collect(m, r, any);
}
} // namespace

Rectangle GeometryData::PointBounds() const
{
    Rectangle r;
    bool any = false;
    collect(*this, r, any);
    return r;
}

} // namespace engine
