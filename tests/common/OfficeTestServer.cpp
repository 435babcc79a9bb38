/*
 * Gives the office tests a running LibreOffice, either one shared by the whole run or one owned by
 * the process. The start role launches the shared office and records its pipe, process id and
 * profile in a state file; the stop role reads that file to end it. OfficeTestSettings reads the
 * same file and falls back to a private office when the recorded one does not answer. Both kinds
 * start through startServer and end through stopProcess.
 */
#include "OfficeTestServer.h"

#include "TestSupport.h"
#include "platform/office/OOWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <QUuid>
#include <cstdio>
#include <mutex>
#include <signal.h>
#include <unistd.h>

namespace testsupport {

namespace {

using platform::office::OfficeSettings;

QString stateFolder()
{
    return testsupport::binaryPath(QStringLiteral("office-test-server"));
}

QString stateFile()
{
    return stateFolder() + QStringLiteral("/server.ini");
}

// Start and lookup both build their settings here, so the same pipe and profile describe the same
// office in every process.
OfficeSettings settingsFor(const QString& Pipe, const QString& Profile)
{
    OfficeSettings s;
    s.PipeName = Pipe;
    s.ProfileFolder = Profile;
    s.Headless = true;
    s.StartTimeoutMs = 120000;
    return s;
}

// Signal 0 delivers nothing and only checks that the process can be signalled; a failing call
// counts as gone.
bool processGone(qint64 Pid)
{
    return ::kill(static_cast<pid_t>(Pid), 0) != 0;
}

// Ends the office Pid: asked first, forced when it does not go within a few seconds. The socket
// of its pipe (Pipe, when known) is removed after it.
void stopProcess(qint64 Pid, const QString& Pipe = QString())
{
    // The guard matters: kill with 0 would signal the caller's whole process group, and 0 is what
    // a failed start or a missing state file yields.
    if (Pid > 0) {
        ::kill(static_cast<pid_t>(Pid), SIGTERM);
        QDeadlineTimer deadline(10000);
        while (!processGone(Pid) && !deadline.hasExpired())
            QThread::msleep(50);
        if (!processGone(Pid))
            ::kill(static_cast<pid_t>(Pid), SIGKILL);
    }
    if (!Pipe.isEmpty())
        QFile::remove(QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(Pipe));
}

// Starts an office on Pipe with Profile and waits for it; its process id, 0 on failure. A hidden
// document stays open in it, so that closing a test's last document never ends the shared office.
qint64 startServer(const QString& Pipe, const QString& Profile)
{
    const OfficeSettings s = settingsFor(Pipe, Profile);
    const qint64 pid = platform::office::StartOfficeProcess(s);
    if (pid == 0 || !platform::office::WaitForOffice(s, s.StartTimeoutMs, pid)) {
        stopProcess(pid);
        return 0;
    }
    // The settings must be in force before the keeper connects, so that it reaches this office.
    platform::office::ScopedOfficeSettings scope(s);
    TOOWriter keeper;
    keeper.Connect(true);
    if (!keeper.IsConnected()) {
        stopProcess(pid);
        return 0;
    }
    keeper.OpenDocument(QString(), ofHidden);
    return pid;
}

// An office of this process only, for a test executable run without the shared one.
class PrivateServer {
public:
    ~PrivateServer()
    {
        // The office has to end before its profile folder is removed, or it could still be writing
        // there.
        stopProcess(Pid_, Pipe_);
        if (!Profile_.isEmpty())
            QDir(Profile_).removeRecursively();
    }
    OfficeSettings Settings()
    {
        // Only the first call starts the office. After a failed start the settings are returned
        // all the same, and Pid_ stays 0, so the destructor signals nothing.
        std::call_once(Once_, [this] {
            Pipe_ = QStringLiteral("veldmark_test_%1_%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
            Profile_ = QDir::tempPath() + QStringLiteral("/") + Pipe_;
            Pid_ = startServer(Pipe_, Profile_);
            if (Pid_ == 0)
                std::fprintf(stderr, "The office of the tests did not start.\n");
        });
        return settingsFor(Pipe_, Profile_);
    }

private:
    std::once_flag Once_;
    QString Pipe_;
    QString Profile_;
    qint64 Pid_ = 0;
};

int startRole(const QString&)
{
    // Old state goes first, so a failed start leaves no file naming an earlier office.
    QDir(stateFolder()).removeRecursively();
    QDir().mkpath(stateFolder());
    const QString pipe = QStringLiteral("veldmark_test_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    const QString profile = stateFolder() + QStringLiteral("/profile");
    const qint64 pid = startServer(pipe, profile);
    if (pid == 0) {
        std::fprintf(stderr, "LibreOffice did not answer on pipe %s\n", qPrintable(pipe));
        return 1;
    }
    QSettings state(stateFile(), QSettings::IniFormat);
    state.setValue(QStringLiteral("Pipe"), pipe);
    state.setValue(QStringLiteral("Pid"), pid);
    state.setValue(QStringLiteral("Profile"), profile);
    // Written out now, so that the status below reflects the write and later processes can read
    // the file.
    state.sync();
    std::printf("LibreOffice %lld on pipe %s\n", pid, qPrintable(pipe));
    return state.status() == QSettings::NoError ? 0 : 1;
}

int stopRole(const QString&)
{
    QSettings state(stateFile(), QSettings::IniFormat);
    stopProcess(state.value(QStringLiteral("Pid")).toLongLong(),
                state.value(QStringLiteral("Pipe")).toString());
    QDir(stateFolder()).removeRecursively();
    return 0;
}

// Constructed before main runs, which is how RunRole finds both names.
const RoleRegistration startRegistration("office-server-start", startRole);
const RoleRegistration stopRegistration("office-server-stop", stopRole);

} // namespace

OfficeSettings OfficeTestSettings()
{
    // Chosen once per process; later calls return the same settings.
    static const OfficeSettings settings = [] {
        QSettings state(stateFile(), QSettings::IniFormat);
        const QString pipe = state.value(QStringLiteral("Pipe")).toString();
        if (!pipe.isEmpty()) {
            const OfficeSettings shared =
                settingsFor(pipe, state.value(QStringLiteral("Profile")).toString());
            // The file can outlive its office, so the pipe is tried, with a timeout of 0, before
            // it is used.
            if (platform::office::WaitForOffice(shared, 0))
                return shared;
        }
        static PrivateServer own;
        return own.Settings();
    }();
    return settings;
}

QString UnusedOfficePipe()
{
    return QStringLiteral("veldmark_none_") + QUuid::createUuid().toString(QUuid::Id128);
}

// Connects with the settings in force at the call and installs none itself.
bool OfficeHasOpen(const QString& File)
{
    TOOWriter finder;
    finder.Connect(true);
    return finder.IsConnected() && finder.FindDocument(File);
}

void CloseOfficeDocument(const QString& File)
{
    TOOWriter w;
    w.Connect(true);
    if (w.IsConnected() && w.FindDocument(File))
        w.CloseDocument();
}

} // namespace testsupport
