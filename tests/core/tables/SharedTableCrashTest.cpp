// A save of a shared table killed (SIGKILL) at every step in turn and at random moments: once any
// instance has touched the table, GDAL reads exactly the old or exactly the new table and no staging
// folder is left. The saving instance is a child process forked from the test.
#include "common/GdalTables.h"
#include "common/TestSupport.h"
#include "core/base/Messages.h"
#include "core/layers/WorkLayers.h"
#include "core/tables/SharedTable.h"
#include "core/tables/TableFiles.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::GdalSignature;
using testsupport::ScratchDir;
using testsupport::WriteGdalPointsTable;

namespace {

constexpr int OldObjects = 3000;
constexpr int NewObjects = 3001;

QStringList StagingFolders(const QString& Folder)
{
    return QDir(Folder).entryList({QStringLiteral(".vm*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

int StopAtStep = -1;
void StopHere(int Step)
{
    if (Step == StopAtStep)
        ::kill(::getpid(), SIGKILL);
}

struct Child {
    pid_t pid = -1;
    int status = 0;
};

// Forks an instance that saves Work over Shared; with Step >= 0 it dies at that step. The child
// writes one byte to Started just before the save.
Child StartSave(const QString& Shared, const QString& Work, int Step, int Started)
{
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        StopAtStep = Step;
        TableSaveStepHook = &StopHere;
        const char byte = 1;
        if (Started >= 0 && ::write(Started, &byte, 1) != 1)
            ::_exit(3);
        ::_exit(SharedTable(Shared).ReplaceFrom(Work) ? 0 : 1);
    }
    return c;
}

void Finish(Child& C)
{
    ASSERT_EQ(::waitpid(C.pid, &C.status, 0), C.pid);
}

bool Killed(const Child& C)
{
    return WIFSIGNALED(C.status) && WTERMSIG(C.status) == SIGKILL;
}

// The shared folder holding the old table again, as before the save (a marker a killed writer
// left stays: it must not block).
void RestoreOld(const QString& Original, const QString& Shared)
{
    DeleteTableFiles(Shared, false);
    ASSERT_TRUE(CopyTableFiles(Original, Shared, false, false, false));
}

} // namespace

TEST(SharedTableCrash, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewTable)
{
    ScratchDir dir;
    const QString original = dir.file(QStringLiteral("original/plots.tab"));
    const QString shared = dir.file(QStringLiteral("shared/plots.tab"));
    const QString work = dir.file(QStringLiteral("work/plots.tab"));
    const QString sharedFolder = QFileInfo(shared).absolutePath();
    ASSERT_NO_FATAL_FAILURE(WriteGdalPointsTable(original, OldObjects, 0));
    ASSERT_NO_FATAL_FAILURE(WriteGdalPointsTable(work, NewObjects, 100000));
    ASSERT_TRUE(QDir().mkpath(sharedFolder));
    ASSERT_NO_FATAL_FAILURE(RestoreOld(original, shared));
    const QString oldTable = GdalSignature(shared);
    const QString newTable = GdalSignature(work);
    ASSERT_TRUE(oldTable.startsWith(QStringLiteral("3000 objects"))) << oldTable.toStdString();
    ASSERT_TRUE(newTable.startsWith(QStringLiteral("3001 objects"))) << newTable.toStdString();
    const int renames = TableSetFiles(work).size();

    // An instance touches the table as it would: its watch looks, it opens the table (as a working
    // copy, or in place as read-only tables and the cadastre are), or it saves.
    int touchKind = 0;
    const auto touchAndCheck = [&](bool MayBeOld, bool MayBeNew) {
        const int kind = touchKind++ % 4;
        SCOPED_TRACE(kind == 0 ? "watch" : kind == 1 ? "open" : kind == 2 ? "save" : "open in place");
        const SharedTable table(shared);
        double seen = 0;
        if (kind == 0) {
            table.CheckShared(-2, QString(), seen);
        } else if (kind == 3) {
            engine::Map map;
            std::shared_ptr<engine::Layer> layer;
            ASSERT_NO_THROW(OpenTableLayer(map, {}, shared, 1, layer));
            ASSERT_TRUE(layer);
            const int count = layer->AllFeatures().Count();
            EXPECT_TRUE((MayBeOld && count == OldObjects) || (MayBeNew && count == NewObjects)) << count;
        } else if (kind == 1) {
            QString copy;
            ASSERT_TRUE(table.MakeWorkingCopy(dir.file(QStringLiteral("cache")), copy, seen))
                << LastMessage.toStdString();
            const QString read = GdalSignature(copy);
            EXPECT_TRUE(read == oldTable || read == newTable) << read.toStdString();
        } else if (kind == 2) {
            ASSERT_TRUE(table.ReplaceFrom(work)) << LastMessage.toStdString();
            MayBeNew = true;
            MayBeOld = false;
        }
        const QString read = GdalSignature(shared);
        EXPECT_TRUE((MayBeOld && read == oldTable) || (MayBeNew && read == newTable)) << read.toStdString();
        EXPECT_EQ(StagingFolders(sharedFolder), QStringList());
    };

    // Every step in turn, until a save passes them all.
    int steps = 0;
    for (;; ++steps) {
        SCOPED_TRACE("killed at step " + std::to_string(steps));
        RestoreOld(original, shared);
        Child c = StartSave(shared, work, steps, -1);
        Finish(c);
        if (!Killed(c)) {
            ASSERT_TRUE(WIFEXITED(c.status) && WEXITSTATUS(c.status) == 0);
            EXPECT_EQ(GdalSignature(shared), newTable);
            EXPECT_EQ(StagingFolders(sharedFolder), QStringList()) << "a save leaves no staging folder";
            break;
        }
        // Up to the journal nothing is replaced; once every new file is in, the save is complete.
        const bool beforeRenames = steps <= 3;
        const bool afterRenames = steps >= 4 + renames - 1;
        touchAndCheck(!afterRenames, !beforeRenames);
        ASSERT_LT(steps, 100);
    }
    // Made, flushed, old files linked, journal, each rename, folder flushed, staging folder gone.
    EXPECT_EQ(steps, 4 + renames + 2);

    // Random moments within a save's time.
    RestoreOld(original, shared);
    QElapsedTimer clock;
    clock.start();
    Child timed = StartSave(shared, work, -1, -1);
    Finish(timed);
    const qint64 saveUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
    std::mt19937 random(19);
    std::uniform_int_distribution<qint64> moment(0, saveUs);
    for (int i = 0; i < 30; ++i) {
        const qint64 delay = moment(random);
        SCOPED_TRACE("killed " + std::to_string(delay) + " us into the save");
        RestoreOld(original, shared);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        Child c = StartSave(shared, work, -1, pipeFds[1]);
        ::close(pipeFds[1]);
        char byte = 0;
        ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1);
        ::close(pipeFds[0]);
        ::usleep(useconds_t(delay)); // the moment of the kill, not a wait for something
        ::kill(c.pid, SIGKILL);
        Finish(c);
        touchAndCheck(true, true);
    }
}
