/*
 * Dispatches numbered operations to installed callbacks or to the store, within a scope that sets
 * the map's unit and puts it back. SetAdjoinerStep fills one table for the whole program and
 * CreateAdjoiner reads it by code, so a step must be installed before its code is sent. The
 * drawing state, in contrast, belongs to each window: AddAdjoinerBoundarySegment extends it and
 * ResetAdjoinerCreation clears part of it.
 */
#include "cadastre_tools/adjoiners/AdjoinerCreation.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre_tools/adjoiners/AdjoinerDrawing.h"
#include "cadastre_tools/adjoiners/AdjoinerGeometry.h"
#include "cadastre_tools/adjoiners/AdjoinerStore.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/coords/Units.h"

#include <array>
#include <optional>

namespace {

// The slot is the code less 52, so code 54 uses slot 2 of five. An empty function marks a code
// without a step. Being a static local, the table is built at first use, even if that happens
// during static initialisation.
std::array<std::function<void(MapWindowContext&)>, moAdjoinerLastStep - moAdjoinerFirstStep + 1>& Steps()
{
    static std::array<std::function<void(MapWindowContext&)>, moAdjoinerLastStep - moAdjoinerFirstStep + 1>
        steps;
    return steps;
}

// The map unit for the call, put back however it ends.
class TMapUnitScope {
public:
    TMapUnitScope(engine::Map& Map, int Unit) : Map_(Map), Saved_(Map.MapUnit()) { Map_.SetMapUnit(Unit); }
    ~TMapUnitScope()
    {
        // An exception leaving a destructor would end the program, so a failed restore is
        // swallowed.
        try {
            Map_.SetMapUnit(Saved_);
        } catch (const std::exception&) {
            // The unit was valid when it was read.
        }
    }
    // A copy would put the unit back a second time, at the end of its own life.
    TMapUnitScope(const TMapUnitScope&) = delete;
    TMapUnitScope& operator=(const TMapUnitScope&) = delete;

private:
    engine::Map& Map_;
    int Saved_;
};

// Forgets the preview even when the layer is missing or the deletion fails, so no later call tries
// the same feature again.
void RemovePreview(engine::Layer* Cosmetic, std::optional<engine::Feature>& Preview)
{
    if (Preview && Cosmetic) {
        try {
            Cosmetic->DeleteFeature(*Preview);
        } catch (const std::exception&) {
            // Already gone with the cosmetic layer.
        }
    }
    Preview.reset();
}

} // namespace

bool SetAdjoinerStep(int Code, std::function<void(MapWindowContext&)> Step)
{
    if (Code < moAdjoinerFirstStep || Code > moAdjoinerLastStep)
        return false;
    Steps()[size_t(Code - moAdjoinerFirstStep)] = std::move(Step);
    return true;
}

void AddAdjoinerBoundarySegment(MapWindowContext& Window)
{
    // The newest point must already be in Points, because the segment grown is the one between its
    // last two.
    GrowAdjoinerStrip(AdjoinerDrawingOf(Window).Points, CadastreSettings.AdjoinBorderType,
                      CadastreSettings.AdjoinBorderHeight, AdjoinerDrawingOf(Window).LeftLine,
                      AdjoinerDrawingOf(Window).RightLine);
}

void ResetAdjoinerCreation(MapWindowContext& Window)
{
    // Only the previews and the waits go; Points and the two edges keep their contents.
    engine::Layer* cosmetic = Window.Map().Layers().Find(CosmeticLayerName);
    RemovePreview(cosmetic, AdjoinerDrawingOf(Window).StripPreview);
    RemovePreview(cosmetic, AdjoinerDrawingOf(Window).LeaderPreview);
    Window.SetWaitingForSelection(false);
    AdjoinerDrawingOf(Window).WaitFirstLeader = false;
    AdjoinerDrawingOf(Window).WaitLastLeader = false;
}

void CreateAdjoiner(MapWindowContext& Window, int Code)
{
    if (Code < moAdjoinerFirstStep || Code > moAdjoinerStore)
        return;
    LastMessage.clear();
    engine::Map& map = Window.Map();
    TAdjoinerStoreResult stored = TAdjoinerStoreResult::Cancelled;
    {
        // Closed last: the unit and the numeric system are back before the update bracket ends.
        std::optional<TLayersUpdateGuard> update;
        NumericCoordSysScope numeric(map);
        TMapUnitScope unit(map, engine::unit::Meter);
        if (!SilentMode)
            update.emplace(Window);
        // The store has to be tested first: 57 - 52 = 5 lies past the table's last slot, 4.
        if (Code == moAdjoinerStore) {
            stored = StoreAdjoiner(Window);
        } else if (const auto& step = Steps()[size_t(Code - moAdjoinerFirstStep)]) {
            step(Window);
        }
        // Done inside the bracket so that removing the previews belongs to the same window update
        // as the store.
        if (Code == moAdjoinerStore && stored != TAdjoinerStoreResult::Cancelled && !SilentMode)
            ResetAdjoinerCreation(Window);
    }
    if (Code != moAdjoinerStore || stored == TAdjoinerStoreResult::Cancelled || SilentMode)
        return;
    // Runs after the bracket has closed, with the map's own unit back. The repaint is sent even if
    // the layer was already visible; without a loaded layer nothing happens.
    if (TMapXLayer* layer = FindLayerByName(Window.LayerRecords(), AdjoinerTableName());
        layer && layer->Layer) {
        if (!layer->Layer->Visible())
            layer->Layer->SetVisible(true);
        Window.SendToMain(WM_LAYER_TREE_REPAINT, 0);
    }
}
