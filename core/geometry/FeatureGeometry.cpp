/*
 * Measures map objects, inspects their vertex rings, inserts a vertex, makes buffers, and converts
 * between engine point lists, snapshot parts and program arrays. Vertex equality goes through
 * SameT, so ring closing, repeat skipping and duplicate search agree on which points coincide. The
 * measures set a unit on the map through UnitGuard and work on a copy or a new region tied to that
 * map. Engine lists count from 1, while PointsToArray fills arrays from element 0; PointsArea and
 * ReversePointOrder leave element 0 out, and PrependEmptyPoint bridges the two layouts.
 */
#include "core/geometry/FeatureGeometry.h"

#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureSnapshots.h"
#include "core/settings/MapGlobal.h"
#include "engine/FeatureFactory.h"
#include "engine/MapEngineError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Compared with both Feature.TypeCode() and the plain FeatureType argument of ClosePointRing.
constexpr int RegionType = 0;
constexpr int PolylineType = 1;

// Equality of rounded values, not a distance tolerance: 10.00001 and 10.00004 both become 10.0 and
// match, while 10.00004 and 10.00006 become 10.0 and 10.0001 and differ. A NaN coordinate matches
// nothing, not even itself.
bool SameT(double X1, double Y1, double X2, double Y2)
{
    return TruncCoord(X1) == TruncCoord(X2) && TruncCoord(Y1) == TruncCoord(Y2);
}

bool SameT(const engine::Point& A, const engine::Point& B)
{
    return SameT(A.X, A.Y, B.X, B.Y);
}

// Sets one of the map's units for the life of the object and puts the old one back, also when the
// measure throws.
class UnitGuard {
public:
    // The old unit is read in the initializer list, before the body sets the new one; in the other
    // order the destructor would put back the new unit.
    UnitGuard(engine::Map& Map, bool Area, int Unit)
        : Map_(Map), Area_(Area), Saved_(Area ? Map.AreaUnit() : Map.MapUnit())
    {
        if (Area_)
            Map_.SetAreaUnit(Unit);
        else
            Map_.SetMapUnit(Unit);
    }
    ~UnitGuard()
    {
        if (Area_)
            Map_.SetAreaUnit(Saved_);
        else
            Map_.SetMapUnit(Saved_);
    }
    // A copy would restore the old unit a second time, possibly in the middle of another measure.
    UnitGuard(const UnitGuard&) = delete;
    UnitGuard& operator=(const UnitGuard&) = delete;

private:
    engine::Map& Map_;
    bool Area_;
    int Saved_;
};

// A copy that measures against Map when it belongs to no layer.
engine::Feature OnMap(const engine::Feature& Feature, engine::Map& Map)
{
    engine::Feature copy = Feature;
    // Only the copy is tied to Map, so the caller's feature stays without one.
    if (!copy.Layer())
        copy.SetMap(&Map);
    return copy;
}

// Distance of P from the segment A-B.
double SegmentDistance(const engine::Point& A, const engine::Point& B, double PX, double PY)
{
    const double dx = B.X - A.X;
    const double dy = B.Y - A.Y;
    const double len2 = dx * dx + dy * dy;
    // t is the position of P's projection along A-B, 0 at A and 1 at B. A segment of zero length
    // takes t = 0, which avoids dividing by zero and gives the distance to A.
    double t = len2 > 0 ? ((PX - A.X) * dx + (PY - A.Y) * dy) / len2 : 0.0;
    // Clamping keeps the nearest point on the segment: for A (0,0), B (10,0) and P (13,4), t = 1.3
    // becomes 1 and the distance is 5, not the 4 to the endless line.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(PX - (A.X + t * dx), PY - (A.Y + t * dy));
}

} // namespace

// ---- Measures ----

double FeatureArea(const engine::Feature& Feature, engine::Map& Map, int AreaUnit)
{
    if (Feature.TypeCode() != RegionType || Feature.Parts().Count() < 1)
        return 0.0;
    // A triangle stored closed already has 4 points, its first one being repeated at the end.
    if (Feature.Parts().Item(1).Count() <= 3)
        return 0.0;
    UnitGuard guard(Map, true, AreaUnit);
    // The unit is passed as well: a stored feature may belong to a layer of another map.
    return OnMap(Feature, Map).Area(AreaUnit);
}

double PointsArea(const TDinArrayOfPoints& Points, int Count, engine::Map& Map, int AreaUnit)
{
    engine::Points ring;
    // Count may exceed what the array holds; the second condition stops at its last element.
    for (int i = 1; i <= Count && i < Points.size(); ++i)
        ring.AddXY(Points[i].X, Points[i].Y);
    ClosePointRing(RegionType, ring);
    if (ring.Count() == 0)
        return 0.0;
    UnitGuard guard(Map, true, AreaUnit);
    engine::Feature region = Map.FeatureFactory().CreateRegion(ring);
    region.SetMap(&Map);
    return region.Area(AreaUnit);
}

double FeatureLength(const engine::Feature& Feature, engine::Map& Map, int Unit)
{
    const int type = Feature.TypeCode();
    if (type != RegionType && type != PolylineType)
        return 0.0;
    UnitGuard guard(Map, false, Unit);
    const engine::Feature f = OnMap(Feature, Map);
    return type == RegionType ? f.Perimeter(Unit) : f.Length(Unit);
}

// ---- Rings and points ----

bool IsPointRepeatedNext(const engine::Points& Points, int Index)
{
    // The index after the last is the first, so the closing point of a closed ring also counts as
    // repeated.
    const int next = RingNextIndex1(Index, Points.Count());
    return SameT(Points.Item(Index), Points.Item(next));
}

bool IsClosingPoint(int Count, int Index, double X, double Y, double FirstX, double FirstY)
{
    return Index == Count && Index != 1 && SameT(X, Y, FirstX, FirstY);
}

bool IsPartClosed(int Part, int Count, const engine::Feature& Feature)
{
    // A single point would equal itself and pass for a closed ring, hence the test for 1.
    if (Feature.TypeCode() != RegionType || Count == 1)
        return false;
    if (Part < 1 || Part > Feature.Parts().Count())
        return false;
    const engine::Points& pts = Feature.Parts().Item(Part);
    if (pts.Count() != Count || Count < 1)
        return false;
    return SameT(pts.Item(Count), pts.Item(1));
}

void ClosePointRing(int FeatureType, engine::Points& Points)
{
    if (FeatureType != RegionType || Points.Count() < 3)
        return;
    const engine::Point first = Points.Item(1);
    // A last point that matches the first only after rounding counts as closing, and nothing is
    // appended.
    if (!SameT(Points.Item(Points.Count()), first))
        Points.Add(first);
}

// Walks forward around the ring from the point after Start to the first one differing from point
// Ref. Returning Ref itself means none was found before the walk came back to it. For points A, A,
// B with Start = Ref = 1, index 2 is passed over and 3 is returned.
int NextDistinctPoint(int Start, int Ref, const engine::Points& Points)
{
    const int n = Points.Count();
    const engine::Point ref = Points.Item(Ref);
    int i = Start;
    for (int step = 0; step < n; ++step) {
        i = RingNextIndex1(i, n);
        if (i == Ref)
            return Ref;
        if (!SameT(Points.Item(i), ref))
            return i;
    }
    return Ref;
}

// The same walk as NextDistinctPoint, backwards.
int PrevDistinctPoint(int Start, int Ref, const engine::Points& Points)
{
    const int n = Points.Count();
    const engine::Point ref = Points.Item(Ref);
    int i = Start;
    for (int step = 0; step < n; ++step) {
        i = RingPrevIndex1(i, n);
        if (i == Ref)
            return Ref;
        if (!SameT(Points.Item(i), ref))
            return i;
    }
    return Ref;
}

bool HasDuplicateNodes(const engine::Feature& Feature)
{
    const int type = Feature.TypeCode();
    if (type != RegionType && type != PolylineType)
        return false;
    for (int p = 1; p <= Feature.Parts().Count(); ++p) {
        const engine::Points& pts = Feature.Parts().Item(p);
        int n = pts.Count();
        // The last point of a region part is taken as the closing copy of the first, which would
        // otherwise always be reported. A polyline keeps its last point, so one whose ends meet
        // has a duplicate.
        if (type == RegionType)
            --n;
        for (int i = 1; i <= n; ++i)
            for (int j = i + 1; j <= n; ++j)
                if (SameT(pts.Item(i), pts.Item(j)))
                    return true;
    }
    return false;
}

TTurnSide PartOrientation(const engine::Feature& Feature, int Part)
{
    const int type = Feature.TypeCode();
    if ((type != RegionType && type != PolylineType) || Feature.Parts().Count() < 1)
        return tsNone;
    if (Part < 1 || Part > Feature.Parts().Count())
        return tsNone;
    TDinArrayOfPoints arr;
    // Repeats and the closing point are left out, but the coordinates stay unrounded.
    PointsToArray(Feature.Parts().Item(Part), arr, true, true, false);
    return RingTurnBalance(arr, static_cast<int>(arr.size()));
}

bool InsertFeatureNode(engine::Feature& Feature, double X, double Y)
{
    const int type = Feature.TypeCode();
    if (type != RegionType && type != PolylineType)
        return false;
    X = TruncCoord(X);
    Y = TruncCoord(Y);
    // Also the upper limit of the search: a segment at this distance or farther is never chosen.
    double best = 99999999.0;
    int bestPart = 0;
    int bestAfter = 0;
    const engine::Parts& parts = Feature.Parts();
    for (int p = 1; p <= parts.Count(); ++p) {
        const engine::Points& pts = parts.Item(p);
        const int n = pts.Count();
        if (n < 2)
            continue;
        // A point lying on a vertex of this part would only double the vertex.
        bool onVertex = false;
        for (int i = 1; i <= n && !onVertex; ++i)
            onVertex = PointDistance(pts.X(i), pts.Y(i), X, Y) < 1e-6;
        if (onVertex)
            continue;
        // A ring stored closed ends its last segment at the closing point; an open ring gets the
        // segment back to its first point; a polyline has only its drawn segments.
        const bool closedRing = type == RegionType && SameT(pts.Item(n), pts.Item(1));
        // A square gives 4 segments either way: stored closed it has 5 points and n - 1 applies;
        // stored open it has 4, and the fourth segment runs from point 4 back to point 1.
        const int segments = (type == RegionType && !closedRing) ? n : n - 1;
        for (int i = 1; i <= segments; ++i) {
            const engine::Point a = pts.Item(i);
            const engine::Point b = pts.Item(RingNextIndex1(i, n));
            if (PointDistance(a.X, a.Y, b.X, b.Y) == 0.0)
                continue;
            const double d = SegmentDistance(a, b, X, Y);
            // The strict comparison keeps the first of equally near segments, for instance when
            // the nearest place is a vertex shared by two.
            if (d < best) {
                best = d;
                bestPart = p;
                bestAfter = i;
            }
        }
    }
    if (bestPart == 0)
        return false;
    // The vertex goes into a copy, and Feature is assigned only after Update has returned, so an
    // exception there skips the assignment.
    engine::Feature changed = Feature;
    changed.Parts().Item(bestPart).InsertAfter(bestAfter, engine::Point(X, Y));
    if (changed.IsStored())
        changed.Update();
    Feature = changed;
    return true;
}

bool RectContainsPoint(const engine::Rectangle& Rect, double X, double Y)
{
    // Points on the edges count as inside; the values are compared as they are, without
    // TruncCoord.
    return Rect.XMin <= X && X <= Rect.XMax && Rect.YMin <= Y && Y <= Rect.YMax;
}

// ---- Conversions ----

void PointsToArray(const engine::Points& Points, TDinArrayOfPoints& Arr, bool SkipRepeats, bool DropClosing,
                   bool RoundCoords)
{
    Arr.clear();
    const int n = Points.Count();
    if (n == 0)
        return;
    const engine::Point first = Points.Item(1);
    for (int i = 1; i <= n; ++i) {
        const engine::Point p = Points.Item(i);
        // Of a run of equal points the last is kept. Since the last point is compared with the
        // first, this alone drops a closing point, also from a polyline whose ends meet, and a
        // list whose points all coincide gives an empty array.
        if (SkipRepeats && IsPointRepeatedNext(Points, i))
            continue;
        if (DropClosing && IsClosingPoint(n, i, p.X, p.Y, first.X, first.Y))
            continue;
        TMapPoint mp;
        mp.X = RoundCoords ? TruncCoord(p.X) : p.X;
        mp.Y = RoundCoords ? TruncCoord(p.Y) : p.Y;
        Arr.append(mp);
    }
}

void PointsToRoundedArray(const engine::Points& Points, TDinArrayOfPoints& Arr)
{
    PointsToArray(Points, Arr, true, true, true);
}

void ArrayToPoints(const TDinArrayOfPoints& Arr, engine::Points& Points)
{
    // Element 0 is copied like the others, so an array shifted by PrependEmptyPoint would pass its
    // blank point on.
    Points = engine::Points();
    for (const TMapPoint& p : Arr)
        Points.AddXY(p.X, p.Y);
}

void PartToPoints(const TMapXParts& Parts, int Index, engine::Points& Points)
{
    Points = engine::Points();
    const TMapXPoints* part = Parts.GetPart(Index);
    if (!part)
        return;
    for (const TMapPoint& p : part->Points)
        Points.AddXY(p.X, p.Y);
}

// Reverses elements 1 to N - 1 and leaves element 0 in place, so N is one more than the last
// index. With N = 5 it swaps 1 with 4 and 2 with 3. Pairs reaching past the array are skipped.
void ReversePointOrder(TDinArrayOfPoints& Arr, int N)
{
    for (int i = 1; i <= N / 2; ++i) {
        const int j = N - i;
        if (i >= Arr.size() || j >= Arr.size() || j < 0)
            continue;
        std::swap(Arr[i].X, Arr[j].X);
        std::swap(Arr[i].Y, Arr[j].Y);
    }
}

// Moves the points up by one, to the layout with an unused element 0 that PointsArea reads.
void PrependEmptyPoint(TDinArrayOfPoints& Arr)
{
    Arr.prepend(TMapPoint());
}

std::unique_ptr<TMapXFeature> BufferFeatures(const engine::Features& Features, int Units, int Resolution,
                                             double Distance)
{
    if (Features.IsEmpty())
        return nullptr;
    // The buffer is computed by the engine in the objects' own coordinates; the work map lends its
    // factory and is left untouched (no layer, no change of its coordinate systems).
    engine::Map ownMap;
    // Without a work map, a temporary one that lives until the function returns supplies the
    // factory.
    engine::Map& map = WorkMap ? *WorkMap : ownMap;
    const engine::Feature buffer = map.FeatureFactory().BufferFeatures(Features, Distance, Units, Resolution);
    if (buffer.TypeCode() != RegionType || buffer.Parts().Count() == 0)
        return nullptr;
    return std::make_unique<TMapXFeature>(&buffer, nullptr);
}
