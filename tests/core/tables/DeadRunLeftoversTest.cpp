// What a run killed in the middle of its work leaves beside a shared table (the wait marker of a
// save, the staging folder of a new table, an earlier version's ".newtable-" folder, the catalogue
// counter's lock) is cleared by the next open of the table, by whoever opens it, as soon as its
// holder is known dead by its lock; a live holder is never overtaken. The killed runs are child
// processes forked from the test.
#include "common/GdalTables.h"
#include "common/TestSupport.h"
#include "core/base/Messages.h"
#include "core/tables/NewTableFile.h"
#include "core/tables/ObjectCounterLock.h"
#include "core/tables/SharedTable.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Datasets.h"
#include "engine/Features.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/coords/CoordSys.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/TableReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/fsuid.h>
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

// Runs Job in a child process, which kills itself (SIGKILL) once Job is done, as a run killed at
// that moment would end; Job leaves with _exit(0) when it finishes its work before the kill comes.
enum class RunEnd { Killed, Finished, Failed };
RunEnd RunKilled(const std::function<void()>& Job)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        Job();
        ::kill(::getpid(), SIGKILL);
        ::_exit(99);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return RunEnd::Failed;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return RunEnd::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RunEnd::Finished : RunEnd::Failed;
}

// What a killed run may leave beside a table.
QStringList Leftovers(const QString& Folder)
{
    return QDir(Folder).entryList(
        {QStringLiteral(".vm*"), QStringLiteral(".newtable-*"), QStringLiteral("*.wait")},
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// An instance reading the shared table in: what GDAL reads of its working copy, or the message.
QString OpenedCopy(const QString& Table, const QString& Cache)
{
    QString work;
    double seen = -1;
    if (!SharedTable(Table).MakeWorkingCopy(Cache, work, seen))
        return LastMessage;
    return GdalSignature(work);
}

// An instance opening the table in place (WorkLayers): what is cut short is put right, then the
// engine reads it. What GDAL reads of it, or the engine's message.
QString OpenedInPlace(const QString& Table)
{
    SharedTable(Table).RecoverCutSaves();
    try {
        engine::MapInfoTable::Open(Table, false);
    } catch (const engine::MapEngineError& e) {
        return QString::fromUtf8(e.what());
    }
    return GdalSignature(Table);
}

void SetModified(const QString& Path, time_t When)
{
    const struct timespec times[2] = {{When, 0}, {When, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Path).constData(), times, 0), 0) << Path.toStdString();
}

int OpenRead(const QString& Path)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    return fd >= 0 ? 0 : error;
}

// The file-system identity of this thread as another user's (root only), undone at the end.
class OtherUserScope {
public:
    explicit OtherUserScope(uid_t User) : Was_(uid_t(::setfsuid(User))) {}
    ~OtherUserScope() { ::setfsuid(Was_); }

private:
    uid_t Was_;
};

class CounterWaitScope {
public:
    explicit CounterWaitScope(int Ms) : Was_(ObjectCounterLockWaitMs) { ObjectCounterLockWaitMs = Ms; }
    ~CounterWaitScope() { ObjectCounterLockWaitMs = Was_; }

private:
    int Was_;
};

class DeadRunLeftovers : public ::testing::Test {
protected:
    void SetUp() override
    {
        Shared = Dir.file(QStringLiteral("shared"));
        Table = Shared + QStringLiteral("/plots.tab");
        Cache = Dir.file(QStringLiteral("cache"));
        ASSERT_TRUE(QDir().mkpath(Cache));
        ASSERT_NO_FATAL_FAILURE(WriteGdalPointsTable(Table, 5, 0));
        Old = GdalSignature(Table);
        ASSERT_TRUE(Old.startsWith(QStringLiteral("5 objects"))) << Old.toStdString();
    }

    ScratchDir Dir;
    QString Shared, Table, Cache, Old;
};

} // namespace

TEST_F(DeadRunLeftovers, AnOpenClearsTheWaitMarkerOfAKilledSave)
{
    const struct {
        const char* Taken;
        std::function<void()> Take;
    } markers[] = {
        {"by a save",
         [&] {
             static WaitFileWriter marker(Table);
             if (!marker.Take(0))
                 ::_exit(2);
         }},
        {"by a writer's announcement", [&] { CreateWaitFile(Table); }},
    };
    const struct {
        const char* How;
        std::function<QString()> Open;
    } opens[] = {
        {"as a working copy", [&] { return OpenedCopy(Table, Cache); }},
        {"in place", [&] { return OpenedInPlace(Table); }},
    };
    for (const auto& marker : markers) {
        for (const auto& open : opens) {
            SCOPED_TRACE(std::string("marker taken ") + marker.Taken + ", table opened " + open.How);
            ASSERT_EQ(RunKilled(marker.Take), RunEnd::Killed);
            ASSERT_TRUE(QFileInfo::exists(WaitFileName(Table)));
            EXPECT_FALSE(WaitFileActive(Table));
            EXPECT_EQ(open.Open(), Old);
            EXPECT_EQ(Leftovers(Shared), QStringList());
        }
    }

    // A writer that lives keeps its marker, whoever opens the table meanwhile.
    WaitFileWriter live(Table);
    ASSERT_TRUE(live.Take(0));
    SharedTable(Table).RecoverCutSaves();
    EXPECT_TRUE(WaitFileActive(Table));
    EXPECT_EQ(Leftovers(Shared), QStringList{QStringLiteral("plots.wait")});
    live.Release();
    EXPECT_EQ(Leftovers(Shared), QStringList());
}

// A new table written over the old one (the cosmetic layer's save, "Сохранить слой как"), killed
// at every step in turn: the next open reads the old or the new table, and nothing is left.
TEST_F(DeadRunLeftovers, AnOpenRemovesWhatAKilledNewTableLeft)
{
    const QString source = Dir.file(QStringLiteral("source/plots.tab"));
    const QString original = Dir.file(QStringLiteral("original/plots.tab"));
    ASSERT_NO_FATAL_FAILURE(WriteGdalPointsTable(source, 7, 500));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(original).absolutePath()));
    ASSERT_TRUE(CopyTableFiles(Table, original, false, false, false));
    const auto writeNew = [&] {
        try {
            engine::Map map;
            engine::LayerInfo info(engine::LayerInfo::Table);
            info.AddParameter(QStringLiteral("Name"), QStringLiteral("source"));
            info.AddParameter(QStringLiteral("FileSpec"), source);
            engine::Layer& layer = map.Layers().Add(info, 1);
            engine::Dataset& data = map.Datasets().Add(6, layer);
            WriteFeaturesTable(map, Table, data.Fields(), layer.AllFeatures(), layer.CoordSys(), true);
        } catch (const std::exception&) {
            ::_exit(3);
        }
    };

    static int stopAtCall = 0;
    static int calls = 0;
    QString written;
    bool finished = false;
    for (int call = 1; call < 100 && !finished; ++call) {
        SCOPED_TRACE("killed at step " + std::to_string(call));
        ASSERT_TRUE(CopyTableFiles(original, Table, false, false, false));
        ASSERT_EQ(GdalSignature(Table), Old);
        stopAtCall = call;
        const RunEnd end = RunKilled([&] {
            calls = 0;
            TableSaveStepHook = [](int) {
                if (++calls == stopAtCall)
                    ::kill(::getpid(), SIGKILL);
            };
            writeNew();
            ::_exit(0);
        });
        ASSERT_NE(end, RunEnd::Failed);
        finished = end == RunEnd::Finished;
        if (finished) {
            written = GdalSignature(Table);
            EXPECT_TRUE(written.startsWith(QStringLiteral("7 objects"))) << written.toStdString();
        } else {
            // The run's own staging folder stays until it returns.
            EXPECT_NE(Leftovers(Shared), QStringList());
            const QString read = call % 2 ? OpenedCopy(Table, Cache) : OpenedInPlace(Table);
            EXPECT_TRUE(read == Old || read.startsWith(QStringLiteral("7 objects"))) << read.toStdString();
        }
        EXPECT_EQ(Leftovers(Shared), QStringList());
    }
    EXPECT_TRUE(finished);

    // A run that lives keeps its staging folder while another instance opens the table.
    engine::TableReplacement live(Table);
    ASSERT_TRUE(live.Valid());
    EXPECT_EQ(OpenedCopy(Table, Cache), written);
    EXPECT_EQ(Leftovers(Shared), QStringList{QFileInfo(live.Folder()).fileName()});
}

// Earlier versions made a new table in a ".newtable-" folder of their own, without a lock: one
// that nothing has changed in for as long as no run takes goes at the next open; a fresh one may
// belong to a run that lives and stays.
TEST_F(DeadRunLeftovers, AnEarlierVersionsNewTableFolderGoesOnceNothingChangesInIt)
{
    const QString dead = Shared + QStringLiteral("/.newtable-Ab12Cd");
    const QString fresh = Shared + QStringLiteral("/.newtable-Ef34Gh");
    const QString deadFile = Shared + QStringLiteral("/.newtable-Ij56Kl");
    ASSERT_NO_FATAL_FAILURE(WriteGdalPointsTable(dead + QStringLiteral("/plots.tab"), 3, 0));
    ASSERT_NO_FATAL_FAILURE(WriteGdalPointsTable(fresh + QStringLiteral("/plots.tab"), 3, 0));
    ASSERT_TRUE(QFile(deadFile).open(QIODevice::WriteOnly));
    const time_t longAgo = ::time(nullptr) - engine::StagedReplacementMaxAgeSeconds - 60;
    for (const QString& f : QDir(dead).entryList(QDir::Files))
        ASSERT_NO_FATAL_FAILURE(SetModified(dead + QLatin1Char('/') + f, longAgo));
    ASSERT_NO_FATAL_FAILURE(SetModified(dead, longAgo));
    ASSERT_NO_FATAL_FAILURE(SetModified(deadFile, longAgo));

    EXPECT_EQ(OpenedCopy(Table, Cache), Old);
    EXPECT_EQ(Leftovers(Shared), QStringList{QStringLiteral(".newtable-Ef34Gh")});

    // Once nothing has changed in it either, the next open in place takes it too.
    for (const QString& f : QDir(fresh).entryList(QDir::Files))
        ASSERT_NO_FATAL_FAILURE(SetModified(fresh + QLatin1Char('/') + f, longAgo));
    ASSERT_NO_FATAL_FAILURE(SetModified(fresh, longAgo));
    EXPECT_EQ(OpenedInPlace(Table), Old);
    EXPECT_EQ(Leftovers(Shared), QStringList());
}

// An earlier version made its staging folders for their own user alone: one of another user may
// hold a replacement of the table cut short, which this user can neither judge nor put right. The
// open refuses, naming the folder, rather than read what may be a mix; its owner's open puts it
// right. As root the other user is this thread's file-system identity; otherwise the folder is
// made unreadable to its owner.
TEST_F(DeadRunLeftovers, AnUnreadableStagingFolderOfAnEarlierVersionMakesTheOpenRefuse)
{
    const QString stage = Shared + QStringLiteral("/.vmcopy-Old123");
    ASSERT_TRUE(QDir().mkpath(stage));
    // The replacement had made its new ".dat" and written its journal, nothing renamed yet.
    ASSERT_TRUE(QFile::copy(Shared + QStringLiteral("/plots.dat"), stage + QStringLiteral("/plots.dat")));
    QFile journal(stage + QStringLiteral("/journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("table\tplots.tab\nnew\tplots.dat\nold\tplots.dat\nend\n");
    journal.close();
    ASSERT_TRUE(QFile(stage + QStringLiteral("/writer.lock")).open(QIODevice::WriteOnly));

    const bool root = ::geteuid() == 0;
    const QByteArray stagePath = QFile::encodeName(stage);
    for (const QString& open : {Dir.path(), Shared, Cache})
        ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    ASSERT_EQ(::chmod(stagePath.constData(), root ? 0700 : 0), 0);
    const QString expected =
        QStringLiteral("Не удается открыть таблицу \"%1\": папка прерванной записи \"%2\" недоступна для "
                       "чтения. Удалить ее может владелец папки или администратор.")
            .arg(Table, stage);
    {
        std::unique_ptr<OtherUserScope> other;
        if (root)
            other = std::make_unique<OtherUserScope>(uid_t(4202));
        ASSERT_EQ(OpenRead(stage + QStringLiteral("/writer.lock")), EACCES) << "the folder is readable";
        EXPECT_EQ(OpenedCopy(Table, Cache), expected);
        EXPECT_EQ(OpenedInPlace(Table), expected);
        EXPECT_TRUE(QFileInfo::exists(stage));
    }
    ASSERT_EQ(::chmod(stagePath.constData(), 0700), 0);
    EXPECT_EQ(OpenedInPlace(Table), Old);
    EXPECT_EQ(Leftovers(Shared), QStringList());
}

// The catalogue counter's lock: a holder that is gone (killed, of this version or an earlier one)
// is taken over at once; one that lives never is, however long it has held it.
TEST_F(DeadRunLeftovers, TheCounterLockOfADeadHolderIsTakenAtOnceAndALiveOneNever)
{
    const QString cadastre = Shared + QStringLiteral("/cadastre.tab");
    const QString lockFile = ObjectCounterLockFile(cadastre);
    ASSERT_EQ(lockFile, Shared + QStringLiteral("/cadastre.lock"));
    const CounterWaitScope noWait(0);
    const struct {
        const char* Holder;
        std::function<std::shared_ptr<void>()> Leave; // keeps a live holder while held
        bool TakenAtOnce;
    } cases[] = {
        {"killed, of this version",
         [&] {
             EXPECT_EQ(RunKilled([&] {
                           static ObjectCounterLock lock(cadastre);
                           if (!lock.Take())
                               ::_exit(2);
                       }),
                       RunEnd::Killed);
             return std::shared_ptr<void>();
         },
         true},
        {"killed, of an earlier version",
         [&] {
             EXPECT_EQ(RunKilled([&] {
                           static QLockFile lock(lockFile);
                           if (!lock.tryLock(0))
                               ::_exit(2);
                       }),
                       RunEnd::Killed);
             return std::shared_ptr<void>();
         },
         true},
        {"alive, of this version (another descriptor)",
         [&] {
             auto lock = std::make_shared<ObjectCounterLock>(cadastre);
             EXPECT_TRUE(lock->Take());
             return std::shared_ptr<void>(lock);
         },
         false},
        {"alive, of an earlier version",
         [&] {
             auto lock = std::make_shared<QLockFile>(lockFile);
             lock->setStaleLockTime(0);
             EXPECT_TRUE(lock->tryLock(0));
             return std::shared_ptr<void>(lock);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("holder ") + c.Holder);
        std::shared_ptr<void> holder = c.Leave();
        ASSERT_TRUE(QFileInfo::exists(lockFile));
        // Held longer than the 30 s after which earlier versions took any lock over.
        ASSERT_NO_FATAL_FAILURE(SetModified(lockFile, ::time(nullptr) - 60));
        {
            ObjectCounterLock lock(cadastre);
            EXPECT_EQ(lock.Take(), c.TakenAtOnce);
            EXPECT_EQ(lock.TakeToRead(), c.TakenAtOnce);
        }
        if (!c.TakenAtOnce) {
            EXPECT_TRUE(QFileInfo::exists(lockFile)) << "a live holder's file stays";
            holder.reset();
            ObjectCounterLock lock(cadastre);
            EXPECT_TRUE(lock.Take()) << "served once the holder lets go";
        }
        EXPECT_FALSE(QFileInfo::exists(lockFile));
    }
}
