#include "documents/TableTools.h"

#include "app/mainwindow/MainFormAdapter.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/tables/PicketFiles.h"

void InstallTableTools()
{
    TMainWindowHooks& main = MainWindowHooks();
    main.NewTable = OnMainForm(&NewTableExecute);
    main.MergeTables = OnMainForm(&MergeTablesExecute);
    main.ImportShape = OnMainForm(&ImportShapeExecute);
    main.ImportMif = OnMainForm(&ImportMifExecute);
    main.CoordinateGrid = OnMainForm(&CoordinateGridExecute);
    main.SheetGrid = OnMainForm(&SheetGridExecute);
    main.GridFromSheets = OnMainForm(&GridFromSheetsExecute);
    main.WorldFilesToTab = OnMainForm(&WorldFilesToTabExecute);
    main.PicketsCsv = OnMainForm([](TFormMain& Main) { PicketsExecute(Main, TPicketFileKind::Csv); });
    main.PicketsTxt = OnMainForm([](TFormMain& Main) { PicketsExecute(Main, TPicketFileKind::Txt); });
    TMapWindowHooks& map = MapWindowHooks();
    map.ExportShape = OnMapForm(&ExportShape);
    map.ExportMif = OnMapForm(&ExportMif);
}
