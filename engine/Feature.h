// One map object as the program sees it: its type, parts and points, anchor, caption, style and,
// for a stored object, its layer and row key. A value type: edits change this object only and
// reach the table on Update; factory results belong to no layer and have no key.
//
// Decisions:
// - CenterX/CenterY: symbols and texts their point; regions and polylines a point inside the
//   object (the centroid when it lies inside, else a point on the surface), so that a search at
//   the centre finds the object itself.
// - Text rotation is the text object's angle: Style() of a text carries it in TextRotation, and
//   setting a style with another rotation turns the text.
// - Identity (for collections): a stored object is (layer, key); an unattached one is the object
//   it was copied from (copies share it, Clone gives a new one).
// - Bounds of a text: the box of its lines at the stored height, 0.6 of the height per character,
//   placed by its position code and turned with it.
#pragma once

#include "engine/Parts.h"
#include "engine/Style.h"
#include "engine/geometry/GeometryData.h"

#include <QPointer>
#include <QVariant>
#include <memory>
#include <optional>

namespace engine {

class Layer;
class Map;
class RowValues;
class CoordSys;

class Feature {
public:
    Feature();
    // An unattached object from plain geometry (the factory and the storage use this).
    explicit Feature(const GeometryData& g, const engine::Style& style = engine::Style());

    FeatureType Type() const { return type_; }
    int TypeCode() const { return static_cast<int>(type_); }

    engine::Parts& Parts() { return parts_; }
    const engine::Parts& Parts() const { return parts_; }

    // Symbol or text anchor; settable (other types ignore it and read their centre).
    engine::Point Point() const;
    void SetPoint(const engine::Point& p);
    // Where a label of the object goes: set explicitly, else the centre.
    engine::Point LabelPoint() const;
    void SetLabelPoint(const engine::Point& p) { labelPoint_ = p; }

    QString Caption() const { return caption_; }
    void SetCaption(const QString& text) { caption_ = text; }
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool v) { smooth_ = v; }
    double TextHeight() const { return textHeight_; }
    void SetTextHeight(double h) { textHeight_ = h; }
    double TextAngle() const { return textAngle_; }
    void SetTextAngle(double a) { textAngle_ = a; }
    int TextPosition() const { return textPosition_; }
    void SetTextPosition(int p) { textPosition_ = p; }

    engine::Style Style() const;
    void SetStyle(const engine::Style& s);

    // Extent in map units (texts: their rendered box); throws MapEngineError for an empty object.
    Rectangle Bounds() const;
    double CenterX() const { return Center().X; }
    double CenterY() const { return Center().Y; }
    engine::Point Center() const;

    // In the map's AreaUnit / MapUnit (square metres and metres for an object without a map),
    // planar in plan systems, geodesic in earth systems.
    double Area() const;
    double Perimeter() const;
    double Length() const;
    double Area(int areaUnit) const;
    double Perimeter(int unit) const;
    double Length(int unit) const;

    void Offset(double dx, double dy);

    // Row key (0 for an unattached object), the owning layer (nullptr when unattached or removed).
    int FeatureKey() const { return key_; }
    QString FeatureKeyText() const { return key_ > 0 ? QString::number(key_) : QString(); }
    engine::Layer* Layer() const;
    std::shared_ptr<engine::Layer> LayerPtr() const { return layer_.lock(); }
    bool IsStored() const { return key_ > 0; }
    // The value of the layer's KeyField in this row ("" when no KeyField or unattached);
    // SetKeyValue keeps the value in this object and writes it on Update / AddFeature.
    QString KeyValue() const;
    void SetKeyValue(const QString& v) { pendingKeyValue_ = v; }
    std::optional<QString> PendingKeyValue() const { return pendingKeyValue_; }
    void DiscardPendingKeyValue() { pendingKeyValue_.reset(); }

    // Writes geometry, style and caption to the table; with row values also the attributes;
    // with a source, takes the source's geometry and style first. Throws for an unattached object.
    void Update();
    void Update(const RowValues& values);
    void Update(const Feature& source);
    void Update(const Feature& source, const RowValues& values);

    // An unattached copy with a new identity.
    Feature Clone() const;

    GeometryData Geometry() const;
    void SetGeometry(const GeometryData& g); // type, parts, anchor, caption, text data, members
    // The coordinate system the numbers are in: the one its layer gives objects in
    // (Layer::FeatureCoordSys), else the map's numeric one.
    engine::CoordSys CoordSys() const;
    engine::Map* Map() const;
    void SetMap(engine::Map* m);

    // Same object (A10): same (layer, key) for stored ones, same origin for unattached ones.
    bool SameAs(const Feature& other) const;
    quint64 IdentityLayer() const { return layerSerial_; }
    quint64 IdentitySerial() const { return serial_; }

    // Bound by the layer when the object is read or stored.
    void Attach(const std::shared_ptr<engine::Layer>& layer, int key);
    void Detach();

private:
    FeatureType type_ = FeatureType::Null;
    engine::Parts parts_;
    engine::Point anchor_;
    std::optional<engine::Point> labelPoint_;
    QString caption_;
    double textHeight_ = 0.0;
    double textAngle_ = 0.0;
    int textPosition_ = 0;
    bool smooth_ = false;
    QList<GeometryData> members_;
    engine::Style style_;
    std::optional<QString> pendingKeyValue_;

    std::weak_ptr<engine::Layer> layer_;
    quint64 layerSerial_ = 0;
    int key_ = 0;
    quint64 serial_ = 0;
    QPointer<engine::Map> map_;
};

// Extent of plain geometry as the engine indexes and reports it (texts: their rendered box).
Rectangle GeometryBounds(const GeometryData& g);

} // namespace engine
