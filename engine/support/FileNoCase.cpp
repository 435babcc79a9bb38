#include "engine/support/FileNoCase.h"

#include <QDir>
#include <QFileInfo>

namespace engine {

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
    const QString exact = dir.filePath(name);
    if (QFileInfo::exists(exact) || !dir.exists())
        return exact;
    const QString found =
        FileNameNoCase(dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), name);
    return found.isEmpty() ? exact : dir.filePath(found);
}

} // namespace engine
