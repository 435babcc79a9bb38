// The map window's side of the sheet registration: "Пакетная привязка планшетов" over a grid layer
// of the window, and one sheet outline added to the grid of "Сетка по планшетам".
#pragma once

#include <QString>

class MapWindowContext;
class TMapXLayer;

void AutoRegisterSheets(MapWindowContext& Window);
bool AddSheetOutline(MapWindowContext& Window, TMapXLayer* Grid, const QString& Folder,
                     const QString& TabFile);
