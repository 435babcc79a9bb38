/*
 * Finds the five working-set layers of a map by name once and answers from the pointers kept, so a
 * TWorkSetLayers is good only while the host's layer records stay in place. A layer that is
 * missing gives empty lists or nullptr instead of a failure.
 */
#include "templates/evaluators/WorkSetLayers.h"

#include "cadastre/CatalogueQueries.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"

TWorkSetLayers TWorkSetLayers::Of(MapLayersHost& Host)
{
    TWorkSetLayers w;
    w.Host = &Host;
    auto find = [&](const char* Name) {
        TMapXLayer* l = FindLayerByName(Host.LayerRecords(), QLatin1String(Name));
        // A record without its engine layer counts as missing, so AllPlots can use Plots->Layer
        // after testing Plots alone.
        return l && l->Layer ? l : nullptr;
    };
    w.Plots = find("dilanka");
    w.LandUses = find("ugodie");
    w.Restrictions = find("ogranichenie");
    w.Adjoiners = find("smezhiniki");
    w.Points = find("tohki");
    return w;
}

engine::Features TWorkSetLayers::AllPlots() const
{
    return Plots ? Plots->Layer->AllFeatures() : engine::Features();
}

const engine::Dataset* TWorkSetLayers::PlotData() const
{
    return LayerData(Plots);
}

engine::Features TWorkSetLayers::Children(const engine::Feature& Plot, TMapXLayer& Child) const
{
    engine::Features found;
    const engine::Dataset* plots = PlotData();
    // Without plot data there is nothing to match children against, so the list stays empty.
    if (!Host || !plots)
        return found;
    FindChildObjects(Plot, *plots, found, Child);
    return found;
}

const engine::Dataset* LayerData(const TMapXLayer* Layer)
{
    return Layer && Layer->Layer ? Layer->GetDataset() : nullptr;
}
