// Numbers of one coordinate system expressed in another: how a layer hands its objects over in the
// map's numeric system and takes them back into its table's system.
//
// Decisions:
// - Plan systems (NonEarth) with equal units, and earth systems with the same clause (bounds
//   aside), pass numbers unchanged; plan systems with other units are scaled.
// - Earth systems with different clauses (a projection against longitude/latitude, two
//   projections, other datums) are transformed through PROJ.
// - A plan system against an earth system passes the numbers unchanged, scaled when both have
//   distance units: the program keeps plan numeric systems while its tables may be stored in a
//   projection (Gauss-Krüger) whose numbers are plan metres; there is no other meaningful link.
// A converter may be used from several threads (PROJ calls are serialised).
#pragma once

#include "engine/coords/CoordSys.h"
#include "engine/geometry/GeometryData.h"

#include <cmath>
#include <memory>
#include <mutex>

class OGRCoordinateTransformation;

namespace engine {

class CoordConverter {
public:
    // Throws MapEngineError when PROJ cannot link the two systems.
    CoordConverter(const CoordSys& from, const CoordSys& to);
    ~CoordConverter();
    CoordConverter(const CoordConverter&) = delete;
    CoordConverter& operator=(const CoordConverter&) = delete;

    // True when the numbers of `a` need no change to be numbers of `b`.
    static bool SameNumbers(const CoordSys& a, const CoordSys& b);
    // The PROJ transformation between two earth systems (x east, y north in both); throws
    // MapEngineError when PROJ cannot link them.
    static std::unique_ptr<OGRCoordinateTransformation> EarthTransformation(const CoordSys& from,
                                                                            const CoordSys& to);
    // The extent of a rectangle's image under a point mapping that may bend lines: its edges are
    // sampled (points the mapping cannot give, not finite, are left out).
    template <typename F> static Rectangle SampledImage(const Rectangle& r, F map)
    {
        Rectangle out;
        bool first = true;
        constexpr int N = 8;
        for (int i = 0; i <= N; ++i)
            for (int j = 0; j <= N; ++j) {
                if (i != 0 && i != N && j != 0 && j != N)
                    continue;
                const Point p = map(Point(r.XMin + r.Width() * i / N, r.YMin + r.Height() * j / N));
                if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                    continue;
                out = first ? Rectangle(p.X, p.Y, p.X, p.Y) : out.United(Rectangle(p.X, p.Y, p.X, p.Y));
                first = false;
            }
        return out;
    }

    bool IsIdentity() const { return kind_ == Kind::Identity; }
    // Throws MapEngineError for a point PROJ cannot transform.
    Point Apply(const Point& p) const;
    // Every point, anchor and member; text heights follow the local scale.
    void Apply(GeometryData& g) const;
    // Extent of the rectangle's image (edges sampled for transformations that bend lines).
    Rectangle Apply(const Rectangle& r) const;
    // Target units per source unit near a point (for tolerances and text heights).
    double ScaleAt(const Point& p) const;

private:
    enum class Kind { Identity, Scale, Proj };
    Kind kind_ = Kind::Identity;
    double scale_ = 1.0;
    std::unique_ptr<OGRCoordinateTransformation> ct_;
    mutable std::mutex projMutex_;
};

} // namespace engine
