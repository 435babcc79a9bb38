// "Импорт из Mapinfo" on a map window's layers, zoomed to the catalogue's work scale: the workspace
// chosen in "Открыть рабочий набор Mapinfo" (starting at the one chosen last in this run), its missing tables
// located in the form "Рабочий набор", the strip and distance tables chosen in "Выбрать таблицу с
// ...", the import into the window's catalogue and its report "Результат импортирования".
#pragma once

#include <QString>
#include <QStringList>

class MapWindowContext;

void ImportOldWorkspace(MapWindowContext& Window);

// The parameter dialog "Выбрать таблицу с ...": Strip and Distance proposed and chosen among Aliases;
// false when cancelled.
bool ChooseOldProjectTables(const QStringList& Aliases, QString& Strip, QString& Distance);
