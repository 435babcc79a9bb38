#include "core/tables/ObjectCounterLock.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

int ObjectCounterLockWaitMs = 10000;

namespace {

constexpr int LockStaleMs = 30000;
constexpr int PollMs = 10;

} // namespace

QString ObjectCounterLockFile(const QString& CadastreFile)
{
    return QFileInfo(CadastreFile).absolutePath() + QStringLiteral("/cadastre.lock");
}

QString ObjectCounterBusyText()
{
    return QStringLiteral("Счетчик объектов каталога занят другим пользователем. Повторите операцию.");
}

ObjectCounterLock::ObjectCounterLock(const QString& CadastreFile) : Lock_(ObjectCounterLockFile(CadastreFile))
{
    Lock_.setStaleLockTime(LockStaleMs);
}

bool ObjectCounterLock::Take()
{
    // QLockFile's own wait doubles its pauses up to seconds, so an instance taking numbers one after
    // another would keep the others out; short even pauses let them in between.
    const QDeadlineTimer deadline(ObjectCounterLockWaitMs);
    for (;;) {
        if (Lock_.tryLock(0))
            return true;
        if (Lock_.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::msleep(PollMs);
    }
}

bool ObjectCounterLock::TakeToRead()
{
    return Take() || Lock_.error() == QLockFile::PermissionError;
}
