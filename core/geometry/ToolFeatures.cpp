/*
 * Turns the points drawn with a map tool into a feature: the tool id picks a branch that checks
 * the points, builds or reshapes the outline and hands it to the map's feature factory. The
 * outline is often edited in place, so after the call the caller's point list may hold a squared,
 * closed or widened shape instead of the drawn one. The text-turning tool differs: it restyles the
 * feature passed in. Engine point lists count from 1, while the offset arrays count from 0.
 */
#include "core/geometry/ToolFeatures.h"

#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "core/geometry/MathOp.h"
#include "core/coords/Projections.h"
#include "engine/FeatureFactory.h"
#include "platform/MessageService.h"

#include <cmath>

namespace {

// Value goes in as the initial text of the question and is overwritten only when an answer comes;
// an empty answer still counts as one.
bool AskText(const QString& Caption, const QString& Prompt, QString& Value)
{
    platform::TextQuestionRequest request;
    request.Caption = Caption;
    request.Prompt = Prompt;
    request.Value = Value;
    const std::optional<QString> answer = platform::CurrentMessageService().AskText(request);
    if (!answer)
        return false;
    Value = *answer;
    return true;
}

// Exact comparison without PointTolerance, so points that differ in the last digit are two points.
bool Equal(const engine::Point& A, const engine::Point& B)
{
    return A.X == B.X && A.Y == B.Y;
}

// Removes one point at most: A, B, B becomes A, B, while A, A becomes A, which the callers' count
// checks then refuse.
void DropDoubledLast(engine::Points& Points)
{
    const int n = Points.Count();
    if (n >= 2 && Equal(Points.Item(n), Points.Item(n - 1)))
        Points.Remove(n);
}

// The first point of the made region's first part takes the coordinates of its last point.
void FirstPointFromLast(engine::Feature& Feature)
{
    if (Feature.Parts().Count() < 1)
        return;
    engine::Points& part = Feature.Parts().Item(1);
    if (part.Count() > 0)
        part.Set(1, part.Item(part.Count()));
}

// Gives a right angle at L2: with L1 (0, 0), L2 (10, 0) and P (13, 4) the result is (10, 4).
engine::Point Projected(const engine::Point& L1, const engine::Point& L2, const engine::Point& P)
{
    engine::Point q;
    ProjectOntoPerpendicular(q.X, q.Y, L1.X, L1.Y, L2.X, L2.Y, P.X, P.Y);
    return q;
}

engine::Point Cut(const engine::Point& P)
{
    return engine::Point(TruncCoord(P.X), TruncCoord(P.Y));
}

// Keeps the squared outline's corners at right angles (see the orthogonal tool).
void Square(engine::Points& Points, bool Preview)
{
    // Needs at least three points because of Item(n - 2); the caller handles two points itself.
    const int n = Points.Count();
    const engine::Point pn = Points.Item(n);
    // While previewing, just the moving last point is set square to the side before it; the
    // closing corner waits for the final call.
    if (Preview) {
        Points.Set(n, Cut(Projected(Points.Item(n - 2), Points.Item(n - 1), pn)));
        return;
    }
    const engine::Point p1 = Points.Item(1);
    const engine::Point q1 = Projected(Points.Item(2), p1, pn);
    const engine::Point q2 = Projected(Points.Item(n - 2), Points.Item(n - 1), pn);
    // Starting from q1, this reaches pn again up to rounding, so q2 equal to q3 means that pn
    // already lies square to the side ending at point n - 1.
    const engine::Point q3 = Projected(p1, q1, pn);
    // For (0, 0), (10, 0), (10, 5) and last point (3, 5), q1 is (0, 5) and q2 and q3 are both (3,
    // 5), so the last point moves to (0, 5) and a rectangle results. Otherwise the last point
    // stays and q1 follows it as an extra corner.
    if (q2.X != q3.X || q2.Y != q3.Y)
        Points.Add(Cut(q1));
    else
        Points.Set(n, Cut(q1));
}

// The width of a restriction zone made with a tool, in metres.
double ZoneWidth(int ToolId)
{
    switch (ToolId) {
    case mtZoneLep:
        return OgranichenieBorderHeights[okLEP];
    case mtZoneLep2:
        return OgranichenieBorderHeights[okLEP2];
    case mtZoneKan:
        return OgranichenieBorderHeights[okKAN];
    case mtZoneTel:
        return OgranichenieBorderHeights[okTEL];
    case mtZoneTeplo:
        return OgranichenieBorderHeights[okTEPLO];
    case mtZoneVoda:
        return OgranichenieBorderHeights[okVODA];
    case mtZoneGaz:
        return OgranichenieBorderHeights[okGAZ];
    case mtZoneVodoohr:
        return OgranichenieBorderHeights[okVODOOHR];
    case mtZoneOther:
        return OgranichenieBorderHeights[okOTHER];
    default:
        return 0.0;
    }
}

// The corridor ring around the drawn line: both sides, or the left side only for tool 47.
void Corridor(int ToolId, engine::Points& Points)
{
    const int n = Points.Count();
    const double width = ZoneWidth(ToolId);
    // With side 0 the right array receives the centre line itself, so the ring then runs along the
    // drawn line and back along its left offset.
    const int side = ToolId == mtZoneVodoohr ? 0 : 2;
    TDinArrayOfPoints left(n), right(n);
    for (int i = 2; i <= n; ++i)
        AddOffsetSegment(i, side, left, Points.X(i), Points.Y(i), Points.X(i - 1), Points.Y(i - 1), width,
                         right);
    engine::Points ring;
    // Right side forwards, then left side backwards, so that the outline doesn't cross over at the
    // ends. A line (0, 0) to (100, 0) of width 10 gives (0, -10), (100, -10), (100, 10), (0, 10)
    // before closing.
    for (int i = 0; i < n; ++i)
        ring.AddXY(right[i].X, right[i].Y);
    for (int i = n - 1; i >= 0; --i)
        ring.AddXY(left[i].X, left[i].Y);
    ClosePointRing(0, ring);
    Points = ring;
}

} // namespace

// Returns false without assigning Feature when the points don't suffice, though a doubled last
// point may already be gone from Points. The symbol and text tools need at least one point.
bool CreateToolFeature(int ToolId, engine::Map& Map, engine::Points& Points, const engine::Style& Style,
                       bool Preview, engine::Feature& Feature)
{
    engine::FeatureFactory& factory = Map.FeatureFactory();
    const int resolution = ConversionResolution;
    auto twoDistinct = [&Points] { return Points.Count() >= 2 && !Equal(Points.Item(1), Points.Item(2)); };

    switch (ToolId) {
    case mtSymbol:
        Feature = factory.CreateSymbol(Points.Item(1), Style);
        return true;
    case mtLine:
        if (!twoDistinct())
            return false;
        Feature = factory.CreateLine(Points, Style);
        return true;
    case mtPolyline:
    case mtChord: {
        DropDoubledLast(Points);
        if (Points.Count() < 2)
            return false;
        engine::Feature line = factory.CreateLine(Points, Style);
        if (ToolId == mtChord)
            line.SetSmooth(true);
        Feature = line;
        return true;
    }
    case mtArc: {
        if (!twoDistinct())
            return false;
        const engine::Point p1 = Points.Item(1), p2 = Points.Item(2);
        const double angle = DirAngle(1, p1.X, p1.Y, p2.X, p2.Y);
        // Directions less than half a degree clockwise from north round to 0 and are refused.
        if (std::lround(angle) == 0)
            return false;
        try {
            Feature = factory.CreateArc(p1, p2, angle, 1.0, resolution, Style);
        } catch (...) {
            return false;
        }
        return true;
    }
    case mtRect: {
        if (!twoDistinct())
            return false;
        const engine::Point p1 = Points.Item(1), p2 = Points.Item(2);
        engine::Points corners;
        corners.AddXY(p1.X, p1.Y);
        corners.AddXY(p2.X, p1.Y);
        corners.AddXY(p2.X, p2.Y);
        corners.AddXY(p1.X, p2.Y);
        corners.AddXY(p1.X, p1.Y);
        Points = corners;
        Feature = factory.CreateRegion(Points, Style);
        return true;
    }
    case mtCircle: {
        if (!twoDistinct())
            return false;
        const engine::Point p1 = Points.Item(1), p2 = Points.Item(2);
        const double radius = Map.Distance(p1.X, p1.Y, p2.X, p2.Y);
        engine::Feature circle = factory.CreateCircularRegion(0, p1, radius, std::nullopt, resolution, Style);
        FirstPointFromLast(circle);
        Feature = circle;
        return true;
    }
    case mtEllipse: {
        if (!twoDistinct())
            return false;
        const engine::Point p1 = Points.Item(1), p2 = Points.Item(2);
        // The half-axes are swapped because the ellipse is created with a 90 degree turn: for p1
        // (0, 0) and p2 (30, 10) the rectangle spans 10 either way in X and 30 in Y.
        const double dx = std::abs(p2.X - p1.X), dy = std::abs(p2.Y - p1.Y);
        engine::Rectangle rect;
        MakeRectangle(rect, p1.X - dy, p1.Y - dx, p1.X + dy, p1.Y + dx);
        engine::Feature ellipse = factory.CreateEllipticalRegion(rect, 90.0, resolution, Style);
        FirstPointFromLast(ellipse);
        Feature = ellipse;
        return true;
    }
    case mtPolygon:
    case mtOrtho: {
        DropDoubledLast(Points);
        const int n = Points.Count();
        if (n < 2)
            return false;
        // Two points can't be squared yet; going back to the first one gives the region a ring of
        // three points.
        if (n == 2)
            Points.Add(Points.Item(1));
        else if (ToolId == mtOrtho)
            Square(Points, Preview);
        ClosePointRing(0, Points);
        Feature = factory.CreateRegion(Points, Style);
        return true;
    }
    case mtText: {
        QString text;
        if (!AskText(QStringLiteral("Создание текстового объекта"), QStringLiteral("Введите значение:"),
                     text))
            return false;
        engine::Point at = Points.Item(1);
        const double paperWidth = Map.PaperWidth();
        // Guards the division. With a zoom of 1000 and a paper width of 20 the text moves up by
        // 15, and Points receives the moved anchor too.
        if (paperWidth > 0)
            at.Y += 0.3 * Map.Zoom() / paperWidth;
        Points.Set(1, at);
        Feature = factory.CreateText(at, text, 5, Style);
        return true;
    }
    case mtMiddleLine: {
        const int n = Points.Count();
        if (n == 0 || (Preview && n % 2 == 1))
            return false;
        engine::Points middle;
        if (n == 1) {
            middle.Add(Points.Item(1));
        } else {
            // Points are taken in pairs, one middle per pair: (0, 0), (0, 10), (20, 0), (20, 10)
            // give (0, 5), (20, 5). An unpaired last point is left out.
            for (int i = 1; i + 1 <= n; i += 2)
                middle.AddXY((Points.X(i) + Points.X(i + 1)) / 2, (Points.Y(i) + Points.Y(i + 1)) / 2);
        }
        // A line needs two points, so a single middle is doubled.
        if (middle.Count() == 1)
            middle.Add(middle.Item(1));
        Feature = factory.CreateLine(middle, Style);
        return true;
    }
    case mtZoneLep:
    case mtZoneLep2:
    case mtZoneKan:
    case mtZoneTel:
    case mtZoneTeplo:
    case mtZoneVoda:
    case mtZoneGaz:
    case mtZoneVodoohr:
    case mtZoneOther:
        DropDoubledLast(Points);
        if (Points.Count() < 2)
            return false;
        // Points now holds the corridor ring; another call must start from the drawn line again,
        // or the ring itself would be widened.
        Corridor(ToolId, Points);
        Feature = factory.CreateRegion(Points, Style);
        return true;
    case mtRotateText: {
        if (Feature.TypeCode() != 5 || Points.Count() == 0)
            return false;
        const engine::Point c = Feature.Point();
        const engine::Point t = Points.Item(Points.Count());
        // The clockwise turn from the target to east equals the counter-clockwise angle from east
        // to the target: a last point due north of the text gives 90, due south 270.
        const double angle = AngleBetweenDirs(c.X, c.Y, c.X + 100.0, c.Y, t.X, t.Y);
        engine::Style style = Feature.Style();
        style.SetTextRotation(static_cast<int>(std::nearbyint(angle)));
        Feature.SetStyle(style);
        return true;
    }
    default:
        return false;
    }
}
