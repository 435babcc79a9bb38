/*
 * Holds the working side of a map object: its geometry as plain data, its extent, centre and
 * measures, and its tie to a layer row. Geometry and SetGeometry convert between the fields and
 * the plain form that the extent, centre and measuring code takes, so a new geometry field has to
 * go into both. Attach sets the layer and key that the Update overloads need, and Detach clears
 * them. Identity follows from that tie, or from a serial number while the object is unattached.
 */
#include "engine/Feature.h"

#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/coords/CoordSys.h"
#include "engine/geometry/GeometryOps.h"
#include "engine/coords/Measure.h"

#include <QStringList>
#include <atomic>
#include <cmath>

namespace engine {

namespace {
// The first serial handed out is 1, so Features can negate it and stay below the row keys, which
// are above 0. The atomic counter keeps serials distinct when objects are made on several threads.
quint64 nextSerial()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

bool hasPoints(const GeometryData& g)
{
    return !g.IsEmpty();
}
} // namespace

// A text box is laid out flat around the anchor, turned, then enclosed in an upright rectangle.
// Example: height 10 and two lines, the longer of 3 characters, give w = 0.6 * 10 * 3 = 18 and th
// = 20. Relative to the anchor, position 3 spans (0, 0) to (18, 20) and position 0 spans (-9, -10)
// to (9, 10).
Rectangle GeometryBounds(const GeometryData& g)
{
    if (g.Type != FeatureType::Text)
        return g.PointBounds();
    const QStringList lines = g.Caption.split(QLatin1Char('\n'));
    // Starting at 1 gives an empty caption a box one character wide; split returns one empty line
    // for it, so the box is also one line high.
    qsizetype longest = 1;
    for (const QString& l : lines)
        longest = std::max(longest, l.size());
    const double h = g.TextHeight > 0 ? g.TextHeight : 0.0;
    const double w = 0.6 * h * static_cast<double>(longest);
    const double th = h * static_cast<double>(lines.size());
    // Where the text lies relative to its anchor: 1 TL, 2 TC, 3 TR, 4 CL, 0 CC, 5 CR, 6 BL, 7 BC, 8 BR.
    double x0 = -w / 2, y0 = -th / 2;
    switch (g.TextPosition) {
    case 1:
    case 4:
    case 6:
        x0 = -w;
        break;
    case 3:
    case 5:
    case 8:
        x0 = 0;
        break;
    default:
        break;
    }
    switch (g.TextPosition) {
    case 1:
    case 2:
    case 3:
        y0 = 0;
        break;
    case 6:
    case 7:
    case 8:
        y0 = -th;
        break;
    default:
        break;
    }
    const double a = g.TextAngle * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    Rectangle r;
    bool first = true;
    for (const auto& [px, py] : {std::pair{x0, y0}, {x0 + w, y0}, {x0, y0 + th}, {x0 + w, y0 + th}}) {
        const double x = g.Anchor.X + px * c - py * s;
        const double y = g.Anchor.Y + px * s + py * c;
        r = first ? Rectangle(x, y, x, y) : r.United(Rectangle(x, y, x, y));
        first = false;
    }
    return r;
}

Feature::Feature() : serial_(nextSerial())
{
}

Feature::Feature(const GeometryData& g, const engine::Style& style) : style_(style), serial_(nextSerial())
{
    SetGeometry(g);
}

GeometryData Feature::Geometry() const
{
    GeometryData g;
    g.Type = type_;
    g.Parts = parts_.ToList();
    g.Anchor = anchor_;
    g.Caption = caption_;
    g.TextHeight = textHeight_;
    g.TextAngle = textAngle_;
    g.TextPosition = textPosition_;
    g.Smooth = smooth_;
    g.Members = members_;
    return g;
}

// Replaces the geometry fields only; the style, explicit label point, layer, key and map stay.
void Feature::SetGeometry(const GeometryData& g)
{
    type_ = g.Type;
    parts_ = engine::Parts(g.Parts);
    anchor_ = g.Anchor;
    caption_ = g.Caption;
    textHeight_ = g.TextHeight;
    textAngle_ = g.TextAngle;
    textPosition_ = g.TextPosition;
    smooth_ = g.Smooth;
    members_ = g.Members;
}

engine::Point Feature::Point() const
{
    if (type_ == FeatureType::Symbol || type_ == FeatureType::Text)
        return anchor_;
    return Center();
}

void Feature::SetPoint(const engine::Point& p)
{
    if (type_ == FeatureType::Symbol || type_ == FeatureType::Text)
        anchor_ = p;
}

engine::Point Feature::LabelPoint() const
{
    return labelPoint_ ? *labelPoint_ : Center();
}

engine::Style Feature::Style() const
{
    engine::Style s = style_;
    if (type_ == FeatureType::Text)
        s.SetTextRotation(static_cast<int>(std::lround(textAngle_)));
    return s;
}

void Feature::SetStyle(const engine::Style& s)
{
    style_ = s;
    // Style reports the angle in whole degrees, so reading a style and setting it back must not
    // lose the fraction: an angle of 30.4 is reported as 30, which matches here, and 30.4 stays. A
    // rotation of 45 differs and replaces it.
    if (type_ == FeatureType::Text && s.TextRotation() != static_cast<int>(std::lround(textAngle_)))
        textAngle_ = s.TextRotation();
}

Rectangle Feature::Bounds() const
{
    const GeometryData g = Geometry();
    if (!hasPoints(g))
        throw MapEngineError(QStringLiteral("У объекта нет координат"));
    return GeometryBounds(g);
}

engine::Point Feature::Center() const
{
    if (type_ == FeatureType::Symbol || type_ == FeatureType::Text)
        return anchor_;
    const GeometryData g = Geometry();
    if (!hasPoints(g))
        throw MapEngineError(QStringLiteral("У объекта нет координат"));
    return GeometryOps::InteriorPoint(g);
}

// The layer wins over the map. Either may be gone by now; the weak pointer or the QPointer then
// reads as empty and the next choice applies.
engine::CoordSys Feature::CoordSys() const
{
    if (auto l = layer_.lock())
        return l->FeatureCoordSys();
    if (map_)
        return map_->NumericCoordSys();
    return engine::CoordSys();
}

double Feature::Area() const
{
    return Area(map_ ? map_->AreaUnit() : 21);
}
double Feature::Perimeter() const
{
    return Perimeter(map_ ? map_->MapUnit() : 7);
}
double Feature::Length() const
{
    return Length(map_ ? map_->MapUnit() : 7);
}
double Feature::Area(int areaUnit) const
{
    return Measure::Area(Geometry(), CoordSys(), areaUnit);
}
double Feature::Perimeter(int unit) const
{
    return Measure::Perimeter(Geometry(), CoordSys(), unit);
}
double Feature::Length(int unit) const
{
    return Measure::Length(Geometry(), CoordSys(), unit);
}

namespace {
void offsetGeometry(GeometryData& g, double dx, double dy)
{
    g.Anchor.X += dx;
    g.Anchor.Y += dy;
    for (PointList& part : g.Parts)
        for (engine::Point& p : part) {
            p.X += dx;
            p.Y += dy;
        }
    for (GeometryData& m : g.Members)
        offsetGeometry(m, dx, dy);
}
} // namespace

void Feature::Offset(double dx, double dy)
{
    GeometryData g = Geometry();
    offsetGeometry(g, dx, dy);
    SetGeometry(g);
    // Only an explicit label point needs moving; the fallback is worked out from the shifted
    // geometry.
    if (labelPoint_) {
        labelPoint_->X += dx;
        labelPoint_->Y += dy;
    }
}

engine::Map* Feature::Map() const
{
    return map_.data();
}
void Feature::SetMap(engine::Map* m)
{
    map_ = m;
}

engine::Layer* Feature::Layer() const
{
    return layer_.lock().get();
}

// A pending value wins over the stored row. Otherwise the key column's position picks the value
// from the row, so Columns and RowData must keep the same field order.
QString Feature::KeyValue() const
{
    if (pendingKeyValue_)
        return *pendingKeyValue_;
    auto l = layer_.lock();
    if (!l || key_ <= 0 || l->KeyField().isEmpty())
        return {};
    const QList<FieldDef> cols = l->Columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].Name.compare(l->KeyField(), Qt::CaseInsensitive) == 0) {
            const QList<QVariant> row = l->RowData(key_);
            return i < row.size() ? Field::ToText(row[i], cols[i]) : QString();
        }
    return {};
}

namespace {
// The shared pointer returned keeps the layer alive until the UpdateFeature call on it has
// finished.
std::shared_ptr<Layer> ownerOf(const Feature& f)
{
    auto l = f.LayerPtr();
    if (!l || !f.IsStored())
        throw MapEngineError(QStringLiteral("Объект не принадлежит слою: сначала добавьте его в слой"));
    return l;
}
} // namespace

void Feature::Update()
{
    ownerOf(*this)->UpdateFeature(*this, nullptr, nullptr);
}
void Feature::Update(const RowValues& values)
{
    ownerOf(*this)->UpdateFeature(*this, nullptr, &values);
}
void Feature::Update(const Feature& source)
{
    ownerOf(*this)->UpdateFeature(*this, &source, nullptr);
}
void Feature::Update(const Feature& source, const RowValues& values)
{
    ownerOf(*this)->UpdateFeature(*this, &source, &values);
}

// The copy starts with the same serial and would count as the same object until it gets a new one.
// The map, label point and any pending key value come along.
Feature Feature::Clone() const
{
    Feature c = *this;
    c.Detach();
    c.serial_ = nextSerial();
    return c;
}

// A stored and an unattached object never match. Layers are compared by serial, so the answer
// holds after the layer is destroyed.
bool Feature::SameAs(const Feature& other) const
{
    if (IsStored() || other.IsStored())
        return IsStored() && other.IsStored() && layerSerial_ == other.layerSerial_ && key_ == other.key_;
    return serial_ == other.serial_;
}

void Feature::Attach(const std::shared_ptr<engine::Layer>& layer, int key)
{
    layer_ = layer;
    layerSerial_ = layer ? layer->Serial() : 0;
    key_ = key;
    // A layer without a map leaves the earlier map in place.
    if (layer && layer->Map())
        map_ = layer->Map();
}

void Feature::Detach()
{
    layer_.reset();
    layerSerial_ = 0;
    key_ = 0;
}

} // namespace engine
