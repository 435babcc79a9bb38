// The main window's table tools: a new table, merging tables of one structure, shapefile and MIF
// import and export, grid tables, world files to raster tables and survey point tables. They are
// installed at start on their actions (and the two exports in the map window's hooks).
#pragma once

#include <QString>

class MainWindowContext;
class MapWindowContext;
enum class TPicketFileKind;

void InstallTableTools();

// "Создать таблицу" and "Собрать таблицы".
void NewTableExecute(MainWindowContext& Main);
void MergeTablesExecute(MainWindowContext& Main);
// "Импорт ESRI Shape (*.shp)", "Импорт Mapinfo exchange format (*.mif)" and the two exports of a
// table of the map window (its working copy, so unsaved edits go along).
void ImportShapeExecute(MainWindowContext& Main);
void ImportMifExecute(MainWindowContext& Main);
void ExportShape(MapWindowContext& Window);
void ExportMif(MapWindowContext& Window);
// "Координатная сетка", "Планшетная сетка" and "Сетка по планшетам".
void CoordinateGridExecute(MainWindowContext& Main);
void SheetGridExecute(MainWindowContext& Main);
void GridFromSheetsExecute(MainWindowContext& Main);
// "tifw to tab" and the conversion of one world file (false when nothing was written).
void WorldFilesToTabExecute(MainWindowContext& Main);
bool ConvertWorldFileToTab(const QString& WorldFile);
// "Пикеты cvs (N,x,y,z)" and "Пикеты txt (N y x z)".
void PicketsExecute(MainWindowContext& Main, TPicketFileKind Kind);
