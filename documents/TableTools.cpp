#include "documents/TableTools.h"

#include "app/mainwindow/MainWindowHooks.h"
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
    main.PicketsCsv = [](TFormMain& Main) { PicketsExecute(Main, TPicketFileKind::Csv); };
    main.PicketsTxt = [](TFormMain& Main) { PicketsExecute(Main, TPicketFileKind::Txt); };
    TMapWindowHooks& map = MapWindowHooks();
    map.ExportShape = &ExportShape;
    map.ExportMif = &ExportMif;
}
