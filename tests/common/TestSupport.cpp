#include "TestSupport.h"

#include <QHash>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testsupport {

QString fixturePath(const QString& relative)
{
#ifdef VELDMARK_FIXTURES
    return QStringLiteral(VELDMARK_FIXTURES) + QLatin1Char('/') + relative;
#else
    return QStringLiteral("tests/fixtures/") + relative;
#endif
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + QStringLiteral("/veldmark-test-XXXXXX"))
{
}

namespace {
QHash<QString, RoleFunction>& Roles()
{
    static QHash<QString, RoleFunction> roles;
    return roles;
}
} // namespace

RoleRegistration::RoleRegistration(const char* Name, RoleFunction Function)
{
    Roles().insert(QString::fromLatin1(Name), Function);
}

int RunRole(const QString& Name, const QString& Arg)
{
    const RoleFunction fn = Roles().value(Name);
    return fn ? fn(Arg) : 125;
}

} // namespace testsupport
