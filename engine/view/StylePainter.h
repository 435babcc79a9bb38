// Turns engine styles into Qt pens and brushes and draws symbols and texts, all with our own
// code: MapInfo pen patterns as dash patterns, brush patterns as 8 x 8 tiles generated here, and
// the MapInfo 3.0 vector symbols 31-67 as painter paths (no vendor fonts or bitmaps).
//
// Sizes: widths in pixels (unit 0) are device pixels of the map view; widths in tenths of a
// point (unit 1) and symbol and font sizes in points are turned into pixels at `Dpi` (the map's
// screen resolution), so a print laid out at the view's pixel size keeps its proportions.
//
// Decisions:
// - Pen patterns: 0 none, 1 solid, 2..117 the MapInfo pens 3..118. Pens 3..31 are dashes, dots
//   and dash-dot combinations of our own table; higher pens (MapInfo's double lines, arrows and
//   decorated lines) are drawn as distinct dash patterns derived from their number, so that two
//   different numbers never look alike; pens from 64 on also get a thin parallel companion line.
// - Brush patterns: 0/1 none, 2 solid, 3 horizontal, 4 vertical, 5 "\" diagonal, 6 "/" diagonal,
//   7 grid, 8 diagonal grid; 12..71 are 8 x 8 tiles generated from the number (line spacing,
//   direction and dot density), foreground = region colour, background = back colour or nothing
//   when the region is transparent.
// - Vector symbols: 31 blank, 32-37 filled square, diamond, circle, star, triangle up and down,
//   38-43 the same hollow, 44-48 filled square, diamond, circle, star and triangle with a grey
//   shadow, 49 plus, 50 cross, 51-57 small marks (dot, square dot, ring with dot, double ring,
//   cross in square, cross in circle, diamond with dot), 58-63 arrows and flags, 64-67 pins and
//   a house; any other vector number draws a filled circle.
#pragma once

#include "engine/Style.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QString>

class QPainter;

namespace engine {

class StylePainter {
public:
    explicit StylePainter(double dpi = 96.0) : dpi_(dpi) {}

    double Dpi() const { return dpi_; }
    double PointsToPixels(double pt) const { return pt * dpi_ / 72.0; }

    // Pen of a line (pattern, colour, width, unit); Qt::NoPen for pattern 0.
    QPen LinePen(const Style& s) const;
    // Pen of a region's border.
    QPen BorderPen(const Style& s) const;
    // Brush of a region's fill; Qt::NoBrush for patterns 0 and 1.
    QBrush RegionBrush(const Style& s) const;
    // A pen of the given MapInfo-style pattern, colour and width in pixels.
    static QPen PatternPen(int pattern, const QColor& colour, double widthPx);
    // Whether the pattern gets a parallel companion line (drawn by DrawPolyline).
    static bool IsDoublePattern(int pattern) { return pattern >= 63; }
    // The 8 x 8 tile of a brush pattern (set bits = foreground); empty for none and solid.
    static QImage PatternTile(int pattern, const QColor& fore, const QColor& back, bool transparent);

    // Draws a polyline part in device coordinates with the line style (double patterns included).
    void DrawPolyline(QPainter& p, const QPolygonF& line, const QPen& pen, int pattern) const;

    // Draws the symbol of the style centred at `at` (device pixels); `scale` multiplies its size.
    void DrawSymbol(QPainter& p, const QPointF& at, const Style& s, double scale = 1.0) const;
    // The outline of vector symbol `n` in a box of size 1 centred at 0 (y down); empty for 31.
    static QPainterPath VectorSymbolPath(int n);
    // Half the extent of the symbol in pixels (for hit tests and label offsets).
    double SymbolRadius(const Style& s) const;

    // Text: draws `text` with its top-left... placed so that the box of the text lies at
    // `position` (0 centre, 1 top-left ... 8 bottom-right, as labels and text objects count) of
    // `anchor`, turned by `angle` degrees counter-clockwise, in `font` (pixel size set by the
    // caller) with colour, halo, box and shadow from the text group of `s`. Returns the box of
    // the drawn text in device coordinates (unrotated box turned about the anchor: its polygon).
    QPolygonF DrawText(QPainter& p, const QPointF& anchor, const QString& text, const QFont& font,
                       const Style& s, int position, double angle, double offsetPx = 0.0) const;
    // The polygon DrawText would cover, without drawing.
    static QPolygonF TextBox(const QPointF& anchor, const QString& text, const QFont& font, int position,
                             double angle, double offsetPx = 0.0);

private:
    double widthPx(int width, int unit) const;
    double dpi_;
};

} // namespace engine
