/*
 * Finds where a label goes, in screen pixels, from geometry that the caller's ToScreen converts
 * point by point. Place puts symbols and texts at their anchor, clips lines to the view and takes
 * their longest segment, or a path over several segments when a parallel text needs more room, and
 * gives a region cut by the view the centre of its largest visible piece. MiddlePiece and
 * AlongLine cut such paths by arc length, around the middle or around a given point, and return an
 * empty polygon when the line is too short.
 */
#include "engine/view/LabelPlacement.h"

#include "engine/Feature.h"
#include "engine/MapEngineError.h"

#include <QLineF>

#include <cmath>

namespace engine {

namespace {

double length(const QPolygonF& l)
{
    double s = 0;
    for (int i = 0; i + 1 < l.size(); ++i)
        s += std::hypot(l[i + 1].x() - l[i].x(), l[i + 1].y() - l[i].y());
    return s;
}

// Liang-Barsky: the part of segment a-b inside r, false when none.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r)
{
    // The kept part runs from t0 to t1 as fractions of a-b; edges being entered raise t0, edges
    // being left lower t1. From (-10,5) to (30,5) with r spanning x 0 to 20, t0 is 0.25 and t1
    // 0.75, which gives (0,5) to (20,5).
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: there is no crossing to divide for, and the segment is either
        // wholly beyond the edge or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both ends are measured from the old a, which the next line overwrites.
    const QPointF a0 = a;
    a = a0 + QPointF(dx, dy) * t0;
    b = a0 + QPointF(dx, dy) * t1;
    return true;
}

// Shoelace sum. The sign of a depends on the direction of the points, but it cancels in the
// centroid, so either direction will do. With zero area the centroid is left untouched, so callers
// must check the returned area before using it.
double polygonArea(const QPolygonF& p, QPointF* centroid)
{
    double a = 0, cx = 0, cy = 0;
    for (int i = 0; i < p.size(); ++i) {
        const QPointF& u = p[i];
        const QPointF& v = p[(i + 1) % p.size()];
        const double c = u.x() * v.y() - v.x() * u.y();
        a += c;
        cx += (u.x() + v.x()) * c;
        cy += (u.y() + v.y()) * c;
    }
    a /= 2;
    if (centroid && a != 0)
        *centroid = QPointF(cx / (6 * a), cy / (6 * a));
    return std::abs(a);
}

double segmentAngle(const QPointF& a, const QPointF& b)
{
    // Screen y grows downwards, hence the minus for a counter-clockwise angle. Folding into -90 to
    // 90 keeps text from standing upside down: (10,0) to (0,10) gives -135, then 45.
    double angle = -std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / M_PI;
    if (angle > 90)
        angle -= 180;
    else if (angle < -90)
        angle += 180;
    return angle;
}

// Label of a polyline in screen pixels (already inside the view).
std::optional<LabelPlace> placeOnLine(const QList<QPolygonF>& pieces, bool parallel, double textWidth)
{
    const QPolygonF* bestPiece = nullptr;
    int best = -1;
    double bestLen = -1;
    for (const QPolygonF& piece : pieces)
        for (int i = 0; i + 1 < piece.size(); ++i) {
            const double len = std::hypot(piece[i + 1].x() - piece[i].x(), piece[i + 1].y() - piece[i].y());
            if (len > bestLen) {
                bestLen = len;
                best = i;
                bestPiece = &piece;
            }
        }
    if (!bestPiece)
        return std::nullopt;
    if (parallel && textWidth > bestLen) {
        // Longer than any segment: along the longest piece over several segments, when it fits.
        const QPolygonF* longest = nullptr;
        double longestLen = -1;
        // A piece of one segment is passed over: that segment is already known to be shorter than
        // the text.
        for (const QPolygonF& piece : pieces)
            if (piece.size() > 2 && length(piece) > longestLen) {
                longestLen = length(piece);
                longest = &piece;
            }
        if (longest) {
            const QPolygonF path = LabelPlacement::MiddlePiece(*longest, textWidth);
            if (!path.isEmpty()) {
                LabelPlace lp;
                lp.Path = path;
                // A middle piece of length 0 starts at the path's midpoint, which serves as the
                // anchor.
                lp.Anchor = LabelPlacement::MiddlePiece(path, 0).value(0, path.first());
                return lp;
            }
        }
    }
    // Also reached when the text fits nowhere: it is then centred on the longest segment and
    // overhangs it.
    const QPointF a = (*bestPiece)[best], b = (*bestPiece)[best + 1];
    LabelPlace lp;
    lp.Anchor = (a + b) / 2.0;
    lp.Angle = segmentAngle(a, b);
    return lp;
}

} // namespace

namespace {
// The piece of `line` from arc length `from` to `to`.
QPolygonF piece(const QPolygonF& line, double from, double to)
{
    QPolygonF out;
    double s = 0;
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i], b = line[i + 1];
        const double seg = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double s1 = s + seg;
        if (seg > 0 && s1 >= from && s <= to) {
            // Clamping limits the cut to this segment. For segments of 30 and 70 cut from 20 to
            // 60, the first gives 2/3 to 1 and the second 0 to 3/7.
            const double t0 = std::clamp((from - s) / seg, 0.0, 1.0),
                         t1 = std::clamp((to - s) / seg, 0.0, 1.0);
            const QPointF p0 = a + (b - a) * t0, p1 = a + (b - a) * t1;
            // The joint between two segments is added once. The size test below still adds a
            // second point to a piece of no length, so a result that is not empty has at least
            // two.
            if (out.isEmpty() || out.last() != p0)
                out << p0;
            if (out.last() != p1 || out.size() == 1)
                out << p1;
        }
        s = s1;
    }
    return out;
}
} // namespace

QPolygonF LabelPlacement::MiddlePiece(const QPolygonF& lineIn, double len)
{
    QPolygonF line = lineIn;
    if (line.size() < 2)
        return {};
    if (line.first().x() > line.last().x())
        std::reverse(line.begin(), line.end()); // the text reads left to right
    const double total = length(line);
    if (total < len)
        return {};
    // The same amount is left over at both ends: a text of 40 on a line of 100 takes 30 to 70.
    return piece(line, (total - len) / 2, (total + len) / 2);
}

QPolygonF LabelPlacement::AlongLine(const GeometryData& g, const ToScreen& toScreen, const QPointF& anchor,
                                    double len)
{
    if (g.Type != FeatureType::Polyline)
        return {};
    QPolygonF bestLine;
    double bestDist = 1e300, bestArc = 0;
    for (const PointList& part : g.Parts) {
        QPolygonF line;
        for (const Point& p : part)
            line << toScreen(p);
        // Turned before measuring, because bestArc is counted from the start of the line as it
        // will be read.
        if (line.size() >= 2 && line.first().x() > line.last().x())
            std::reverse(line.begin(), line.end());
        double s = 0;
        for (int i = 0; i + 1 < line.size(); ++i) {
            const QLineF seg(line[i], line[i + 1]);
            const double l2 = seg.length() * seg.length();
            // Projects the anchor onto the segment; the clamp that follows makes an end the
            // nearest point when the projection falls beyond it.
            double t = l2 > 0 ? QPointF::dotProduct(anchor - line[i], line[i + 1] - line[i]) / l2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double d = QLineF(anchor, seg.pointAt(t)).length();
            if (d < bestDist) {
                bestDist = d;
                bestLine = line;
                bestArc = s + t * seg.length();
            }
            s += seg.length();
        }
    }
    const double total = length(bestLine);
    // Must come before the clamp below, whose upper bound total - len may not be negative.
    if (bestLine.size() < 2 || total < len)
        return {};
    // Centres the text on the nearest point but slides it back onto the line: with total 100 and
    // len 40, a point at 10 gives 0 to 40 and one at 90 gives 60 to 100.
    const double from = std::clamp(bestArc - len / 2, 0.0, total - len);
    return piece(bestLine, from, from + len);
}

QList<QPolygonF> LabelPlacement::ClipLine(const QPolygonF& line, const QRectF& r)
{
    QList<QPolygonF> out;
    QPolygonF cur;
    for (int i = 0; i + 1 < line.size(); ++i) {
        QPointF a = line[i], b = line[i + 1];
        if (!clipSegment(a, b, r)) {
            if (cur.size() > 1)
                out << cur;
            cur.clear();
            continue;
        }
        if (!cur.isEmpty() && cur.last() != a) {
            if (cur.size() > 1)
                out << cur;
            cur.clear();
        }
        if (cur.isEmpty())
            cur << a;
        cur << b;
        // A moved end means the line went out here, so the piece is closed and a return starts
        // another. In a view from (0,0) to (20,20), the line (-10,5), (10,5), (10,50) gives one
        // piece: (0,5), (10,5), (10,20).
        if (b != line[i + 1]) { // left the rectangle
            out << cur;
            cur.clear();
        }
    }
    if (cur.size() > 1)
        out << cur;
    return out;
}

std::optional<LabelPlace> LabelPlacement::Place(const GeometryData& g, const ToScreen& toScreen,
                                                const QRectF& view, bool partialObjects, bool parallel,
                                                double textWidth)
{
    if (g.Type == FeatureType::Symbol || g.Type == FeatureType::Text) {
        const QPointF a = toScreen(g.Anchor);
        if (!view.contains(a))
            return std::nullopt;
        return LabelPlace{a, 0, {}};
    }
    // The object on the screen, and how much of it is in the view.
    QList<QPolygonF> parts;
    QRectF bounds;
    // Walks nested members too. Bounds grow by every part, while parts keeps only those of g's own
    // type, or all of them for a collection.
    std::function<void(const GeometryData&)> collect = [&](const GeometryData& x) {
        for (const PointList& part : x.Parts) {
            QPolygonF poly;
            for (const Point& p : part)
                poly << toScreen(p);
            if (x.Type == g.Type || g.Type == FeatureType::Collection)
                parts << poly;
            bounds = bounds.isNull() ? poly.boundingRect() : bounds.united(poly.boundingRect());
        }
        if (x.Type == FeatureType::Symbol || x.Type == FeatureType::Text) {
            const QPointF a = toScreen(x.Anchor);
            bounds = bounds.isNull() ? QRectF(a, a) : bounds.united(QRectF(a, a));
        }
        for (const GeometryData& m : x.Members)
            collect(m);
    };
    collect(g);
    // Qt reports a rectangle of no size as contained in none, so an object shrunk to one point is
    // tested by that point.
    const bool whole =
        bounds.width() > 0 || bounds.height() > 0 ? view.contains(bounds) : view.contains(bounds.center());
    if (!whole && !partialObjects)
        return std::nullopt;
    if (g.Type == FeatureType::Polyline) {
        QList<QPolygonF> pieces;
        // A line wholly in view is labelled on its first part; a cut one competes with the visible
        // pieces of all its parts.
        if (whole) {
            if (!parts.isEmpty())
                pieces << parts.first();
        } else {
            for (const QPolygonF& part : parts)
                pieces += ClipLine(part, view);
        }
        return placeOnLine(pieces, parallel, textWidth);
    }
    // A collection cut by the view comes here as well, and gets a label only if its centre is in
    // view.
    if (whole || g.Type != FeatureType::Region) {
        try {
            const QPointF a = toScreen(Feature(g).Center());
            if (!view.contains(a))
                return std::nullopt;
            return LabelPlace{a, 0, {}};
        } catch (const MapEngineError&) {
            return std::nullopt;
        }
    }
    // A region partly in the view: the centre of its largest visible piece.
    const QPolygonF frame(view);
    double bestArea = 0;
    QPointF best;
    for (const QPolygonF& part : parts) {
        const QPolygonF piece = part.intersected(frame);
        QPointF c;
        const double a = polygonArea(piece, &c);
        // The centroid of a bent piece, such as a horseshoe, can fall outside it; the centre of
        // its bounding box is then taken. Since bestArea starts at 0, a piece without area never
        // wins, and its unset centroid is never used.
        if (a > bestArea && piece.containsPoint(c, Qt::OddEvenFill)) {
            bestArea = a;
            best = c;
        } else if (a > bestArea) {
            bestArea = a;
            best = piece.boundingRect().center();
        }
    }
    if (bestArea <= 0)
        return std::nullopt;
    return LabelPlace{best, 0, {}};
}

} // namespace engine
