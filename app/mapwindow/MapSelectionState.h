// The state behind a map window's MapSelection: the selection as the window last read it, the
// object the information window shows, the objects a routine marked, the analysis target and the
// cut-in area. The window's action rules answer from it (SelectionFits and the like).
#pragma once

#include "core/geometry/FeatureSnapshots.h"
#include "engine/Feature.h"
#include "engine/Style.h"

#include <QString>
#include <optional>

class TMapXLayer;

// The requirements of SelectionFits, combined with |: the object types that may be selected (none:
// any type), whether the editable layer must hold the selection, and how many objects (none of the
// three count bits: more than one).
enum TSelectionRequirement : unsigned {
    srRegion = 0x01,
    srLine = 0x02,
    srSymbol = 0x04,
    srText = 0x08,
    srEditLayer = 0x10,
    srAny = 0x20,
    srTwo = 0x40,
    srOne = 0x80,
};

struct TMapSelectionState {
    // The layer holding the selection, the number of selected objects there, the first of them and
    // its engine type code; the next one "Показать следующий" shows.
    QString FSelectionLayerName;
    int FSelCount = 0;
    engine::Feature FSelFeature;
    bool FHasSelFeature = false;
    int FSelType = 0;
    int FNextSelIndex = 0;
    // The object the information window shows and its layer record (nil when none).
    TMapXLayer* FInfoLayer = nullptr;
    engine::Feature FInfoFeature;
    // Objects a routine marked on the cosmetic layer.
    TMapXFeaturesList FMarkedFeatures;
    // The analysis target: whether one is marked, the marking style, the marked object, its style
    // before marking and its layer record.
    bool FAnalysisTargetSet = false;
    engine::Style FTargetStyle;
    engine::Feature FAnalysisTarget;
    engine::Style FTargetSavedStyle;
    TMapXLayer* FTargetLayer = nullptr;
    // The cut-in area (a region of a data layer) and the mask shown on "(ObjProcessCutLayer)".
    bool FCutActive = false;
    engine::Style FCutMaskStyle;
    engine::Feature FCutArea;
    std::optional<engine::Feature> FCutMask;
};
