/*
 * Connects the document commands to the map window by storing functions in its hook table, and
 * puts a table window creator into the child window factory. Most hooks take a function directly,
 * while opening a layer's table goes through a lambda that finds the main window first. Two
 * further installers run at the end. A command has to be installed here before its hook can reach
 * it.
 */
#include "documents/DocumentRoutines.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "documents/FinishingRoutines.h"
#include "documents/MapInfoWorkspaceReader.h"
#include "documents/OverlapSearch.h"
#include "documents/RasterTransparencyCommand.h"
#include "documents/TFormCreatePointsViaXY.h"
#include "documents/TFormCreateTextsViaCaption.h"
#include "documents/TFormFindRec.h"
#include "documents/TFormFindReplaceTable.h"
#include "documents/TFormMainTable.h"
#include "documents/TFormQueryTable.h"
#include "documents/TFormSelectByStyle.h"
#include "documents/TFormTopoFillBySymbols.h"
#include "documents/TFormUpdateTable.h"
#include "documents/TableTools.h"
#include "documents/WorkspaceReader.h"
#include "documents/WorkspaceWriter.h"

void InstallDocumentRoutines()
{
    // Held by reference, so the assignments below change the shared table and not a copy.
    TMapWindowHooks& hooks = MapWindowHooks();
    hooks.OpenWorkspace = &OpenWorkspace;
    hooks.OpenMapInfoWorkspace = &OpenMapInfoWorkspace;
    hooks.WriteWorkspace = &WriteWorkspace;
    hooks.RunQuery = &RunQuery;
    hooks.UpdateColumn = &UpdateColumn;
    hooks.SelectByStyle = &SelectByStyle;
    hooks.FindAndReplace = &FindAndReplace;
    hooks.FindRecords = &FindRecords;
    hooks.CreatePointsFromColumns = &CreatePointsFromColumns;
    hooks.CreateTextsFromColumn = &CreateTextsFromColumn;
    hooks.FindIntersections = &FindIntersections;
    hooks.FillWithSymbols = &FillWithSymbols;
    hooks.SetRasterTransparency = &SetRasterTransparency;
    // The layer panel's "table" command: a table window on the layer in the window's main window.
    hooks.OpenLayerTable = OnMapForm([](TFormMainMap& Map, TMapXLayer* Layer) {
        // Without a TFormMain behind the map, or without a layer, nothing is opened and the hook
        // returns false.
        auto* main = qobject_cast<TFormMain*>(Map.FMainForm);
        if (!main || !Layer)
            return false;
        TFormMainTable* table = TFormMainTable::Create(main, &Map, Layer, true);
        if (!table)
            return false;
        // Reached only with a window that was really created; a null from Create has already
        // returned false.
        main->AddChildWindow(table);
        return true;
    });

    // The current factory is copied, one creator is replaced and the whole is installed again, so
    // the other creators keep their present values.
    ChildWindowFactory factory = CurrentChildWindowFactory();
    factory.CreateTableWindow = [](TFormMain* Main, MapWindowHost* Map,
                                   TMapXLayer* Layer) -> TableWindowHost* {
        // Unlike the hook above, this hands the new window to the caller without adding it to
        // Main. The cast gives null when Map is null or not a TFormMainMap, and Create then
        // receives that null.
        return TFormMainTable::Create(Main, dynamic_cast<TFormMainMap*>(Map), Layer, false);
    };
    InstallChildWindowFactory(factory);
    InstallFinishingRoutines();
    InstallTableTools();
}
