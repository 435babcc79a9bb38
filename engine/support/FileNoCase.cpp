#include "engine/support/FileNoCase.h"

#include <QDir>
#include <QFileInfo>

namespace engine {

namespace {

// The path of a file name in the folder. QDir::filePath takes a name beginning with ":" for a
// resource path of its own and drops the folder: such a name is still a file of the folder.
QString pathInFolder(const QDir& dir, const QString& name)
{
    if (!name.startsWith(QLatin1Char(':')))
        return dir.filePath(name);
    const QString folder = dir.path();
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

QString FileNameNoCase(const QStringList& files, const QString& name)
{
    if (files.contains(name))
        return name;
    for (const QString& f : files)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

QString FindFileNoCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const QString exact = pathInFolder(dir, name);
    if (QFileInfo::exists(exact) || !dir.exists())
        return exact;
    const QString found =
        FileNameNoCase(dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), name);
    return found.isEmpty() ? exact : pathInFolder(dir, found);
}

} // namespace engine
