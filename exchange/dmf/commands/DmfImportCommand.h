// "Импорт Digitals DMF": the dialogs of the DMF import around its headless run (DmfImport) — the
// file chosen, the question about an existing catalogue folder, the projection confirmed — with the
// main window's progress window and its Stop.
#pragma once

#include <QStringList>

class MainWindowContext;

// Files receives what to open (the workspace, or the tables when it could not be written); false
// when the user cancelled or the run was stopped or failed. Main shows the progress.
bool ImportDmf(MainWindowContext& Main, QStringList& Files);
