// The two steps every exchange import (IN4, cadastral XML, index map) takes before it reads its
// files: making the import table anew, and finding the table's layer in the active map window,
// opened there first when it is not.
//
// Decisions:
// - the table is made under the change watch (WM_MAIN_WATCH_TABLES 0 before, 1 after on every way
//   out, WM_TABLE_FILE_REWRITTEN once it is made), so that windows showing the old table take the
//   new one in; an existing table is replaced only once the new one is made.
// - a failed projection conversion shows its own error; a table the maker refuses is not shown
//   (its reason stays in LastMessage); an engine failure shows "Операция: " + Operation +
//   "\rОшибка: " + its text.
// - a layer is found by its table file; paths compare as absolute paths without regard to case
//   (Windows users share the folders).
#pragma once

#include "core/layers/MapXLayer.h"

#include <QString>

class MainWindowContext;
class MapWindowContext;
struct mxProjection;

// An empty exchange import table at Path in Projection (CADNUM CadnumWidth wide); false when it
// was not made.
bool CreateExchangeImportTable(MainWindowContext& Main, const QString& Path, const mxProjection& Projection,
                               int CadnumWidth, const QString& Operation);

// The record of Path's layer in Window; nullptr when the window does not show the table.
TMapXLayer* FindImportLayer(const TMapXLayerList& Layers, const QString& Path);

// What an import does when the window does not show its table: warns, or leaves the text in
// LastMessage for its caller to show.
enum class TMissingImportTable { Warn, Message };

// The record of Path's layer in Layers when the window shows the table and it can be written;
// otherwise nullptr, after "Таблица: \"<Path>\" не открыта в окне карты." (as Missing says) or the
// warning "Таблица: \"<layer name>\" доступна только для чтения.".
TMapXLayer* WritableImportLayer(const TMapXLayerList& Layers, const QString& Path,
                                TMissingImportTable Missing);

// The active map window showing Path, the table opened into it first (into a new map window when
// none is active); nullptr, Layer nullptr, when there is still no such window or layer.
MapWindowContext* OpenImportLayer(MainWindowContext& Main, const QString& Path, TMapXLayer*& Layer);

// The main window raised and made the active window again after an import's dialogs and windows.
void BringMainToFront(MainWindowContext& Main);
