#include "core/base/GlobalVar.h"

#include "core/base/Messages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

TGlobalVar GlobalVar;

namespace {

// Whether files can be created in Dir (tried, not guessed from permission bits).
bool CanWriteIn(const QString& Dir)
{
    if (!QFileInfo(Dir).isDir())
        return false;
    QTemporaryFile probe(Dir + QStringLiteral("/.veldmark-write-XXXXXX"));
    return probe.open();
}

bool MakeFolder(const QString& Dir)
{
    if (QDir().mkpath(Dir))
        return true;
    LastMessage = QStringLiteral("Не удалось создать папку \"%1\".").arg(Dir);
    return false;
}

// Creates a folder that did not exist before: Dir itself, else Dir + "_2", "_3", ... Two runs started
// in the same second so get folders of their own, and one run's end never deletes another's files.
bool MakeOwnFolder(QString& Dir)
{
    const QString base = Dir;
    if (!QDir().mkpath(QFileInfo(base).absolutePath()))
        return MakeFolder(base);
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = n == 1 ? base : base + QStringLiteral("_%1").arg(n);
        if (QDir().mkdir(candidate)) {
            Dir = candidate;
            return true;
        }
        if (!QFileInfo::exists(candidate))
            break;
    }
    LastMessage = QStringLiteral("Не удалось создать папку \"%1\".").arg(base);
    return false;
}

QString DataHome()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(home);
}

} // namespace

void SeedDataFolder(const QString& Source, const QString& Target)
{
    if (!QFileInfo(Source).isDir())
        return;
    const QDir source(Source);
    QDirIterator it(Source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = Target + QLatin1Char('/') + source.relativeFilePath(from);
        if (QFileInfo::exists(to))
            continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::copy(from, to);
    }
}

QString RunDataFolder(const QString& ProgramDir)
{
    const QString dir = QDir::cleanPath(QFileInfo(ProgramDir).absoluteFilePath());
    if (CanWriteIn(dir))
        return dir;
    return DataHome() + QStringLiteral("/veldmark");
}

bool SetupGlobalVar(const QString& ProgramFile, const QDateTime& StartTime)
{
    LastMessage.clear();
    const QFileInfo program(ProgramFile);
    const QString programDir = QDir::cleanPath(program.absolutePath());

    GlobalVar.Title = QString::fromUtf8(ProgramTitle);
    GlobalVar.Version = QString::fromUtf8(ProgramVersion);
    TSettings& s = GlobalVar.Settings;
    s.AppDir = RunDataFolder(programDir);
    s.IniFile = s.AppDir + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".ini");
    s.IniFile2 = s.IniFile;
    s.ObjsDir = s.AppDir + QStringLiteral("/Objs");
    s.CacheDir = s.AppDir + QStringLiteral("/Cashe/") + StartTime.toString(QStringLiteral("yyyyMMddhhmmss"));
    s.TmpDir = s.AppDir + QStringLiteral("/Tmp");

    bool ok = MakeFolder(s.AppDir);
    if (ok && s.AppDir != programDir)
        SeedDataFolder(programDir + QStringLiteral("/../share/veldmark"), s.AppDir);
    for (const QString& dir :
         {s.ObjsDir, s.ObjsDir + QStringLiteral("/Temp"), s.ObjsDir + QStringLiteral("/History")})
        ok = MakeFolder(dir) && ok;
    ok = MakeOwnFolder(s.CacheDir) && ok;
    ok = MakeFolder(s.TmpDir) && ok;
    return ok;
}

QString MainCaption()
{
    return GlobalVar.Title + QStringLiteral(" v") + GlobalVar.Version;
}
