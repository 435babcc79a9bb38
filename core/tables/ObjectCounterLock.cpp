#include "core/tables/ObjectCounterLock.h"

#include "engine/support/NativeFileName.h"
#include "engine/support/SharedFolderAccess.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int ObjectCounterLockWaitMs = 10000;

namespace {

// How long earlier versions let a lock file of a holder they cannot judge stand.
constexpr int EarlierStaleMs = 30000;
constexpr int PollMs = 10;
// Tries of one attempt against a holder that releases (or a dead file removed) under it.
constexpr int RaceTries = 20;
const QByteArray FlockLine = QByteArrayLiteral("flock");

// The name of a process's program, as QLockFile names it; empty when it cannot be read.
QByteArray ProcessName(qint64 Pid)
{
    const QByteArray exe = "/proc/" + QByteArray::number(Pid) + "/exe";
    char buffer[4096];
    const ssize_t n = ::readlink(exe.constData(), buffer, sizeof buffer);
    if (n <= 0)
        return {};
    QByteArray path(buffer, qsizetype(n));
    const QByteArray deleted = QByteArrayLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray OwnContents()
{
    const qint64 pid = ::getpid();
    return QByteArray::number(pid) + '\n' + ProcessName(pid) + '\n' + QSysInfo::machineHostName().toUtf8() +
           '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n' + FlockLine + '\n';
}

QByteArray ReadAll(int Fd)
{
    QByteArray text;
    char buffer[512];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(Fd, buffer, sizeof buffer, at);
        if (n <= 0 || text.size() > 4096)
            return text;
        text.append(buffer, qsizetype(n));
        at += n;
    }
}

bool SameFile(int Fd, const QByteArray& Path)
{
    struct stat mine {
    }, onDisk{};
    return ::fstat(Fd, &mine) == 0 && ::stat(Path.constData(), &onDisk) == 0 &&
           mine.st_ino == onDisk.st_ino && mine.st_dev == onDisk.st_dev;
}

// Whether the holder a lock file names still lives, judged from the file alone (an earlier
// version's, or any where flocks are not kept): a process of this host by its id and program,
// one of another host by the file's age.
bool HolderLives(const QByteArray& Text, qint64 AgeMs)
{
    const QList<QByteArray> lines = Text.split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || lines.size() < 3)
        return AgeMs < EarlierStaleMs; // being written just now, or damaged
    bool sameHost = lines.value(2).isEmpty() || lines.value(2) == QSysInfo::machineHostName().toUtf8();
    const QByteArray hostId = lines.value(3);
    if (!hostId.isEmpty() && !QSysInfo::machineUniqueId().isEmpty())
        sameHost = hostId == QSysInfo::machineUniqueId();
    if (!sameHost)
        return AgeMs < EarlierStaleMs;
    const QByteArray bootId = lines.value(4);
    if (!bootId.isEmpty() && bootId != QSysInfo::bootUniqueId())
        return false; // written before the machine started again
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // The id taken by another program since; a program this user may not look at counts as alive.
    const QByteArray name = ProcessName(pid);
    return name.isEmpty() || name == lines.value(1);
}

} // namespace

QString ObjectCounterLockFile(const QString& CadastreFile)
{
    return QFileInfo(CadastreFile).absolutePath() + QStringLiteral("/cadastre.lock");
}

QString ObjectCounterBusyText()
{
    return QStringLiteral("Счетчик объектов каталога занят другим пользователем. Повторите операцию.");
}

ObjectCounterLock::ObjectCounterLock(const QString& CadastreFile) : File_(ObjectCounterLockFile(CadastreFile))
{
}

ObjectCounterLock::~ObjectCounterLock()
{
    if (Fd_ < 0)
        return;
    // Removed while still locked, so that no one takes over a file about to vanish; a file that
    // an earlier version put in its place stays.
    const QByteArray path = NativeFileName(File_);
    if (SameFile(Fd_, path))
        ::unlink(path.constData());
    ::close(Fd_);
}

ObjectCounterLock::Attempt ObjectCounterLock::tryTake()
{
    const QByteArray path = NativeFileName(File_);
    for (int attempt = 0; attempt < RaceTries; ++attempt) {
        bool made = true;
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = engine::OpenLockFile(File_);
        }
        if (fd < 0) {
            if (errno == ENOENT && NativeIsDir(QFileInfo(File_).absolutePath()))
                continue; // removed by its holder just now
            return errno == EACCES || errno == EPERM || errno == EROFS ? Attempt::NoRights : Attempt::Failed;
        }
        const engine::FileLock lock = engine::TryLockFile(fd);
        if (lock == engine::FileLock::Held) {
            ::close(fd);
            return Attempt::Busy;
        }
        // A holder that ended just now removed the file this descriptor refers to.
        if (!SameFile(fd, path)) {
            ::close(fd);
            continue;
        }
        if (!made) {
            const QByteArray text = ReadAll(fd);
            const bool flocked = text.split('\n').contains(FlockLine);
            const qint64 age = QDateTime::currentMSecsSinceEpoch() - NativeModifiedMs(File_);
            // Under a flock: a file of a holder that keeps one, or one never written, is dead.
            const bool lives = lock == engine::FileLock::Taken
                                   ? !flocked && !text.isEmpty() && HolderLives(text, age)
                                   : HolderLives(text, age);
            if (lives) {
                ::close(fd);
                return Attempt::Busy;
            }
            // Another user's file, or no flocks kept here: made anew as this holder's own.
            const int mode = ::fcntl(fd, F_GETFL);
            const bool readOnly = mode < 0 || (mode & O_ACCMODE) == O_RDONLY;
            if (lock == engine::FileLock::NotKept || readOnly) {
                if (::unlink(path.constData()) == 0 || lock == engine::FileLock::NotKept) {
                    ::close(fd);
                    continue;
                }
                // Not removable here: the flock alone keeps other instances of this version out.
                Fd_ = fd;
                return Attempt::Taken;
            }
        }
        const QByteArray text = OwnContents();
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, text.constData(), size_t(text.size()), 0) != text.size()) {
            ::close(fd);
            return Attempt::Failed;
        }
        Fd_ = fd;
        return Attempt::Taken;
    }
    return Attempt::Busy;
}

bool ObjectCounterLock::Take()
{
    if (Fd_ >= 0)
        return true;
    // Short even pauses, so that an instance taking numbers one after another keeps nobody out.
    const QDeadlineTimer deadline(ObjectCounterLockWaitMs);
    for (;;) {
        switch (tryTake()) {
        case Attempt::Taken:
            return true;
        case Attempt::NoRights:
            NoRights_ = true;
            return false;
        case Attempt::Failed:
            return false;
        case Attempt::Busy:
            break;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(PollMs);
    }
}

bool ObjectCounterLock::TakeToRead()
{
    return Take() || NoRights_;
}
