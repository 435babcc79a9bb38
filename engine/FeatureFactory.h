// Makes unattached map objects for a map: symbols, lines, regions, texts, arcs, circles and
// ellipses (points verbatim; no style = the map's DefaultStyle; no resolution = the map's
// DefaultConversionResolution), and the combining operations on objects.
#pragma once

#include "engine/Features.h"
#include "engine/Parts.h"
#include "engine/Style.h"

#include <optional>

namespace engine {

class Map;

class FeatureFactory {
public:
    explicit FeatureFactory(engine::Map* map) : map_(map) {}

    Feature CreateSymbol(const Point& p, const std::optional<Style>& style = std::nullopt) const;
    // Throws MapEngineError for an empty point list.
    Feature CreateLine(const Points& points, const std::optional<Style>& style = std::nullopt) const;
    Feature CreateLine(const Parts& parts, const std::optional<Style>& style = std::nullopt) const;
    // One ring kept as given (the table closes it when stored). Throws for an empty list.
    Feature CreateRegion(const Points& points, const std::optional<Style>& style = std::nullopt) const;
    Feature CreateRegion(const Parts& parts, const std::optional<Style>& style = std::nullopt) const;
    // The text's map height is fixed now from the style's point size at the current scale.
    Feature CreateText(const Point& p, const QString& text, int position = 0,
                       const std::optional<Style>& style = std::nullopt) const;
    // A line from p1 to p2 sweeping `angle` degrees; `distance` is accepted and unused.
    Feature CreateArc(const Point& p1, const Point& p2, double angle, double distance = 1.0,
                      int resolution = 0, const std::optional<Style>& style = std::nullopt) const;
    // `resolution` segments (resolution + 1 points, the last a copy of the first); the radius in
    // `unit` (omitted: the map's MapUnit). `type` is accepted for compatibility.
    Feature CreateCircularRegion(int type, const Point& centre, double radius,
                                 std::optional<int> unit = std::nullopt, int resolution = 0,
                                 const std::optional<Style>& style = std::nullopt) const;
    Feature CreateEllipticalRegion(const Rectangle& rect, double angle, int resolution = 0,
                                   const std::optional<Style>& style = std::nullopt) const;

    // One region: the union of the buffers, `distance` in `unit`.
    Feature BufferFeatures(const Features& features, double distance, std::optional<int> unit = std::nullopt,
                           int resolution = 0) const;
    Feature CombineFeatures(const Feature& a, const Feature& b) const;
    Feature EraseFeature(const Feature& target, const Feature& eraser) const;
    Feature IntersectFeatures(const Feature& a, const Feature& b) const;
    bool IntersectionTest(const Feature& a, const Feature& b, int flag = 1) const;
    Points IntersectionPoints(const Feature& a, const Feature& b, int flag = 11) const;

private:
    Style styleOr(const std::optional<Style>& s) const;
    int resolutionOr(int r) const;
    double toCoordUnits(double distance, std::optional<int> unit, const Point& at) const;
    Feature make(const GeometryData& g, const Style& s) const;

    engine::Map* map_;
};

} // namespace engine
