// Places the automatic labels of the layers: the text comes from the label field, the place from
// the position code (0 centre, 1 top-left ... 8 bottom-right of the label point), the offset in
// points and the parallel switch; thinning by Overlap (a label touching an earlier one is left
// out unless overlap is allowed), Duplicate (a text already shown is left out unless duplicates
// are allowed) and LabelMax per layer. Labels are drawn after every layer, in layer order.
#pragma once

#include "engine/LabelProperties.h"
#include "engine/view/StylePainter.h"

#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QSet>
#include <QString>

namespace engine {

class Layer;

// A label as shown: its layer and row, text and the polygon it covers in view pixels.
struct ShownLabel {
    Layer* SourceLayer = nullptr;
    int FeatureKey = 0;
    QString Text;
    QPointF Anchor;
    QPolygonF Box;
};

class LabelLayout {
public:
    void Clear();
    // Starts the labels of a layer (its properties and the pixels per point of the view).
    void BeginLayer(Layer* layer, const LabelProperties& props, double dpi);
    // Offers a label; false when thinning leaves it out. `angle` in degrees CCW (screen).
    bool Offer(int key, const QString& text, const QPointF& anchor, double angle);
    // Offers a label whose text follows `path` (view pixels, left to right) letter by letter.
    bool OfferAlongPath(int key, const QString& text, const QPolygonF& path);
    // Width in pixels of a text in the current layer's label font (for placing along lines).
    double TextWidth(const QString& text) const;
    // Places an individually edited label with its own properties, without thinning.
    void Force(Layer* layer, int key, const QString& text, const QPointF& anchor, double angle,
               const LabelProperties& props);
    // An edited label along a path, with its own properties, without thinning.
    void ForceAlongPath(Layer* layer, int key, const QString& text, const QPolygonF& path,
                        const LabelProperties& props);
    // Width in pixels of a text in the label font of `props`.
    double TextWidth(const QString& text, const LabelProperties& props) const;
    // Draws every placed label.
    void Draw(QPainter& p, const StylePainter& sp) const;
    const QList<ShownLabel>& Shown() const { return shown_; }
    // Whether the current layer may take more labels.
    bool Full() const { return countInLayer_ >= props_.LabelMax(); }

private:
    struct Placed {
        ShownLabel Label;
        LabelProperties Props;
        QFont Font;
        double Angle = 0;
        double OffsetPx = 0;
        QPolygonF Path; // a label along a line: the letters follow it
    };
    QFont fontOf(const LabelProperties& props) const;
    bool placeAlongPath(Layer* layer, int key, const QString& text, const QPolygonF& path,
                        const LabelProperties& props, bool thin);
    bool overlaps(const QRectF& r) const;

    QList<ShownLabel> shown_;
    QList<Placed> placed_;
    QList<QRectF> boxes_;
    QSet<QString> texts_;
    Layer* layer_ = nullptr;
    LabelProperties props_;
    double dpi_ = 96;
    int countInLayer_ = 0;
};

} // namespace engine
