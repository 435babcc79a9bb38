#include "documents/FinishingRoutines.h"

#include "app/mainwindow/MainFormAdapter.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "documents/LegendBuilder.h"
#include "documents/TFormLabelCustomize.h"
#include "documents/TFormSelectLayer.h"
#include "documents/TFormStylesWnd.h"
#include "documents/TFormThemeAdd.h"
#include "documents/TFormThemeModify.h"

void InstallFinishingRoutines()
{
    MainWindowHooks().CreateStylesWindow = OnMainForm(&CreateStylesWindow);
    TMapWindowHooks& hooks = MapWindowHooks();
    hooks.CreateThematicMap = &CreateThematicMap;
    hooks.ModifyThematicMap = &ModifyThematicMap;
    hooks.CreateLegend = &CreateLegend;
    hooks.EditLabel = OnMapForm(&EditLabel);
    hooks.ChooseObjectAtPoint = &ChooseObjectAtPoint;
}
