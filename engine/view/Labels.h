// The individually created or edited labels of a layer (the automatic ones are computed at each
// draw): anchor, angle, caption, leader type, offset, position, style and visibility, each change
// setting its change mark, so that the program keeps in workspaces only the labels that differ.
// Kept beside the layer (Labels::Of) until the layer goes.
//
// Change marks: 14 anchor, 15 angle, 16 caption, 17 style, 18 line type, 19 multi-segment,
// 20 offset, 21 position, 22 the second style mark (set together with 17).
#pragma once

#include "engine/Style.h"

#include <QList>
#include <QString>
#include <memory>

namespace engine {

class Layer;
class Map;

class Label {
public:
    double AnchorX() const { return x_; }
    double AnchorY() const { return y_; }
    void SetAnchor(double x, double y);
    int Angle() const { return angle_; }
    void SetAngle(int v);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& v);
    int LineType() const { return lineType_; }
    void SetLineType(int v);
    bool MultiSegment() const { return multiSegment_; }
    void SetMultiSegment(bool v);
    int Offset() const { return offset_; }
    void SetOffset(int v);
    int Position() const { return position_; }
    void SetPosition(int v);
    engine::Style Style() const { return style_; }
    void SetStyle(const engine::Style& s);
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    int FeatureKey() const { return key_; }
    void SetFeatureKey(int k) { key_ = k; }
    bool Selected() const { return selected_; }
    void SetSelected(bool v) { selected_ = v; }
    bool Editing() const { return editing_; }
    void SetEditing(bool v) { editing_ = v; }

    // Change mark 14..22; false for other numbers.
    bool Changed(int mark) const { return mark >= 14 && mark <= 22 && (marks_ & (1u << (mark - 14))); }
    void ClearMarks() { marks_ = 0; }

private:
    void mark(int m) { marks_ |= 1u << (m - 14); }
    double x_ = 0, y_ = 0;
    int angle_ = 0;
    QString caption_;
    int lineType_ = 0;
    bool multiSegment_ = false;
    int offset_ = 0;
    int position_ = 0;
    engine::Style style_;
    bool visible_ = true;
    int key_ = 0;
    bool selected_ = false, editing_ = false;
    unsigned marks_ = 0;
};

class Labels {
public:
    // The labels kept for a layer (an empty set at first).
    static Labels& Of(Layer& layer);

    int Count() const { return static_cast<int>(items_.size()); }
    Label& Item(int index); // 1..Count; throws MapEngineError outside
    // The label of an object, or nullptr.
    Label* ForFeature(int key);
    Label& Add(const Label& l);
    void Remove(int index);
    // Drops every edited label (ClearCustomLabels).
    void ClearCustomLabels() { items_.clear(); }

    // Creates (or returns) the label of the topmost object of the layer at a map point (the map's
    // numeric system): caption from the layer's label field, place and style from its label
    // properties, visible. nullptr when no object is there.
    static Label* LabelAtPoint(Map& map, Layer& layer, double x, double y);

private:
    QList<Label> items_;
};

} // namespace engine
