// Making the index map's and the analysis's tables anew, as the exchange imports make theirs: the
// work map cleared, the system built from the projection, the table made under the change watch.
#pragma once

#include "engine/Fields.h"

#include <QString>
#include <QStringList>

class MainWindowContext;
struct mxProjection;

// An empty table at Path; false when it was not made (a failed conversion shows its own error, a
// refused table is not shown, an engine failure shows "Операция: " + Operation + "\rОшибка: ...").
bool CreateIndexTable(MainWindowContext& Main, const QString& Path, const mxProjection& Projection,
                      const engine::Fields& Fields, const QString& Operation);

// The path of the index map's table: Table as it stands when it names a folder, else in the folder
// of the first IN4 file (never the process's current folder).
QString IndexMapTablePath(const QString& Table, const QStringList& Files);
