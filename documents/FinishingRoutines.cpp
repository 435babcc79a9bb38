/*
 * Puts the finishing tools into one hook of the main window and five of the map window. Both
 * tables are shared, so a later assignment to the same hook replaces the function set here.
 */
#include "documents/FinishingRoutines.h"

#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "documents/LegendBuilder.h"
#include "documents/TFormLabelCustomize.h"
#include "documents/TFormSelectLayer.h"
#include "documents/TFormStylesWnd.h"
#include "documents/TFormThemeAdd.h"
#include "documents/TFormThemeModify.h"

void InstallFinishingRoutines()
{
    MainWindowHooks().CreateStylesWindow = &CreateStylesWindow;
    TMapWindowHooks& hooks = MapWindowHooks();
    hooks.CreateThematicMap = &CreateThematicMap;
    hooks.ModifyThematicMap = &ModifyThematicMap;
    hooks.CreateLegend = &CreateLegend;
    hooks.EditLabel = &EditLabel;
    hooks.ChooseObjectAtPoint = &ChooseObjectAtPoint;
}
