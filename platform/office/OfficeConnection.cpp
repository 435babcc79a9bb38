#include "platform/office/OfficeConnection.h"

#include "platform/office/OpenOffice.h"
#include "platform/office/UnoSupport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/uno/DeploymentException.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <exception>
#include <mutex>
#include <rtl/bootstrap.hxx>
#include <signal.h>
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

// The resolver of UNO addresses in this process. Its failure is no office not answering: it is
// thrown on, not waited out.
css::uno::Reference<css::bridge::XUnoUrlResolver>
resolverOf(const css::uno::Reference<css::uno::XComponentContext>& Local)
{
    return css::bridge::UnoUrlResolver::create(Local);
}

// One attempt to reach the office on its pipe; empty when nothing answers there yet, also when
// the bridge to it went down while the attempt was under way.
css::uno::Reference<css::uno::XComponentContext>
resolve(const css::uno::Reference<css::bridge::XUnoUrlResolver>& Resolver, const QString& Pipe)
{
    try {
        return css::uno::Reference<css::uno::XComponentContext>(
            Resolver->resolve(ToOUString(ConnectionUrl(Pipe))), css::uno::UNO_QUERY);
    } catch (...) {
        if (IsPassingConnectionFault())
            return {};
        throw;
    }
}

css::uno::Reference<css::uno::XComponentContext>
waitForContext(const css::uno::Reference<css::uno::XComponentContext>& Local, const QString& Pipe,
               int TimeoutMs, qint64 Pid)
{
    QDeadlineTimer deadline(TimeoutMs);
    const auto resolver = resolverOf(Local);
    // An office already running for this user takes the request and the process just started ends
    // at once; so a gone process only shortens the wait, it does not end it.
    std::optional<QDeadlineTimer> afterExit;
    for (;;) {
        if (auto context = resolve(resolver, Pipe); context.is())
            return context;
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
        if (auto context = resolve(resolverOf(local), pipe); context.is())
            return context;
        const qint64 pid = StartOfficeProcess(Settings);
        if (pid == 0) {
            if (Error)
                *Error = QStringLiteral("Office program not started: ") + Settings.Program;
            return {};
        }
        if (auto context = waitForContext(local, pipe, Settings.StartTimeoutMs, pid); context.is())
            return context;
        if (Error)
            *Error = QStringLiteral("Office does not answer on pipe ") + pipe;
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
