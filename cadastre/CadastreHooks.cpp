#include "cadastre/CadastreHooks.h"

#include "app/mainwindow/MainFormAdapter.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapFormAdapter.h"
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
    MainWindowHooks().CreateCatalogue =
        OnMainForm([](TFormMain& Main) { ACT_CAD_CATALOG_CREATEExecute(Main); });
    MainWindowHooks().CreateRestrictionTables =
        OnMainForm([](TFormMain& Main) { ACT_OGR_CREATEExecute(Main); });
    MainWindowHooks().OpenRequestsBase =
        OnMainForm([](TFormMain& Main) { ACT_GRAD_BAZA_PISMAExecute(Main); });
    TMapWindowHooks& map = MapWindowHooks();
    map.ShowCatalogueLayers = OnMapForm(&ShowCatalogueLayers);
    map.AddObjectToCatalogue = OnMapForm(&AddObjectToCatalogue);
    map.DefineCatalogueObject =
        OnMapForm([](TFormMainMap& Window, int Kind) { DefineCatalogueObject(Window, Kind); });
    map.SaveCurrentParent = OnMapForm(&SaveCurrentParent);
    map.SelectWorkPlot = OnMapForm(&SelectWorkPlot);
    // Both the main window's action and the map window's pop-up command take the selected object.
    map.EditCatalogueObject =
        OnMapForm([](TFormMainMap& Window) { EditCatalogueObject(Window, nullptr, false, true); });
    map.EditCatalogueFeature = OnMapForm(&EditCatalogueObject);
    map.ShowPlotSummary = &ShowPlotSummary;
    map.SetPlotStyles = &SetPlotStyles;
    map.ShowLandUseBalance = &ShowLandUseBalance;
    map.ExtractResidualLandUse = OnMapForm(&ExtractResidualLandUse);
    map.UpdatePlotFromObject =
        OnMapForm([](TFormMainMap& Window, int FromTable) { UpdatePlotFromObject(Window, FromTable != 0); });
    map.NumberBoundaryMarkers = OnMapForm(&NumberBoundaryMarkers);
    map.BeginNumberingForSelection = OnMapForm(&BeginNumberingForSelection);
    map.ContinueNumberingForSelection = OnMapForm(&ContinueNumberingForSelection);
    map.CreateNodeMarksForSelection = OnMapForm(&CreateNodeMarksForSelection);
    map.CreateLengthLabelsForSelection = OnMapForm(&CreateLengthLabelsForSelection);
    map.CreateAreaLabelsForSelection = OnMapForm(&CreateAreaLabelsForSelection);
    map.BuildWorkSet = OnMapForm([](TFormMainMap& Window) { BuildWorkSet(Window); });
    map.SelectWorkSetPlot = OnMapForm(&SelectWorkSetPlot);
    map.CloseWorkSet = OnMapForm(&CloseWorkSet);
    map.RestoreWorkSet = OnMapForm(&RestoreWorkSet);
    map.DeletePlotInfo = OnMapForm(&DeletePlotInfo);
    map.SetNumberingVisibilityForSelection = OnMapForm(&SetNumberingVisibilityForSelection);
    map.ShowNumberingInfo =
        OnMapForm([](TFormMainMap& Window) { ShowNumberingInfo(Window, nullptr, false, true); });
    map.SaveWorkSetToCatalogue = &SaveWorkSetToCatalogue;
}
