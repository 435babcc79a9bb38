/*
 * Connects the cadastral commands to the two hook tables through which the main window and the map
 * windows call them, so that those windows need not include the headers of this folder. Most hooks
 * take the routine's address directly. A lambda stands where the hook passes fewer arguments than
 * the routine takes or passes them in another type.
 */
#include "cadastre/CadastreHooks.h"

#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "cadastre/BoundaryMarkers.h"
#include "cadastre/CatalogueCreation.h"
#include "cadastre/CatalogueEntry.h"
#include "cadastre/CatalogueLayerVisibility.h"
#include "cadastre/CatalogueObjectInfo.h"
#include "cadastre/NumberingVisibility.h"
#include "cadastre/PlotAnnotations.h"
#include "cadastre/PlotDeletion.h"
#include "cadastre/PlotStyles.h"
#include "cadastre/PlotSummary.h"
#include "cadastre/PlotUpdate.h"
#include "cadastre/PointNumbering.h"
#include "cadastre/ResidualLandUse.h"
#include "cadastre/RestrictionTables.h"
#include "cadastre/WorkSet.h"
#include "cadastre/WorkSetSave.h"

void InstallCadastreHooks()
{
    MainWindowHooks().CreateCatalogue = &ACT_CAD_CATALOG_CREATEExecute;
    MainWindowHooks().CreateRestrictionTables = &ACT_OGR_CREATEExecute;
    MainWindowHooks().OpenRequestsBase = &ACT_GRAD_BAZA_PISMAExecute;
    // A reference to the shared table: the assignments below have to reach the object the map
    // windows read, which a copy would not do.
    TMapWindowHooks& map = MapWindowHooks();
    map.ShowCatalogueLayers = &ShowCatalogueLayers;
    map.AddObjectToCatalogue = &AddObjectToCatalogue;
    map.DefineCatalogueObject = [](MapWindowContext& Window, int Kind) {
        DefineCatalogueObject(Window, Kind);
    };
    map.SaveCurrentParent = &SaveCurrentParent;
    map.SelectWorkPlot = &SelectWorkPlot;
    // Both the main window's action and the map window's pop-up command take the selected object.
    map.EditCatalogueObject = [](MapWindowContext& Window) {
        EditCatalogueObject(Window, nullptr, false, true);
    };
    // The same routine as in the hook above, but here the caller supplies the arguments that the
    // lambda fixes as nullptr, false and true. A change to the parameters of EditCatalogueObject
    // touches both hooks.
    map.EditCatalogueFeature = &EditCatalogueObject;
    map.ShowPlotSummary = &ShowPlotSummary;
    map.SetPlotStyles = &SetPlotStyles;
    map.ShowLandUseBalance = &ShowLandUseBalance;
    map.ExtractResidualLandUse = &ExtractResidualLandUse;
    // The hook carries an int while the routine takes a bool: 0 becomes false, and 1 or 2 becomes
    // true.
    map.UpdatePlotFromObject = [](MapWindowContext& Window, int FromTable) {
        UpdatePlotFromObject(Window, FromTable != 0);
    };
    map.NumberBoundaryMarkers = &NumberBoundaryMarkers;
    map.BeginNumberingForSelection = &BeginNumberingForSelection;
    map.ContinueNumberingForSelection = &ContinueNumberingForSelection;
    map.CreateNodeMarksForSelection = &CreateNodeMarksForSelection;
    map.CreateLengthLabelsForSelection = &CreateLengthLabelsForSelection;
    map.CreateAreaLabelsForSelection = &CreateAreaLabelsForSelection;
    map.BuildWorkSet = [](MapWindowContext& Window) { BuildWorkSet(Window); };
    map.SelectWorkSetPlot = &SelectWorkSetPlot;
    map.CloseWorkSet = &CloseWorkSet;
    map.RestoreWorkSet = &RestoreWorkSet;
    map.DeletePlotInfo = &DeletePlotInfo;
    map.SetNumberingVisibilityForSelection = &SetNumberingVisibilityForSelection;
    // Fixes the same three arguments as EditCatalogueObject above, leaving the window as the
    // hook's one parameter.
    map.ShowNumberingInfo = [](MapWindowContext& Window) { ShowNumberingInfo(Window, nullptr, false, true); };
    map.SaveWorkSetToCatalogue = &SaveWorkSetToCatalogue;
}
