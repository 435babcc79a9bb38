#include "templates/window/InstallReports.h"

#include "app/mainwindow/MainFormAdapter.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapWindowHost.h"
#include "templates/host/ReportsHost.h"
#include "templates/window/MainWindowReportsHost.h"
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

// The program's host: the main window the reports window serves.
TMainWindowReportsHost& programHost()
{
    static TMainWindowReportsHost host;
    return host;
}

} // namespace

TFormReports& ReportsWindowFor(TFormMain& Main)
{
    programHost().SetMainWindow(&Main);
    if (!FormReports) {
        // A parentless window: its own task-bar button, not a child of the main window.
        static bool postRoutine = false;
        if (!postRoutine)
            qAddPostRoutine(deleteReportsWindow);
        postRoutine = true;
        FormReports = new TFormReports();
        FormReports->FReportsHost = &programHost();
        FormReports->Initialize();
    }
    return *FormReports;
}

void InstallReportsWindow()
{
    SetProgramReportsHost(&programHost());
    TMainWindowHooks& hooks = MainWindowHooks();
    hooks.CreateReports = OnMainForm([](TFormMain& Main) -> QWidget* { return &ReportsWindowFor(Main); });
    hooks.ShowReports = OnMainForm([](TFormMain& Main) { showActive(ReportsWindowFor(Main)); });
    hooks.PreviewActiveMap = OnMainForm([](TFormMain& Main, QWidget*) {
        TFormReports& reports = ReportsWindowFor(Main);
        SetWindowKind(&reports, wkReports);
        reports.PreviewActiveMap();
        showActive(reports);
    });
}
