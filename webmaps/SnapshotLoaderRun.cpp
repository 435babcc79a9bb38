/*
 * Starts the loader process and waits for it in a nested event loop, run as the job of the
 * progress window. The process's finished signal ends the loop directly, while a timer polls for
 * the user's stop and the time limit and records which of them came. The process is then ended if
 * it still runs, before the outcome is returned.
 */
#include "webmaps/SnapshotLoaderRun.h"

#include "core/gui/TFormWait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr int PollMs = 50;
constexpr int EndGraceMs = 3000;

QProcessEnvironment loaderEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (::geteuid() == 0) {
        const QString name = QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS");
        const QString flags = env.value(name);
        // Flags are compared as whole words, so one already present is not added twice and the
        // user's others are kept. With no flags set, trimming removes the leading space.
        if (!flags.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("--no-sandbox")))
            env.insert(name, (flags + QStringLiteral(" --no-sandbox")).trimmed());
    }
    return env;
}

void endProcess(QProcess& Process)
{
    if (Process.state() == QProcess::NotRunning)
        return;
    Process.terminate();
    if (!Process.waitForFinished(EndGraceMs)) {
        Process.kill();
        Process.waitForFinished(EndGraceMs);
    }
}

} // namespace

TLoaderEnd RunSnapshotLoader(const QString& Program, const QStringList& Arguments, int TimeLimitSeconds)
{
    QProcess process;
    process.setProgram(Program);
    process.setArguments(Arguments);
    process.setProcessEnvironment(loaderEnvironment());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted())
        return TLoaderEnd::FailedToStart;

    TLoaderEnd end = TLoaderEnd::Ended;
    TFormWait& wait = CreateFormWait();
    wait.Prepare(wjCallback, false, QString());
    wait.RunInline = true;
    wait.JobCallback = [&](TMessages&) {
        wait.SetInfo(QStringLiteral("Ожидание загрузчика снимка..."));
        wait.EnableStop(true);
        // Widened before multiplying, since an int product would overflow above 2147483 seconds.
        const QDeadlineTimer deadline(qint64(TimeLimitSeconds) * 1000);
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(PollMs);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            // Stop is tested first, so it wins when the limit expires within the same poll
            // interval.
            if (wait.Stop)
                end = TLoaderEnd::Stopped;
            else if (deadline.hasExpired())
                end = TLoaderEnd::TimedOut;
            else
                return;
            loop.quit();
        });
        // A loader that has already finished will not signal again, so the loop is entered only
        // while it runs; otherwise it would wait for a stop or the limit.
        if (process.state() != QProcess::NotRunning) {
            poll.start();
            loop.exec();
        }
        wait.EnableStop(false);
        endProcess(process);
    };
    wait.exec();
    // The window ends only after its job: whatever happened, the loader is gone by now.
    endProcess(process);
    return end;
}
