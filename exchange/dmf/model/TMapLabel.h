// One parameter value of one DMF object: the stored Text, the DisplayText computed from it (list
// items, built-in values, formulas) and the placements where it is drawn.
#pragma once

#include "exchange/dmf/model/DmfTypes.h"
#include "exchange/dmf/model/TMapCommon.h"

class TMapObject;
class TMapParam;

class TMapLabel : public TMapCommon {
public:
    explicit TMapLabel(TMapObject* Owner = nullptr) : Owner(Owner) {}
    // Leaves its parameter's list of labels.
    ~TMapLabel() override;

    // Copies the parameter reference, Text, DisplayText, the placements (without their Outline), S, P
    // and Visible.
    void Assign(const TMapCommon& Source) override;
    int GetIndex() const override;
    // Recomputes DisplayText and the placements' texts (see IsComputed); errors change nothing.
    void Update() override;
    void Changed() override;

    TMapParam* Param() const { return Param_; }
    // Leaves the old parameter's Labels and joins the new one's when that parameter belongs to the
    // map of the label's object.
    void SetParam(TMapParam* Param);
    // True when the text is computed: a built-in parameter, a list (ValueKind 7) or a formula.
    bool IsComputed() const;

    int PlacementCount() const { return int(Placements.size()); }

    TMapObject* Owner;
    QString Text;
    QString DisplayText;
    std::vector<TLabelInfo> Placements;
    std::int32_t S = 0;
    std::uint8_t P = 0;
    std::uint8_t Visible = 0;

private:
    friend class TMapParam;
    friend class TVectorMap;
    void updateComputed();
    void setPlacementTexts(const QString& Text);
    TMapParam* Param_ = nullptr;
};
