/*
 * Builds paths under the one folder named in the global settings, read anew at each call, so a
 * changed setting applies at once.
 */
#include "templates/format/ObjsFiles.h"

#include "core/base/GlobalVar.h"
#include "engine/support/FileNoCase.h"

#include <QStringList>

QString ObjsDir()
{
    return GlobalVar.Settings.ObjsDir;
}

QString ObjsPath(const QString& FileName)
{
    return ObjsDir() + QLatin1Char('/') + FileName;
}

QString ObjsFileFromValue(const QString& Value)
{
    QString name = Value;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Tested after the backslashes are turned, so "\x" is refused like "/x".
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) ||
        (name.size() >= 2 && name[1] == u':')) // a drive letter
        return QString();
    const QStringList steps = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (steps.isEmpty())
        return QString();
    QString path = ObjsDir();
    for (const QString& step : steps) {
        // One such step discards the whole name: "a/../b.bmp" gives "", though it would end inside
        // the folder.
        if (step == QStringLiteral("..") || step == QStringLiteral("."))
            return QString();
        path = engine::FindFileNoCase(path, step);
    }
    return path;
}

QString FileAccessMessage(const QString& FileName)
{
    return QStringLiteral("Ошибка доступа к файлу: \"%1\"").arg(FileName);
}
