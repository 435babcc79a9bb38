// How a layer labels its objects (data only; drawing comes with the map view): the label style
// (text group plus the line group for leaders), zoom range, leader type, offset, placement,
// thinning and the field the text comes from.
//
// Decision on LabelPartialObjects: true = label objects that are only partly inside the view
// (the text may then be placed on the visible part). Stored and handed back as set.
#pragma once

#include "engine/Style.h"

#include <QString>

namespace engine {

class LabelProperties {
public:
    engine::Style Style() const { return style_; }
    void SetStyle(const engine::Style& s) { style_ = s; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool LabelZoom() const { return labelZoom_; }
    void SetLabelZoom(bool v) { labelZoom_ = v; }
    double LabelZoomMin() const { return labelZoomMin_; }
    void SetLabelZoomMin(double v) { labelZoomMin_ = v; }
    double LabelZoomMax() const { return labelZoomMax_; }
    void SetLabelZoomMax(double v) { labelZoomMax_ = v; }
    int LineType() const { return lineType_; } // 0 none, 1 line, 2 arrow
    void SetLineType(int v);
    int Offset() const { return offset_; } // points, 0..50
    void SetOffset(int v);
    bool Parallel() const { return parallel_; }
    void SetParallel(bool v) { parallel_ = v; }
    QString Dataset() const { return dataset_; } // name of the dataset the field belongs to
    void SetDataset(const QString& v) { dataset_ = v; }
    QString DataField() const { return dataField_; } // empty: no text
    void SetDataField(const QString& v) { dataField_ = v; }
    bool Duplicate() const { return duplicate_; }
    void SetDuplicate(bool v) { duplicate_ = v; }
    bool Overlap() const { return overlap_; }
    void SetOverlap(bool v) { overlap_ = v; }
    int LabelMax() const { return labelMax_; } // 1..32767
    void SetLabelMax(int v);
    int Position() const { return position_; } // 0 CC, 1 TL, 2 TC, 3 TR, 4 CL, 5 CR, 6 BL, 7 BC, 8 BR
    void SetPosition(int v);
    bool LabelPartialObjects() const { return partialObjects_; }
    void SetLabelPartialObjects(bool v) { partialObjects_ = v; }
    // Two members the program sets without a known role; kept as given.
    bool ExtraFlag() const { return extraFlag_; }
    void SetExtraFlag(bool v) { extraFlag_ = v; }
    int ExtraMode() const { return extraMode_; }
    void SetExtraMode(int v) { extraMode_ = v; }

    friend bool operator==(const LabelProperties&, const LabelProperties&) = default;

private:
    engine::Style style_;
    bool visible_ = true;
    bool labelZoom_ = false;
    double labelZoomMin_ = 0.0;
    double labelZoomMax_ = 0.0;
    int lineType_ = 0;
    int offset_ = 2;
    bool parallel_ = true;
    QString dataset_;
    QString dataField_;
    bool duplicate_ = false;
    bool overlap_ = false;
    int labelMax_ = 32767;
    int position_ = 0;
    bool partialObjects_ = false;
    bool extraFlag_ = false;
    int extraMode_ = 1;
};

} // namespace engine
