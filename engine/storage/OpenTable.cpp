/*
 * Keeps one shared table per key in a process-wide registry guarded by a mutex. The registry holds
 * weak pointers, so a table lives only while some caller keeps the shared pointer it was given;
 * expired entries are swept out when a new table is inserted. ForFile reduces a path to a key and
 * goes on through ForKey, while Own bypasses the registry.
 */
#include "engine/storage/OpenTable.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace engine {

namespace {
QMutex& registryMutex()
{
    static QMutex m;
    return m;
}
QHash<QString, std::weak_ptr<OpenTable>>& registry()
{
    static QHash<QString, std::weak_ptr<OpenTable>> r;
    return r;
}
} // namespace

QString OpenTable::KeyOf(const QString& path)
{
    QFileInfo fi(path);
    // canonicalFilePath resolves links but is empty for a missing file, so such a path is only
    // made absolute and cleaned.
    QString p = fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
    // Windows users share these folders: the same table may be named in another case.
    return p.toLower();
}

std::shared_ptr<OpenTable> OpenTable::ForFile(const QString& path,
                                                  const std::function<std::shared_ptr<TableStorage>()>& open)
{
    return ForKey(KeyOf(path), open);
}

std::shared_ptr<OpenTable> OpenTable::ForKey(const QString& key,
                                                 const std::function<std::shared_ptr<TableStorage>()>& open)
{
    {
        QMutexLocker lock(&registryMutex());
        if (auto existing = registry().value(key).lock())
            return existing;
    }
    auto t = std::make_shared<OpenTable>();
    // Opened outside the lock, so that a slow open does not hold up other keys. Two callers may
    // open the same key at once; the second look below makes both use the table inserted first.
    t->Storage = open();
    t->Key = key;
    QMutexLocker lock(&registryMutex());
    if (auto existing = registry().value(key).lock())
        return existing; // opened meanwhile by another caller
    // Forget tables no layer holds any more.
    for (auto it = registry().begin(); it != registry().end();)
        it = it->expired() ? registry().erase(it) : std::next(it);
    registry().insert(key, t);
    return t;
}

bool OpenTable::IsOpen(const QString& path)
{
    QMutexLocker lock(&registryMutex());
    return !registry().value(KeyOf(path)).expired();
}

std::shared_ptr<OpenTable> OpenTable::Own(std::shared_ptr<TableStorage> storage)
{
    auto t = std::make_shared<OpenTable>();
    t->Storage = std::move(storage);
    return t;
}

} // namespace engine
