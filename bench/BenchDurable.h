// What a peer does after its plain GDAL write so that its table is as durable as ours: the program
// puts a written table in place only once its files are on the disk (each file synced, then its
// folder), so a peer syncs the files of its new table and their folder before its clock stops.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace bench {

// Flushes a file or folder to the disk; false when it does not open or the system refuses.
inline bool syncPath(const QString& Path, bool Folder)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), Folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The files of the MapInfo table at Tab (.tab, .dat, .map, .id, those that exist) and their folder
// synced to the disk; false when a sync failed.
inline bool syncTable(const QString& Tab)
{
    const QFileInfo info(Tab);
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
    bool ok = true;
    for (const char* ext : {".tab", ".dat", ".map", ".id"}) {
        const QString file = base + QLatin1String(ext);
        if (QFileInfo::exists(file))
            ok = syncPath(file, false) && ok;
    }
    return syncPath(info.absolutePath(), true) && ok;
}

} // namespace bench
