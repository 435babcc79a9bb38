// Deleting selected catalogue plots, or chosen kinds of their drawing and dependent data, from
// every catalogue table ("Удалить информацию об участке (или оформления)").
//
// Decisions:
// - All or nothing: the rows to delete are found in every table first (a search failure deletes
//   nothing); they are then deleted through a CatalogueRowKeeper, and an engine error shows its
//   error box and puts back every row this run deleted (values and style).
// - Plot and quarter ids reach the searches only as bound values (BuildOrCondition).
// - Only the catalogue tables are worked on: refused while the working set is open (its layer
//   "dilanka" or plots for printing in PrintPlots()).
#pragma once

#include <QString>
#include <QStringList>

class MapLayersHost;
class MapWindowContext;
class TFormCadDeleteDilInfo;

// What to delete, as the deletion choice gives it.
struct TPlotDeletionFlags {
    bool Plot = false;
    bool Quarter = false;
    bool LandUses = false;
    bool Numbering = false;
    bool Nodes = false;
    bool Adjoiners = false;
    bool Lengths = false;
    bool Restrictions = false;
};

// The flags of a closed deletion choice: full deletion takes everything (the quarter only with
// "и данные о квартале"), custom deletion exactly the boxes checked.
TPlotDeletionFlags DeletionFlags(const TFormCadDeleteDilInfo& Dialog);

// The action's handler: checks the selection on "dilanka_cdb" and deletes within one update bracket.
void DeletePlotInfo(MapWindowContext& Window);
// Deletes what Flags name for the plots PlotIds from the catalogue tables of Layers; true when the
// deletion ran to its end, false when "dilanka_cdb" is not open or an engine error stopped it (the
// user was told, every row put back).
bool DeletePlotsWithDependents(MapLayersHost& Layers, const QStringList& PlotIds,
                               const TPlotDeletionFlags& Flags);
