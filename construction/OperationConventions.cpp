#include "construction/OperationConventions.h"

#include "app/mapwindow/TFormMainMap.h"
#include "app/commands/WindowMessages.h"
#include "construction/ConstructionState.h"
#include "construction/PendingSteps.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapTools.h"
#include "core/base/Messages.h"
#include "core/layers/NoLayer.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Selection.h"

#include <exception>

namespace {

TMapXLayer* RecordByName(TFormMainMap& Window, const QString& Name)
{
    if (IsNoLayer(Name))
        return nullptr;
    TMapXLayer* record = FindLayerByName(Window.FLayers, Name);
    return record && record->Layer ? record : nullptr;
}

bool TypeFits(engine::FeatureType Type, unsigned Types)
{
    if (Types == 0)
        return true;
    switch (Type) {
    case engine::FeatureType::Region:
        return Types & otRegion;
    case engine::FeatureType::Polyline:
        return Types & otPolyline;
    case engine::FeatureType::Symbol:
        return Types & otSymbol;
    case engine::FeatureType::Text:
        return Types & otText;
    default:
        return false;
    }
}

void TakeSelection(QList<TTakenObject>& Result, TMapXLayer* Record, unsigned Types)
{
    if (!Record || !Record->Layer)
        return;
    // Each object as its layer holds it now: the selection's own copies keep the geometry they had
    // when they were selected, and an operation run twice would write that back.
    const engine::Selection& selected = Record->Layer->Selection();
    for (int i = 1; i <= selected.Count(); ++i) {
        const engine::Feature f = selected.Item(i);
        if (TypeFits(f.Type(), Types))
            Result.append({Record, f});
    }
}
} // namespace

TMapXLayer* EditableLayerRecord(TFormMainMap& Window)
{
    return RecordByName(Window, Window.GetEditableLayerName());
}

TMapXLayer* SelectionLayerRecord(TFormMainMap& Window)
{
    return RecordByName(Window, Window.GetSelectedLayerName());
}

bool LayerAdmitsTool(const TMapXLayer& Layer, int Tool)
{
    if (ToolFitsLayer(Tool, Layer))
        return true;
    QString caption;
    ObjectKindCaption(Layer.PreferredKind, caption);
    ShowWarning(QStringLiteral("Для слоя \"") + Layer.Name +
                QStringLiteral("\" разрешено создавать только объекты \"") + caption + QStringLiteral("\"."));
    return false;
}

TMapXLayer* TargetLayerRecord(TFormMainMap& Window, const QString& Name, int Tool)
{
    TMapXLayer* record = FindLayerByName(Window.FLayers, Name);
    if (!record || !record->Layer) {
        ShowWarning(QStringLiteral("Слой \"") + Name + QStringLiteral("\" не загружен."));
        return nullptr;
    }
    return LayerAdmitsTool(*record, Tool) ? record : nullptr;
}

QList<TTakenObject> TakeObjects(TFormMainMap& Window, TObjectScope Scope, unsigned Types)
{
    QList<TTakenObject> result;
    switch (Scope) {
    case TObjectScope::AllLayers: {
        engine::Map& map = Window.Map();
        for (int i = 1; i <= map.Layers().Count(); ++i) {
            TMapXLayer* record = FindLayerByName(Window.FLayers, map.Layers().Item(i).Name());
            if (IsSelectableVisibleLayer(record))
                TakeSelection(result, record, Types);
        }
        break;
    }
    case TObjectScope::EditableLayer:
        TakeSelection(result, EditableLayerRecord(Window), Types);
        break;
    case TObjectScope::SelectionLayer:
        TakeSelection(result, SelectionLayerRecord(Window), Types);
        break;
    }
    return result;
}

int DrawingToolOfType(engine::FeatureType Type)
{
    switch (Type) {
    case engine::FeatureType::Region:
        return mtPolygon;
    case engine::FeatureType::Polyline:
        return mtLine;
    case engine::FeatureType::Symbol:
        return mtSymbol;
    case engine::FeatureType::Text:
        return mtText;
    default:
        return 0;
    }
}

TBatchAccess::TBatchAccess(TMapXLayer* Layer, int Mode)
{
    if (!CanBlock || !Layer || !Layer->Layer)
        return;
    try {
        Layer->Layer->BeginAccess(Mode);
        Layer_ = Layer;
    } catch (const std::exception&) {
        // Batch access only speeds the loop up.
    }
}

TBatchAccess::~TBatchAccess()
{
    if (!Layer_ || !Layer_->Layer)
        return;
    try {
        Layer_->Layer->EndAccess(0);
    } catch (const std::exception&) {
    }
}

bool RunSteps(TFormMainMap& Window, int Count, const std::function<void(int)>& Step)
{
    Window.BeginLongOperation(Count, true);
    for (int i = 0; i < Count; ++i) {
        if (!Window.StepLongOperation())
            return false;
        Step(i);
    }
    return true;
}

void NotifyFeaturesDeleted(TFormMainMap& Window, TMapXLayer* Layer)
{
    Window.SendToMain(WM_FEATURES_DELETED, static_cast<qintptr>(MessageParam(Layer)));
}

void BeginPolygonNodeClick(TFormMainMap& Window, int Code, const QString& NotRegion, const QString& Hint)
{
    if (Window.FWaitClick) {
        EndClickWait(Window);
        return;
    }
    TMapXLayer* layer = EditableLayerRecord(Window);
    engine::Features selected;
    if (!layer || !TakeExactSelection(Window, layer->Name, 1, selected))
        return;
    const engine::Feature object = selected.Item(1);
    if (object.Type() != engine::FeatureType::Region) {
        ShowWarning(NotRegion);
        return;
    }
    if (object.Parts().Count() == 0) {
        ShowWarning(QStringLiteral("Объект не имеет полигонов."));
        return;
    }
    if (!LayerAdmitsTool(*layer, mtPolygon))
        return;
    ShowLearnHint(Window, Hint);
    Window.FOperationTarget = object;
    BeginClickWait(Window, Code);
}
