// The state of a map window that the main window reads many times a second to enable, check and
// caption its commands: whether the selection fits a command, the cut-in area and the analysis
// target, the catalogue, the construction and pending-operation state, the object shown in the
// information window and the first modified table.
#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "core/base/Messages.h"
#include "core/layers/NoLayer.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <exception>

namespace {



// The selection count a requirement asks for; without a count bit more than one object.
bool CountFits(unsigned Flags, int Count)
{
    if (Flags & srAny)
        return Count != 0;
    if (Flags & srTwo)
        return Count == 2;
    if (Flags & srOne)
        return Count == 1;
    return Count > 1;
}

bool TypeFits(unsigned Flags, int Type)
{
    const unsigned types = Flags & (srRegion | srLine | srSymbol | srText);
    if (types == 0)
        return true;
    switch (static_cast<engine::FeatureType>(Type)) {
    case engine::FeatureType::Region:
        return types & srRegion;
    case engine::FeatureType::Polyline:
        return types & srLine;
    case engine::FeatureType::Symbol:
        return types & srSymbol;
    case engine::FeatureType::Text:
        return types & srText;
    default:
        return false;
    }
}

bool IsConstructionTool(int Tool)
{
    return ToolKind(Tool) == TMapToolKind::Construction;
}

} // namespace

bool TFormMainMap::SelectionFits(unsigned Flags) const
{
    if (FBusy)
        return false;
    const QString holder = (Flags & srEditLayer) ? GetEditableSelectionLayer() : FSelectionLayerName;
    if (IsNoLayer(holder))
        return false;
    return CountFits(Flags, FSelCount) && TypeFits(Flags, FSelType);
}

void TFormMainMap::SetAnalysisTarget(int Mode)
{
    if (Mode == 1) {
        if (FAnalysisTargetSet)
            SetAnalysisTarget(0);
        if (!FHasSelFeature)
            return;
        FTargetLayer = FindRecord(FEditLayerName);
        FAnalysisTarget = FSelFeature;
        const engine::FeatureType type = FAnalysisTarget.Type();
        if (type != engine::FeatureType::Region && type != engine::FeatureType::Polyline)
            return;
        try {
            FTargetSavedStyle = FAnalysisTarget.Style();
            FAnalysisTarget.SetStyle(FTargetStyle);
            FAnalysisTarget.Update();
            FAnalysisTargetSet = true;
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("MapX \"Установить объект для редактирования\""),
                      QString::fromUtf8(e.what()));
        }
    } else if (Mode == 0) {
        if (!FAnalysisTargetSet)
            return;
        // An object deleted since it was marked has no style to give back.
        engine::Layer* layer = FAnalysisTarget.Layer();
        if (!layer || !layer->HasFeature(FAnalysisTarget.FeatureKey())) {
            FAnalysisTargetSet = false;
            return;
        }
        try {
            FAnalysisTarget.SetStyle(FTargetSavedStyle);
            FAnalysisTarget.Update();
            FAnalysisTargetSet = false;
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("MapX \"Восстановить объект после редактирования\""),
                      QString::fromUtf8(e.what()));
        }
    }
}

bool TFormMainMap::ReleaseAnalysisTarget(TMapXLayer* Layer)
{
    if (!FAnalysisTargetSet)
        return true;
    // The target's record may be gone with its table; its name is compared only while it is ours.
    const bool sameLayer = Layer && FTargetLayer && FLayers.contains(FTargetLayer) &&
                           Layer->Name.compare(FTargetLayer->Name, Qt::CaseInsensitive) == 0;
    if (!Layer || sameLayer) {
        SetAnalysisTarget(0);
        return !FAnalysisTargetSet;
    }
    return true;
}

bool TFormMainMap::HasCatalogue() const
{
    return FindRecord(QStringLiteral("cadastre")) != nullptr;
}

bool TFormMainMap::HasWorkSet() const
{
    return HasCatalogue() && !FPrintPlots.isEmpty();
}

bool TFormMainMap::CanCancelLastPoint() const
{
    return !FBusy && IsConstructionTool(CurrentMapTool) && !FPoints.isEmpty();
}

bool TFormMainMap::CanRestorePreviousPoints() const
{
    return !FBusy && IsConstructionTool(CurrentMapTool) && !FPrevPoints.isEmpty();
}

bool TFormMainMap::HasPendingConstruction() const
{
    return !FBusy && IsConstructionTool(CurrentMapTool) && FPendingObject.has_value();
}

bool TFormMainMap::WaitsForClick(int OpCode) const
{
    return FWaitClick && FPendingOp == OpCode;
}

bool TFormMainMap::IsFeatureSelected(const engine::Feature& Feature) const
{
    try {
        engine::Layer* layer = Feature.Layer();
        if (!layer || !Feature.IsStored())
            return false;
        TMapXLayer* rec = FindRecord(layer->Name());
        if (!rec || rec->Layer.get() != layer || !IsSelectableVisibleLayer(rec))
            return false;
        const int selected = layer->Selection().Count();
        if (selected == 0)
            return false;
        if (selected == layer->FeatureCount())
            return true;
        return layer->Selection().Contains(Feature);
    } catch (const std::exception&) {
        return false;
    }
}

void TFormMainMap::GetInfoObject(TMapXLayer*& Layer, engine::Feature& Feature) const
{
    // A record closed since the object was picked is not handed out.
    Layer = FLayers.contains(FInfoLayer) ? FInfoLayer : nullptr;
    Feature = Layer ? FInfoFeature : engine::Feature();
}

void TFormMainMap::UpdateModifiedLayerName()
{
    FModifiedLayerName = NoLayerName;
    for (const auto& layer : Map().Layers()) {
        const TMapXLayer* rec = FindRecord(layer->Name());
        if (IsLayerModified(rec)) {
            FModifiedLayerName = rec->Name;
            return;
        }
    }
}
