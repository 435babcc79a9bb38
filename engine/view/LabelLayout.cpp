/*
 * Decides which labels find room and records each with its font, angle and pixel offset worked
 * out, so that Draw only replays the list. BeginLayer sets the layer, properties and resolution
 * that the following offers use. Boxes and texts are kept across layers until Clear, so a label of
 * an earlier layer can keep out one of a later layer. The forced calls skip thinning and the
 * layer's count, yet enter their boxes and texts, and so hold off later offers.
 */
#include "engine/view/LabelLayout.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>

#include <cmath>

namespace engine {

void LabelLayout::Clear()
{
    shown_.clear();
    placed_.clear();
    boxes_.clear();
    texts_.clear();
    layer_ = nullptr;
    // The properties and dpi_ survive a Clear: a Force before the next BeginLayer is sized with
    // the resolution of the last one, or 96 at the start.
    countInLayer_ = 0;
}

void LabelLayout::BeginLayer(Layer* layer, const LabelProperties& props, double dpi)
{
    layer_ = layer;
    props_ = props;
    dpi_ = dpi;
    countInLayer_ = 0;
}

bool LabelLayout::overlaps(const QRectF& r) const
{
    // QRectF counts two boxes that merely share an edge as not intersecting, so labels may stand
    // edge to edge.
    for (const QRectF& b : boxes_)
        if (b.intersects(r))
            return true;
    return false;
}

bool LabelLayout::Offer(int key, const QString& text, const QPointF& anchor, double angle)
{
    if (text.isEmpty() || Full())
        return false;
    // The set holds texts as given, before capitals are applied: "Main" and "MAIN" are two texts
    // here even where both are shown as MAIN.
    if (!props_.Duplicate() && texts_.contains(text))
        return false;
    const Style s = props_.Style();
    QFont font = s.TextFont();
    // Points become pixels at 72 to the inch: 9 points at 96 dpi give 12 pixels. The floor of 1 is
    // there because Qt rejects a pixel size of zero.
    font.setPixelSize(std::max(1, int(std::lround(s.TextFontSize() * dpi_ / 72.0))));
    const QString shownText = s.TextFontAllCaps() ? text.toUpper() : text;
    const double offsetPx = props_.Offset() * dpi_ / 72.0;
    const double a = props_.Parallel() ? angle : 0.0;
    const QPolygonF box = StylePainter::TextBox(anchor, shownText, font, props_.Position(), a, offsetPx);
    // The overlap test works on upright rectangles, so a turned label claims more than its
    // polygon: 100 by 10 pixels at 45 degrees takes about 78 by 78.
    const QRectF r = box.boundingRect();
    if (!props_.Overlap() && overlaps(r))
        return false;
    // Entered even when this layer allows overlap, since a later layer may not.
    boxes_ << r;
    texts_.insert(text);
    ++countInLayer_;
    Placed pl;
    pl.Label = {layer_, key, shownText, anchor, box};
    pl.Props = props_;
    pl.Font = font;
    pl.Angle = a;
    pl.OffsetPx = offsetPx;
    placed_ << pl;
    shown_ << pl.Label;
    return true;
}

void LabelLayout::Force(Layer* layer, int key, const QString& text, const QPointF& anchor, double angle,
                        const LabelProperties& props)
{
    if (text.isEmpty())
        return;
    const Style s = props.Style();
    QFont font = s.TextFont();
    font.setPixelSize(std::max(1, int(std::lround(s.TextFontSize() * dpi_ / 72.0))));
    const QString shownText = s.TextFontAllCaps() ? text.toUpper() : text;
    const double offsetPx = props.Offset() * dpi_ / 72.0;
    const QPolygonF box = StylePainter::TextBox(anchor, shownText, font, props.Position(), angle, offsetPx);
    // The angle is used as given, whatever Parallel says, and countInLayer_ stays as it was:
    // edited labels use up none of LabelMax.
    boxes_ << box.boundingRect();
    texts_.insert(text);
    Placed pl;
    pl.Label = {layer, key, shownText, anchor, box};
    pl.Props = props;
    pl.Font = font;
    pl.Angle = angle;
    pl.OffsetPx = offsetPx;
    placed_ << pl;
    shown_ << pl.Label;
}

QFont LabelLayout::fontOf(const LabelProperties& props) const
{
    QFont font = props.Style().TextFont();
    font.setPixelSize(std::max(1, int(std::lround(props.Style().TextFontSize() * dpi_ / 72.0))));
    return font;
}

double LabelLayout::TextWidth(const QString& text, const LabelProperties& props) const
{
    const QString shown = props.Style().TextFontAllCaps() ? text.toUpper() : text;
    return QFontMetricsF(fontOf(props)).horizontalAdvance(shown);
}

double LabelLayout::TextWidth(const QString& text) const
{
    return TextWidth(text, props_);
}

bool LabelLayout::OfferAlongPath(int key, const QString& text, const QPolygonF& path)
{
    if (text.isEmpty() || Full() || path.size() < 2)
        return false;
    if (!props_.Duplicate() && texts_.contains(text))
        return false;
    return placeAlongPath(layer_, key, text, path, props_, true);
}

void LabelLayout::ForceAlongPath(Layer* layer, int key, const QString& text, const QPolygonF& path,
                                 const LabelProperties& props)
{
    if (!text.isEmpty() && path.size() >= 2)
        placeAlongPath(layer, key, text, path, props, false);
}

// Shared end of both path calls. With thin false neither the overlap test nor the count applies;
// the callers have already refused empty texts and paths of fewer than two points, which
// path.first() below relies on.
bool LabelLayout::placeAlongPath(Layer* layer, int key, const QString& text, const QPolygonF& path,
                                 const LabelProperties& props, bool thin)
{
    const QFont font = fontOf(props);
    const QString shownText = props.Style().TextFontAllCaps() ? text.toUpper() : text;
    // The band the letters cover: the path's box widened by half the text height.
    const double half = QFontMetricsF(font).height() / 2;
    // One rectangle stands for the whole path, so a diagonal one blocks its full square: from
    // (0,0) to (100,100) with letters 12 high it takes 112 by 112.
    const QRectF r = path.boundingRect().adjusted(-half, -half, half, half);
    if (thin && !props.Overlap() && overlaps(r))
        return false;
    boxes_ << r;
    texts_.insert(text);
    if (thin)
        ++countInLayer_;
    Placed pl;
    QPointF mid = path.first();
    {
        // The anchor is the point at half the arc length. With segments of 30 and 70 half is 50,
        // so it lies 20/70 along the second. The seg > 0 test prevents a division by zero at
        // repeated points; if all points coincide, the first one stays.
        double total = 0;
        for (int i = 0; i + 1 < path.size(); ++i)
            total += QLineF(path[i], path[i + 1]).length();
        double s = 0;
        for (int i = 0; i + 1 < path.size(); ++i) {
            const double seg = QLineF(path[i], path[i + 1]).length();
            if (s + seg >= total / 2 && seg > 0) {
                mid = path[i] + (path[i + 1] - path[i]) * ((total / 2 - s) / seg);
                break;
            }
            s += seg;
        }
    }
    pl.Label = {layer, key, shownText, mid, QPolygonF(r)};
    pl.Props = props;
    pl.Font = font;
    pl.Path = path;
    placed_ << pl;
    shown_ << pl.Label;
    return true;
}

namespace {
// Letters one by one along a polyline, each centred on the line and turned with its segment.
void drawAlongPath(QPainter& p, const StylePainter& sp, const QPolygonF& path, const QString& text,
                   const QFont& font, const Style& s)
{
    const QFontMetricsF fm(font);
    double total = 0;
    for (int i = 0; i + 1 < path.size(); ++i)
        total += QLineF(path[i], path[i + 1]).length();
    // Centres the text on the path: 60 pixels of text on 100 start at 20. A text longer than the
    // path starts at 0, and its last letters run on along the extension of the last segment.
    double at = std::max(0.0, (total - fm.horizontalAdvance(text)) / 2);
    int seg = 0;
    double segStart = 0;
    for (const QChar ch : text) {
        const double w = fm.horizontalAdvance(ch);
        const double centre = at + w / 2;
        // Letter centres only move forward, so the search resumes from the current segment. It
        // stops at the last one, which keeps seg + 1 a valid index.
        while (seg + 2 < path.size() && segStart + QLineF(path[seg], path[seg + 1]).length() < centre) {
            segStart += QLineF(path[seg], path[seg + 1]).length();
            ++seg;
        }
        const QLineF l(path[seg], path[seg + 1]);
        const double t = l.length() > 0 ? (centre - segStart) / l.length() : 0;
        const QPointF pos = l.pointAt(t);
        sp.DrawText(p, pos, QString(ch), font, s, 0, l.angle());
        at += w;
    }
}
} // namespace

void LabelLayout::Draw(QPainter& p, const StylePainter& sp) const
{
    for (const Placed& pl : placed_) {
        const Style s = pl.Props.Style();
        if (!pl.Path.isEmpty()) {
            drawAlongPath(p, sp, pl.Path, pl.Label.Text, pl.Font, s);
            continue;
        }
        // Without an offset the label sits at its point and there is nothing to bridge.
        if (pl.Props.LineType() != 0 && pl.OffsetPx > 0) {
            // Leader from the label point to the nearest corner-or-middle of the label box.
            const QPolygonF& b = pl.Label.Box;
            QPointF target = b.boundingRect().center();
            double best = 1e300;
            for (int i = 0; i < b.size(); ++i) {
                // Tries each corner and the middle of the side that follows it. For a box from
                // (0,0) to (40,10) and an anchor at (20,-15), the side middle (20,0) wins at 15
                // pixels against 25 for the nearest corners.
                const QPointF mids[2] = {b[i], (b[i] + b[(i + 1) % b.size()]) / 2.0};
                for (const QPointF& m : mids) {
                    const double d = std::hypot(m.x() - pl.Label.Anchor.x(), m.y() - pl.Label.Anchor.y());
                    if (d < best) {
                        best = d;
                        target = m;
                    }
                }
            }
            QPen pen = sp.LinePen(s);
            // A style without a line still gets its leader, in the text colour; width 0 is Qt's
            // pen of one pixel at any scale.
            if (pen.style() == Qt::NoPen)
                pen = QPen(ColorToQColor(s.TextFontColor()), 0);
            p.setPen(pen);
            p.drawLine(pl.Label.Anchor, target);
            if (pl.Props.LineType() == 2) {
                // The arrow's tip is the anchor, pointing away from the label; its two sides run 6
                // pixels back, 0.4 radians to either side of the leader.
                const double ang =
                    std::atan2(pl.Label.Anchor.y() - target.y(), pl.Label.Anchor.x() - target.x());
                const double len = 6.0;
                QPolygonF head;
                head << pl.Label.Anchor
                     << pl.Label.Anchor - QPointF(len * std::cos(ang - 0.4), len * std::sin(ang - 0.4))
                     << pl.Label.Anchor - QPointF(len * std::cos(ang + 0.4), len * std::sin(ang + 0.4));
                p.setBrush(pen.color());
                p.drawPolygon(head);
            }
        }
        sp.DrawText(p, pl.Label.Anchor, pl.Label.Text, pl.Font, s, pl.Props.Position(), pl.Angle,
                    pl.OffsetPx);
    }
}

} // namespace engine
