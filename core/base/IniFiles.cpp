#include "core/base/IniFiles.h"

#include "core/base/GlobalVar.h"
#include "core/base/IniDocument.h"
#include "core/base/Messages.h"
#include "engine/support/NativeFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <functional>

namespace {

QString appDir()
{
    if (!GlobalVar.Settings.AppDir.isEmpty())
        return GlobalVar.Settings.AppDir;
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

// Read-modify-write of one file must not interleave between threads of this process.
QMutex& writeMutex()
{
    static QMutex mutex;
    return mutex;
}

bool modifyIni(const QString& FileName, const std::function<void(IniDocument&)>& change)
{
    const QString path = IniFilePath(FileName);
    QMutexLocker lock(&writeMutex());
    IniDocument doc;
    QFile existing(path);
    const bool exists = existing.exists();
    if (exists) {
        if (!existing.open(QIODevice::ReadOnly)) {
            LastMessage = QStringLiteral("Ошибка чтения файла: \"%1\".").arg(QDir::toNativeSeparators(path));
            return false;
        }
        doc = IniDocument::fromBytes(existing.readAll());
        existing.close();
    }
    const QByteArray before = doc.toBytes();
    change(doc);
    const QByteArray after = doc.toBytes();
    if (exists && after == before)
        return true;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(after) != after.size() || !out.commit()) {
        LastMessage = QStringLiteral("Ошибка записи файла: \"%1\".").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

} // namespace

QString IniFilePath(const QString& FileName)
{
    QString name = FileName;
    name.replace(QChar('\\'), QChar('/'));
    if (!name.contains(QChar('/')))
        return appDir() + QLatin1Char('/') + name;
    return name;
}

QString IniReadString(const QString& FileName, const QString& Section, const QString& Key,
                      const QString& Default)
{
    QFile file;
    if (!NativeOpen(file, IniFilePath(FileName), QIODevice::ReadOnly))
        return Default;
    return IniDocument::fromBytes(file.readAll()).value(Section, Key, Default);
}

bool IniWriteString(const QString& FileName, const QString& Section, const QString& Key, const QString& Value)
{
    return modifyIni(FileName, [&](IniDocument& doc) { doc.setValue(Section, Key, Value); });
}

bool IniEraseSection(const QString& FileName, const QString& Section)
{
    return modifyIni(FileName, [&](IniDocument& doc) { doc.eraseSection(Section); });
}

bool IniReplaceSection(const QString& FileName, const QString& Section,
                       const QList<QPair<QString, QString>>& Values)
{
    return modifyIni(FileName, [&](IniDocument& doc) {
        doc.eraseSection(Section);
        for (const auto& [key, value] : Values)
            doc.setValue(Section, key, value);
    });
}

bool IniWriteValues(const QString& FileName, const QString& Section,
                    const QList<QPair<QString, QString>>& Values)
{
    return modifyIni(FileName, [&](IniDocument& doc) {
        for (const auto& [key, value] : Values)
            doc.setValue(Section, key, value);
    });
}
