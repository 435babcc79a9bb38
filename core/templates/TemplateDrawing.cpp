/*
 * Draws hatches, frames and borders of template shapes and replays recorded pictures at another
 * size. A region is recorded into a QPicture in a fixed order, background, hatch, then border, so
 * that later layers cover earlier ones. Millimetre sizes become pixels through the unit scale in
 * force at the moment of recording, so a picture keeps the spacing of that scale. Stretching later
 * changes only the transform, after removing the scale that Qt applies to a played picture.
 */
#include "core/templates/TemplateDrawing.h"

#include "core/templates/TemplateColors.h"
#include "core/templates/TemplateUnits.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

void line(QPainter& P, int X1, int Y1, int X2, int Y2)
{
    P.drawLine(X1, Y1, X2, Y2);
}

// Pixel steps for 0.5, 1, 2 and 4 mm, shared by all the hatch patterns.
struct Spacing {
    int D, S1, S2, S4;
};

// The horizontal scale serves both directions, so the pattern has equal steps across and down in
// pixels. At 96 dpi the steps are 2, 4, 8 and 15; with Alt they are 1, 2, 4 and 8, as 7.5 rounds
// to the even 8.
Spacing hatchSpacing(bool Alt)
{
    Spacing s{MmToPxX(0.5), MmToPxX(1), MmToPxX(2), MmToPxX(4)};
    if (Alt)
        s = {RoundDiv(s.D, 2), RoundDiv(s.S1, 2), RoundDiv(s.S2, 2), RoundDiv(s.S4, 2)};
    // The floor is applied after the halving, because a step of 1 halves to 0.5 and rounds to 0.
    // The loops below advance by these steps and need them positive.
    s.D = std::max(1, s.D);
    s.S1 = std::max(1, s.S1);
    s.S2 = std::max(1, s.S2);
    s.S4 = std::max(1, s.S4);
    return s;
}

// Lines fall from the top edge to the lower left. Starts run on to W + H because those beyond the
// right edge still cross the lower right corner; the caller's clip cuts off the rest.
void diagonalRight(QPainter& P, int W, int H, const Spacing& s)
{
    for (int x = 0; x <= W + H; x += s.S2)
        line(P, x, 0, x - H, H);
}

// The mirror image: starts go from W down to -H, so that the lower left corner is covered too.
void diagonalLeft(QPainter& P, int W, int H, const Spacing& s)
{
    for (int x = W; x >= -H; x -= s.S2)
        line(P, x, 0, x + H, H);
}

// Starts one step in, which leaves the left edge to the frame.
void verticalLines(QPainter& P, int W, int H, const Spacing& s)
{
    for (int x = s.S1; x <= W; x += s.S1)
        line(P, x, 0, x, H);
}

void horizontalLines(QPainter& P, int W, int H, const Spacing& s)
{
    for (int y = s.S1; y <= H; y += s.S1)
        line(P, 0, y, W, y);
}

// Patterns 7 and 8: rows every S2, odd rows (from 1) start at S2, even rows at S1.
void staggeredStrokes(QPainter& P, int W, int H, const Spacing& s, int Length)
{
    int row = 1;
    for (int y = 0; y <= H; y += s.S2, ++row)
        for (int x = row % 2 ? s.S2 : s.S1; x <= W; x += s.S2)
            line(P, x, y, x, y + Length);
}

void alignedStrokes(QPainter& P, int W, int H, const Spacing& s)
{
    for (int y = 0; y <= H; y += s.S2)
        for (int x = s.S1; x <= W; x += s.S2)
            line(P, x, y, x, y + s.D);
}

// Odd rows lean right and even rows lean left. With steps of 4, 8 and 15, the first row's first
// stroke goes from (4, 0) to (8, 4) and the second row's from (15, 8) to (11, 12).
void diagonalStrokes(QPainter& P, int W, int H, const Spacing& s)
{
    int row = 1;
    for (int y = 0; y <= H; y += s.S2, ++row) {
        const bool odd = row % 2;
        for (int x = odd ? s.S1 : s.S4; x <= W; x += s.S4)
            line(P, x, y, odd ? x + s.S1 : x - s.S1, y + s.S1);
    }
}

void drawHatch(QPainter& P, int Pattern, int W, int H, const Spacing& s)
{
    switch (Pattern) {
    case 1:
        diagonalRight(P, W, H, s);
        break;
    case 2:
        diagonalLeft(P, W, H, s);
        break;
    case 3:
        verticalLines(P, W, H, s);
        horizontalLines(P, W, H, s);
        break;
    case 4:
        diagonalRight(P, W, H, s);
        diagonalLeft(P, W, H, s);
        break;
    case 5: // "Горизонтальная": vertical lines standing in a horizontal row
        verticalLines(P, W, H, s);
        break;
    // The counterpart of 5: horizontal lines stacked in a column, listed as "Вертикальная" in the
    // pattern names.
    case 6:
        horizontalLines(P, W, H, s);
        break;
    case 7:
        staggeredStrokes(P, W, H, s, s.S1);
        break;
    case 8:
        staggeredStrokes(P, W, H, s, s.D);
        break;
    case 9:
        alignedStrokes(P, W, H, s);
        break;
    case 10:
        diagonalStrokes(P, W, H, s);
        break;
    default:
        break;
    }
}

} // namespace

Qt::PenStyle TemplPenStyle(int Style)
{
    switch (Style) {
    case 0:
        return Qt::SolidLine;
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    default:
        return Qt::NoPen;
    }
}

// Width and height change by twice Delta: 10 pixels wide with Delta 2 becomes 14.
void GrowRect(const QRect& Src, int Delta, QRect& Dst)
{
    Dst = Src.adjusted(-Delta, -Delta, Delta, Delta);
}

void DrawFrame(const QRect& Rect, QPainter& Canvas)
{
    const int l = Rect.left(), t = Rect.top();
    // Computed from the size because QRect::right() and bottom() lie one pixel short: left 0 and
    // width 100 give 100 here, not 99.
    const int r = Rect.left() + Rect.width(), b = Rect.top() + Rect.height();
    Canvas.drawLine(l, t, r, t);
    Canvas.drawLine(r, t, r, b);
    Canvas.drawLine(r, b, l, b);
    Canvas.drawLine(l, b, l, t);
}

// A thin positive width may round to 0, which Qt draws as a cosmetic line one pixel wide.
int BorderPenWidth(const TTemplBorder& Border)
{
    return Border.Width > 0 ? MmToPxX(Border.Width) : 1;
}

QPen TemplBorderPen(const TTemplBorder& Border)
{
    const QColor colour = TemplateQColor(Border.Color);
    if (!colour.isValid())
        return QPen(Qt::NoPen);
    QPen pen(colour);
    pen.setWidth(BorderPenWidth(Border));
    pen.setStyle(TemplPenStyle(Border.Style));
    return pen;
}

void StretchDrawPicture(QPainter& Canvas, const QRect& Target, const QPicture& Picture, const QSize& Size)
{
    if (Size.width() <= 0 || Size.height() <= 0 || Target.width() <= 0 || Target.height() <= 0)
        return;
    // Dividing by this cancels the picture's own scaling. A 100 x 50 picture drawn into 300 x 100
    // needs factors 3 and 2; where the device already doubles it, 1.5 and 1 are set.
    const QPointF own = PicturePlayScale(Canvas.device());
    Canvas.save();
    Canvas.translate(Target.topLeft());
    Canvas.scale(double(Target.width()) / Size.width() / own.x(),
                 double(Target.height()) / Size.height() / own.y());
    Canvas.drawPicture(0, 0, Picture);
    Canvas.restore();
}

QPointF PicturePlayScale(const QPaintDevice* Device)
{
    // An empty picture is made just to ask for the resolution that pictures report. The fallback
    // of 1 keeps the result usable as a divisor.
    const QPicture reference;
    if (!Device || Device->logicalDpiX() <= 0 || Device->logicalDpiY() <= 0 || reference.logicalDpiX() <= 0 ||
        reference.logicalDpiY() <= 0)
        return QPointF(1, 1);
    return QPointF(double(Device->logicalDpiX()) / reference.logicalDpiX(),
                   double(Device->logicalDpiY()) / reference.logicalDpiY());
}

QPicture CreateRegionMetafile(const TTemplBrush& Brush, const QRect& Rect, const TTemplBorder& Border,
                              bool Alt)
{
    const int w = Rect.left() + Rect.width();
    const int h = Rect.top() + Rect.height();
    QPicture picture;
    {
        // The painter lives in an inner block so that it has finished recording before the picture
        // is changed and returned.
        QPainter p(&picture);
        // The hatch reaches the frame's right and bottom lines, which lie at W and H.
        p.setClipRect(QRect(0, 0, w + 1, h + 1));
        const QColor back = TemplateQColor(Brush.BackColor);
        if (Brush.UseBackground && back.isValid())
            p.fillRect(Rect, back);
        const double unit = TemplateUnits().LineUnit;
        const QColor hatchColour = TemplateQColor(Brush.Color);
        if (hatchColour.isValid()) {
            QPen hatch(hatchColour);
            // The width is rounded to whole pixels, so Alt may not show: a unit of 1.0 gives 1
            // both ways, while 3.125 gives 3 and, with Alt, 4.
            hatch.setWidth(int(std::nearbyint(Alt ? unit * 1.3 : unit)));
            p.setPen(hatch);
            drawHatch(p, Brush.Style, w, h, hatchSpacing(Alt));
        }
        // A wide border pen straddles the frame's lines; with the clip still on, its outer half
        // would be cut away.
        p.setClipping(false);
        p.setPen(TemplBorderPen(Border));
        DrawFrame(Rect, p);
    }
    // Fixes the extent whatever the strokes reached: a 100 x 50 rectangle at (0, 0) gives 101 x
    // 51.
    picture.setBoundingRect(QRect(0, 0, w + 1, h + 1));
    return picture;
}
