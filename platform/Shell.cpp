/*
 * Hands files and addresses to the desktop, runs other programs and moves items to the trash.
 * ShellOpenFile turns its argument into a URL, tests a local target for existence, opens it and
 * shows a failure through a replaceable function pointer shared by the whole process. The other
 * routines report failure only by their return value, with no box.
 */
#include "platform/Shell.h"

#include "platform/MessageService.h"
#include "platform/WaitCursor.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

ShellErrorBox InstalledErrorBox = nullptr;

void ShowShellError(const QString& Caption, const QString& Text)
{
    if (InstalledErrorBox)
        InstalledErrorBox(Caption, Text);
    else
        platform::CurrentMessageService().ShowMessage(platform::MessageKind::Error, Caption, Text);
}

QUrl OpenTarget(const QString& FileName)
{
    static const QRegularExpression web(QStringLiteral("^(https?|mailto):"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (web.match(FileName).hasMatch())
        return QUrl(FileName);
    return QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath());
}

} // namespace

ShellErrorBox InstallShellErrorBox(ShellErrorBox Box)
{
    const ShellErrorBox previous = InstalledErrorBox;
    InstalledErrorBox = Box;
    return previous;
}

int ShellOpenFile(QWidget* Wnd, const QString& FileName)
{
    Q_UNUSED(Wnd);
    const QUrl url = OpenTarget(FileName);
    // Stays at 42 unless a check below lowers it; a failed existence test thus skips the opening
    // and goes straight to the box.
    int code = 42; // above 32: success
    QString message;
    if (url.isLocalFile()) {
        const QFileInfo fi(url.toLocalFile());
        if (FileName.isEmpty() || !fi.exists()) {
            // With /a present and /a/b.txt absent the code is 2; with /a absent too, or an empty
            // name, it is 3.
            const bool pathThere = !FileName.isEmpty() && QFileInfo(fi.absolutePath()).isDir();
            code = pathThere ? 2 : 3;
            message = pathThere ? QStringLiteral("The specified file was not found.")
                                : QStringLiteral("The specified path was not found.");
        }
    }
    if (code > 32) {
        // Lives only in this block, so the hourglass is gone before the error box appears.
        platform::WaitCursor wait;
        if (!QDesktopServices::openUrl(url)) {
            code = 31;
            message = QStringLiteral("There is no application associated with the given filename extension.");
        }
    }
    if (code <= 32)
        ShowShellError(QStringLiteral("Запуск"), FileName + QLatin1Char('\r') + message);
    return code;
}

bool RunProgram(const QString& ExeName, const QStringList& Params, bool Minimized, bool Wait)
{
    Q_UNUSED(Minimized);
    if (ExeName.isEmpty())
        return false;
    if (!Wait)
        return QProcess::startDetached(ExeName, Params);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(ExeName, Params);
    // -1 sets no time limit, here and below; Qt's default of 30 seconds would cut a long run
    // short.
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    // The exit code is not consulted: a program that ran and reported an error still gives true.
    return true;
}

QString RunAndCapture(const QString& Program, const QStringList& Arguments)
{
    if (Program.isEmpty())
        return QString();
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(Program, Arguments);
    if (!process.waitForStarted(-1))
        return QString();
    // A program that reads its input gets end of file at once instead of waiting for data that
    // never comes.
    process.closeWriteChannel();
    // waitForFinished keeps draining the pipe into the process object's buffer, so a program with a
    // large output never blocks on a full pipe; the user interface gets a turn every 100 ms.
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(100);
        // Event handlers can run here, so the caller may be entered again before this call
        // returns.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    // Decode the output as a whole so that a character is never split between two reads.
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

bool DeleteToRecycleBin(const QString& Path)
{
    if (Path.isEmpty() || !QFileInfo(Path).exists())
        return false;
    // Without the user's trash folder Qt would file the item into the current folder instead.
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info")))
        return false;
    return QFile::moveToTrash(Path);
}
