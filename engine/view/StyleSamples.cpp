/*
 * Paints a small preview of a style's symbol, line, region or text inside a given rectangle. Each
 * function builds a StylePainter for the resolution of the target device, limits pen or symbol or
 * font size to the rectangle, and draws between save and restore, so the caller's painter state is
 * kept.
 */
#include "engine/view/StyleSamples.h"

#include "engine/view/StylePainter.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

double deviceDpi(const QPainter& p)
{
    // Falls back to 96 when the painter has no device or the device reports no resolution.
    const QPaintDevice* d = p.device();
    return d && d->logicalDpiY() > 0 ? d->logicalDpiY() : 96.0;
}

// A pen no wider than a fraction of the sample's height, so that wide lines stay recognisable.
QPen cappedPen(QPen pen, const QRectF& r)
{
    // In a sample 24 high the limit is 8. Dashes shrink too, as their lengths count in pen widths.
    pen.setWidthF(std::min(pen.widthF(), std::max(1.0, r.height() / 3.0)));
    return pen;
}

} // namespace

void DrawSymbolSample(const Style& style, QPainter& p, const QRectF& r)
{
    const StylePainter sp(deviceDpi(p));
    const double radius = sp.SymbolRadius(style);
    const double room = std::min(r.width(), r.height()) / 2.0 - 1.0;
    // Only ever shrinks: radius 40 with room 15 gives 0.375. A rectangle too small for the margin
    // gives 0.
    const double scale = radius > room && radius > 0 ? std::max(0.0, room) / radius : 1.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    sp.DrawSymbol(p, r.center(), style, scale);
    p.restore();
}

void DrawLineSample(const Style& style, QPainter& p, const QRectF& r)
{
    const StylePainter sp(deviceDpi(p));
    const double y = r.top() + r.height() / 2.0;
    const QPolygonF line({QPointF(r.left() + 2, y), QPointF(r.right() - 2, y)});
    p.save();
    sp.DrawPolyline(p, line, cappedPen(sp.LinePen(style), r), style.LineStyle());
    p.restore();
}

void DrawRegionSample(const Style& style, QPainter& p, const QRectF& r)
{
    const StylePainter sp(deviceDpi(p));
    // The border runs inside the rectangle: the square shrinks by half the border's width.
    const QPen pen = cappedPen(sp.BorderPen(style), QRectF(r.topLeft(), r.size() / 2.0));
    const double margin = std::max(2.0, std::ceil(pen.widthF() / 2.0) + 1.0);
    const QRectF box = r.adjusted(margin, margin, -margin, -margin);
    p.save();
    p.fillRect(box, sp.RegionBrush(style));
    // The first corner is repeated because a polyline does not close itself.
    const QPolygonF border(
        {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(), box.topLeft()});
    sp.DrawPolyline(p, border, pen, style.RegionBorderStyle());
    p.restore();
}

void DrawTextSample(const Style& style, QPainter& p, const QRectF& r, const QString& text)
{
    const StylePainter sp(deviceDpi(p));
    QFont font = style.TextFont();
    // The inner max keeps the upper bound at 1 or more, since std::clamp requires it not to lie
    // below the lower one.
    const double px =
        std::clamp(sp.PointsToPixels(style.TextFontSize()), 1.0, std::max(1.0, r.height() * 0.8));
    font.setPixelSize(std::max(1, static_cast<int>(px)));
    p.save();
    p.setClipRect(r);
    p.setRenderHint(QPainter::TextAntialiasing);
    sp.DrawText(p, r.center(), style.TextFontAllCaps() ? text.toUpper() : text, font, style, 0, 0.0);
    p.restore();
}

} // namespace engine
