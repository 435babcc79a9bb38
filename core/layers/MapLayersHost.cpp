/*
 * Supplies the host behaviour that needs no window, the update guard, and a complete host for a
 * bare engine map. TPlainMapLayers makes its records in the constructor through SyncRecords; call
 * that again after adding or removing map layers, as its other methods only read the records they
 * find. Brackets, messages and loop steps are merely counted or stored in its public fields, where
 * the caller can read them.
 */
#include "core/layers/MapLayersHost.h"

#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapViewRoutines.h"
#include "core/layers/NoLayer.h"
#include "engine/Datasets.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

TMapXLayer* MapLayersHost::FindLayer(const QString& Name)
{
    return FindLayerByName(LayerRecords(), Name);
}

void MapLayersHost::BeginLongOperation(int, bool)
{
}

void MapLayersHost::ShowObjectsIn(const engine::Rectangle& Bounds)
{
    try {
        ZoomToRect(Map(), Bounds);
    } catch (const std::exception&) {
        // The objects are made; a view that cannot move stays where it was.
    }
}

QString MapLayersHost::EditableSelectionLayerName()
{
    const QString editable = EditableLayerName();
    // When neither layer exists both names are NoLayerName, so the comparison still gives the
    // right answer.
    return editable == SelectionLayerName() ? editable : NoLayerName;
}

double MapLayersHost::DistancePerCm() const
{
    return MapDistancePerCm(Map());
}

double MapDistancePerCm(const engine::Map& Map)
{
    const double paper = Map.PaperWidth();
    // A zoom of 10 on a paper width of 25 gives 0.4; the test keeps a zero width out of the
    // division.
    return paper > 0 ? Map.Zoom() / paper : 0.0;
}

void TLayersUpdateGuard::Finish()
{
    // Set before the call: if EndUpdate throws, the destructor then does not end the same bracket
    // a second time.
    Done_ = true;
    Host_.EndUpdate();
}

TLayersUpdateGuard::~TLayersUpdateGuard()
{
    if (Done_)
        return;
    // An exception leaving a destructor would end the program, so a failure here is only kept as
    // text in LastMessage.
    try {
        Host_.EndUpdate();
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
    } catch (...) {
        LastMessage = QStringLiteral("Ошибка обновления слоев карты.");
    }
}

TPlainMapLayers::TPlainMapLayers(engine::Map& Map) : Map_(Map)
{
    SyncRecords();
}

TPlainMapLayers::~TPlainMapLayers()
{
    qDeleteAll(Records_);
}

void TPlainMapLayers::EndUpdate()
{
    // A surplus EndUpdate leaves the depth at 0 instead of making it negative.
    if (UpdateDepth > 0)
        --UpdateDepth;
}

qintptr TPlainMapLayers::SendToMain(unsigned Msg, qintptr LParam)
{
    Sent.emplace_back(Msg, LParam);
    return 0;
}

// Surviving records keep their address, while pointers to dropped ones become invalid. New records
// go to the end, so the record order can differ from the map's order after layers are inserted or
// moved.
void TPlainMapLayers::SyncRecords()
{
    TMapXLayerList kept;
    for (TMapXLayer* record : Records_) {
        // Layer positions count from 1, so a result above 0 means the layer is still on the map.
        if (record->Layer && Map_.Layers().IndexOf(record->Layer.get()) > 0)
            kept.append(record);
        else
            delete record;
    }
    Records_ = kept;
    for (int i = 1; i <= Map_.Layers().Count(); ++i) {
        std::shared_ptr<engine::Layer> layer = Map_.Layers().ItemPtr(i);
        bool known = false;
        for (const TMapXLayer* record : Records_)
            known = known || record->Layer == layer;
        if (known)
            continue;
        auto* record = new TMapXLayer(layer);
        record->Map = &Map_;
        // A table gets its dataset of the layer's name, as a map window gives it.
        if (record->LayerType == 0 && !record->GetDataset())
            Map_.Datasets().Add(6, *layer, record->Name);
        Records_.append(record);
    }
}

QString TPlainMapLayers::EditableLayerName()
{
    for (const TMapXLayer* record : Records_)
        if (record->GetEditable())
            return record->Name;
    return NoLayerName;
}

QString TPlainMapLayers::SelectionLayerName()
{
    const TMapXLayer* record = FindSelectionLayer(Records_, Map_);
    return record ? record->Name : NoLayerName;
}

void TPlainMapLayers::BeginLongOperation(int Max, bool)
{
    LongMax = Max;
    LongSteps = 0;
}

bool TPlainMapLayers::StepLongOperation()
{
    ++LongSteps;
    // With StopAfter 3 the first two steps return true and the third false; 0 or less never stops.
    return StopAfter <= 0 || LongSteps < StopAfter;
}
