// The selection of one map window as the routines of the upper folders read it: what the window
// last found selected, the object picked at the cursor or from the selection, the objects a
// routine marked, and the analysis target (the object the operations on a target work on).
#pragma once

#include "engine/Feature.h"
#include "engine/Style.h"

class TMapXFeaturesList;
class TMapXLayer;

class MapSelection {
public:
    virtual ~MapSelection() = default;

    // Reads the selection again from the topmost visible selectable layer with selected objects;
    // unless Silent, the main window is told (its action states follow).
    virtual void UpdateSelectionInfo(bool Silent) = 0;
    // As UpdateSelectionInfo last found it: the number of selected objects of the selection layer,
    // the engine type code of the first of them and that object (HasSelectedFeature false when
    // there is none).
    virtual int SelectionCount() const = 0;
    virtual int SelectionType() const = 0;
    virtual bool HasSelectedFeature() const = 0;
    virtual engine::Feature& SelectedFeature() = 0;
    // Layers (map order, with a record, selectable and visible) whose selection is not empty.
    virtual int CountLayersWithSelection() = 0;
    // FromSelection: the first selected object. Else AtCursor: the objects at the cursor in the
    // topmost visible selectable layer that has any, several offered in a choice. False when none
    // was picked.
    virtual bool PickFeature(bool AtCursor, bool FromSelection, engine::Feature& Feature) = 0;
    // The part Kind (0 symbol, 1 line, 2 region, 3 text) of Style onto the selected objects of that
    // kind in the editable layer; true when one received it. GetSelectionStyle gives the part kind
    // and style of the first selected object (4 and CurrentStyle when none).
    virtual bool ApplyStyleToSelection(int Kind, const engine::Style& Style) = 0;
    virtual void GetSelectionStyle(int& Kind, engine::Style& Style) = 0;
    // Objects a routine marked on the cosmetic layer (traversal arrows); the routine that marks
    // them clears them.
    virtual TMapXFeaturesList& MarkedFeatures() = 0;

    // The analysis target: whether one is marked, the object, its layer record and the style it
    // had before it was marked (the target is drawn in the marking style meanwhile).
    virtual bool HasAnalysisTarget() const = 0;
    virtual engine::Feature& AnalysisTarget() = 0;
    virtual TMapXLayer* AnalysisTargetLayer() const = 0;
    virtual engine::Style AnalysisTargetStyle() const = 0;
    // 1 marks the first selected object as the target, 0 gives the target its own style back.
    virtual void SetAnalysisTarget(int Mode) = 0;
};
