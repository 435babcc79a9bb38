// Two user accounts in one shared folder: one user's save is killed (SIGKILL) at every step in
// turn, and the other user's instance then saves or opens the table. It must put right what the
// killed save left (roll it back or complete it), take over the dead wait marker at once, and leave
// no staging folder or marker behind. The instances are child processes forked from the test under
// other uids, which takes root; elsewhere the test is skipped.
#include "common/GdalTables.h"
#include "common/TestSupport.h"
#include "core/base/Messages.h"
#include "core/tables/SharedTable.h"
#include "core/tables/TableFiles.h"

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

static void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << l.join(QStringLiteral(", ")).toStdString();
}

using testsupport::GdalSignature;
using testsupport::ScratchDir;
using testsupport::WriteGdalPointsTable;

namespace {

// Two users of one team; each has a primary group of its own, as user accounts usually do.
constexpr gid_t Team = 4200;
constexpr uid_t UserA = 4201;
constexpr uid_t UserB = 4202;

int StopAtStep = -1;
void StopHere(int Step)
{
    if (Step == StopAtStep)
        ::kill(::getpid(), SIGKILL);
}

struct Outcome {
    bool Killed = false;
    int Exit = -1;
};

// Runs Job in a child process as User (member of Team, with the umask Umask); with KillAtStep >= 0
// the child dies at that step of a save. The exit code is 0 when Job returns true; a failing job
// prints the program's message.
Outcome RunAs(uid_t User, mode_t Umask, int KillAtStep, const std::function<bool()>& Job)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t groups[] = {Team};
        if (::setgroups(1, groups) != 0 || ::setgid(gid_t(User)) != 0 || ::setuid(User) != 0)
            ::_exit(90);
        ::umask(Umask);
        StopAtStep = KillAtStep;
        TableSaveStepHook = &StopHere;
        const bool ok = Job();
        if (!ok)
            std::fprintf(stderr, "uid %u: %s\n", unsigned(User), LastMessage.toUtf8().constData());
        ::_exit(ok ? 0 : 1);
    }
    Outcome o;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return o;
    o.Killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    o.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

// Hands a folder and everything in it to User.
void GiveTo(const QString& Folder, uid_t User)
{
    ASSERT_EQ(::chown(QFile::encodeName(Folder).constData(), User, gid_t(User)), 0);
    for (const QString& f : QDir(Folder).entryList(QDir::Files))
        ASSERT_EQ(::chown(QFile::encodeName(QDir(Folder).filePath(f)).constData(), User, gid_t(User)), 0);
}

// Staging folders (and finished ones not yet removed) beside the tables of Folder.
QStringList StagingFolders(const QString& Folder)
{
    return QDir(Folder).entryList({QStringLiteral(".vm*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

struct stat StatOf(const QString& Path)
{
    struct stat st {};
    ::stat(QFile::encodeName(Path).constData(), &st);
    return st;
}

} // namespace

TEST(SharedTableUsers, AnotherUserPutsRightWhatAKilledSaveLeftAndSavesAtOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the second user's instance as a child process under another "
                        "uid; runs where CI runs as root";

    ScratchDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString original = dir.file(QStringLiteral("original/plots.tab"));
    const QString workA = dir.file(QStringLiteral("a/plots.tab"));
    const QString workB = dir.file(QStringLiteral("b/plots.tab"));
    const QString cacheB = dir.file(QStringLiteral("b-cache"));
    ASSERT_NO_FATAL_FAILURE(WriteGdalPointsTable(original, 30, 0));
    ASSERT_NO_FATAL_FAILURE(WriteGdalPointsTable(workA, 31, 100000));
    ASSERT_NO_FATAL_FAILURE(WriteGdalPointsTable(workB, 32, 200000));
    ASSERT_TRUE(QDir().mkpath(cacheB));
    ASSERT_NO_FATAL_FAILURE(GiveTo(QFileInfo(workA).absolutePath(), UserA));
    ASSERT_NO_FATAL_FAILURE(GiveTo(QFileInfo(workB).absolutePath(), UserB));
    ASSERT_NO_FATAL_FAILURE(GiveTo(cacheB, UserB));
    const QString oldTable = GdalSignature(original);
    const QString newA = GdalSignature(workA);
    const QString newB = GdalSignature(workB);
    ASSERT_TRUE(oldTable.startsWith(QStringLiteral("30 objects"))) << oldTable.toStdString();
    const int renames = TableSetFiles(workA).size();

    // The team's folder with or without the set-group-ID bit, the users' umask the usual one or one
    // that lets the group write.
    const struct {
        mode_t FolderMode;
        mode_t Umask;
    } folders[] = {{02775, 022}, {0775, 022}, {02775, 002}};
    for (const auto& folder : folders) {
        // Every step with the first; for the others, a save cut short before any rename, in the
        // middle of them and after the last.
        const bool everyStep = &folder == &folders[0];
        const QString shared = dir.file(QStringLiteral("shared-%1-%2")
                                            .arg(folder.FolderMode, 0, 8)
                                            .arg(folder.Umask, 3, 8, QLatin1Char('0')));
        const QString table = shared + QStringLiteral("/plots.tab");
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 0, Team), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), folder.FolderMode), 0);
        // The old table as user A left it: A's files, the folder's group where it hands its own
        // down.
        const auto restoreOld = [&] {
            DeleteTableFiles(table, false);
            ASSERT_TRUE(CopyTableFiles(original, table, false, false, false));
            for (const QString& f : TableSetFiles(table)) {
                const QByteArray path = QFile::encodeName(shared + QLatin1Char('/') + f);
                ASSERT_EQ(
                    ::chown(path.constData(), UserA, (folder.FolderMode & S_ISGID) ? Team : gid_t(UserA)), 0);
                ASSERT_EQ(::chmod(path.constData(), 0666 & ~folder.Umask), 0);
            }
        };

        const int lastStep = 4 + renames + 2; // a save that no step stops
        int run = 0;
        for (int step = 0; step <= lastStep; ++step) {
            if (!everyStep && step != 3 && step != 5 && step != 4 + renames - 1 && step != lastStep)
                continue;
            const bool save = run++ % 2 == 0;
            SCOPED_TRACE(QStringLiteral("folder %1, umask %2, user A killed at step %3, user B %4")
                             .arg(folder.FolderMode, 0, 8)
                             .arg(folder.Umask, 3, 8, QLatin1Char('0'))
                             .arg(step)
                             .arg(save ? QStringLiteral("saves") : QStringLiteral("opens"))
                             .toStdString());
            ASSERT_NO_FATAL_FAILURE(restoreOld());
            ASSERT_EQ(GdalSignature(table), oldTable);
            const Outcome a =
                RunAs(UserA, folder.Umask, step, [&] { return SharedTable(table).ReplaceFrom(workA); });
            if (step == lastStep) {
                ASSERT_FALSE(a.Killed);
                ASSERT_EQ(a.Exit, 0);
                EXPECT_EQ(GdalSignature(table), newA);
                EXPECT_EQ(StagingFolders(shared), QStringList());
                break;
            }
            ASSERT_TRUE(a.Killed);

            // The staging folder of the killed save, and its folder of old files, follow the access
            // of the table's folder.
            for (const QString& f : StagingFolders(shared)) {
                for (const QString& made : {shared + QLatin1Char('/') + f,
                                            shared + QLatin1Char('/') + f + QStringLiteral("/.old")}) {
                    if (!QFileInfo::exists(made))
                        continue;
                    SCOPED_TRACE(made.toStdString());
                    const struct stat st = StatOf(made);
                    EXPECT_EQ(st.st_mode & 07777, folder.FolderMode);
                    EXPECT_EQ(st.st_gid, Team);
                }
            }

            const Outcome b = RunAs(UserB, folder.Umask, -1, [&] {
                if (save)
                    return SharedTable(table).ReplaceFrom(workB);
                QString copy;
                double seen = 0;
                if (!SharedTable(table).MakeWorkingCopy(cacheB, copy, seen))
                    return false;
                const QString read = GdalSignature(copy);
                return read == oldTable || read == newA;
            });
            EXPECT_EQ(b.Exit, 0);
            const bool beforeRenames = step <= 3;
            const bool afterRenames = step >= 4 + renames - 1;
            const QString read = GdalSignature(table);
            if (save) {
                EXPECT_EQ(read, newB);
                EXPECT_FALSE(QFileInfo::exists(WaitFileName(table))) << "the dead marker was taken over";
            } else {
                EXPECT_TRUE((!afterRenames && read == oldTable) || (!beforeRenames && read == newA))
                    << read.toStdString();
            }
            EXPECT_FALSE(WaitFileActive(table));
            EXPECT_EQ(StagingFolders(shared), QStringList());
        }
    }
}
