// The renderer's drawing of single objects: corners placed on the picture, rings, sections and
// decorations, the highlight of the selection and the labels gathered for placing.
#include "engine/coords/CoordConverter.h"
#include "engine/view/MapRenderer.h"
#include "engine/view/MapRendererParts.h"

#include "engine/Feature.h"
#include "engine/MapEngineError.h"
#include "engine/condition/ConditionEvaluator.h"
#include "engine/condition/ConditionExpression.h"
#include "engine/coords/Units.h"
#include "engine/storage/LayerConditionContext.h"
#include "engine/view/LabelPlacement.h"
#include "engine/view/Labels.h"
#include "engine/view/RasterPainter.h"
#include "engine/view/ThemePainter.h"

#include <QElapsedTimer>
#include <QPainterPath>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

QColor highlightColour()
{
    return QColor(0, 64, 255);
}

} // namespace

namespace {

// A corner's x and y side by side, worked on two at a time where the processor can (each the
// same number as worked on alone).
using Pair = double __attribute__((vector_size(16)));

// A layer's corners in view pixels where its system is the display's or a unit scale of it: the
// display point as LayerProjection::ToDisplay gives it, then ViewTransform::Map, the very numbers
// they give. The figures are held here, apart from the corners, so that storing a mapped corner
// does not make them read again. Corner(i) gives corner i in the layer's system.
template <class Corner, bool Scaled> struct LinearPlace {
    Corner At;
    Pair Scale, Origin, Center, AC, BD;
    LinearPlace(const Corner& at, double scale, const ViewTransform& v)
        : At(at), Scale{scale, scale}, Origin{v.OriginX, v.OriginY}, Center{v.CenterPx, v.CenterPy},
          AC{v.A, v.C}, BD{v.B, v.D}
    {
    }
    Pair operator()(size_t i) const
    {
        Pair p = At(i);
        if constexpr (Scaled)
            p *= Scale;
        const Pair uv = p - Origin, u{uv[0], uv[0]}, v{uv[1], uv[1]};
        return Center + AC * u + BD * v;
    }
};

// Corner i of an object as doubles.
struct PointCorners {
    const Point* P;
    Pair operator()(size_t i) const { return Pair{P[i].X, P[i].Y}; }
};

// Corner i of a row's words on a table's grid, read as CoordGrid::ReadNear reads it: two words a
// corner, or compact ones (steps from the row's least corner).
struct WordCorners {
    const quint32* Words;
    Pair Displ, Step;
    Pair operator()(size_t i) const
    {
        return (Pair{double(qint32(Words[2 * i])), double(qint32(Words[2 * i + 1]))} - Displ) * Step;
    }
};
struct CompactCorners {
    const quint32* Words;
    Pair Base, Step; // the least corner less the displacement
    Pair operator()(size_t i) const
    {
        return (Base + Pair{double(qint32(Words[i] & 0xFFFF)), double(qint32(Words[i] >> 16))}) * Step;
    }
};

// The corners place(0..n) (in view pixels) into `out`, moved up by `rows` after mapping, as a
// painter moving the picture would move them. A corner within `pixel` (both ways) of the last one
// kept is left out, the first and last corners always kept, unless fewer than `least` would be
// left (see MapRenderer::mapInto).
template <class Place>
void placeCorners(QPolygonF& out, const Place& placeAt, size_t n, double rows, double pixel, int least)
{
    const Place place = placeAt; // a copy of its own: no store below can change its figures
    out.resize(qsizetype(n));
    QPointF* to = out.data();
    const Pair up{0.0, rows};
    auto put = [](QPointF* at, Pair q) { *at = QPointF(q[0], q[1]); };
    const double d = least > 0 && qsizetype(n) > least ? pixel : 0.0;
    if (d > 0) {
        Pair last = place(0);
        put(to++, last - up);
        for (size_t i = 1; i + 1 < n; ++i) {
            const Pair q = place(i), gap = q - last;
            if (std::abs(gap[0]) < d && std::abs(gap[1]) < d)
                continue;
            last = q;
            put(to++, q - up);
        }
        put(to++, place(n - 1) - up);
        const qsizetype kept = to - out.data();
        if (kept >= least) {
            out.resize(kept);
            return;
        }
        to = out.data();
    }
    for (size_t i = 0; i < n; ++i)
        put(to + i, place(i) - up);
}

// The corners given by `corner` through the projection and the view.
template <class Corner>
void placeThrough(QPolygonF& out, const Corner& corner, size_t n, const LayerProjection& proj,
                  const ViewTransform& view, int up, double pixel, int least)
{
    if (proj.IsIdentity()) {
        placeCorners(out, LinearPlace<Corner, false>(corner, 1.0, view), n, up, pixel, least);
    } else if (proj.IsLinear()) {
        placeCorners(out, LinearPlace<Corner, true>(corner, proj.Scale(), view), n, up, pixel, least);
    } else {
        const auto place = [&](size_t i) {
            const Pair p = corner(i);
            const Point d = proj.ToDisplay(Point(p[0], p[1]));
            const QPointF q = view.Map(d.X, d.Y);
            return Pair{q.x(), q.y()};
        };
        placeCorners(out, place, n, up, pixel, least);
    }
}

} // namespace

void MapRenderer::mapInto(QPolygonF& out, const Point* pts, size_t n, const LayerProjection& proj, int up,
                          int least) const
{
    // A corner within a pixel of the device (both ways) of the last one kept is left out, the
    // last corner always kept: nothing one can see changes, and the painter has fewer corners to
    // draw (a view of a whole district has tens of corners a pixel). Unless fewer than `least`
    // would be left: small objects keep their corners.
    placeThrough(out, PointCorners{pts}, n, proj, view_, up, pixel_, least);
}

void MapRenderer::mapPlainInto(QPolygonF& out, const PlainObject& o, const LayerProjection& proj, int up,
                               int least) const
{
    if (o.Corners != nullptr || o.Count == 0 || !(o.Grid->XWhole && o.Grid->YWhole)) {
        thread_local std::vector<Point> read; // corners on a grid read exactly, for drawing
        mapInto(out, o.PointsToDraw(read), o.Count, proj, up, least);
        return;
    }
    // Corners on a table's grid are read as they are mapped, in one go, with no copy of them as
    // doubles in between.
    const CoordGrid& g = *o.Grid;
    const Pair step{1.0 / g.XScale, 1.0 / g.YScale};
    if (o.Compact)
        placeThrough(
            out,
            CompactCorners{o.GridWords, Pair{double(o.Base.X) - g.XDispl, double(o.Base.Y) - g.YDispl}, step},
            o.Count, proj, view_, up, pixel_, least);
    else
        placeThrough(out, WordCorners{o.GridWords, Pair{g.XDispl, g.YDispl}, step}, o.Count, proj, view_, up,
                     pixel_, least);
}

QPolygonF MapRenderer::toScreen(const PointList& pts, const LayerProjection& proj) const
{
    QPolygonF poly;
    mapInto(poly, pts.constData(), size_t(pts.size()), proj);
    return poly;
}

void MapRenderer::drawRing(QPainter& p, const Point* pts, size_t n, const Style& s,
                           const LayerProjection& proj, int up)
{
    mapInto(scratch_, pts, n, proj, up, RingLeast);
    fillRing(p, s);
}

void MapRenderer::fillRing(QPainter& p, const Style& s)
{
    setRegionInk(p, s);
    p.drawPolygon(scratch_.constData(), int(scratch_.size()), Qt::OddEvenFill);
    // Patterned borders wider than a hairline get their companion line too.
    if (StylePainter::IsDoublePattern(s.RegionBorderStyle()))
        style_.DrawPolyline(p, scratch_, style_.BorderPen(s), s.RegionBorderStyle());
}

void MapRenderer::drawPlain(const Job& job, QPainter& p, const PlainObject& o, int up)
{
    const Style& s = job.Override ? job.LayerStyle : *o.ObjectStyle;
    const bool region = o.Type == FeatureType::Region;
    mapPlainInto(scratch_, o, *job.Proj, up, region ? RingLeast : SectionLeast);
    if (region) {
        fillRing(p, s);
        return;
    }
    const QPen pen = style_.LinePen(s);
    p.setBrush(Qt::NoBrush);
    style_.DrawPolyline(p, scratch_, pen, s.LineStyle());
}

namespace {
QPainterPath smoothPath(const QPolygonF& pts)
{
    // Catmull-Rom through the points, as cubic Béziers.
    QPainterPath path(pts.first());
    for (int i = 0; i + 1 < pts.size(); ++i) {
        const QPointF p0 = pts[std::max(0, i - 1)], p1 = pts[i], p2 = pts[i + 1];
        const QPointF p3 = pts[std::min<int>(pts.size() - 1, i + 2)];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    return path;
}
} // namespace

void MapRenderer::drawSection(QPainter& p, const QPen& pen, const Point* pts, size_t n, const Style& s,
                              bool smooth, const LayerProjection& proj, int up)
{
    // A smooth line bends through every corner.
    mapInto(scratch_, pts, n, proj, up, smooth ? 0 : SectionLeast);
    if (smooth && scratch_.size() > 2) {
        p.setPen(pen);
        p.drawPath(smoothPath(scratch_));
    } else {
        style_.DrawPolyline(p, scratch_, pen, s.LineStyle());
    }
}

void MapRenderer::DrawGeometry(QPainter& p, const GeometryData& g, const Style& s,
                               const LayerProjection& proj)
{
    switch (g.Type) {
    case FeatureType::Region: {
        if (g.Parts.size() == 1) {
            drawRing(p, g.Parts.first().constData(), size_t(g.Parts.first().size()), s, proj);
            break;
        }
        setRegionInk(p, s);
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const PointList& part : g.Parts)
            path.addPolygon(toScreen(part, proj));
        p.drawPath(path);
        // Patterned borders wider than a hairline get their companion line too.
        if (StylePainter::IsDoublePattern(s.RegionBorderStyle()))
            for (const PointList& part : g.Parts)
                style_.DrawPolyline(p, toScreen(part, proj), style_.BorderPen(s), s.RegionBorderStyle());
        break;
    }
    case FeatureType::Polyline: {
        const QPen pen = style_.LinePen(s);
        p.setBrush(Qt::NoBrush);
        for (const PointList& part : g.Parts)
            drawSection(p, pen, part.constData(), size_t(part.size()), s, g.Smooth, proj);
        break;
    }
    case FeatureType::Symbol: {
        const Point d = proj.ToDisplay(g.Anchor);
        style_.DrawSymbol(p, view_.Map(d.X, d.Y), s);
        break;
    }
    case FeatureType::MultiPoint:
        for (const PointList& part : g.Parts)
            for (const Point& pt : part) {
                const Point d = proj.ToDisplay(pt);
                style_.DrawSymbol(p, view_.Map(d.X, d.Y), s);
            }
        break;
    case FeatureType::Text: {
        if (g.Caption.isEmpty())
            break;
        const Point d = proj.ToDisplay(g.Anchor);
        const QStringList lines = g.Caption.split(QLatin1Char('\n'));
        // The text's height is fixed in map units; its font follows the zoom.
        double px = g.TextHeight > 0 ? g.TextHeight * proj.Scale() * view_.PixelsPerUnit / lines.size()
                                     : style_.PointsToPixels(s.TextFontSize());
        if (px < 1.0)
            break; // too small to read at this zoom
        px = std::min(px, 4000.0);
        QFont font = s.TextFont();
        font.setPixelSize(std::max(1, int(std::lround(px))));
        if (s.TextFontDblSpace())
            font.setLetterSpacing(QFont::PercentageSpacing, 150);
        const QString text = s.TextFontAllCaps() ? g.Caption.toUpper() : g.Caption;
        style_.DrawText(p, view_.Map(d.X, d.Y), text, font, s, g.TextPosition, g.TextAngle + map_.Rotation());
        break;
    }
    case FeatureType::Collection:
        for (const GeometryData& m : g.Members)
            DrawGeometry(p, m, s, proj);
        break;
    default:
        break;
    }
}

void MapRenderer::setRegionInk(QPainter& p, const Style& s)
{
    RegionInk& k = ink_;
    if (!k.Valid || k.Pattern != s.RegionPattern() || k.Fore != s.RegionColor() ||
        k.Back != s.RegionBackColor() || k.Transparent != s.RegionTransparent() ||
        k.Border != s.RegionBorderStyle() || k.BorderColour != s.RegionBorderColor() ||
        k.Width != s.RegionBorderWidth() || k.Unit != s.RegionBorderWidthUnit()) {
        k.Pattern = s.RegionPattern();
        k.Fore = s.RegionColor();
        k.Back = s.RegionBackColor();
        k.Transparent = s.RegionTransparent();
        k.Border = s.RegionBorderStyle();
        k.BorderColour = s.RegionBorderColor();
        k.Width = s.RegionBorderWidth();
        k.Unit = s.RegionBorderWidthUnit();
        k.Pen = style_.BorderPen(s);
        k.Brush = style_.RegionBrush(s);
        k.Valid = true;
    }
    p.setPen(k.Pen);
    p.setBrush(k.Brush);
}

void MapRenderer::drawDecorations(QPainter& p, const GeometryData& g, const Layer& layer,
                                  const LayerProjection& proj)
{
    if (g.Type == FeatureType::Collection) {
        for (const GeometryData& m : g.Members)
            drawDecorations(p, m, layer, proj);
        return;
    }
    const bool isLine = g.Type == FeatureType::Polyline || g.Type == FeatureType::Region;
    if (!isLine)
        return;
    if (layer.ShowNodes()) {
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::white);
        for (const PointList& part : g.Parts)
            for (const QPointF& pt : toScreen(part, proj))
                p.drawRect(QRectF(pt.x() - 2, pt.y() - 2, 4, 4));
    }
    if (layer.ShowLineDirection()) {
        // An arrow head at the middle of every segment long enough to hold one.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const PointList& part : g.Parts) {
            const QPolygonF line = toScreen(part, proj);
            for (int i = 0; i + 1 < line.size(); ++i) {
                const QPointF a = line[i], b = line[i + 1];
                const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
                if (len < 12)
                    continue;
                const QPointF m = (a + b) / 2.0, u = (b - a) / len, n(-u.y(), u.x());
                p.drawPolygon(QPolygonF({m + u * 4.0, m - u * 3.0 + n * 3.0, m - u * 3.0 - n * 3.0}));
            }
        }
    }
    if (layer.ShowCentroids() && g.Type == FeatureType::Region) {
        try {
            const Point c = proj.ToDisplay(Feature(g).Center());
            const QPointF at = view_.Map(c.X, c.Y);
            p.setPen(QPen(Qt::black, 0));
            p.setBrush(Qt::black);
            p.drawPolygon(QPolygonF(
                {at + QPointF(0, -3), at + QPointF(3, 0), at + QPointF(0, 3), at + QPointF(-3, 0)}));
        } catch (const MapEngineError&) {
            // an object without a centre shows none
        }
    }
}

void MapRenderer::drawHighlight(QPainter& p, const GeometryData& g, const LayerProjection& proj)
{
    const QColor c = highlightColour();
    switch (g.Type) {
    case FeatureType::Region: {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        for (const PointList& part : g.Parts)
            path.addPolygon(toScreen(part, proj));
        p.setPen(QPen(c, 2));
        p.setBrush(QBrush(c, Qt::BDiagPattern));
        p.drawPath(path);
        break;
    }
    case FeatureType::Polyline:
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        for (const PointList& part : g.Parts)
            p.drawPolyline(toScreen(part, proj));
        break;
    case FeatureType::Collection:
        for (const GeometryData& m : g.Members)
            drawHighlight(p, m, proj);
        break;
    default: {
        // Symbols, multipoints and texts: a frame round their extent (at least 10 pixels).
        QPolygonF pts;
        if (g.Type == FeatureType::Text) {
            const Rectangle b = GeometryBounds(g);
            pts = toScreen(
                {Point(b.XMin, b.YMin), Point(b.XMax, b.YMin), Point(b.XMax, b.YMax), Point(b.XMin, b.YMax)},
                proj);
        } else if (g.Type == FeatureType::Symbol) {
            pts = toScreen({g.Anchor}, proj);
        } else {
            for (const PointList& part : g.Parts)
                pts += toScreen(part, proj);
        }
        if (pts.isEmpty())
            break;
        QRectF r = pts.boundingRect();
        r = r.adjusted(-5, -5, 5, 5);
        p.setPen(QPen(c, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        break;
    }
    }
}

void MapRenderer::drawSelectionOf(Layer& layer, const LayerProjection& proj)
{
    const Selection& sel = layer.Selection();
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, true);
    // The stored rows: they are in the layer's own system, as `proj` expects.
    Record r;
    for (const Feature& f : sel.Clone()) {
        if (!layer.Table() || !layer.Table()->Storage->ReadRow(f.FeatureKey(), r) || r.Geometry.IsEmpty())
            continue;
        drawHighlight(*painter_, r.Geometry, proj);
    }
    painter_->restore();
}

void MapRenderer::collectLabel(Layer& /*layer*/, int key, const Record& r, const LayerProjection& proj)
{
    if (labels_.Full() || job_->LabelField >= r.Values.size())
        return;
    QVariant v;
    if (job_->Eval) {
        try {
            job_->Ctx->SetRow(&r);
            v = job_->Eval->Evaluate().ToText();
        } catch (const MapEngineError&) {
            return; // a row the expression cannot take (a type error, a division by zero) has no label
        }
    } else {
        v = r.Values.at(job_->LabelField);
    }
    if (job_->Custom && job_->Custom->Count() > 0 && job_->Custom->ForFeature(key))
        return; // its edited label is drawn instead
    if (!v.isValid() || v.isNull())
        return;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return;
    const LabelProperties& lp = job_->L->LabelProperties();
    const bool alongLine = lp.Parallel() && r.Geometry.Type == FeatureType::Polyline;
    const auto place = LabelPlacement::Place(
        r.Geometry,
        [&](const Point& p) {
            const Point d = proj.ToDisplay(p);
            return view_.Map(d.X, d.Y);
        },
        QRectF(0, 0, map_.Width(), map_.Height()), lp.LabelPartialObjects(), lp.Parallel(),
        alongLine ? labels_.TextWidth(text) : 0.0);
    if (!place)
        return;
    if (!place->Path.isEmpty())
        labels_.OfferAlongPath(key, text, place->Path);
    else
        labels_.Offer(key, text, place->Anchor, place->Angle);
}

} // namespace engine
