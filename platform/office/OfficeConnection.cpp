#include "platform/office/OfficeConnection.h"

#include "platform/office/OpenOffice.h"
#include "platform/office/UnoSupport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/bridge/XBridgeFactory2.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/connection/XConnection.hpp>
#include <com/sun/star/connection/XConnector.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/uno/DeploymentException.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <rtl/bootstrap.hxx>
#include <signal.h>
#include <thread>
#include <unistd.h>

namespace platform::office {

namespace {

std::mutex& settingsMutex()
{
    static std::mutex m;
    return m;
}

OfficeSettings& settingsStore()
{
    static OfficeSettings s;
    return s;
}

bool processAlive(qint64 Pid)
{
    return Pid > 0 && ::kill(static_cast<pid_t>(Pid), 0) == 0;
}

// Closes a connection when its deadline passes before the watch ends: a call waiting on the bridge
// over it then fails at once instead of waiting for an answer that may never come.
class ConnectionWatch {
public:
    ConnectionWatch(const css::uno::Reference<css::connection::XConnection>& Connection,
                    const QDeadlineTimer& Deadline)
    {
        if (Deadline.isForever())
            return;
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::nanoseconds(Deadline.remainingTimeNSecs());
        Thread_ = std::thread([this, Connection, until] {
            std::unique_lock lock(Mutex_);
            if (Ended_.wait_until(lock, until, [this] { return Over_; }))
                return;
            lock.unlock();
            try {
                Connection->close();
            } catch (...) {
            }
        });
    }
    ~ConnectionWatch()
    {
        if (!Thread_.joinable())
            return;
        {
            std::lock_guard lock(Mutex_);
            Over_ = true;
        }
        Ended_.notify_all();
        Thread_.join();
    }
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

private:
    std::mutex Mutex_;
    std::condition_variable Ended_;
    bool Over_ = false;
    std::thread Thread_;
};

// What makes the connections of this process: its failure is no office not answering, it is
// thrown on, not waited out.
struct Connectors {
    css::uno::Reference<css::connection::XConnector> Connector;
    css::uno::Reference<css::bridge::XBridgeFactory2> Bridges;
};

Connectors connectorsOf(const css::uno::Reference<css::uno::XComponentContext>& Local)
{
    return {css::connection::Connector::create(Local), css::bridge::BridgeFactory::create(Local)};
}

// One attempt to reach the office on its pipe, given up at Deadline. Empty when nothing answers
// there yet, also when the bridge to it went down while the attempt was under way or the answer
// did not come before the deadline; Listening tells whether anything took the call on the pipe.
css::uno::Reference<css::uno::XComponentContext> resolve(const Connectors& Made, const QString& Pipe,
                                                         const QDeadlineTimer& Deadline, bool& Listening)
{
    Listening = false;
    try {
        // "uno:" connection ";" protocol ";" object
        const QStringList address = ConnectionUrl(Pipe).mid(4).split(QLatin1Char(';'));
        const auto connection = Made.Connector->connect(ToOUString(address.value(0)));
        Listening = true;
        // An office's bridge answers at once; a listener that never answers would hold this
        // call for good without the watch.
        const ConnectionWatch watch(connection, Deadline);
        const auto bridge =
            Made.Bridges->createBridge(OUString(), ToOUString(address.value(1)), connection, nullptr);
        return css::uno::Reference<css::uno::XComponentContext>(
            bridge->getInstance(ToOUString(address.value(2))), css::uno::UNO_QUERY);
    } catch (...) {
        if (IsPassingConnectionFault())
            return {};
        throw;
    }
}

// Attempts to reach the office on Pipe until one does or TimeoutMs pass; a started office Pid that
// has gone leaves five seconds more at most (an office already running for this user takes the
// request and the process just started ends at once, so a gone process only shortens the wait).
// Start, when given, is called the first time nothing listens on the pipe and gives the process
// of the office it started (0: none could be started, and the wait ends with NotStarted set).
// A pipe that something holds without answering is not another office's start: that is an office
// starting, ending or too busy, and a second one would only hand its request to it.
css::uno::Reference<css::uno::XComponentContext>
waitForContext(const css::uno::Reference<css::uno::XComponentContext>& Local, const QString& Pipe,
               int TimeoutMs, qint64 Pid, const std::function<qint64()>& Start = {},
               bool* NotStarted = nullptr)
{
    QDeadlineTimer deadline(TimeoutMs);
    const Connectors made = connectorsOf(Local);
    std::optional<QDeadlineTimer> afterExit;
    for (;;) {
        bool listening = false;
        if (auto context = resolve(made, Pipe, deadline, listening); context.is())
            return context;
        if (!listening && Start && Pid == 0) {
            Pid = Start();
            if (Pid == 0) {
                if (NotStarted)
                    *NotStarted = true;
                return {};
            }
            // A started office gets the whole wait from its start.
            deadline = QDeadlineTimer(TimeoutMs);
        }
        if (deadline.hasExpired() || (afterExit && afterExit->hasExpired()))
            return {};
        if (Pid > 0 && !afterExit && !processAlive(Pid))
            afterExit = QDeadlineTimer(5000);
        QThread::msleep(100);
    }
}

QString pipeOf(const OfficeSettings& Settings)
{
    return Settings.PipeName.isEmpty() ? DefaultPipeName() : Settings.PipeName;
}

} // namespace

OfficeSettings CurrentOfficeSettings()
{
    std::lock_guard lock(settingsMutex());
    return settingsStore();
}

OfficeSettings SetOfficeSettings(const OfficeSettings& Settings)
{
    std::lock_guard lock(settingsMutex());
    OfficeSettings previous = settingsStore();
    settingsStore() = Settings;
    return previous;
}

bool IsHeadless(const OfficeSettings& Settings)
{
    return Settings.Headless || QGuiApplication::platformName() == QLatin1String("offscreen") ||
           qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen");
}

QString DefaultPipeName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QString::number(::getuid());
    return QStringLiteral("veldmark_") + user;
}

QString ConnectionUrl(const QString& Pipe)
{
    return QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(Pipe);
}

QStringList OfficeArguments(const OfficeSettings& Settings)
{
    QStringList args{QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipeOf(Settings)),
                     QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                     QStringLiteral("--nodefault")};
    if (IsHeadless(Settings))
        args << QStringLiteral("--headless");
    if (!Settings.ProfileFolder.isEmpty())
        args << QStringLiteral("-env:UserInstallation=") + FileNameToURL(Settings.ProfileFolder);
    return args;
}

qint64 StartOfficeProcess(const OfficeSettings& Settings)
{
    QString program = Settings.Program;
    if (!program.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return 0;
    QProcess process;
    process.setProgram(program);
    process.setArguments(OfficeArguments(Settings));
    // Its output must not hold the pipes of whoever started this program (a test runner waits
    // for them to close).
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        return 0;
    return pid;
}

bool WaitForOffice(const OfficeSettings& Settings, int TimeoutMs, qint64 ProcessId)
{
    const auto local = LocalContext();
    if (!local.is())
        return false;
    try {
        return waitForContext(local, pipeOf(Settings), TimeoutMs, ProcessId).is();
    } catch (...) {
        return false;
    }
}

css::uno::Reference<css::uno::XComponentContext> LocalContext(QString* Error)
{
    static std::once_flag once;
    static css::uno::Reference<css::uno::XComponentContext> context;
    static QString failure;
    std::call_once(once, [] {
        // An office that goes away while a call is being written to its pipe must fail that call
        // with an error, not end the program with SIGPIPE and its unsaved edits.
        ::signal(SIGPIPE, SIG_IGN);
        try {
            // The office's own bootstrap files name its type libraries (with offapi), so values of
            // any office type can cross the bridge.
            rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                                ToOUString(QStringLiteral("vnd.sun.star.pathname:" VELDMARK_OFFICE_PROGRAM_DIR
                                                          "/fundamentalrc")));
            context = cppu::defaultBootstrap_InitialComponentContext(
                ToOUString(QStringLiteral("file://" VELDMARK_OFFICE_PROGRAM_DIR "/unorc")));
        } catch (...) {
            failure = CurrentExceptionText();
        }
    });
    if (Error)
        *Error = failure;
    return context;
}

css::uno::Reference<css::uno::XComponentContext> ConnectOffice(const OfficeSettings& Settings, QString* Error)
{
    const auto local = LocalContext(Error);
    if (!local.is())
        return {};
    try {
        const QString pipe = pipeOf(Settings);
        bool notStarted = false;
        if (auto context = waitForContext(
                local, pipe, Settings.StartTimeoutMs, 0, [&Settings] { return StartOfficeProcess(Settings); },
                &notStarted);
            context.is())
            return context;
        if (Error)
            *Error = notStarted ? QStringLiteral("Office program not started: ") + Settings.Program
                                : QStringLiteral("Office does not answer on pipe ") + pipe;
    } catch (...) {
        if (Error)
            *Error = CurrentExceptionText();
    }
    return {};
}

bool IsPassingConnectionFault()
{
    try {
        throw;
    } catch (const css::connection::NoConnectException&) {
        return true;
    } catch (const css::uno::DeploymentException&) {
        // A service of this process's own UNO set-up is missing: no wait mends that.
        return false;
    } catch (const css::lang::IllegalArgumentException&) {
        // A malformed address: it stays malformed.
        return false;
    } catch (const css::uno::RuntimeException&) {
        // A bridge disposed while the connection was being made (css::lang::DisposedException),
        // or torn down under it: the office was starting, ending or too busy to answer in time.
        return true;
    } catch (...) {
        return false;
    }
}

QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const css::uno::Exception& e) {
        if (!e.Message.isEmpty())
            return FromOUString(e.Message);
        return FromOUString(cppu::getCaughtException().getValueTypeName());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка.");
    }
}

} // namespace platform::office
