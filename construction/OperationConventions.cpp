/*
 * Turns the layer names kept by the map host into layer records, and the selections of those
 * records into lists of objects for an operation. The lookups give nullptr instead of throwing,
 * and TakeObjects passes that on, so a scope without a layer yields an empty list. The checks on a
 * receiving layer show their own warning, which leaves the caller only to stop on false or
 * nullptr. TBatchAccess and RunSteps wrap the writing loop, and the dialog pair is joined by the
 * row key B0, which BeginTableDialog creates and ChosenDialogTable reads back.
 */
#include "construction/OperationConventions.h"

#include "app/commands/WindowMessages.h"
#include "core/base/Messages.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapTools.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/Selection.h"

#include <exception>

namespace {

TMapXLayer* RecordByName(MapLayersHost& Layers, const QString& Name)
{
    if (IsNoLayer(Name))
        return nullptr;
    TMapXLayer* record = FindLayerByName(Layers.LayerRecords(), Name);
    // A record without an engine layer counts as no layer, so callers may use record->Layer
    // without testing it again.
    return record && record->Layer ? record : nullptr;
}

bool TypeFits(engine::FeatureType Type, unsigned Types)
{
    // Types is a bit mask: otRegion | otText is 1 + 8 = 9, which admits a region (9 & 1) and drops
    // a polyline (9 & 2 = 0). A feature type that has no bit passes only when Types is 0.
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
    // The engine's collections count from 1, hence the inclusive upper bound.
    for (int i = 1; i <= selected.Count(); ++i) {
        const engine::Feature f = selected.Item(i);
        if (TypeFits(f.Type(), Types))
            Result.append({Record, f});
    }
}
} // namespace

TMapXLayer* EditableLayerRecord(MapLayersHost& Layers)
{
    return RecordByName(Layers, Layers.EditableLayerName());
}

TMapXLayer* SelectionLayerRecord(MapLayersHost& Layers)
{
    return RecordByName(Layers, Layers.SelectionLayerName());
}

bool LayerAdmitsTool(const TMapXLayer& Layer, int Tool)
{
    if (ToolFitsLayer(Tool, Layer))
        return true;
    QString caption;
    // The caption is that of the kind the layer prefers, not of the kind that was refused.
    ObjectKindCaption(Layer.PreferredKind, caption);
    ShowWarning(QStringLiteral("Для слоя \"") + Layer.Name +
                QStringLiteral("\" разрешено создавать только объекты \"") + caption + QStringLiteral("\"."));
    return false;
}

TMapXLayer* TargetLayerRecord(MapLayersHost& Layers, const QString& Name, int Tool)
{
    // FindLayerByName is called directly, not through RecordByName, so that a missing record and
    // one without an engine layer both end in the warning below.
    TMapXLayer* record = FindLayerByName(Layers.LayerRecords(), Name);
    if (!record || !record->Layer) {
        ShowWarning(QStringLiteral("Слой \"") + Name + QStringLiteral("\" не загружен."));
        return nullptr;
    }
    return LayerAdmitsTool(*record, Tool) ? record : nullptr;
}

QList<TTakenObject> TakeObjects(MapLayersHost& Layers, TObjectScope Scope, unsigned Types)
{
    QList<TTakenObject> result;
    switch (Scope) {
    case TObjectScope::AllLayers: {
        engine::Map& map = Layers.Map();
        for (int i = 1; i <= map.Layers().Count(); ++i) {
            TMapXLayer* record = FindLayerByName(Layers.LayerRecords(), map.Layers().Item(i).Name());
            if (IsSelectableVisibleLayer(record))
                TakeSelection(result, record, Types);
        }
        break;
    }
    case TObjectScope::EditableLayer:
        TakeSelection(result, EditableLayerRecord(Layers), Types);
        break;
    case TObjectScope::SelectionLayer:
        TakeSelection(result, SelectionLayerRecord(Layers), Types);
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
        // Set only after BeginAccess has returned, so the destructor ends no access that failed to
        // begin. The record itself must outlive this object.
        Layer_ = Layer;
    } catch (const std::exception&) {
        // Batch access only speeds the loop up.
    }
}

TBatchAccess::~TBatchAccess()
{
    if (!Layer_ || !Layer_->Layer)
        return;
    // An exception leaving a destructor would end the program, so a failing EndAccess is swallowed
    // here.
    try {
        Layer_->Layer->EndAccess(0);
    } catch (const std::exception&) {
    }
}

bool RunSteps(MapLayersHost& Layers, int Count, const std::function<void(int)>& Step)
{
    // EndLongOperation is not called here on any way out, so a caller outside the two frames has
    // to call it.
    Layers.BeginLongOperation(Count, true);
    for (int i = 0; i < Count; ++i) {
        // The stop is asked for before the step: a stop at i = 5 of 10 leaves steps 0 to 4 done,
        // and nothing is taken back. With Count 0 the loop is skipped and the result is true.
        if (!Layers.StepLongOperation())
            return false;
        Step(i);
    }
    return true;
}

void NotifyFeaturesDeleted(MapLayersHost& Layers, TMapXLayer* Layer)
{
    Layers.SendToMain(WM_FEATURES_DELETED, static_cast<qintptr>(MessageParam(Layer)));
}

TFormDialog& BeginTableDialog(MapLayersHost& Layers, const QString& Caption, const QString& Table,
                              quint8 StyleKind, const QString& StyleCaption, engine::Style& Style, int Width)
{
    if (!FormDialog)
        throw engine::MapEngineError(QStringLiteral("Диалог параметров не создан."));
    // FormDialog is one shared dialog, so the rows of its previous use are cleared first, and the
    // reference returned is to that same object.
    TFormDialog& d = *FormDialog;
    d.Clear();
    d.SetCaption(Caption);
    d.AddField(dfCombo, QStringLiteral("В таблицу"), QStringLiteral("B0"), Table, true, true, Width);
    // The items find their combo by the key B0, so the row has to be added before them.
    d.AddComboItems(QStringLiteral("B0"), ListMapLayers(&Layers.Map(), Layers.LayerRecords(), lfEditable));
    d.AddField(StyleKind, StyleCaption, QStringLiteral("B1"), Style, true, true, 1);
    return d;
}

QString ChosenDialogTable(TFormDialog& Dialog)
{
    QString table;
    Dialog.GetFieldText(QStringLiteral("B0"), table);
    return table;
}
