// The import of an old cadastral project ("Импорт из Mapinfo"): the tables a MapInfo workspace opens
// are attached, hidden, to the map for the run, and the objects of the project's index table
// ("регионы_oid") are written into the catalogue open in that map, each with a fresh number from the
// catalogue's counter; everything that went wrong is collected in one report.
//
// Decisions:
// - Numbers come only from IssueObjectNumber (under the counter's lock). Without the layer "cadastre"
//   (or with it opened read-only) no number can be issued: the run ends before anything is attached.
//   A number refused during the run removes the copy just made and ends the run.
// - Every catalogue write goes through one CatalogueRowKeeper: a run that ends on a failure of its
//   own (a number refused, a row of the old tables that cannot be read, the node marks or lengths of a
//   plot that cannot be made, the catalogue's files that cannot be written) puts the catalogue back
//   whole and says so in the report. Failures of one object only skip that object.
// - Aliases and ids read from the old project reach the searches only as bound values.
// - A copy with no area, or whose row cannot be written before it was numbered, is removed again: no
//   catalogue object without its row stays behind. An old obj_id met twice gets a fresh number of its
//   own (the first one stays the one its children link to) and a report entry.
// - An alias under which the window already shows a layer of its own is refused (the run ends):
//   the window's layers are never taken off the map by the import.
// - The old tables are only read; they leave the map again however the run ends.
#pragma once

#include "documents/MapInfoTables.h"

#include <QString>
#include <QStringList>
#include <functional>

class MapLayersHost;

struct TOldImportQuestions {
    // A table of the workspace is missing: the locate form (see ReadMapInfoTables).
    MapInfoMissingTable Missing;
    // "Выбрать таблицу с ...": the strip table and the distance table among Aliases (the workspace's
    // aliases in order), proposed in Strip and Distance; false when the user cancelled.
    std::function<bool(const QStringList& Aliases, QString& Strip, QString& Distance)> ChooseTables;
};

// Runs the import of the project WorkspaceFile into the catalogue of Layers. Returns the report, ""
// when nothing is to be reported (a clean run, or one the user stopped).
QString ImportOldProject(MapLayersHost& Layers, const QString& WorkspaceFile,
                         const TOldImportQuestions& Questions);

// The first alias beginning (in any case) with Prefix ("м_" strips, "д_" distances); "" when none.
QString ProposedOldTable(const QStringList& Aliases, const QString& Prefix);
