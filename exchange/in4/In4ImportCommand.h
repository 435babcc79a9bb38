// The main window's "Импорт IN4" (the main window's ACT_CAD_IMPORT_IN4Execute): the dialog from the run's
// options, the file list (or the first file's folder, its subfolders too), the import table made
// anew or an existing one, its layer found or opened in the active map window, then ImportIn4File
// (silent when errors are not to be shown).
#pragma once

class MainWindowContext;

void ACT_CAD_IMPORT_IN4Execute(MainWindowContext& Main);
