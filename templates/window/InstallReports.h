// The reports window in the program: the main window's entries that make it at start, show it and
// preview the active map window in it.
#pragma once

class TFormMain;
class TFormReports;

// Installs CreateReports, ShowReports and PreviewActiveMap into the main window's hooks, and the host
// over the main window they serve as the program's (templates/host/ReportsHost.h).
void InstallReportsWindow();
// The run's reports window for Main: made (owner the application, tag wkReports) and initialized
// when there is none yet; Main becomes the main window the program's host serves.
TFormReports& ReportsWindowFor(TFormMain& Main);
