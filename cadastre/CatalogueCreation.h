// Creating an empty cadastral catalogue: the nine tables of CatalogueTables made in one folder and
// the catalogue opened in a map window ("Создать каталог").
//
// Decisions:
// - A catalogue is never replaced silently: when the folder already holds any of the nine tables,
//   the user confirms (unless the dialog's own check just asked about that very file).
// - All or nothing: the tables are made in a staging folder inside the target folder and renamed
//   into place only when all nine exist, as one journaled replacement of the nine
//   (engine::TableReplacement): the tables they replace are kept aside until the last rename
//   succeeded and put back on any failure. After a kill or a power loss the next open of any of
//   the tables (or the next creation) completes or rolls back all of them, so the folder holds the
//   whole old catalogue or the whole new one; only a reader that bypasses the engine could see the
//   mix before that open. No temporary file stays behind.
// - Every table announced with WM_MAIN_WATCH_TABLES 0 gets its 1, also after a failure; then the
//   windows learn of the new tables through WM_TABLE_FILE_REWRITTEN (after the markers are gone,
//   since a marker tells readers that a write is in progress), and the in-place cadastre layers of
//   every map window are read again.
#pragma once

#include "engine/Fields.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;
class MainWindowContext;
struct mxProjection;

// The handler of ACT_CAD_CATALOG_CREATE (installed in MainWindowHooks().CreateCatalogue).
void ACT_CAD_CATALOG_CREATEExecute(MainWindowContext& Main);

// Makes the nine empty tables in Folder in Projection, replacing those there as a whole. Main (may
// be nullptr) receives the table messages. False after the error box; Folder is then unchanged.
bool CreateCatalogueTables(QWidget* Main, const QString& Folder, const mxProjection& Projection);

// One table of a set made by CreateTableSet: its file title and its fields.
struct TNewTableSpec {
    QString Name;
    engine::Fields Fields;
};
// Makes the tables in Folder in Projection as the catalogue's are made (all or nothing, existing
// tables replaced as a whole, every watch announcement released). Operation names the failure box;
// Staged (may be empty) runs after each table is made in the staging folder, with its index.
bool CreateTableSet(QWidget* Main, const QString& Folder, const mxProjection& Projection,
                    const QList<TNewTableSpec>& Tables, const QString& Operation,
                    const std::function<void(int)>& Staged);

// The canonical path of an existing file, else its absolute path.
QString CanonicalOrAbsolute(const QString& Path);

// Called after each table is made in the staging folder, with its index 0..8 (tests throw from it).
extern void (*CatalogueTableStagedHook)(int Index);
