// The working set of a map window: the plots chosen for printing copied with everything that
// belongs to them into memory layers named like the catalogue tables without "_cdb" ("dilanka" ...),
// chosen in "База участков", for one selected plot, closed, and rebuilt from a workspace.
//
// Decisions:
// - Plot and quarter ids are integer texts (IsIntegerText); any other item (a workspace file is
//   outside input) is dropped and never reaches a search, which gets the ids as bound values.
// - Building is all or nothing: when one working layer cannot be made, the error box is shown, the
//   working layers made in that call are closed again, PrintPlots() is emptied and the catalogue
//   layers are shown.
// - Rows copied: kvartal_cdb by obj_id in QuarterIds, dilanka_cdb by obj_id in PlotIds, ugodie_cdb,
//   ogranichenie_cdb and smezhiniki_cdb by parent_id in PlotIds, tohki_cdb, uzly_cdb and dliny_cdb
//   by parent_id among the obj_id of the quarters, land uses and plots copied (never "0").
#pragma once

#include <QString>
#include <QStringList>

class MapWindowContext;

// The catalogue tables in the order they are copied; OwnerIds is complete before the last three.
extern const QStringList WorkSetCopyOrder;

// Copies the rows of PlotIds and QuarterIds into the eight working layers above the topmost
// catalogue layer (from the top dliny, uzly, tohki, dilanka, ogranichenie, ugodie, smezhiniki,
// kvartal) and appends PlotIds to PrintPlots(). False after the error box; nothing is left made.
bool CreateWorkSetLayers(MapWindowContext& Window, const QStringList& PlotIds, const QStringList& QuarterIds);
// "База участков": the plots of dilanka_cdb in the plot chooser, ticked as PrintPlots(); "Выбрать"
// builds the working set of the ticked plots, "Очистить" closes it.
void BuildWorkSet(MapWindowContext& Window);
// Closes the working set and, for a non-empty PlotIds, builds it anew; then hides the catalogue
// layers while a working set is open and shows them otherwise.
void BuildWorkSet(MapWindowContext& Window, const QStringList& PlotIds, const QStringList& QuarterIds);
// "Выбрать участок для печати": the working set of the plot selected on dilanka_cdb.
void SelectWorkSetPlot(MapWindowContext& Window);
// "Очистить участок для печати": after the question, the working set is closed.
void CloseWorkSet(MapWindowContext& Window);
// The working set of a workspace's "/CADASTRE Params=" value (five fields at ";": quarter ids,
// plot ids, then numbering, adjoiner-letter and length-label states as "key-state" items at ",").
// The map's numeric coordinate system is the same afterwards. True when the working set was built
// and every saved label state applied.
bool RestoreWorkSet(MapWindowContext& Window, const QString& Params);
