/*
 * Registers the program as the desktop's handler for its file types, for the current user only.
 * Register is the entry: it checks the program's location, writes the desktop entry and the MIME
 * package under the user's data folder, then runs the desktop's own tools on them. The files must
 * be on disk before the tools run, since those read them. MimeTypes ties the steps together: the
 * same strings go into both files and into the xdg-mime calls.
 */
#include "platform/FileAssociations.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

const char* const FileAssociations::MimeTypes[3] = {
    "application/x-veldmark-gwp", "application/x-veldmark-tab", "application/x-veldmark-geo"};

namespace {

bool WriteWhole(const QString& FileName, const QByteArray& Bytes)
{
    // The applications or mime/packages folder may not exist yet for a new user, and QSaveFile
    // does not create folders.
    if (!QDir().mkpath(QFileInfo(FileName).absolutePath()))
        return false;
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write needs no check: QSaveFile remembers a write error and commit then
    // returns false, leaving the old file as it was.
    file.write(Bytes);
    return file.commit();
}

QString DataHome()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG base directory rules tell programs to ignore a relative path, so XDG_DATA_HOME=data
    // gives ~/.local/share just as an unset variable does.
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(home);
}

void RunQuietly(const QString& Program, const QStringList& Arguments)
{
    const QString exe = QStandardPaths::findExecutable(Program);
    if (exe.isEmpty())
        return;
    // Blocks the caller for up to about 13 seconds, 3 to start and 10 to run; a tool still running
    // after that is killed when process is destroyed. Its output stays in the pipe and is dropped.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(exe, Arguments);
    if (process.waitForStarted(3000))
        process.waitForFinished(10000);
}

} // namespace

bool FileAssociations::IsInstalledLocation(const QString& ProgramFile)
{
    const QString dir = QFileInfo(ProgramFile).absolutePath();
    if (!QFileInfo(dir + QStringLiteral("/../share/veldmark")).isDir())
        return false;
    // Starts at the program's own folder and climbs until cdUp fails at the root, so for
    // /home/u/build/bin a CMakeCache.txt in /home/u/build is found on the second step.
    for (QDir up(dir);;) {
        if (QFileInfo::exists(up.filePath(QStringLiteral("CMakeCache.txt"))))
            return false;
        if (!up.cdUp())
            break;
    }
    return true;
}

QString FileAssociations::ExecLine(const QString& ProgramFile)
{
    const QString path = QFileInfo(ProgramFile).absoluteFilePath();
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
        return {};
    // Inside double quotes the desktop-entry rules escape " ` $ and \ ; "%" is doubled.
    QString quoted;
    // Example: /opt/a$b/50%/veldmark becomes /opt/a\$b/50%%/veldmark here, and the replace below
    // turns \$ into \\$. That replace must come after this loop, as it also has to double the
    // backslashes added here.
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // The value itself is read with the string escapes of the format: every "\" doubles again.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QStringLiteral("\" %F");
}

bool FileAssociations::WriteEntries(const QString& DataHome_, const QString& ProgramFile)
{
    const QString exec = ExecLine(ProgramFile);
    if (exec.isEmpty())
        return false;
    // The one arg call with four values fills all places in a single pass; chained calls would
    // search the inserted path too, where a "%%1" could be taken for a place marker.
    QString desktop =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Veldmark\n"
                       "Comment=Veldmark project\n"
                       "Exec=%1\n"
                       "Terminal=false\n"
                       "Categories=Graphics;Science;\n"
                       "MimeType=%2;%3;%4;\n")
            .arg(exec, QLatin1String(MimeTypes[0]), QLatin1String(MimeTypes[1]), QLatin1String(MimeTypes[2]));
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n    <comment>Veldmark project</comment>\n"
                       "    <glob pattern=\"*.gwp\"/>\n  </mime-type>\n"
                       "  <mime-type type=\"%2\">\n    <comment>Veldmark table</comment>\n"
                       "    <glob pattern=\"*.tab\"/>\n  </mime-type>\n"
                       "  <mime-type type=\"%3\">\n    <comment>Veldmark table</comment>\n"
                       "    <glob pattern=\"*.geo\"/>\n  </mime-type>\n"
                       "</mime-info>\n")
            .arg(QLatin1String(MimeTypes[0]), QLatin1String(MimeTypes[1]), QLatin1String(MimeTypes[2]));
    // Both writes are tried even when the first fails, so a false result can still leave one of
    // the files new.
    const bool desktopOk =
        WriteWhole(DataHome_ + QStringLiteral("/applications/veldmark.desktop"), desktop.toUtf8());
    const bool mimeOk = WriteWhole(DataHome_ + QStringLiteral("/mime/packages/veldmark.xml"), xml.toUtf8());
    return desktopOk && mimeOk;
}

void FileAssociations::Register(const QString& ProgramFile)
{
    if (!IsInstalledLocation(ProgramFile))
        return;
    const QString home = DataHome();
    if (!WriteEntries(home, ProgramFile))
        return;
    RunQuietly(QStringLiteral("update-mime-database"), {home + QStringLiteral("/mime")});
    for (const char* type : MimeTypes)
        RunQuietly(QStringLiteral("xdg-mime"),
                   {QStringLiteral("default"), QStringLiteral("veldmark.desktop"), QLatin1String(type)});
}
