/*
 * Keeps the edited labels of the layers in one process-wide table and makes a label for the object
 * under a point. Labels::Of finds or creates a layer's set, and the Layer methods below reach
 * their labels through it. The setters that keep change marks compare the new value with the
 * stored one before assigning it, so setting an equal value marks nothing.
 */
#include "engine/view/Labels.h"

#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <unordered_map>

namespace engine {

void Label::SetAnchor(double x, double y)
{
    // Both coordinates share one mark. Marks are not taken back: moving x from 1 to 2 and back to
    // 1 leaves Changed(14) true until ClearMarks.
    if (x != x_ || y != y_)
        mark(14);
    x_ = x;
    y_ = y;
}

void Label::SetAngle(int v)
{
    if (v != angle_)
        mark(15);
    angle_ = v;
}

void Label::SetCaption(const QString& v)
{
    if (v != caption_)
        mark(16);
    caption_ = v;
}

void Label::SetLineType(int v)
{
    // Checked before anything is stored, so a refused value leaves the label and its marks as they
    // were. SetOffset and SetPosition keep the same order.
    if (v < 0 || v > 2)
        throw MapEngineError(QStringLiteral("Неверный тип выноски: %1").arg(v));
    if (v != lineType_)
        mark(18);
    lineType_ = v;
}

void Label::SetMultiSegment(bool v)
{
    if (v != multiSegment_)
        mark(19);
    multiSegment_ = v;
}

void Label::SetOffset(int v)
{
    if (v < 0 || v > 50)
        throw MapEngineError(QStringLiteral("Смещение подписи должно быть от 0 до 50: %1").arg(v));
    if (v != offset_)
        mark(20);
    offset_ = v;
}

void Label::SetPosition(int v)
{
    if (v < 0 || v > 8)
        throw MapEngineError(QStringLiteral("Неверное положение подписи: %1").arg(v));
    if (v != position_)
        mark(21);
    position_ = v;
}

void Label::SetStyle(const engine::Style& s)
{
    if (!(s == style_)) {
        mark(17);
        mark(22);
    }
    style_ = s;
}

namespace {
struct Kept {
    // Weak, so that the table can tell when a layer has gone without keeping it alive.
    std::weak_ptr<Layer> Owner;
    std::unique_ptr<Labels> Set;
};
std::unordered_map<quint64, Kept>& registry()
{
    static std::unordered_map<quint64, Kept> r;
    return r;
}
} // namespace

Labels& Labels::Of(Layer& layer)
{
    std::unordered_map<quint64, Kept>& r = registry();
    // Labels of layers that are gone go with them.
    for (auto it = r.begin(); it != r.end();)
        it = it->second.Owner.expired() ? r.erase(it) : std::next(it);
    Kept& k = r[layer.Serial()];
    if (!k.Set) {
        // The layer must be owned by a shared_ptr. Otherwise this pointer counts as expired from
        // the start, and the next call of Of would drop the set.
        k.Owner = layer.weak_from_this();
        k.Set = std::make_unique<Labels>();
    }
    return *k.Set;
}

Label& Labels::Item(int index)
{
    if (index < 1 || index > items_.size())
        throw MapEngineError(QStringLiteral("Нет подписи с номером %1").arg(index));
    return items_[index - 1];
}

Label* Labels::ForFeature(int key)
{
    for (Label& l : items_)
        if (l.FeatureKey() == key)
            return &l;
    return nullptr;
}

Label& Labels::Add(const Label& l)
{
    // Keys above 0 stay unique in a set: a second label for object 7 overwrites the first in its
    // place. Labels with key 0 or less are appended each time.
    if (Label* existing = ForFeature(l.FeatureKey()); existing && l.FeatureKey() > 0) {
        *existing = l;
        return *existing;
    }
    // Appending may move the items, so pointers and references taken earlier must not be used
    // afterwards.
    items_.append(l);
    return items_.last();
}

void Labels::Remove(int index)
{
    // Called for its range check alone, which throws before removeAt can see a bad index.
    Item(index);
    items_.removeAt(index - 1);
}

Label* Labels::LabelAtPoint(Map&, Layer& layer, double x, double y)
{
    return layer.LabelAtPoint(x, y);
}

Label* Layer::LabelAtPoint(double x, double y)
{
    Layer& layer = *this;
    const Features found = layer.SearchAtPoint(Point(x, y));
    if (found.IsEmpty())
        return nullptr;
    const Feature f = found.Item(found.Count());
    engine::Labels& set = engine::Labels::Of(layer);
    // An object that has a label gets that one back with its edits kept; it is merely made visible
    // again.
    if (Label* l = set.ForFeature(f.FeatureKey())) {
        l->SetVisible(true);
        return l;
    }
    const engine::LabelProperties& lp = layer.LabelProperties();
    QString caption;
    const QList<FieldDef> cols = layer.Columns();
    for (int i = 0; i < cols.size(); ++i)
        if (!lp.DataField().isEmpty() && cols[i].Name.compare(lp.DataField(), Qt::CaseInsensitive) == 0) {
            const QList<QVariant> row = layer.RowData(f.FeatureKey());
            // A row shorter than the column list leaves the caption empty.
            if (i < row.size())
                caption = row[i].toString().trimmed();
        }
    Label l;
    const Point at = f.LabelPoint();
    l.SetAnchor(at.X, at.Y);
    l.SetCaption(caption);
    l.SetPosition(lp.Position());
    l.SetOffset(lp.Offset());
    l.SetLineType(lp.LineType());
    l.SetStyle(lp.Style());
    l.SetFeatureKey(f.FeatureKey());
    l.SetVisible(true);
    l.ClearMarks(); // a new label differs from the automatic one in nothing yet
    return &set.Add(l);
}

engine::Labels& Layer::Labels()
{
    return engine::Labels::Of(*this);
}

void Layer::ClearCustomLabels()
{
    engine::Labels::Of(*this).ClearCustomLabels();
}

} // namespace engine
