/*
 * Turns the pattern, width and colour numbers of a style into Qt pens, brushes and paths, and
 * paints polylines, symbols and text with them. Widths are converted to pixels first, so the pen
 * code deals only in pixels. Pens take their dashes from a table or a formula; region fills use
 * small tiles held in one cache that all painters share under a mutex. A symbol is painted as a
 * character, a picture or a scaled path, and the character kind goes through the same text routine
 * as other text.
 */
#include "engine/view/StylePainter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace engine {

namespace {

// Dash patterns of the MapInfo pens 3..31 in units of the pen width (our own table).
const QList<QList<qreal>>& dashTable()
{
    // Rows must stay in pen order without gaps, because dashesOf finds them by position: pen 3 is
    // row 0, pen 31 is row 28. Drawn and skipped lengths alternate, so a row needs an even count.
    static const QList<QList<qreal>> t = {
        {1, 2},              // 3 dots
        {1, 4},              // 4 sparse dots
        {3, 3},              // 5 short dashes
        {4, 2},              // 6
        {6, 3},              // 7
        {8, 4},              // 8
        {10, 4},             // 9 long dashes
        {14, 5},             // 10
        {2, 2},              // 11 fine dashes
        {3, 1},              // 12
        {5, 1},              // 13
        {6, 2, 1, 2},        // 14 dash-dot
        {8, 3, 1, 3},        // 15
        {10, 3, 2, 3},       // 16
        {12, 3, 1, 3, 1, 3}, // 17 dash-dot-dot
        {8, 2, 2, 2, 2, 2},  // 18
        {16, 4, 4, 4},       // 19
        {16, 3, 1, 3},       // 20
        {20, 4},             // 21
        {4, 2, 1, 2},        // 22
        {6, 2, 6, 2, 1, 2},  // 23
        {10, 2, 1, 2, 1, 2}, // 24
        {2, 6},              // 25
        {1, 8},              // 26
        {12, 2, 4, 2},       // 27
        {18, 3, 3, 3},       // 28
        {24, 4, 2, 4},       // 29
        {3, 2, 1, 2},        // 30
        {5, 5},              // 31
    };
    return t;
}

// Expects a pattern of 2 or more; PatternPen deals with none and solid itself. Pattern 4 is pen 5,
// so it reads row 2, {3, 3}.
QList<qreal> dashesOf(int pattern)
{
    const int pen = pattern + 1; // MapInfo pen number
    if (pen >= 3 && pen <= 31)
        return dashTable().at(pen - 3);
    // Higher pens: a pattern derived from the number, different for every number.
    const int k = std::max(0, pen - 32);
    // k is taken apart like digits: k % 9 sets the dash (2 to 10), the next digit the gap (1 to
    // 3), the rest adds further pairs. Pattern 60 is pen 61, so k = 29, dash = 4, gap = 1, and the
    // next test appends 1 and 1, giving {4, 1, 1, 1}.
    const qreal dash = 2 + k % 9, gap = 1 + (k / 9) % 3;
    QList<qreal> d = {dash, gap};
    if ((k / 27) % 2)
        d << 1 << gap;
    // Reached from pattern 85 (k = 54) on. Like the step above it appends a dash together with a
    // gap, keeping the count even as Qt requires.
    if (k / 54)
        d << std::max<qreal>(1, dash / 2) << gap;
    return d;
}

// Decides each pixel from its coordinates alone. Both colours must already be premultiplied,
// because setPixel stores the value unchanged in this format. The caller filters the numbers: the
// default branch counts from 12.
QImage makeTile(int pattern, QRgb fore, QRgb back)
{
    QImage img(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (pattern) {
            case 3:
                on = y == 0;
                break;
            case 4:
                on = x == 0;
                break;
            case 5:
                // True only where x equals y, so repeated tiles join into unbroken diagonals that
                // fall to the right, y growing downwards.
                on = (x - y + 8) % 8 == 0;
                break;
            case 6:
                on = (x + y) % 8 == 7;
                break;
            case 7:
                on = x == 0 || y == 0;
                break;
            case 8:
                on = (x - y + 8) % 8 == 0 || (x + y) % 8 == 7;
                break;
            default: {
                // 12..71: six families of ten; the family gives the direction, the rest the density.
                const int k = pattern - 12;
                const int family = k / 10, step = k % 10;
                // Pattern 27 gives k = 15, family 1, step 5 and spacing 3: columns 0, 3 and 6,
                // thinned to even rows because step is at least 5.
                const int spacing = 2 + step % 4; // 2..5
                switch (family) {
                case 0:
                    on = y % spacing == 0 && (step < 5 || x % 2 == 0);
                    break;
                case 1:
                    on = x % spacing == 0 && (step < 5 || y % 2 == 0);
                    break;
                case 2:
                    on = (x + y) % spacing == 0 && (step < 5 || y % 2 == 0);
                    break;
                case 3:
                    on = (x - y + 16) % spacing == 0 && (step < 5 || x % 2 == 0);
                    break;
                case 4:
                    // Unlike the families above, this one gains pixels from step 5 on: a diagonal
                    // is added to the grid of dots.
                    on = (x % spacing == 0 && y % spacing == 0) || (step >= 5 && (x + y) % 8 == 0);
                    break;
                default:
                    // The first five steps set pixels lying on a row line or a column line but not
                    // both, so crossings stay in the back colour. Later steps give a checkerboard
                    // with squares `spacing` pixels wide.
                    on = step < 5 ? (x % spacing == 0) != (y % spacing == 0)
                                  : ((x / spacing) + (y / spacing)) % 2 == 0;
                    break;
                }
            }
            }
            img.setPixel(x, y, on ? fore : back);
        }
    return img;
}

QRgb premultiplied(const QColor& c)
{
    return qPremultiply(c.rgba());
}

// Ten corners 36 degrees apart alternate between the two radii. The start angle of -90 degrees
// puts the first tip at the top, since y grows downwards.
QPainterPath regularStar(double outer, double inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QPainterPath polygonPath(std::initializer_list<QPointF> pts)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(pts)));
    // addPolygon leaves the outline open; closing it gives hollow symbols their last edge and a
    // proper corner join.
    path.closeSubpath();
    return path;
}

// Shapes stay within 0.5 of the centre on both axes, so multiplying by the pixel size makes them
// fit the symbol's nominal box.
QPainterPath basicShape(int k) // 0 square, 1 diamond, 2 circle, 3 star, 4 triangle up, 5 triangle down
{
    QPainterPath path;
    switch (k) {
    case 0:
        path.addRect(QRectF(-0.4, -0.4, 0.8, 0.8));
        break;
    case 1:
        path = polygonPath({{0, -0.5}, {0.5, 0}, {0, 0.5}, {-0.5, 0}});
        break;
    case 2:
        path.addEllipse(QPointF(0, 0), 0.45, 0.45);
        break;
    case 3:
        path = regularStar(0.5, 0.2);
        break;
    case 4:
        path = polygonPath({{0, -0.45}, {0.45, 0.35}, {-0.45, 0.35}});
        break;
    default:
        path = polygonPath({{0, 0.45}, {0.45, -0.35}, {-0.45, -0.35}});
        break;
    }
    return path;
}

// Kind of drawing of a vector symbol: filled, hollow (outline only), stroked (lines).
enum class Ink { Filled, Hollow, Stroked, Shadowed };

// Keep in step with VectorSymbolPath, which picks the shape for the same number. 49 and 50 are
// bare line segments without area, so a fill would show nothing; 55 and 56 contain such segments
// too and are therefore outlined. Unlisted numbers are filled.
Ink inkOf(int n)
{
    if ((n >= 38 && n <= 43) || n == 53 || n == 54 || n == 55 || n == 56)
        return Ink::Hollow;
    if (n >= 44 && n <= 48)
        return Ink::Shadowed;
    if (n == 49 || n == 50)
        return Ink::Stroked;
    return Ink::Filled;
}

QFont pixelFont(const QFont& f, double px)
{
    QFont r = f;
    // Qt accepts only pixel sizes above zero, so tiny sizes are raised to 1.
    r.setPixelSize(std::max(1, int(std::lround(px))));
    return r;
}

} // namespace

// A width of 15 with unit 1 is 1.5 points, which is 2 pixels at 96 dpi. Any other unit is read as
// pixels, and negative widths become 0.
double StylePainter::widthPx(int width, int unit) const
{
    if (unit == 1) // tenths of a point
        return std::max(0.0, PointsToPixels(width / 10.0));
    return std::max(0, width);
}

QPen StylePainter::PatternPen(int pattern, const QColor& colour, double w)
{
    if (pattern <= 0)
        return QPen(Qt::NoPen);
    QPen pen(colour);
    // Width 1 is drawn as a cosmetic hairline (fast and exactly one pixel at any scale).
    pen.setWidthF(w <= 1.0 ? 0.0 : w);
    // Flat caps keep dashes at their exact length; the other cap styles add half a pen width at
    // each end and would eat into short gaps.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (pattern > 1) {
        QList<qreal> d = dashesOf(pattern);
        if (w <= 1.0) {
            // Dash lengths are in pen widths; a hairline counts as width 1.
            pen.setWidthF(1.0);
        }
        // Also switches the pen to a custom dash style. Lengths scale with the width: pattern 5 is
        // {4, 2}, so at width 3 it draws 12 pixels and skips 6.
        pen.setDashPattern(d);
    }
    return pen;
}

QPen StylePainter::LinePen(const Style& s) const
{
    return PatternPen(s.LineStyle(), ColorToQColor(s.LineColor()), widthPx(s.LineWidth(), s.LineWidthUnit()));
}

QPen StylePainter::BorderPen(const Style& s) const
{
    return PatternPen(s.RegionBorderStyle(), ColorToQColor(s.RegionBorderColor()),
                      widthPx(s.RegionBorderWidth(), s.RegionBorderWidthUnit()));
}

QImage StylePainter::PatternTile(int pattern, const QColor& fore, const QColor& back, bool transparent)
{
    // A null image means there is no tile. RegionBrush then falls back to a solid fill, which is
    // how 9 to 11 and numbers above the maximum are painted.
    if (pattern <= 2 || (pattern >= 9 && pattern <= 11) || pattern > Style::MaxRegionPattern)
        return QImage();
    // Tiles are cached by pattern and colours: a layer of one style makes one tile.
    static QMutex mutex;
    static QHash<QString, QImage> cache;
    const QRgb f = premultiplied(fore);
    // With 0 as background the back colour drops out of the key, so transparent styles differing
    // only in it share a tile.
    const QRgb b = transparent ? 0 : premultiplied(back);
    const QString key = QStringLiteral("%1/%2/%3").arg(pattern).arg(f).arg(b);
    // Held through lookup, generation and insertion, because the hash is shared by all threads
    // that paint.
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(key);
    // Returned by value while the lock is held. QImage counts references to its pixels, so the
    // caller's copy survives a later clearing of the cache.
    if (it != cache.constEnd())
        return *it;
    // Tested before inserting, so the cache never exceeds 513 tiles. It is emptied as a whole;
    // tiles still needed are simply made again.
    if (cache.size() > 512)
        cache.clear();
    QImage tile = makeTile(pattern, f, b);
    cache.insert(key, tile);
    return tile;
}

QBrush StylePainter::RegionBrush(const Style& s) const
{
    const int p = s.RegionPattern();
    if (p <= 1)
        return QBrush(Qt::NoBrush);
    const QColor fore = ColorToQColor(s.RegionColor());
    if (p == 2)
        return QBrush(fore);
    const QImage tile = PatternTile(p, fore, ColorToQColor(s.RegionBackColor()), s.RegionTransparent());
    if (tile.isNull())
        return QBrush(fore);
    return QBrush(tile);
}

// Changes the painter's pen without restoring it, so callers save and restore around it. The
// pattern number comes separately because the pen does not carry it, yet it decides on the
// companion line.
void StylePainter::DrawPolyline(QPainter& p, const QPolygonF& line, const QPen& pen, int pattern) const
{
    if (pen.style() == Qt::NoPen || line.size() < 2)
        return;
    p.setPen(pen);
    p.drawPolyline(line);
    if (!IsDoublePattern(pattern))
        return;
    // Companion line 2 widths to the left of the direction of travel.
    const double off = std::max(2.0, pen.widthF() * 2.0);
    QPolygonF side;
    side.reserve(line.size());
    for (int i = 0; i < line.size(); ++i) {
        // The direction at a point runs from its previous to its next neighbour, which smooths the
        // offset at corners. The end points use themselves in place of the missing neighbour.
        const QPointF a = line[std::max(0, i - 1)], b = line[std::min<int>(line.size() - 1, i + 1)];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double len = std::hypot(dx, dy);
        // The neighbours coincide, for example when a line goes A, B, A. There is no direction to
        // offset along, and dividing by len would fail, so the point stays on the line.
        if (len <= 0) {
            side << line[i];
            continue;
        }
        // With y downwards, (dy, -dx) points left: travelling right with dx = 10 and dy = 0 gives
        // (0, -off), which is above the line.
        side << line[i] + QPointF(dy / len * off, -dx / len * off);
    }
    QPen thin(pen.color());
    // Width 0 is a cosmetic pen: one pixel wide and solid, whatever dashes the main line has.
    thin.setWidthF(0);
    p.setPen(thin);
    p.drawPolyline(side);
}

// Gives geometry only; inkOf decides how the same number is painted. Paths fill by Qt's default
// odd-even rule, so a part lying over another cuts a hole, which matters when adding composite
// shapes.
QPainterPath StylePainter::VectorSymbolPath(int n)
{
    QPainterPath path;
    if (n >= 32 && n <= 37)
        return basicShape(n - 32);
    // Same shapes as the filled range: 40 gives index 2, the circle, and inkOf makes it hollow.
    if (n >= 38 && n <= 43)
        return basicShape(n - 38);
    switch (n) {
    case 44:
        return basicShape(0);
    case 45:
        return basicShape(1);
    case 46:
        return basicShape(2);
    case 47:
        return basicShape(3);
    case 48:
        return basicShape(4);
    case 49:
        path.moveTo(0, -0.5);
        path.lineTo(0, 0.5);
        path.moveTo(-0.5, 0);
        path.lineTo(0.5, 0);
        return path;
    case 50:
        path.moveTo(-0.4, -0.4);
        path.lineTo(0.4, 0.4);
        path.moveTo(0.4, -0.4);
        path.lineTo(-0.4, 0.4);
        return path;
    case 51:
        path.addEllipse(QPointF(0, 0), 0.18, 0.18);
        return path;
    case 52:
        path.addRect(QRectF(-0.18, -0.18, 0.36, 0.36));
        return path;
    case 53:
        path.addEllipse(QPointF(0, 0), 0.45, 0.45);
        path.addEllipse(QPointF(0, 0), 0.08, 0.08);
        return path;
    case 54:
        path.addEllipse(QPointF(0, 0), 0.45, 0.45);
        path.addEllipse(QPointF(0, 0), 0.25, 0.25);
        return path;
    case 55:
        path.addRect(QRectF(-0.4, -0.4, 0.8, 0.8));
        path.moveTo(0, -0.4);
        path.lineTo(0, 0.4);
        path.moveTo(-0.4, 0);
        path.lineTo(0.4, 0);
        return path;
    case 56:
        path.addEllipse(QPointF(0, 0), 0.45, 0.45);
        path.moveTo(0, -0.45);
        path.lineTo(0, 0.45);
        path.moveTo(-0.45, 0);
        path.lineTo(0.45, 0);
        return path;
    case 57:
        path = basicShape(1);
        // Inside the diamond the odd-even rule turns this circle into a hole.
        path.addEllipse(QPointF(0, 0), 0.1, 0.1);
        return path;
    case 58:
        return polygonPath(
            {{0.5, 0}, {-0.1, -0.35}, {-0.1, -0.1}, {-0.5, -0.1}, {-0.5, 0.1}, {-0.1, 0.1}, {-0.1, 0.35}});
    case 59:
        return polygonPath(
            {{-0.5, 0}, {0.1, -0.35}, {0.1, -0.1}, {0.5, -0.1}, {0.5, 0.1}, {0.1, 0.1}, {0.1, 0.35}});
    case 60:
        return polygonPath(
            {{0, -0.5}, {0.35, 0.1}, {0.1, 0.1}, {0.1, 0.5}, {-0.1, 0.5}, {-0.1, 0.1}, {-0.35, 0.1}});
    case 61:
        return polygonPath(
            {{0, 0.5}, {0.35, -0.1}, {0.1, -0.1}, {0.1, -0.5}, {-0.1, -0.5}, {-0.1, -0.1}, {-0.35, -0.1}});
    case 62: // flag
        // The pole ends at x = -0.27, exactly where the flag begins, so the parts touch without
        // overlapping.
        path.addRect(QRectF(-0.35, -0.5, 0.08, 1.0));
        path.addPolygon(QPolygonF({QPointF(-0.27, -0.5), QPointF(0.45, -0.3), QPointF(-0.27, -0.1)}));
        path.closeSubpath();
        return path;
    case 63: // pennant on a pole with a base
        path.addRect(QRectF(-0.05, -0.5, 0.1, 0.9));
        path.addRect(QRectF(-0.3, 0.4, 0.6, 0.1));
        path.addPolygon(QPolygonF({QPointF(0.05, -0.5), QPointF(0.45, -0.35), QPointF(0.05, -0.2)}));
        path.closeSubpath();
        return path;
    case 64: // pin
        path.addEllipse(QPointF(0, -0.25), 0.22, 0.22);
        path.addPolygon(QPolygonF({QPointF(-0.12, -0.1), QPointF(0.12, -0.1), QPointF(0, 0.5)}));
        path.closeSubpath();
        return path;
    case 65: // house
        return polygonPath({{0, -0.5},
                            {0.45, -0.1},
                            {0.35, -0.1},
                            {0.35, 0.45},
                            {-0.35, 0.45},
                            {-0.35, -0.1},
                            {-0.45, -0.1}});
    case 66: // cross (church)
        path.addRect(QRectF(-0.08, -0.5, 0.16, 1.0));
        path.addRect(QRectF(-0.32, -0.25, 0.64, 0.16));
        // Merges the two bars into one outline; otherwise the odd-even rule would leave their
        // crossing unfilled.
        return path.simplified();
    case 67: // hexagon
        for (int i = 0; i < 6; ++i) {
            const double a = i * M_PI / 3;
            const QPointF pt(0.45 * std::cos(a), 0.45 * std::sin(a));
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        path.closeSubpath();
        return path;
    default:
        // 31 yields an empty path, which DrawSymbol skips.
        if (n == 31)
            return path;
        path.addEllipse(QPointF(0, 0), 0.45, 0.45);
        return path;
    }
}

// Half the nominal size at scale 1: 24 points at 96 dpi are 32 pixels, so the radius is 16.
// Callers that draw with another scale must apply it themselves.
double StylePainter::SymbolRadius(const Style& s) const
{
    switch (s.SymbolType()) {
    case 0:
        return PointsToPixels(s.SymbolFontSize()) / 2.0;
    case 1:
        return PointsToPixels(s.SymbolBitmapSize()) / 2.0;
    default:
        return PointsToPixels(s.SymbolVectorSize()) / 2.0;
    }
}

void StylePainter::DrawSymbol(QPainter& p, const QPointF& at, const Style& s, double scale) const
{
    p.save();
    p.translate(at);
    if (s.SymbolType() == 0) {
        // Font symbol: the character of the font, centred, turned, with halo, box and shadow.
        const double px = PointsToPixels(s.SymbolFontSize()) * scale;
        QFont font = pixelFont(s.SymbolFont(), px);
        const QString text(QChar(static_cast<ushort>(s.SymbolCharacter())));
        // DrawText reads only the text group of a style, so the symbol's font attributes are
        // copied into a temporary one.
        Style textStyle;
        textStyle.SetTextFontColor(s.SymbolFontColor());
        textStyle.SetTextFontBackColor(s.SymbolFontBackColor());
        textStyle.SetTextFontHalo(s.SymbolFontHalo());
        textStyle.SetTextFontOpaque(s.SymbolFontOpaque());
        textStyle.SetTextFontShadow(s.SymbolFontShadow());
        DrawText(p, QPointF(0, 0), text, font, textStyle, 0, s.SymbolFontRotation());
    } else if (s.SymbolType() == 1) {
        // Bitmap symbol: the picture file when it can be read, else a framed square of its size.
        const double px = PointsToPixels(s.SymbolBitmapSize()) * scale;
        QImage img(s.SymbolBitmapName());
        const QRectF box(-px / 2, -px / 2, px, px);
        if (!img.isNull()) {
            if (s.SymbolBitmapOverrideColor()) {
                QImage tinted = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QPainter tp(&tinted);
                // SourceIn keeps the picture's alpha and replaces its colours, so transparent
                // areas stay transparent. This needs the conversion above to a format with alpha.
                tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tp.fillRect(tinted.rect(), ColorToQColor(s.SymbolBitmapColor()));
                tp.end();
                img = tinted;
            }
            // The picture is stretched to the square box whatever its own proportions.
            p.drawImage(box, img);
        } else {
            p.setPen(QPen(ColorToQColor(s.SymbolBitmapColor()), 0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box);
        }
    } else {
        const int n = s.SymbolCharacter();
        const double px = PointsToPixels(s.SymbolVectorSize()) * scale;
        const QPainterPath unit = VectorSymbolPath(n);
        if (!unit.isEmpty()) {
            // The path is scaled rather than the painter, so the pen widths below remain plain
            // pixels.
            const QTransform t = QTransform::fromScale(px, px);
            const QPainterPath path = t.map(unit);
            const QColor c = ColorToQColor(s.SymbolVectorColor());
            switch (inkOf(n)) {
            case Ink::Hollow:
                // At 32 pixels the outline is 3.2 wide. Half of it lies outside the path, so a
                // circle of radius 0.45 just reaches the box edge at 0.5.
                p.setPen(QPen(c, std::max(1.0, px / 10.0)));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
                break;
            case Ink::Stroked:
                p.setPen(QPen(c, std::max(1.0, px / 8.0), Qt::SolidLine, Qt::FlatCap));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
                break;
            case Ink::Shadowed:
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(128, 128, 128));
                // The grey copy goes first, shifted right and down, so that the symbol covers most
                // of it.
                p.drawPath(path.translated(px * 0.12, px * 0.12));
                p.setBrush(c);
                p.drawPath(path);
                break;
            case Ink::Filled:
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                p.drawPath(path);
                break;
            }
        }
    }
    p.restore();
}

// Positions form the grid 1 2 3 / 4 0 5 / 6 7 8 around the anchor. One switch picks the column,
// the other the row; whatever neither moves stays centred. With a box of 40 by 20 and off = 3,
// position 3 gives x = 3 and y = -23.
QPolygonF StylePainter::TextBox(const QPointF& anchor, const QString& text, const QFont& font, int position,
                                double angle, double off)
{
    const QFontMetricsF fm(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    const double h = fm.height() * lines.size();
    double x = -w / 2, y = -h / 2;
    switch (position) {
    case 1:
    case 4:
    case 6:
        x = -w - off;
        break;
    case 3:
    case 5:
    case 8:
        x = off;
        break;
    default:
        break;
    }
    switch (position) {
    case 1:
    case 2:
    case 3:
        y = -h - off;
        break;
    case 6:
    case 7:
    case 8:
        y = off;
        break;
    default:
        break;
    }
    QTransform t;
    t.translate(anchor.x(), anchor.y());
    // Qt turns clockwise for positive angles when y points down, hence the minus sign. Points are
    // turned first and then moved, so the box swings about the anchor.
    t.rotate(-angle);
    return t.map(QPolygonF(QRectF(x, y, w, h)));
}

QPolygonF StylePainter::DrawText(QPainter& p, const QPointF& anchor, const QString& text, const QFont& font,
                                 const Style& s, int position, double angle, double off) const
{
    const QPolygonF box = TextBox(anchor, text, font, position, angle, off);
    const QFontMetricsF fm(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    double w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    // The unrotated box relative to the anchor, as TextBox computed it.
    const QPolygonF local = TextBox(QPointF(0, 0), text, font, position, 0.0, off);
    const QRectF r = local.boundingRect();

    p.save();
    p.translate(anchor);
    // Same translation and rotation as in TextBox, so the drawn text matches the returned polygon.
    p.rotate(-angle);
    p.setFont(font);
    const QColor fore = ColorToQColor(s.TextFontColor());
    const QColor back = ColorToQColor(s.TextFontBackColor());
    if (s.TextFontOpaque()) {
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRect(r.adjusted(-1, 0, 1, 0));
    }
    // Text is collected as outlines so that shadow, halo and fill all use identical shapes.
    QPainterPath path;
    for (int i = 0; i < lines.size(); ++i) {
        const double lw = fm.horizontalAdvance(lines[i]);
        const double lx = r.left() + (w - lw) / 2.0;
        path.addText(QPointF(lx, r.top() + fm.ascent() + i * fm.height()), font, lines[i]);
    }
    p.setBrush(Qt::NoBrush);
    if (s.TextFontShadow()) {
        // pixelSize() is -1 for a font sized in points; shadow and halo then drop to their
        // minimum, which is why the caller sets pixels.
        const double d = std::max(1.0, font.pixelSize() / 12.0);
        p.fillPath(path.translated(d, d), QColor(128, 128, 128));
    }
    if (s.TextFontHalo()) {
        QPen halo(back, std::max(2.0, font.pixelSize() / 6.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.strokePath(path, halo);
    }
    // Painted last to cover the inner half of the halo stroke: at 24 pixels the halo is 4 wide and
    // 2 remain visible around the letters.
    p.fillPath(path, fore);
    p.restore();
    return box;
}

} // namespace engine
