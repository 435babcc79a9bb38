// The import of an old cadastral project ("Импорт из Mapinfo"): the tables a MapInfo workspace opens
// are attached, hidden, to the map for the run; the objects of the project's index table
// ("регионы_oid") are written into the catalogue open in that map, each with a fresh number from the
// catalogue's counter, then the adjoining owners ("смежники_pxy" with their strips) and the numbered
// points ("точки_pxy") of the objects transferred, and the node marks and side lengths of the new
// plots; everything that went wrong is collected in one report.
//
// Decisions:
// - Numbers come only from the counter under its lock: reserved in blocks (ReserveObjectNumbers) and
//   given in the order the objects and owners are numbered; the unused end of the last block is given
//   back at the close when no colleague took a number since (ReturnObjectNumbers), so the counter ends
//   at the last number given. Without the layer "cadastre" (or with it opened read-only) no number can
//   be had: the run ends before anything is attached. A block refused during the run (the counter's
//   lock kept by a colleague) removes the copy just made and ends the run.
// - Every catalogue write goes through one CatalogueRowKeeper: a run that ends on a failure of its
//   own (a number refused, a row of the old tables that cannot be read, the node marks or lengths of a
//   plot that cannot be made, the catalogue's files that cannot be written) puts the catalogue back
//   whole, node marks and lengths of the new plots included, and says so in the report. Failures of
//   one object, owner or object's numbering only skip it.
// - Aliases read from the old project reach the index search only as bound values; the rows of the
//   adjoiners and numbered points of the transferred objects are picked in one pass over each table
//   (the same rows, in stored order, as a search by their ids), never through query text.
// - A copy with no area is removed again: no catalogue object without its row stays behind. An old
//   obj_id met twice gets a fresh number of its own (the first one stays the one its children link
//   to) and a report entry.
// - An owner whose strip copy has too few nodes for a row (second letter and leader: four, name:
//   three) gets that row's entry "Недостаточно узлов границы смежника." and its other rows.
// - Coordinates are compared as texts: cut to four decimals, then written with CoordPrecision
//   decimals (NumberedPointCoordText); "10.00" is no vertex while the precision is 3.
// - An alias under which the window already shows a layer of its own is refused (the run ends):
//   the window's layers are never taken off the map by the import.
// - The old tables are only read; they leave the map again however the run ends.
#pragma once

#include "documents/MapInfoTables.h"

#include <QString>
#include <QStringList>
#include <functional>

class MapLayersHost;
class MapViewControl;

struct TOldImportQuestions {
    // A table of the workspace is missing: the locate form (see ReadMapInfoTables).
    MapInfoMissingTable Missing;
    // "Выбрать таблицу с ...": the strip table and the distance table among Aliases (the workspace's
    // aliases in order), proposed in Strip and Distance; false when the user cancelled.
    std::function<bool(const QStringList& Aliases, QString& Strip, QString& Distance)> ChooseTables;
};

// Runs the import of the project WorkspaceFile into the catalogue of Layers. View, the window's view
// when there is one, is zoomed to 1:5 once the counter is found, before the project is read (the new
// objects are shown at the end). Returns the report, "" when nothing is to be reported (a clean run,
// or one the user stopped).
QString ImportOldProject(MapLayersHost& Layers, const QString& WorkspaceFile,
                         const TOldImportQuestions& Questions, MapViewControl* View = nullptr);

// The first alias beginning (in any case) with Prefix ("м_" strips, "д_" distances); "" when none.
QString ProposedOldTable(const QStringList& Aliases, const QString& Prefix);
