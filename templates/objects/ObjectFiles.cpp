/*
 * Names, copies and deletes the files that belong to template objects, with ObjectFilePath turning
 * each Objs-relative name into a path. Copies run through CopyToObjectFile, which reads the whole
 * source before it touches the target. WriteObjectFileLines makes such copies while it writes an
 * object's lines, so composing a template can also change files on disk.
 */
#include "templates/objects/ObjectFiles.h"

#include "core/base/Files.h"
#include "core/base/Strings.h"
#include "templates/format/ObjsFiles.h"
#include "templates/format/TemplLineWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString NewWorkingName(const QString& Extension)
{
    return RandomDigits(10) + Extension;
}

QString BackupNameOf(const QString& WorkingName)
{
    return QStringLiteral("Temp/") + WorkingName;
}

QString DotExtension(const QString& Name)
{
    const QString suffix = QFileInfo(Name).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

QString WithExtensionOf(const QString& Name, const QString& Other)
{
    // For "a.png" and "b.jpg" own is ".png", so 5 - 4 = 1 character stays and the result is
    // "a.jpg".
    const QString own = DotExtension(Name);
    return Name.left(Name.size() - own.size()) + DotExtension(Other);
}

QString ObjectFilePath(const QString& Name)
{
    return ObjsFileFromValue(Name);
}

bool CopyToObjectFile(const QString& From, const QString& To)
{
    const QString target = ObjectFilePath(To);
    if (From.isEmpty() || target.isEmpty() || !QFileInfo(From).isFile())
        return false;
    // A file copied onto itself counts as done. A target that does not exist yet has an empty
    // canonical path, which cannot equal that of the existing source.
    if (QFileInfo(From).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    QFile source(From);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    // readAll returns what it got before a read error, so without this check a shortened copy
    // could replace a good target.
    if (source.error() != QFileDevice::NoError)
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    return WriteWholeFile(target, bytes);
}

bool CopyObjectFile(const QString& From, const QString& To)
{
    return CopyToObjectFile(ObjectFilePath(From), To);
}

void DeleteObjectFile(const QString& Name)
{
    const QString path = ObjectFilePath(Name);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        QFile::remove(path);
}

void WriteObjectFileLines(TTemplLineWriter& F, const QString& FileName, const QString& WorkFile,
                          const QString& BackupFile, bool Backup)
{
    F.WriteValue(QStringLiteral("File"), FileName);
    // A snapshot still names FileName in its "File" line but puts the current content into
    // BackupFile; the stored file changes only on a save.
    if (Backup) {
        CopyObjectFile(WorkFile, BackupFile);
        F.WriteValue(QStringLiteral("FileBackup"), BackupFile);
    } else if (FileName != WorkFile) {
        CopyObjectFile(WorkFile, FileName);
    }
}
