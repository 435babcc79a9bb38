/*
 * Makes an empty table from a projection and a column list, and turns a typed table name into a
 * full path.
 */
#include "exchange/index/IndexTableMaking.h"

#include "core/coords/Projections.h"
#include "documents/TableToolSupport.h"
#include "engine/coords/CoordSys.h"

#include <QDir>
#include <QFileInfo>

bool CreateIndexTable(MainWindowContext& Main, const QString& Path, const mxProjection& Projection,
                      const engine::Fields& Fields, const QString& Operation)
{
    // Cleared first, so the work map is emptied even when the conversion below fails.
    ClearWorkMap();
    engine::CoordSys coordSys;
    if (!ProjectionToCoordSys(Projection, coordSys))
        return false;
    return CreateToolTable(Main, Path, coordSys, Fields, false, Operation, true);
}

QString IndexMapTablePath(const QString& Table, const QStringList& Files)
{
    const QString table = QString(Table).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed();
    if (table.isEmpty())
        return {};
    const bool hasFolder = table.contains(QLatin1Char('/'));
    if (hasFolder || Files.isEmpty())
        return QFileInfo(table).absoluteFilePath();
    // With the first file "D:/in/a.in4", the bare name "map.tab" becomes "D:/in/map.tab".
    return QFileInfo(QFileInfo(Files.first()).absoluteDir().filePath(table)).absoluteFilePath();
}
