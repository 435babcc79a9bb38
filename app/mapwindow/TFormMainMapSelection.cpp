// The selection commands of the map window: select all, clear, invert and show the selection on
// one layer, on a list of layers or on every layer, and the layer panel's commands on top of them.
//
// Decisions:
// - Only visible selectable layers take part; clearing every layer is the one exception, since a
//   hidden layer's selection would otherwise stay invisible but still count for the commands.
// - Showing the selection of several layers shows the union of their extents; under the zoom
//   lock the map is only centred on its middle. With nothing selected the view and the
//   previous-view memory stay as they were.
#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "core/layers/MapViewRoutines.h"
#include "core/layers/MapXLayer.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/geometry/Rectangle.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace {

void Merge(std::optional<engine::Rectangle>& Union, const engine::Rectangle& Next)
{
    if (!Union) {
        Union = Next;
        return;
    }
    Union->XMin = std::min(Union->XMin, Next.XMin);
    Union->YMin = std::min(Union->YMin, Next.YMin);
    Union->XMax = std::max(Union->XMax, Next.XMax);
    Union->YMax = std::max(Union->YMax, Next.YMax);
}

} // namespace

void TFormMainMap::LayerSelectionCommand(int Command, TMapXLayer* Layer)
{
    if (!IsSelectableVisibleLayer(Layer) || !Layer->Layer)
        return;
    engine::Layer& layer = *Layer->Layer;
    engine::Selection& selection = layer.Selection();
    switch (Command) {
    case 1:
        selection.SelectAll();
        break;
    case 2:
        selection.ClearSelection();
        break;
    case 3:
        try {
            engine::Features all = layer.AllFeatures();
            all.Remove(selection.Clone());
            selection.Replace(all);
        } catch (const std::exception&) {
            selection.ClearSelection();
        }
        break;
    case 4: {
        const engine::Features selected = selection.Clone();
        if (selected.Count() == 0)
            break;
        SavePreviousView();
        if (FLockedScale != -1)
            CenterMapOnRect(Map(), selected.Bounds());
        else
            ZoomToRect(Map(), selected.Bounds());
        break;
    }
    default:
        break;
    }
}

void TFormMainMap::SelectionCommand(int Command, TMapXLayer* Layer, const QList<TMapXLayer*>* Layers)
{
    if (Command >= 1 && Command <= 4) {
        TMapUpdateGuard bracket(*this);
        QList<TMapXLayer*> targets;
        if (Layer) {
            targets << Layer;
        } else if (Layers) {
            targets = *Layers;
        } else {
            for (const auto& layer : Map().Layers())
                if (TMapXLayer* rec = FindLayerByName(FLayers, layer->Name()))
                    targets << rec;
        }
        if (Command == 2 && !Layer && !Layers) {
            Map().Layers().ClearSelection();
        } else if (Command != 4 || Layer) {
            for (TMapXLayer* rec : targets)
                LayerSelectionCommand(Command, rec);
        } else {
            std::optional<engine::Rectangle> extent;
            for (TMapXLayer* rec : targets) {
                if (!IsSelectableVisibleLayer(rec) || !rec->Layer)
                    continue;
                TLayerAccess access(*rec->Layer, 0);
                const engine::Features selected = rec->Layer->Selection().Clone();
                if (selected.Count() == 0)
                    continue;
                try {
                    Merge(extent, selected.Bounds());
                } catch (const std::exception&) {
                    // This layer's extent is left out; the others still count.
                }
            }
            if (extent) {
                SavePreviousView();
                if (FLockedScale != -1)
                    CenterMapOnRect(Map(), *extent);
                else
                    ZoomToRect(Map(), *extent);
            }
        }
        bracket.Finish();
    }
    UpdateSelectionInfo(false);
}

bool TFormMainMap::LayerFrameSelection(const QList<TMapXLayer*>& Layers, int Command)
{
    SelectionCommand(Command, nullptr, &Layers);
    return true;
}
