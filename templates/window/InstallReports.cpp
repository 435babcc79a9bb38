#include "templates/window/InstallReports.h"

#include "app/mainwindow/MainWindowHooks.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/MapWindowHost.h"
#include "templates/window/TFormReports.h"

#include <QCoreApplication>

namespace {

void showActive(TFormReports& Reports)
{
    if (Reports.isMinimized())
        Reports.showNormal();
    Reports.show();
    Reports.raise();
    Reports.activateWindow();
}

// Widgets must go before the application does; the program's end deletes the window earlier.
void deleteReportsWindow()
{
    delete FormReports.data();
}

} // namespace

TFormReports& ReportsWindowFor(TFormMain& Main)
{
    if (!FormReports) {
        // A parentless window: its own task-bar button, not a child of the main window.
        static bool postRoutine = false;
        if (!postRoutine)
            qAddPostRoutine(deleteReportsWindow);
        postRoutine = true;
        FormReports = new TFormReports();
        FormReports->FMainForm = &Main;
        FormReports->Initialize();
    }
    return *FormReports;
}

void InstallReportsWindow()
{
    TMainWindowHooks& hooks = MainWindowHooks();
    hooks.CreateReports = [](TFormMain& Main) -> QWidget* { return &ReportsWindowFor(Main); };
    hooks.ShowReports = [](TFormMain& Main) {
        TFormReports& reports = ReportsWindowFor(Main);
        reports.FMainForm = &Main;
        showActive(reports);
    };
    hooks.PreviewActiveMap = [](TFormMain& Main, QWidget*) {
        TFormReports& reports = ReportsWindowFor(Main);
        reports.FMainForm = &Main;
        SetWindowKind(&reports, wkReports);
        reports.PreviewActiveMap();
        showActive(reports);
    };
}
