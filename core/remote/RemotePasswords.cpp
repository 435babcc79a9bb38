/*
 * Keeps connection passwords in two places: a mutex-guarded map in memory and the Secret Service,
 * reached through libsecret's blocking calls. Both are searched by the same four connection
 * fields, so a change in any of them makes a different entry. Find asks the map first and turns to
 * the keyring only for a connection marked to keep its password, while Keep writes to both and
 * Forget clears both.
 */
#include "core/remote/RemotePasswords.h"

#include <QHash>
#include <QMutex>

// libsecret's headers use "signals" as a field name, which Qt defines as a keyword.
#undef signals
#include <libsecret/secret.h>

namespace remotepasswords {

namespace {

// The names here must match those passed to the store, clear and lookup calls, and the null name
// ends the list. The schema name takes part in matching, so renaming it would leave stored
// passwords unfound.
const SecretSchema* schema()
{
    static const SecretSchema s = {"org.veldmark.RemoteConnection",
                                   SECRET_SCHEMA_NONE,
                                   {{"kind", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {"database", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                    {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// The zero character keeps neighbouring fields apart: without it server "ab" with user "c" and
// server "a" with user "bc" would share one key.
QString keyOf(const TRemoteConnection& C)
{
    return C.Kind + QChar(0) + C.Server + QChar(0) + C.User + QChar(0) + C.Database;
}

// Taken around each use of runPasswords(). QMutex is not recursive, so code holding it must not
// call Remember or another function that locks it.
QMutex RunLock;
QHash<QString, QString>& runPasswords()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

// Owns the UTF-8 bytes behind the bare char pointers given to libsecret, so the object must
// outlive the call that uses them.
struct Attributes {
    explicit Attributes(const TRemoteConnection& C)
        : Kind(C.Kind.toUtf8()), Server(C.Server.toUtf8()), User(C.User.toUtf8()),
          Database(C.Database.toUtf8())
    {
    }
    QByteArray Kind, Server, User, Database;
};

} // namespace

void Remember(const TRemoteConnection& Connection)
{
    const QMutexLocker lock(&RunLock);
    runPasswords().insert(keyOf(Connection), Connection.Password);
}

bool Keep(const TRemoteConnection& Connection)
{
    // Memory comes first, so the password serves this run even when the keyring refuses it.
    Remember(Connection);
    const Attributes a(Connection);
    const QByteArray label = QStringLiteral("Veldmark: %1 %2@%3")
                                 .arg(Connection.Kind, Connection.User, Connection.Server)
                                 .toUtf8();
    const QByteArray password = Connection.Password.toUtf8();
    GError* error = nullptr;
    const gboolean stored = secret_password_store_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), password.constData(), nullptr, &error, "kind",
        a.Kind.constData(), "server", a.Server.constData(), "user", a.User.constData(), "database",
        a.Database.constData(), nullptr);
    if (error)
        g_error_free(error);
    return stored;
}

void Forget(const TRemoteConnection& Connection)
{
    {
        // The inner block releases the lock before the keyring call, which may block while the
        // user unlocks the keyring.
        const QMutexLocker lock(&RunLock);
        runPasswords().remove(keyOf(Connection));
    }
    const Attributes a(Connection);
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "kind", a.Kind.constData(), "server",
                               a.Server.constData(), "user", a.User.constData(), "database",
                               a.Database.constData(), nullptr);
    if (error)
        g_error_free(error);
}

std::optional<QString> Find(const TRemoteConnection& Connection)
{
    {
        const QMutexLocker lock(&RunLock);
        const auto it = runPasswords().constFind(keyOf(Connection));
        if (it != runPasswords().constEnd())
            return *it;
    }
    if (!Connection.KeepPassword)
        return std::nullopt;
    const Attributes a(Connection);
    GError* error = nullptr;
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "kind", a.Kind.constData(),
                                               "server", a.Server.constData(), "user", a.User.constData(),
                                               "database", a.Database.constData(), nullptr);
    if (error)
        g_error_free(error);
    // Null stands for a failed call as well as for a missing entry; both end as nullopt.
    if (!found)
        return std::nullopt;
    const QString password = QString::fromUtf8(found);
    // The text belongs to the caller and is released with libsecret's own function, after QString
    // has made its copy.
    secret_password_free(found);
    return password;
}

void ClearRun()
{
    const QMutexLocker lock(&RunLock);
    runPasswords().clear();
}

} // namespace remotepasswords
