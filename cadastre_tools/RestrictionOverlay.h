// "Наложить зоны ограничений": the overlap of the plot selected in the catalogue with every zone of
// the open zone layers ("зона_" + a zone kind's line table) becomes a restriction of that plot, a
// row of ogranichenie_cdb carrying the zone's document attributes.
//
// Decisions:
// - Pieces are collected before anything is written: kind by kind in the order of ZoneLayerNames
//   (power lines first), then in the zone layer's stored order, whatever the layers' order in the
//   window; obj_id values rise in that order. Touching counts as meeting; an overlap of
//   0.000001 m² or less is no piece. A zone of several parts gives one piece holding them all.
// - A piece is written all or nothing: its number is issued first (the catalogue's counter), then
//   its object is added with its values in one write; when the write fails the object is removed
//   again and its number stays unused. The other pieces are still written, and the end message
//   says how many failed.
// - The plot's obj_id is bound in the search for existing restrictions, never pasted into it.
// - A window without dilanka_cdb or ogranichenie_cdb is told so ("Слой: ... не загружен.").
#pragma once

#include <QString>
#include <functional>

class MapLayersHost;
class TFormMainMap;
class TMapXLayer;

namespace engine {
class Dataset;
class Feature;
class Map;
} // namespace engine

// Gives the next number of the catalogue's object counter; false when none was issued.
using TObjectNumberIssuer = std::function<bool(int& Number)>;

// What one run did: rows written and pieces that failed.
struct TOverlayOutcome {
    int Written = 0;
    int Failed = 0;
};

// The overlay on the layers of a map: SelectionLayer is the name of the layer holding the
// selection ("(нет)" or empty for none). Every outcome is shown to the user; the counts are
// returned for callers that go on.
TOverlayOutcome OverlayZonesOnPlot(MapLayersHost& Layers, const QString& SelectionLayer,
                                   const TObjectNumberIssuer& IssueNumber);

// One piece: Overlap (not in any layer yet) as a new object of Restrictions with the six fields of
// Zone's row in ZoneDataset and PlotId as parent_id. True when the row was written; false when it
// was not (nothing of it stays).
bool CopyZoneToRestriction(engine::Map& Map, const engine::Feature& Overlap, const engine::Feature& Zone,
                           const engine::Dataset* ZoneDataset, TMapXLayer& Restrictions,
                           const QString& PlotId, const TObjectNumberIssuer& IssueNumber);

// The command of ACT_CAD_OBM_ADD on a map window.
void OverlayRestrictionZones(TFormMainMap& Window);
