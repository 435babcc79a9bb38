/*
 * Paints a map's thematic overlays in two separate passes, one over the objects of a single layer
 * and one for the legend boxes. Both passes take their themes from visibleThemes and call Update
 * before reading classes or maxima; a theme whose Update throws MapEngineError is skipped and the
 * others still appear. legendRows alone decides what a legend contains, and LegendSize and
 * DrawLegend both walk its rows with rowHeight, so the measured box and the drawn rows agree.
 * DrawLayer leaves the layer's own visibility and zoom range to its caller, while the legend pass
 * tests them through layerShown.
 */
#include "engine/view/ThemePainter.h"

#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/Theme.h"
#include "engine/condition/ConditionValue.h"
#include "engine/view/MapRenderer.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <cmath>
#include <random>

namespace engine {

namespace {

// Theme numbers start at 1. The pointers lead into the datasets' own collections, so the list is
// good only while those collections stay unchanged.
QList<Theme*> visibleThemes(const Layer& layer)
{
    QList<Theme*> out;
    for (Dataset* d : layer.Datasets())
        for (int i = 1; i <= d->Themes().Count(); ++i)
            if (d->Themes().Item(i).Visible())
                out << &d->Themes().Item(i);
    return out;
}

// HasThemes and DrawLegends share this test, so they agree on which layers count.
bool layerShown(const Map& map, const Layer& l)
{
    return l.Visible() && !l.IsUserDrawn() && l.Table() && l.VisibleAtZoom(map.Zoom());
}

// The object recoloured with a class colour (fill of regions, lines, symbols, texts).
void recolour(GeometryData& g, Style& s, qint32 c)
{
    // A region also gets a fixed pattern and loses its transparency, so the regions of one class
    // are filled alike whatever their own style was. The default case sets the font, vector and
    // bitmap symbol colours together, so it need not know which sort of symbol the style uses.
    switch (g.Type) {
    case FeatureType::Region:
        s.SetRegionPattern(2);
        s.SetRegionColor(c);
        s.SetRegionTransparent(false);
        break;
    case FeatureType::Polyline:
        s.SetLineColor(c);
        break;
    case FeatureType::Text:
        s.SetTextFontColor(c);
        break;
    default:
        s.SetSymbolFontColor(c);
        s.SetSymbolVectorColor(c);
        s.SetSymbolBitmapColor(c);
        break;
    }
    for (GeometryData& m : g.Members) {
        Style ms = s;
        recolour(m, ms, c);
    }
}

// Only regions, and regions among the members of a collection, add to the path; for other objects
// it stays empty, which DrawLayer takes as nowhere to put dots. With the odd-even rule a part
// lying inside another part is a hole, so contains() is false there and no dot lands in it.
QPainterPath screenPath(const GeometryData& g, const ViewTransform& view, const LayerProjection& proj)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (g.Type == FeatureType::Region)
        for (const PointList& part : g.Parts) {
            QPolygonF poly;
            for (const Point& pt : part) {
                const Point d = proj.ToDisplay(pt);
                poly << view.Map(d.X, d.Y);
            }
            path.addPolygon(poly);
        }
    for (const GeometryData& m : g.Members)
        path.addPath(screenPath(m, view, proj));
    return path;
}

QString numberText(double v)
{
    return ConditionValue::NumberText(v);
}

// Converts 8 points to pixels, so the text keeps its physical size: 96 dpi gives 10.67, rounded to
// 11. The lower bound of 1 is needed because Qt does not accept a pixel size of 0.
QFont legendFont(double dpi, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(std::max(1, int(std::lround(8 * dpi / 72.0))));
    f.setBold(bold);
    return f;
}

// DrawLegend picks the sample from these fields in order: a circle if Circle is above 0, else a
// small dot if Dot is set, else a square swatch.
struct LegendRow {
    QString Text;
    qint32 Color = 0;
    double Circle = 0; // graduated symbols: diameter in pixels
    bool Dot = false;
};

QList<LegendRow> legendRows(Theme& t, double dpi)
{
    QList<LegendRow> rows;
    switch (t.Kind()) {
    case ThemeKind::Ranges:
        for (const Theme::Bin& b : t.Bins())
            rows << LegendRow{numberText(b.Low) + QStringLiteral(" - ") + numberText(b.High) +
                                  QStringLiteral(" (%1)").arg(b.Count),
                              b.Color};
        break;
    case ThemeKind::IndividualValues:
        for (const Theme::Bin& b : t.Bins())
            rows << LegendRow{b.Value + QStringLiteral(" (%1)").arg(b.Count), b.Color};
        break;
    case ThemeKind::BarChart:
    case ThemeKind::PieChart:
        // The field list counts from 0 but field colours from 1. DrawLayer uses the same i + 1,
        // which keeps legend and chart colours matched.
        for (int i = 0; i < t.Fields().size(); ++i)
            rows << LegendRow{t.Fields()[i], t.FieldColor(i + 1)};
        break;
    case ThemeKind::GraduatedSymbols: {
        // Shows the sizes for the full, half and quarter maximum. The diameter follows the square
        // root, as in DrawLayer, so the circle's area is proportional to the value: a maximum of
        // 24 pt at 96 dpi gives 32, 22.6 and 16 pixels. With a maximum of 0 there are no rows and
        // the box holds just the title.
        const double m = t.MaxValue();
        const double maxPx = t.MaxSymbolSize() * dpi / 72.0;
        for (double f : {1.0, 0.5, 0.25})
            if (m > 0)
                rows << LegendRow{numberText(m * f), t.SymbolColor(), maxPx * std::sqrt(f)};
        break;
    }
    case ThemeKind::DotDensity: {
        LegendRow r{QStringLiteral("1 точка = ") + numberText(t.EffectiveValuePerDot()), t.DotColor()};
        r.Dot = true;
        rows << r;
        break;
    }
    }
    return rows;
}

// These are plain pixels and do not grow with the dpi, unlike the font and the circles.
constexpr double kPad = 4, kSwatch = 12, kGap = 10;

double rowHeight(const LegendRow& r, const QFontMetricsF& fm)
{
    return std::max({fm.height(), kSwatch, r.Circle}) + 2;
}

} // namespace

// Looks at visibility alone and computes nothing, so true does not promise that a theme will paint
// something.
bool ThemePainter::HasThemes(const Map& map)
{
    for (const auto& l : map.Layers())
        if (layerShown(map, *l) && !visibleThemes(*l).isEmpty())
            return true;
    return false;
}

void ThemePainter::DrawLayer(MapRenderer& renderer, QPainter& p, const Map& map, Layer& layer,
                             const std::vector<int>& keys, const LayerProjection& proj)
{
    const QList<Theme*> themes = visibleThemes(layer);
    if (themes.isEmpty() || !layer.Table())
        return;
    const ViewTransform view = ViewTransform::Of(map);
    const double dpi = map.Dpi();
    TableStorage& storage = *layer.Table()->Storage;
    Record r;
    for (Theme* t : themes) {
        try {
            t->Update();
        } catch (const MapEngineError&) {
            continue;
        }
        const ThemeKind k = t->Kind();
        const QList<Theme::Bin>& bins = t->Bins();
        const double maxValue = t->MaxValue();
        // Saving comes after the Update attempt, so the continue above leaves no saved state
        // behind. Within the key loop each continue moves on to the next key and still reaches the
        // restore.
        p.save();
        // Smoothing is kept for round shapes; bars and dots are drawn without it to get sharp
        // pixel edges.
        p.setRenderHint(QPainter::Antialiasing, k == ThemeKind::GraduatedSymbols || k == ThemeKind::PieChart);
        QList<double> values;
        for (int key : keys) {
            if (!storage.ReadRow(key, r))
                continue;
            if (k == ThemeKind::Ranges || k == ThemeKind::IndividualValues) {
                // An object whose class index is negative or past the end is not redrawn and keeps
                // the look it already has on the painter.
                const int b = t->BinOf(key);
                if (b < 0 || b >= bins.size())
                    continue;
                // Works on copies, because recolour changes the style it is given. Starting from
                // the style the layer would use leaves the properties other than the class colour
                // as they were.
                GeometryData g = r.Geometry;
                Style s = layer.OverrideStyle() ? layer.Style() : r.ObjectStyle;
                recolour(g, s, bins[b].Color);
                renderer.DrawGeometry(p, g, s, proj);
                continue;
            }
            // The maximum is a divisor for circles and bars below, so nothing is drawn unless it
            // is above 0.
            if (!t->RowNumbers(key, values) || maxValue <= 0)
                continue;
            if (k == ThemeKind::DotDensity) {
                const QPainterPath area = screenPath(r.Geometry, view, proj);
                if (area.isEmpty())
                    continue;
                // Counts whole dots by magnitude: a value of 199, or -199, at 50 per dot gives 3.
                // The cap is applied while the number is still a double, so a huge quotient cannot
                // overflow the int.
                const int dots =
                    int(std::min(20000.0, std::floor(std::abs(values.first()) / t->EffectiveValuePerDot())));
                // Dots at places fixed in the layer's system, so they stay put while panning.
                const Rectangle box = GeometryBounds(r.Geometry);
                // The seed depends only on the row key and the theme's name, so each repaint
                // replays the same sequence of points for an object.
                std::mt19937 rng(quint32(key) * 2654435761u ^ quint32(qHash(t->Name())));
                std::uniform_real_distribution<double> ux(box.XMin, box.XMax), uy(box.YMin, box.YMax);
                const QColor c = ColorToQColor(t->DotColor());
                const double size = t->DotSize();
                int placed = 0;
                // Points are drawn from the bounding box and those outside the region are thrown
                // away; a region filling half its box needs about two tries per dot. The limit of
                // 30 tries per dot ends the loop for very thin regions, which may then get fewer
                // dots: 10 dots stop after 300 tries at the latest.
                for (int tries = 0; placed < dots && tries < dots * 30; ++tries) {
                    const Point d = proj.ToDisplay(Point(ux(rng), uy(rng)));
                    const QPointF s = view.Map(d.X, d.Y);
                    if (!area.contains(s))
                        continue;
                    // Rounds the corner to a whole pixel so the dot keeps its exact size: size 2
                    // at x = 10.3 starts at floor(9.8) = 9 and covers pixels 9 and 10.
                    p.fillRect(QRectF(std::floor(s.x() - size / 2 + 0.5), std::floor(s.y() - size / 2 + 0.5),
                                      size, size),
                               c);
                    ++placed;
                }
                continue;
            }
            Point centre;
            try {
                centre = Feature(r.Geometry).Center();
            } catch (const MapEngineError&) {
                continue;
            }
            const Point d = proj.ToDisplay(centre);
            const QPointF c = view.Map(d.X, d.Y);
            p.setPen(QPen(Qt::black, 1));
            if (k == ThemeKind::GraduatedSymbols) {
                // The square root makes the area, not the diameter, follow the value: if the
                // maximum is drawn 32 pixels wide, a quarter of it is 16 wide. Negative values are
                // drawn by magnitude.
                const double diameter =
                    t->MaxSymbolSize() * dpi / 72.0 * std::sqrt(std::abs(values.first()) / maxValue);
                p.setBrush(ColorToQColor(t->SymbolColor()));
                p.drawEllipse(c, diameter / 2, diameter / 2);
            } else if (k == ThemeKind::BarChart) {
                // The row of bars is centred on the object and grows upwards from its centre: with
                // a chart size of 40 each bar is 8 wide, and three bars start 12 pixels to the
                // left. Heights are scaled by the theme's maximum, so they can be compared between
                // objects.
                const double barW = std::max(3.0, t->ChartSize() / 5.0);
                const double left = c.x() - barW * values.size() / 2.0;
                for (int i = 0; i < values.size(); ++i) {
                    const double h = t->ChartSize() * std::abs(values[i]) / maxValue;
                    p.setBrush(ColorToQColor(t->FieldColor(i + 1)));
                    p.drawRect(QRectF(left + i * barW, c.y() - h, barW, h));
                }
            } else if (k == ThemeKind::PieChart) {
                // Slices are shares of this object's own total, in which negative values count as
                // 0. Without a positive value there is no pie, which also avoids dividing by 0.
                double total = 0;
                for (double v : values)
                    total += std::max(0.0, v);
                if (total <= 0)
                    continue;
                const double rad = t->ChartSize() / 2.0;
                const QRectF box(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad);
                // Qt measures pie angles in sixteenths of a degree, counterclockwise from three
                // o'clock, so this starts at the top and the negative spans run clockwise. Values
                // 1 and 3 give spans of -1440 and -4320. Rounding happens only in the drawing
                // call, so errors do not add up from slice to slice.
                double start = 90 * 16;
                for (int i = 0; i < values.size(); ++i) {
                    const double span = -360.0 * 16 * std::max(0.0, values[i]) / total;
                    if (span == 0)
                        continue;
                    p.setBrush(ColorToQColor(t->FieldColor(i + 1)));
                    p.drawPie(box, int(std::lround(start)), int(std::lround(span)));
                    start += span;
                }
            }
        }
        p.restore();
    }
}

// Width is the wider of the title and the widest row, height the sum of all rows, plus padding on
// both sides. Update is not called here, so the theme must be up to date beforehand, as
// DrawLegends sees to.
QSizeF ThemePainter::LegendSize(Theme& t, double dpi)
{
    const QFontMetricsF title(legendFont(dpi, true)), body(legendFont(dpi, false));
    double w = title.horizontalAdvance(t.Legend().Title());
    double h = title.height();
    for (const LegendRow& r : legendRows(t, dpi)) {
        const double swatch = std::max(kSwatch, r.Circle);
        w = std::max(w, swatch + kPad + body.horizontalAdvance(r.Text));
        h += rowHeight(r, body);
    }
    return {std::ceil(w + 2 * kPad), std::ceil(h + 2 * kPad)};
}

void ThemePainter::DrawLegend(QPainter& p, Theme& t, const QPointF& topLeft, double dpi)
{
    const QSizeF size = LegendSize(t, dpi);
    const QFont titleFont = legendFont(dpi, true), bodyFont = legendFont(dpi, false);
    const QFontMetricsF body(bodyFont), title(titleFont);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both are
    // reduced by 1 to keep the border inside the measured size.
    p.drawRect(QRectF(topLeft, size).adjusted(0, 0, -1, -1));
    double y = topLeft.y() + kPad;
    const double x = topLeft.x() + kPad;
    p.setFont(titleFont);
    // Text drawn at a point sits on its baseline, hence the added ascent.
    p.drawText(QPointF(x, y + title.ascent()), t.Legend().Title());
    y += title.height();
    p.setFont(bodyFont);
    for (const LegendRow& r : legendRows(t, dpi)) {
        const double rh = rowHeight(r, body);
        // Each row's text starts after its own sample, so a large circle pushes its text further
        // right than a small one does.
        const double swatch = std::max(kSwatch, r.Circle);
        const QPointF mid(x + swatch / 2, y + rh / 2);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(ColorToQColor(r.Color));
        if (r.Circle > 0) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.drawEllipse(mid, r.Circle / 2, r.Circle / 2);
            p.setRenderHint(QPainter::Antialiasing, false);
        } else if (r.Dot) {
            p.fillRect(QRectF(mid.x() - 2, mid.y() - 2, 4, 4), ColorToQColor(r.Color));
        } else {
            p.drawRect(QRectF(mid.x() - kSwatch / 2, mid.y() - kSwatch / 2, kSwatch - 1, kSwatch - 1));
        }
        p.setPen(Qt::black);
        p.drawText(QPointF(x + swatch + kPad, y + (rh - body.height()) / 2 + body.ascent()), r.Text);
        y += rh;
    }
    p.restore();
}

void ThemePainter::DrawLegends(QPainter& p, const Map& map)
{
    const double dpi = map.Dpi();
    // Only automatically placed legends move this on. Two of them, each 50 high, land at 10 and at
    // 10 + 50 + 10 = 70.
    double nextTop = kGap;
    for (const auto& l : map.Layers()) {
        if (!layerShown(map, *l))
            continue;
        for (Theme* t : visibleThemes(*l)) {
            Legend& lg = t->Legend();
            if (!lg.Visible())
                continue;
            QSizeF size;
            try {
                t->Update();
                size = LegendSize(*t, dpi);
            } catch (const MapEngineError&) {
                continue;
            }
            QPointF at(lg.Left(), lg.Top());
            if (lg.AutoPlace()) {
                // A legend wider than the view starts at the left edge, so that its beginning
                // stays visible.
                at = QPointF(std::max(0.0, map.Width() - size.width() - kGap), nextTop);
                nextTop += size.height() + kGap;
            }
            lg.SetBox(at.x(), at.y(), size.width(), size.height());
            DrawLegend(p, *t, at, dpi);
        }
    }
}

} // namespace engine
