// The main window's "Импорт XML" (the main window's ACT_CAD_IMPORT_XMLExecute): the dialog from the run's
// exchange import options (the IN4 import's, the projection included, plus the restrictions), the
// file list (or every ".xml" file of the first one's folder, its subfolders too), the import table
// made anew (CADNUM 25 wide) or an existing one, its layer found or opened in the active map
// window, then the files read one by one in one editing run of the window.
//
// Decisions:
// - cancelling the dialog keeps every option as it was.
// - the view moves to the objects of the first file only.
// - outside "Не показывать ошибки импорта" the first file that fails ends the run; with it the
//   failures only reach LastMessage and the next file is read. "Стоп" ends the run after a file.
#pragma once

class MainWindowContext;

void ACT_CAD_IMPORT_XMLExecute(MainWindowContext& Main);
