/*
 * Fills the function tables through which the catalogue dialogs, the main window and the map
 * windows reach the cadastral tools. Each slot gets a plain function, or a lambda where the slot's
 * signature differs from the tool's. A call made through a table before the installation has run
 * does not reach these tools. The two dialog wrappers share one rule: the caller's value changes
 * only when the dialog is accepted.
 */
#include "cadastre_tools/CadastreToolsHooks.h"

#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "cadastre/CadastreToolDialogs.h"
#include "cadastre_tools/BatchEntry.h"
#include "cadastre_tools/PowerLine.h"
#include "cadastre_tools/RestrictionOverlay.h"
#include "cadastre_tools/TFormCadAuto.h"
#include "cadastre_tools/TFormCadNewOgranichenie.h"
#include "cadastre_tools/TFormCadSettings.h"
#include "cadastre_tools/TFormCadStyle.h"
#include "cadastre_tools/TFormCadUserOgranichenie.h"
#include "cadastre_tools/adjoiners/AdjoinerCommands.h"
#include "cadastre_tools/adjoiners/AdjoinerCreation.h"
#include "cadastre_tools/adjoiners/AdjoinerInteractive.h"
#include "cadastre_tools/adjoiners/AdjoinerRepair.h"
#include "cadastre_tools/adjoiners/TFormAdjoinEdit.h"
#include "core/base/Messages.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>

namespace {

// "Отменить" or a closed window; any other result accepts.
bool Cancelled(int Result)
{
    return Result == QDialog::Rejected || Result == mrCancel;
}

// Choice is both the starting value and the result. The dialog works through SetChoice and
// Choice(), and the result is copied back only after the cancel test, so false means the caller's
// tables are as they were.
bool EditZoneTables(TZoneTablesChoice& Choice)
{
    TFormCadNewOgranichenie dialog(QApplication::activeWindow());
    dialog.SetChoice(Choice);
    if (Cancelled(engine::RunDialog(dialog)))
        return false;
    Choice = dialog.Choice();
    return true;
}

// Follows the same contract as EditZoneTables: Slots is replaced as a whole on acceptance and left
// alone otherwise.
bool EditPlotStyles(TPlotStyleSlots& Slots)
{
    TFormCadStyle dialog(QApplication::activeWindow());
    dialog.SetSlots(Slots);
    if (Cancelled(engine::RunDialog(dialog)))
        return false;
    Slots = dialog.Slots();
    return true;
}

} // namespace

void InstallCadastreToolsHooks()
{
    CadastreToolDialogs().EditZoneTables = &EditZoneTables;
    CadastreToolDialogs().EditPlotStyles = &EditPlotStyles;
    MainWindowHooks().EditCadastreSettings = [] { EditCadastreSettings(QApplication::activeWindow()); };
    // The cast gives the lambda the base pointer as its return type, so the hook's users need to
    // know only QDialog.
    MainWindowHooks().CreateZoneDialog = [] { return static_cast<QDialog*>(ZoneDialog()); };
    TMapWindowHooks& map = MapWindowHooks();
    map.CreateAdjoiner = [](MapWindowContext& Window, int Code) { CreateAdjoiner(Window, Code); };
    // The slot passes only the window, so the remaining arguments of ShowAdjoinerInfo are fixed
    // here for every call that comes through the hook.
    map.ShowAdjoinerInfo = [](MapWindowContext& Window) { ShowAdjoinerInfo(Window, nullptr, false, true); };
    map.SetAdjoinerLabelsVisibilityForSelection = &SetAdjoinerLabelsVisibilityForSelection;
    map.StartAdjoinerCreation = &StartAdjoinerCreation;
    map.RepairAdjoiners = &RepairAdjoiners;
    map.OverlayRestrictionZones = &OverlayRestrictionZones;
    map.ConvertToPowerLine = &ConvertToPowerLine;
    map.ZoneAttributes = &CurrentZoneAttributes;
    map.RunCadastreAutomation = &RunCadastreAutomation;
    // The adjoining owners' names are built again from the catalogue now open.
    map.CatalogueOpened = [](MapWindowContext&) { AdjoinerNames.reset(); };
    InstallAdjoinerSteps();
    CreateFormCadAuto();
}
