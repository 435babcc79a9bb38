// The symbol fill of imported DMF objects (TDMFLibrary::PlaceFillSymbols, PlaceNodeSymbols).
#include "exchange/dmf/library/TDMFLibrary.h"

#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "engine/Feature.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/geometry/GeometryOps.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

// The points of a line part cut to the compared form; empty when it has fewer than three.
engine::Points cutPart(const engine::Points& Part)
{
    engine::Points cut;
    if (Part.Count() < 3)
        return cut;
    for (int i = 1; i <= Part.Count(); ++i)
        cut.Add(engine::Point(TruncCoord(Part.X(i)), TruncCoord(Part.Y(i))));
    return cut;
}

// The area a feature's fill covers: a region itself; a line as a temporary region of its parts of at
// least three points, the first of them required; nothing for other objects.
std::optional<engine::Feature> fillArea(engine::Map& Map, const engine::Feature& Feature,
                                        const engine::Style& Style)
{
    if (Feature.Type() == engine::FeatureType::Region)
        return Feature;
    if (Feature.Type() != engine::FeatureType::Polyline || Feature.Parts().Count() < 1)
        return std::nullopt;
    const engine::Points first = cutPart(Feature.Parts().Item(1));
    if (first.Count() == 0)
        return std::nullopt;
    engine::Feature region = Map.FeatureFactory().CreateRegion(first, Style);
    for (int p = 2; p <= Feature.Parts().Count(); ++p) {
        const engine::Points part = cutPart(Feature.Parts().Item(p));
        if (part.Count() > 0)
            region.Parts().Add(part);
    }
    return region;
}

// A symbol at Point added to Layer without values, its point rounded as the program's settings say
// before the one write.
void addSymbol(engine::Map& Map, engine::Layer& Layer, engine::Feature Symbol, const engine::Point& Point)
{
    SetFeaturePoint(Symbol, Map, Point);
    Layer.AddFeature(Symbol);
}

struct PartBox {
    double MinX, MinY, MaxX, MaxY;
};

// The part's smallest and largest X and Y, scanning from its first point.
PartBox partBox(const engine::Points& Part)
{
    PartBox box{Part.X(1), Part.Y(1), Part.X(1), Part.Y(1)};
    for (int i = 2; i <= Part.Count(); ++i) {
        const engine::Point p = Part.Item(i);
        box.MinX = std::min(box.MinX, p.X);
        box.MinY = std::min(box.MinY, p.Y);
        box.MaxX = std::max(box.MaxX, p.X);
        box.MaxY = std::max(box.MaxY, p.Y);
    }
    return box;
}

// 500 km of the finest grid (0.5 m steps).
constexpr double MaxGridLine = 1000000;

// The coordinates of a grid's rows or columns, from the first step beyond From on, as tested against
// the area and as stored (rounded as the program's settings say for a new point, RoundCoord(-1)).
struct GridLine {
    std::vector<double> Exact, Rounded;
};

GridLine gridLine(double From, double Step, int Count)
{
    GridLine line;
    for (int k = 1; k <= Count; ++k) {
        line.Exact.push_back(From + k * Step);
        line.Rounded.push_back(RoundCoord(-1, line.Exact.back()));
    }
    return line;
}

// Chess: only the nodes whose row and column are both odd or both even.
bool chessSkips(bool Chess, int Row, int Column)
{
    return Chess && (Row % 2) != (Column % 2);
}

} // namespace

void TDMFLibrary::PlaceFillSymbols(engine::Map& Map, engine::Layer& Layer, const engine::Feature& Feature,
                                   const TDMFFillFlags& Flags, const engine::Style& Style)
{
    // One unit of the grid is a millimetre of a 1:500 plan: half a metre.
    const double dx = Flags.GridX / 10.0 * 5;
    const double dy = Flags.GridY / 10.0 * 5;
    if (!(dx > 0) || !(dy > 0))
        return;
    NumericCoordSysScope numeric(Map);
    try {
        const std::optional<engine::Feature> area = fillArea(Map, Feature, Style);
        if (!area)
            return;
        // Every node is tested against the whole area, brought into GEOS once.
        const engine::PreparedObject prepared(area->Geometry());
        const engine::FeatureFactory& factory = Map.FeatureFactory();
        for (int p = 1; p <= area->Parts().Count(); ++p) {
            const engine::Points& part = area->Parts().Item(p);
            if (part.Count() < 1)
                continue;
            const PartBox box = partBox(part);
            const double rows = std::trunc((box.MaxY - box.MinY) / dy);
            const double columns = std::trunc((box.MaxX - box.MinX) / dx);
            // A grid beyond any plan (a row or column of more than MaxGridLine nodes: coordinates gone
            // wrong) is an error like any other: the fill ends.
            if (!(rows <= MaxGridLine) || !(columns <= MaxGridLine))
                return;
            const GridLine ys = gridLine(box.MinY, dy, int(rows));
            const GridLine xs = gridLine(box.MinX, dx, int(columns));
            if (rows >= 1 && columns >= 1)
                UseLocalCoordSys(Map, engine::Point(xs.Exact[0], ys.Exact[0]));
            for (int i = 1; i <= rows; ++i) {
                for (int j = 1; j <= columns; ++j) {
                    if (chessSkips(Flags.Chess, i, j))
                        continue;
                    const engine::Point node(xs.Exact[std::size_t(j - 1)], ys.Exact[std::size_t(i - 1)]);
                    if (prepared.IntersectsPoint(node))
                        Layer.AddFeature(factory.CreateSymbol(
                            engine::Point(xs.Rounded[std::size_t(j - 1)], ys.Rounded[std::size_t(i - 1)]),
                            Style));
                }
            }
        }
    } catch (const std::exception&) {
        // The fill is an extra of the import: a failure leaves what was placed and says nothing.
    }
}

void TDMFLibrary::PlaceNodeSymbols(engine::Map& Map, engine::Layer& Layer, const engine::Feature& Feature,
                                   const TDMFFillFlags& /*Flags*/, const engine::Style& Style)
{
    NumericCoordSysScope numeric(Map);
    try {
        const engine::FeatureFactory& factory = Map.FeatureFactory();
        // A symbol is its own single node: the node symbol goes on top of it.
        if (Feature.Type() == engine::FeatureType::Symbol) {
            const engine::Point node = Feature.Point();
            addSymbol(Map, Layer, factory.CreateSymbol(node, Style), node);
            return;
        }
        for (int p = 1; p <= Feature.Parts().Count(); ++p) {
            const engine::Points& part = Feature.Parts().Item(p);
            for (int i = 1; i <= part.Count(); ++i) {
                // With Count = i the closing test answers only for the part's last point.
                if (IsPartClosed(p, i, Feature) || IsPointRepeatedNext(part, i))
                    continue;
                const engine::Point node = part.Item(i);
                addSymbol(Map, Layer, factory.CreateSymbol(node, Style), node);
            }
        }
    } catch (const std::exception&) {
    }
}
