// The working set of a map's layers as the template evaluators read it: the layers "dilanka" (plots),
// "ugodie" (land uses), "ogranichenie" (restrictions), "smezhiniki" (adjoiner parts) and "tohki"
// (numbered points) with their datasets, the plots in their order and the children of a plot.
#pragma once

#include "engine/Features.h"

#include <QString>

class MapLayersHost;
class TMapXLayer;
namespace engine {
class Dataset;
}

struct TWorkSetLayers {
    MapLayersHost* Host = nullptr;
    TMapXLayer* Plots = nullptr;
    TMapXLayer* LandUses = nullptr;
    TMapXLayer* Restrictions = nullptr;
    TMapXLayer* Adjoiners = nullptr;
    TMapXLayer* Points = nullptr;

    // The working-set layers of Host (those it lacks stay nil).
    static TWorkSetLayers Of(MapLayersHost& Host);
    // Every plot, in the layer's order (none without the plot layer).
    engine::Features AllPlots() const;
    const engine::Dataset* PlotData() const;
    // The objects of Child whose parent_id is the plot's obj_id, in the layer's order.
    engine::Features Children(const engine::Feature& Plot, TMapXLayer& Child) const;
};

// The layer's dataset when the record, its layer and its dataset are there; nullptr otherwise.
const engine::Dataset* LayerData(const TMapXLayer* Layer);
