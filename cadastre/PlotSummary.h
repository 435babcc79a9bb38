// Two read-only reports on catalogue plots of the catalogue tables or of the working set: the
// summary of what belongs to one plot, and the balance of the land-use areas of selected plots.
//
// Decisions:
// - Both set CatalogueSuffix from the selection layer ("_cdb" for a catalogue table, "" for the
//   working set) and leave it so.
// - Plot ids reach the searches only as bound values of the condition.
// - Balance areas come from the geometry in hectares, never from obj_sq.
#pragma once

class MapLayersHost;

// "Сводная информация об участке": the information box about the first selected plot.
void ShowPlotSummary(MapLayersHost& Layers);
// "Баланс угодий": the text viewer "Баланс площадей" with a block per selected plot.
void ShowLandUseBalance(MapLayersHost& Layers);
