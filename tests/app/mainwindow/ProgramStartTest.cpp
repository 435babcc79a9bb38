// The program started as a user starts it: a process of its own, on an X display (Xvfb), in a
// folder of the user's, with file names on its command line exactly as the system hands them
// over. The process is this test executable in the role "program-start": the program's own
// start, with the message boxes recorded instead of shown.
#include "app/MainMapTestUtil.h"
#include "app/mainwindow/ProgramMain.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/TestSupport.h"
#include "engine/support/NativeFileName.h"
#include "platform/RecordingMessageService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The command line of this process as the system gave it, program name excluded.
QStringList OwnCommandLine()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> parts = file.readAll().split('\0');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList arguments;
    for (qsizetype i = 1; i < parts.size(); ++i)
        arguments << FileNameFromNative(parts[i]);
    return arguments;
}

// Arg: the program file, "|", the file for the result. The result lists, a line each, the tables
// opened ("table", the file's bytes in hexadecimal, the layer's name), the boxes shown ("message"
// and the text, line breaks as "|") and the time from the command line's turn to its end ("ms").
int ProgramStartRole(const QString& Arg)
{
    const QString programFile = Arg.section(QLatin1Char('|'), 0, 0);
    const QString resultFile = Arg.section(QLatin1Char('|'), 1);
    platform::RecordingMessageService messages;
    QElapsedTimer clock;
    qint64 took = -1;
    bool missed = false;
    auto finish = [&] {
        QFile out(resultFile);
        if (out.open(QIODevice::WriteOnly)) {
            for (MapWindowHost* host : FormMain->MapWindows())
                if (auto* map = dynamic_cast<TFormMainMap*>(host))
                    for (const TMapXLayer* rec : map->FLayers)
                        if (!rec->FileName.isEmpty()) // not the window's own layers
                            out.write("table\t" + NativeFileName(rec->FileName).toHex() + '\t' +
                                      rec->Name.toUtf8() + '\n');
            for (const auto& m : messages.Shown)
                out.write("message\t" +
                          QString(m.Text).replace(QLatin1Char('\r'), QLatin1Char('|')).toUtf8() + '\n');
            out.write("ms\t" + QByteArray::number(missed ? -1 : took) + '\n');
        }
        FormMain->close();
        QCoreApplication::quit();
    };
    // Hooked to the command line's one-shot timer as soon as the main window stands; the files
    // are opened in its handler, and the result is taken right after it.
    QTimer hook;
    hook.setInterval(5);
    QObject::connect(&hook, &QTimer::timeout, [&] {
        if (!FormMain || !FormMain->isVisible())
            return;
        hook.stop();
        if (!FormMain->TimerCommandLine->isActive()) {
            missed = true;
            QTimer::singleShot(0, finish);
            return;
        }
        QObject::connect(FormMain->TimerCommandLine, &QTimer::timeout, [&] { clock.start(); });
        QObject::connect(FormMain->TimerCommandLine, &QTimer::timeout, FormMain, [&] {
            took = clock.elapsed();
            QTimer::singleShot(0, finish);
        });
    });
    hook.start();
    return ProgramMain::Run(*qobject_cast<QApplication*>(QCoreApplication::instance()), programFile,
                            OwnCommandLine());
}

const testsupport::RoleRegistration ProgramStartRegistration("program-start", &ProgramStartRole);

// Starts Program with Arguments (bytes, as they are) in Folder, with Environment added; the pid.
pid_t Spawn(const QList<QByteArray>& Command, const QByteArray& Folder, const QList<QByteArray>& Environment)
{
    std::vector<char*> argv;
    for (const QByteArray& a : Command)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    // The values given come first: where a name appears twice, the first one counts.
    std::vector<char*> envp;
    for (const QByteArray& e : Environment)
        envp.push_back(const_cast<char*>(e.constData()));
    for (char** e = environ; *e; ++e)
        envp.push_back(*e);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, Folder.constData());
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Starts the program in a folder of the user's with three files on its command line and checks
// what it opened and said.
void StartWithFiles(const QByteArray& Locale)
{
    testsupport::ScratchDir scratch;
    // The program folder, with the projection list the program reads at start.
    const QString program = scratch.file(QStringLiteral("program/veldmark"));
    QDir().mkpath(QFileInfo(program).path());
    ASSERT_TRUE(QFile::copy(testsupport::sourcePath(QStringLiteral("resources/MAPINFOW.PRJ")),
                            QFileInfo(program).path() + "/MAPINFOW.PRJ"));
    // The user's folder: a table under a relative name, a table named in Windows-1251 bytes and an
    // archive of random bytes.
    const QString work = scratch.file(QStringLiteral("work"));
    QDir().mkpath(work + "/sub");
    mainmaptest::MakeSquareTable(work + "/sub/plots.tab", 0, 0, 100, 0x0000FF);
    mainmaptest::MakeSquareTable(work + "/made.tab", 500, 0, 100, 0x00FF00);
    const QByteArray cyrillic = "\xd3\xf7\xe0\xf1\xf2\xea\xe8"; // "Участки" in Windows-1251
    for (const char* ext : {".tab", ".map", ".dat", ".id"})
        ASSERT_EQ(std::rename(QFile::encodeName(work + "/made" + ext).constData(),
                              (QFile::encodeName(work) + '/' + cyrillic + ext).constData()),
                  0);
    QRandomGenerator random(19);
    QByteArray noise(4096, '\0');
    for (char& b : noise)
        b = char(random.bounded(256));
    ASSERT_TRUE(testsupport::writeBytes(work + "/broken.geo", noise));

    const QString result = scratch.file(QStringLiteral("result.txt"));
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    QList<QByteArray> command{self, "sub/plots.tab", cyrillic + ".tab", "broken.geo"};
    QList<QByteArray> environment{Locale, "VELDMARK_TEST_ROLE=program-start",
                                  "VELDMARK_TEST_ROLE_ARG=" + (program + "|" + result).toUtf8()};
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (!xvfb.isEmpty()) {
        command = QList<QByteArray>{QFile::encodeName(xvfb), "-a", "-s", "-screen 0 1280x1024x24"} + command;
        environment << "QT_QPA_PLATFORM=xcb";
    } else {
        environment << "QT_QPA_PLATFORM=offscreen"; // no X server to be had: the same start all the same
    }
    const pid_t pid = Spawn(command, QFile::encodeName(work), environment);
    ASSERT_GT(pid, 0);
    int status = 0;
    const QDeadlineTimer deadline(180000);
    pid_t done = 0;
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && !deadline.hasExpired())
        QThread::msleep(50);
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the program did not end";
        return;
    }
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    QStringList tables, messages;
    qint64 took = -2;
    for (const QByteArray& line : testsupport::readBytes(result).split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.value(0) == "table")
            tables << QString::fromLatin1(f.value(1)) + " as " + QString::fromUtf8(f.value(2));
        else if (f.value(0) == "message")
            messages << QString::fromUtf8(f.value(1));
        else if (f.value(0) == "ms")
            took = f.value(1).toLongLong();
    }
    // The files by their bytes: the relative name taken in the user's folder, the other one as is.
    EXPECT_EQ(
        tables.join('\n').toStdString(),
        (QStringList{QString::fromLatin1(QFile::encodeName(work + "/sub/plots.tab").toHex()) + " as plots",
                     QString::fromLatin1((QFile::encodeName(work) + '/' + cyrillic + ".tab").toHex()) +
                         " as участки"})
            .join('\n')
            .toStdString());
    EXPECT_EQ(messages.join('\n').toStdString(),
              ("Операция: Создание рабочей копии таблицы \"" + work +
               "/broken.geo\"|Ошибка: Ошибка в формате архива: \"" + work + "/broken.geo\".")
                  .toStdString());
    EXPECT_GE(took, 0) << "the command line was not seen opening";
    EXPECT_LT(took, 10000) << "the damaged archive was reported at once, not after waiting for a writer";
}

} // namespace

TEST(ProgramStart, CommandLineFilesOpenOrSayWhyAtOnce)
{
    // Qt reads the command line as UTF-8 whatever the locale says; the program reads its bytes.
    for (const QByteArray& locale : {QByteArray("LC_ALL=C.UTF-8"), QByteArray("LC_ALL=C")}) {
        SCOPED_TRACE(locale.constData());
        StartWithFiles(locale);
    }
}
