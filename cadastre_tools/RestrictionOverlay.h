// "Наложить зоны ограничений": the overlap of the plot selected in the catalogue with every zone of
// the open zone layers ("зона_" + a zone kind's line table) becomes a restriction of that plot, a
// row of ogranichenie_cdb carrying the zone's document attributes.
//
// Decisions:
// - Pieces are collected before anything is written: kind by kind in the order of ZoneLayerNames
//   (power lines first), then in the zone layer's stored order, whatever the layers' order in the
//   window; obj_id values rise in that order. Touching counts as meeting; an overlap of
//   0.000001 m² or less is no piece. A zone of several parts gives one piece holding them all.
// - The pieces' numbers are taken from the catalogue's counter under one lock before any row is
//   written, one number a piece in the order of the pieces. A piece is written all or nothing: its
//   object is added with its values in one write; when the write fails the object is removed again
//   and its number stays unused. The other pieces are still written, and the end message says how
//   many failed. The restriction table's files are written once, after the last piece.
// - The plot's obj_id is bound in the search for existing restrictions, never pasted into it.
// - A window without dilanka_cdb or ogranichenie_cdb is told so ("Слой: ... не загружен.").
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class MapLayersHost;
class TMapXLayer;

namespace engine {
class Dataset;
class Feature;
class Map;
} // namespace engine

// Takes Count consecutive numbers of the catalogue's object counter, the first in First; false when
// none were taken.
using TObjectNumberIssuer = std::function<bool(int Count, int& First)>;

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

// The values a restriction row takes beside obj_id, parent_id, obj_sq and obj_perim: field and text
// (an empty text is written as a blank).
using TRestrictionValues = QList<QPair<QString, QString>>;

// One piece: Overlap (not in any layer yet) as the new object Number of Restrictions, outlined in
// pattern 4 without fill, with PlotId as parent_id and Values. True when the row was written; false
// when it was not (nothing of it stays).
bool AddRestrictionPiece(engine::Map& Map, const engine::Feature& Overlap, TMapXLayer& Restrictions,
                         const QString& PlotId, int Number, const TRestrictionValues& Values);

// One piece: Overlap (not in any layer yet) as the new object Number of Restrictions with the six
// fields of Zone's row in ZoneDataset and PlotId as parent_id. True when the row was written; false
// when it was not (nothing of it stays).
bool CopyZoneToRestriction(engine::Map& Map, const engine::Feature& Overlap, const engine::Feature& Zone,
                           const engine::Dataset* ZoneDataset, TMapXLayer& Restrictions,
                           const QString& PlotId, int Number);

// The command of ACT_CAD_OBM_ADD on a map window.
void OverlayRestrictionZones(MapLayersHost& Layers);
