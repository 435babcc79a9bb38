// Reads one window of a workspace file (".gwp") into a new map window: opens every listed layer
// through the opener of its kind, looks for files that moved (the search folder, the catalogue
// folder rule, then the locate dialog), applies the layer, label and map keys, links the DMF
// catalogue and hands the working-set lists to the catalogue.
//
// Decisions:
// - A file that cannot be read is a failure: "Операция: Открыть рабочий набор\rОшибка: Файл не
//   найден: \"<path>\".", false, and the empty window closes.
// - Every way out ends the window's update bracket, so its file watch never stays stopped.
// - A workspace named "CC..." is deleted after reading only when it lies in the program's own
//   temporary or cache folders (Tmp, Objs/Temp, the run's cache folder).
// - A name without folder is taken in the workspace's folder; "\" in paths reads as "/".
// - Every window resets the catalogue coordinate precision to 2 unless it says otherwise (the
//   files of other writers rely on that default).
#pragma once

#include <QString>

#include <QByteArray>

class MapWindowContext;
class TWorkspaceWindow;

// Reads window WindowNumber (from 1) of File into Window; WindowNumber comes back as the next
// window's number when the file holds one. False (reason shown, window closed) on failure.
bool OpenWorkspace(MapWindowContext& Window, const QString& File, int& WindowNumber);
// The reading proper; throws engine::MapEngineError with the reason.
void ReadWorkspace(TWorkspaceWindow& Window, const QString& File, int& WindowNumber);
// The same over the bytes of a file named File (its folder is where missing files are looked
// for first); the file itself is not touched.
void ReadWorkspaceBytes(TWorkspaceWindow& Window, const QByteArray& Bytes, const QString& File,
                        int& WindowNumber);
