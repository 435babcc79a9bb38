/*
 * Connects the table tools to the program by storing their functions in the shared hook sets of
 * the main window and the map window. The windows can then start a tool through its hook without
 * depending on this module. InstallTableTools has to run before those hooks are used.
 */
#include "documents/TableTools.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/tables/PicketFiles.h"

void InstallTableTools()
{
    TMainWindowHooks& main = MainWindowHooks();
    main.NewTable = &NewTableExecute;
    main.MergeTables = &MergeTablesExecute;
    main.ImportShape = &ImportShapeExecute;
    main.ImportMif = &ImportMifExecute;
    main.CoordinateGrid = &CoordinateGridExecute;
    main.SheetGrid = &SheetGridExecute;
    main.GridFromSheets = &GridFromSheetsExecute;
    main.WorldFilesToTab = &WorldFilesToTabExecute;
    // PicketsExecute needs a file kind that the hook does not pass, so each lambda fixes one.
    main.PicketsCsv = [](MainWindowContext& Main) { PicketsExecute(Main, TPicketFileKind::Csv); };
    main.PicketsTxt = [](MainWindowContext& Main) { PicketsExecute(Main, TPicketFileKind::Txt); };
    TMapWindowHooks& map = MapWindowHooks();
    map.ExportShape = &ExportShape;
    map.ExportMif = &ExportMif;
}
