// Layer roles of a map window: the cosmetic layer, the in-memory service layers kept on top, the
// one editable layer, and what follows when layers come and go.
#include "app/mapwindow/LayerClosing.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapTools.h"
#include "core/layers/WindowCaptions.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "core/layers/NoLayer.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/coords/CoordSys.h"
#include "engine/coords/Units.h"
#include "engine/view/MapView.h"

#include <algorithm>

namespace {
// Stands in for a real layer name: SetEditableLayer swaps it for the name GetSelectedLayerName
// gives before it looks for a record.
const QString SelectedLayer = QStringLiteral("(выделенный)");
} // namespace

TMapXLayer* TFormMainMap::FindRecord(const QString& Name) const
{
    return FindLayerByName(FLayers, Name);
}

// Only the record is made here; the engine layer must already be in the map. Records are appended,
// so FLayers keeps the order of adding and says nothing about which layer lies on top.
TMapXLayer* TFormMainMap::AddLayerRecord(const std::shared_ptr<engine::Layer>& Layer)
{
    auto* rec = new TMapXLayer(Layer);
    rec->Form = this;
    rec->Map = &Map();
    FLayers.append(rec);
    return rec;
}

TMapXLayer* TFormMainMap::AddTemporaryTableAtBottom(const QString& Name, const QString& TabFile)
{
    engine::Map& map = Map();
    engine::LayerInfo info(engine::LayerInfo::Table);
    info.AddParameter(QStringLiteral("Name"), Name);
    info.AddParameter(QStringLiteral("FileSpec"), TabFile);
    // Positions count from 1 at the top, so Count() + 1 is the bottom: with 4 layers the table
    // becomes number 5. It is worked out before Add because ItemPtr below needs the same number
    // after the count has grown.
    const int position = map.Layers().Count() + 1;
    map.Layers().Add(info, position);
    TMapXLayer* rec = AddLayerRecord(map.Layers().ItemPtr(position));
    rec->FileName = TabFile;
    rec->Hidden = false;
    rec->Temporary = true;
    return rec;
}

void TFormMainMap::InitAfterOpen()
{
    engine::Map& map = Map();
    Map1->SetCurrentTool(CurrentMapTool);
    // The test is for a record, so a second call neither creates another cosmetic layer nor adds a
    // second record for it.
    if (!FindRecord(CosmeticLayerName)) {
        map.Layers().CreateLayer(CosmeticLayerName, QString(), 1);
        AddLayerRecord(map.Layers().ItemPtr(1));
    }
    // Coordinates take their unit from the numeric coordinate system, lengths from the map's own
    // unit; the two can differ, hence separate texts.
    FCoordUnitText = DistanceUnitShortName(map.NumericCoordSys().Units());
    FCoordUnitLongText = DistanceUnitLongName(map.NumericCoordSys().Units());
    FLengthUnitText = DistanceUnitShortName(map.MapUnit());
    FLengthUnitLongText = DistanceUnitLongName(map.MapUnit());
    FAreaUnitText = AreaUnitShortName(map.AreaUnit());
    FAreaUnitLongText = AreaUnitLongName(map.AreaUnit());
    FSelectionLayerName = NoLayerName;
    FEditLayerName = NoLayerName;
    FModifiedLayerName = NoLayerName;
    FInfoLayer = nullptr;
}

void TFormMainMap::RaiseServiceLayers()
{
    engine::Layers& layers = Map().Layers();
    // Each layer found goes to position 1 and pushes the earlier ones down, so the last name ends
    // on top: create, cut, analysis, then cosmetic. Reordering this list reorders the layers.
    for (const QString& name : {CosmeticLayerName, ObjProcessAnaliticLayerName, ObjProcessCutLayerName,
                                ObjProcessCreateLayerName}) {
        for (int i = 1; i <= layers.Count(); ++i) {
            if (layers.Item(i).Name() == name) {
                if (i != 1)
                    layers.Move(i, 1);
                break;
            }
        }
    }
}

// Makes the numeric coordinate system a metre plane that covers the layers' contents and the
// coordinate bounds of every recorded layer except the cosmetic one.
void TFormMainMap::FitCoordSysBounds()
{
    engine::Map& map = Map();
    try {
        engine::Rectangle box = map.Layers().Bounds();
        bool seen = false;
        for (const auto& layer : map.Layers()) {
            // CreateServiceLayer adds no record for its layers, so the record test keeps them from
            // widening the box too.
            if (layer->Name() == CosmeticLayerName || !FindRecord(layer->Name()))
                continue;
            const engine::Rectangle b = layer->CoordSys().Bounds();
            box.XMin = std::min(box.XMin, b.XMin);
            box.YMin = std::min(box.YMin, b.YMin);
            box.XMax = std::max(box.XMax, b.XMax);
            box.YMax = std::max(box.YMax, b.YMax);
            seen = true;
        }
        // With no such layer the present coordinate system stays as it is.
        if (seen)
            map.SetNumericCoordSys(engine::CoordSys::NonEarth(engine::unit::Meter, box));
    } catch (const std::exception&) {
        // If bounds can't be read, a square of a thousand million metres each way from zero is
        // used, so the map still has a usable plane.
        map.SetNumericCoordSys(
            engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(-1000000000.0, -1000000000.0,
                                                                              1000000000.0, 1000000000.0)));
    }
}

// Mode 0 builds the layer anew, dropping whatever it held; mode 1 only removes it; other modes
// change nothing. The result is false only when building failed, and the user has then seen the
// error.
bool TFormMainMap::CreateServiceLayer(const QString& Name, int Mode, engine::Layer* ModelLayer)
{
    engine::Map& map = Map();
    TMapUpdateGuard bracket(*this);
    bool result = true;
    if (Mode == 0) {
        try {
            MapRemoveLayer(map, Name);
            engine::Fields fields;
            fields.AddIntegerField(QStringLiteral("nnn"), false);
            const engine::CoordSys source = (!ModelLayer || ModelLayer->Name() == CosmeticLayerName)
                                                ? map.NumericCoordSys()
                                                : ModelLayer->CoordSys();
            // Only the bounds are taken from the model; the layer itself is always a plain metre
            // plane.
            const engine::CoordSys cs = engine::CoordSys::NonEarth(engine::unit::Meter, source.Bounds());
            engine::LayerInfo info(engine::LayerInfo::Temporary);
            info.AddParameter(QStringLiteral("Name"), Name);
            info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
            info.AddParameter(QStringLiteral("CoordSys"), cs);
            info.AddParameter(QStringLiteral("Fields"), fields);
            // The map is switched to the new layer's system just for the Add. Both the normal and
            // the failing path put the old one back, or later coordinates would be read in the
            // wrong system.
            const engine::CoordSys numeric = map.NumericCoordSys();
            map.SetNumericCoordSys(cs);
            try {
                engine::Layer& layer = map.Layers().Add(info, 1);
                layer.SetSelectable(false);
            } catch (...) {
                map.SetNumericCoordSys(numeric);
                throw;
            }
            map.SetNumericCoordSys(numeric);
            // The new layer went in at position 1, perhaps above one that belongs over it, so the
            // fixed order is restored.
            RaiseServiceLayers();
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("MapX \"Создание рабочего слоя ") + Name + QStringLiteral("\""),
                      QString::fromUtf8(e.what()));
            result = false;
        }
    } else if (Mode == 1) {
        MapRemoveLayer(map, Name);
    }
    bracket.Finish();
    return result;
}

// Counts layers that are in the map and also have a record. Zero makes LayersChanged close the
// window unless FKeepOpen is set.
int TFormMainMap::CountDataLayers() const
{
    int count = 0;
    for (const auto& layer : Map().Layers()) {
        const QString name = layer->Name();
        if (name == CosmeticLayerName || IsObjProcessLayerName(name))
            continue;
        if (FindRecord(name))
            ++count;
    }
    return count;
}

void TFormMainMap::LayersChanged()
{
    if (CountDataLayers() == 0 && !FKeepOpen) {
        CloseForm();
        return;
    }
    FitCoordSysBounds();
    SendToMain(WM_MAP_LAYERS_CHANGED, 0);
    setWindowTitle(MapWindowCaption(Map()));
    // Mode 1 rechecks the current editable layer: if it was closed or hidden, editing is switched
    // off; if it is still writable and visible, nothing happens.
    SetEditableLayer(FEditLayerName, 1, true);
    UpdateSelectionInfo(false);
}

void TFormMainMap::CloseLayers(QStringList Names, bool Silent)
{
    // The print list goes with the last working-set layer, whichever way it is closed.
    const bool hadWorkSet =
        std::any_of(FLayers.begin(), FLayers.end(), [](const TMapXLayer* Rec) { return Rec->IsWorkSet; });
    // Closing this layer takes every catalogue and working-set layer with it. Names is a copy, so
    // the caller's list doesn't grow.
    if (Names.contains(QStringLiteral("cadastre"), Qt::CaseInsensitive)) {
        for (const auto& layer : Map().Layers()) {
            TMapXLayer* rec = FindRecord(layer->Name());
            if (rec && (rec->IsCatalogue || rec->IsWorkSet))
                Names << rec->Name;
        }
    }
    {
        TMapUpdateGuard bracket(*this);
        bool noToAll = false;
        bool yesToAll = false;
        QList<TMapXLayer*> records;
        for (const QString& name : Names)
            records << FindRecord(name);
        CloseLayerList(*this, records, noToAll, yesToAll);
        bracket.Finish();
    }
    // Compared before and after, so the folder and the plots go only when this call closed the
    // last working-set layer, not when one was kept.
    if (hadWorkSet) {
        const bool workSetLeft =
            std::any_of(FLayers.begin(), FLayers.end(), [](const TMapXLayer* Rec) { return Rec->IsWorkSet; });
        if (!workSetLeft) {
            DeleteFolderTree(FTempDir);
            FPrintPlots.clear();
        }
    }
    if (!Silent)
        LayersChanged();
}

void TFormMainMap::clearAllEditable()
{
    for (TMapXLayer* rec : FLayers)
        if (LayerFitsKind(rec, 2))
            rec->SetEditable(false);
    FEditLayerName = NoLayerName;
}

// Mode 0 makes the named layer editable, or none if it can't be written; mode 1 drops a layer no
// longer fit for editing; mode 2 switches a visible writable layer on or off by Force. False means
// that no message was sent.
bool TFormMainMap::SetEditableLayer(QString Name, int Mode, bool Force)
{
    if (Name == SelectedLayer)
        Name = GetSelectedLayerName();
    TMapXLayer* layer = FindRecord(Name);
    const bool writable = LayerFitsKind(layer, 2);
    const bool visible = writable && layer->Layer && layer->Layer->Visible();
    const bool isCurrent = FEditLayerName.compare(Name, Qt::CaseInsensitive) == 0;

    // Clearing comes first, which keeps at most one layer editable.
    auto makeOnlyEditable = [&]() {
        clearAllEditable();
        layer->SetEditable(true);
        FEditLayerName = layer->Name;
    };

    if (Mode == 0) {
        // Leaving early also spares the create layer, which would be rebuilt empty below.
        if (writable && isCurrent && layer->GetEditable())
            return false;
        if (writable)
            makeOnlyEditable();
        else
            clearAllEditable();
    } else if (Mode == 2 && writable && visible) {
        if (Force) {
            makeOnlyEditable();
        } else {
            layer->SetEditable(false);
            if (isCurrent)
                clearAllEditable();
        }
    } else {
        // Mode 1, and mode 2 for a layer that cannot be edited or is hidden.
        if (writable && visible)
            return false;
        if (writable)
            layer->SetEditable(false);
        // Hiding or losing some other layer must not disturb the current editable one.
        if (!isCurrent)
            return false;
        clearAllEditable();
    }

    // The analysis target belongs to the editable layer: it goes back to its own style here too,
    // not only where the main window hears of the change.
    ReleaseAnalysisTarget(nullptr);
    SendToMain(WM_MAP_EDIT_LAYER_CHANGED, 0);
    SendToMain(WM_LAYER_TREE_REPAINT, 0);
    // The create layer is rebuilt to the bounds of the new editable layer. With none, an object
    // tool has nowhere to draw, so point selection replaces it.
    if (FEditLayerName != NoLayerName) {
        TMapXLayer* editable = FindRecord(FEditLayerName);
        CreateServiceLayer(ObjProcessCreateLayerName, 0, editable ? editable->Layer.get() : nullptr);
    } else if (IsObjectTool(CurrentMapTool)) {
        SendToMain(WM_MAIN_SET_TOOL, mtSelectPoint);
    }
    return true;
}

void TFormMainMap::UpdateSelectionInfo(bool Silent)
{
    auto reset = [this]() {
        FSelectionLayerName = NoLayerName;
        FSelCount = 0;
        FSelFeature = engine::Feature();
        FHasSelFeature = false;
        FNextSelIndex = 0;
    };
    reset();
    if (TMapXLayer* rec = FindSelectionLayer(FLayers, Map())) {
        FSelectionLayerName = rec->Name;
        try {
            const engine::Features selection = rec->Layer->Selection().Clone();
            FSelCount = selection.Count();
            FNextSelIndex = 1;
            if (FSelCount > 0) {
                FSelFeature = selection.Item(1);
                FHasSelFeature = true;
                // FSelType isn't touched by reset, so it has meaning only while FHasSelFeature is
                // true.
                FSelType = static_cast<int>(FSelFeature.Type());
            }
        } catch (const std::exception&) {
            // The layer name was stored before the selection was read; a failure must take it back
            // along with any partial values.
            reset();
        }
    }
    if (!Silent)
        SendToMain(WM_MAP_SELECTION_CHANGED, 0);
}
