// The main window's "Создать инд.кад.карту на основе IN4" (the main window's ACT_CAD_IMPORT_INDEXExecute):
// the dialog from the run's options, the index map table made anew (in the folder of the first IN4
// file when no folder is given), its layer found or opened in the active map window, then
// ImportIn4IndexMap.
#pragma once

class MainWindowContext;

void ACT_CAD_IMPORT_INDEXExecute(MainWindowContext& Main);
