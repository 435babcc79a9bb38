#include "engine/support/SharedFolderAccess.h"

#include "engine/support/NativeFileName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

bool GiveFolderAccessOf(const QString& Made, const QString& Like)
{
    const QByteArray made = NativeFileName(Made);
    struct stat like {
    }, own{};
    if (::stat(NativeFileName(Like).constData(), &like) != 0 || ::stat(made.constData(), &own) != 0)
        return false;
    if (own.st_gid != like.st_gid && ::chown(made.constData(), uid_t(-1), like.st_gid) != 0) {
        // The user is not a member of that group: the group the system chose stays.
    }
    // The maker keeps every right of its own, whatever the folder's owner bits are.
    return ::chmod(made.constData(), (like.st_mode & 07777) | S_IRWXU) == 0;
}

int OpenLockFile(const QString& Path)
{
    const QByteArray path = NativeFileName(Path);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

FileLock TryLockFile(int Fd, bool Shared)
{
    int how = Shared ? LOCK_SH : LOCK_EX;
    for (;;) {
        if (::flock(Fd, how | LOCK_NB) == 0)
            return FileLock::Taken;
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK)
            return FileLock::Held;
        // Network file systems lock through byte ranges, whose exclusive kind needs a descriptor
        // open for writing.
        if (errno == EBADF && how == LOCK_EX) {
            how = LOCK_SH;
            continue;
        }
        return FileLock::NotKept;
    }
}

} // namespace engine
