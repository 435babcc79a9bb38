// Every way the engine replaces a table's files, cut short by a kill (SIGKILL) after each step in
// turn: the next open of the table reads exactly the old or exactly the new rows through GDAL and
// leaves no staging folder. The replacing process is a child forked from the test.
#include "engine/storage/TableReplacement.h"
#include "common/GdalTables.h"
#include "common/TestSupport.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/VectorConversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using testsupport::GdalSignature;

namespace {

CoordSys planSystem()
{
    return CoordSys::NonEarth(7, Rectangle(-1000, -1000, 100000, 100000));
}

Record symbolRow(double x, double y, int n)
{
    Record r;
    r.Geometry.Type = FeatureType::Symbol;
    r.Geometry.Anchor = Point(x, y);
    r.Values = {n};
    return r;
}

// A table of Count symbols, row i at (Offset + i, i) with "n" = i.
void writeTable(const QString& Path, int Count, double Offset)
{
    auto t =
        MapInfoTable::Create(Path, {{QStringLiteral("n"), FieldType::Integer, 0, 0, false}}, planSystem());
    t->BeginBatch();
    for (int i = 0; i < Count; ++i)
        t->AddRow(symbolRow(Offset + i, i, i));
    t->EndBatch();
}

// Whatever a replacement may leave beside the table: staging folders and temporary tables.
QStringList leftovers(const QString& Folder)
{
    return QDir(Folder).entryList({QStringLiteral(".vm*"), QStringLiteral("~vm*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Folder's files replaced by those of From.
void restoreFolder(const QString& From, const QString& Folder)
{
    QDir(Folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Folder));
    for (const QString& f : QDir(From).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(From).filePath(f), QDir(Folder).filePath(f)));
}

// One way the engine replaces a table: Prepare makes the old table in Old (and what Replace reads
// in Inputs); Replace replaces the table at Target. With WritesFirst, Replace writes to the files
// in place before it replaces them (a batch before it goes to a copy in memory): the old table is
// then the one it replaces.
struct Site {
    const char* Name;
    const char* Target;
    bool WritesFirst;
    std::function<void(const QString& Inputs, const QString& Old)> Prepare;
    std::function<void(const QString& Inputs, const QString& Target)> Replace;
};

std::vector<Site> sites()
{
    const auto plots = [](const QString& Folder) {
        return QDir(Folder).filePath(QStringLiteral("plots.tab"));
    };
    return {
        {"a table created over an old one", "plots.tab", false,
         [=](const QString&, const QString& Old) { writeTable(plots(Old), 40, 0); },
         [](const QString&, const QString& Target) {
             MapInfoTable::Create(Target, {{QStringLiteral("m"), FieldType::Integer, 0, 0, false}},
                                  planSystem());
         }},
        {"a table written anew whole", "plots.tab", false,
         [=](const QString&, const QString& Old) { writeTable(plots(Old), 400, 0); },
         [](const QString&, const QString& Target) {
             auto t = MapInfoTable::Open(Target, true);
             t->BeginBatch();
             t->ExpectWrites(400);
             for (int key = 1; key <= 400; ++key)
                 t->UpdateRow(key, symbolRow(key, 2 * key, 1000 + key));
             t->EndBatch();
         }},
        {"a batch in a copy in memory", "plots.tab", true,
         [=](const QString&, const QString& Old) {
             writeTable(plots(Old), 3000, 0);
             MapInfoTable::Open(plots(Old), true)->DeleteRow(7); // not written anew: a copy
         },
         [](const QString&, const QString& Target) {
             auto t = MapInfoTable::Open(Target, true);
             t->BeginBatch();
             for (int i = 0; i < 300; ++i)
                 t->AddRow(symbolRow(50000 + i, i, 5000 + i));
             t->EndBatch();
         }},
        {"a shapefile converted over a table", "plots.tab", false,
         [=](const QString& Inputs, const QString& Old) {
             writeTable(plots(Old), 40, 0);
             writeTable(plots(Inputs), 60, 700);
             ASSERT_EQ(ConvertVectorFile(plots(Inputs), QDir(Inputs).filePath(QStringLiteral("new.shp"))),
                       vcOk);
         },
         [](const QString& Inputs, const QString& Target) {
             if (ConvertVectorFile(QDir(Inputs).filePath(QStringLiteral("new.shp")), Target) != vcOk)
                 throw MapEngineError(QStringLiteral("conversion"));
         }},
        {"a table converted over a shapefile", "plots.shp", false,
         [=](const QString& Inputs, const QString& Old) {
             writeTable(plots(Inputs), 40, 0);
             ASSERT_EQ(ConvertVectorFile(plots(Inputs), QDir(Old).filePath(QStringLiteral("plots.shp"))),
                       vcOk);
             writeTable(plots(Inputs), 60, 700);
         },
         [](const QString& Inputs, const QString& Target) {
             if (ConvertVectorFile(QDir(Inputs).filePath(QStringLiteral("plots.tab")), Target) != vcOk)
                 throw MapEngineError(QStringLiteral("conversion"));
         }},
    };
}

// The engine opens the table as a program would.
void openTable(const QString& Path)
{
    if (Path.endsWith(QStringLiteral(".shp")))
        MapInfoTable::OpenShapefile(Path);
    else
        MapInfoTable::Open(Path, false);
}

int stopAtCall = -1;
int calls = 0;
void stopHere(int)
{
    if (calls++ == stopAtCall)
        ::kill(::getpid(), SIGKILL);
}

// Runs Replace in a child that dies at the hook's call number Stop (-1: never); true when it died.
bool replaceInChild(const Site& S, const QString& Inputs, const QString& Target, int Stop)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        stopAtCall = Stop;
        calls = 0;
        TableReplaceStepHook = &stopHere;
        try {
            S.Replace(Inputs, Target);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the replacement failed";
    return false;
}

// The folders of one site's run: what Replace reads, the old table (kept) and the folder of the
// table replaced, which Prepare fills with the old table.
struct SiteRun {
    testsupport::ScratchDir dir;
    QString inputs = dir.file(QStringLiteral("inputs"));
    QString old = dir.file(QStringLiteral("old"));
    QString folder = dir.file(QStringLiteral("work"));
    QString target;

    void Prepare(const Site& S)
    {
        target = QDir(folder).filePath(QString::fromLatin1(S.Target));
        ASSERT_TRUE(QDir().mkpath(inputs) && QDir().mkpath(old));
        ASSERT_NO_FATAL_FAILURE(S.Prepare(inputs, old));
        ASSERT_NO_FATAL_FAILURE(restoreFolder(old, folder));
    }
};

} // namespace

TEST(TableReplacement, AKillAfterAnyStepLeavesTheOldOrTheNewTable)
{
    for (const Site& site : sites()) {
        SCOPED_TRACE(site.Name);
        SiteRun run;
        ASSERT_NO_FATAL_FAILURE(run.Prepare(site));
        const QString &inputs = run.inputs, &old = run.old, &folder = run.folder, &target = run.target;
        QString oldTable = GdalSignature(target);
        ASSERT_TRUE(replaceInChild(site, inputs, target, 0));
        if (site.WritesFirst)
            oldTable = GdalSignature(target);
        else
            EXPECT_EQ(GdalSignature(target), oldTable);
        ASSERT_NO_FATAL_FAILURE(restoreFolder(old, folder));
        ASSERT_FALSE(replaceInChild(site, inputs, target, -1));
        const QString newTable = GdalSignature(target);
        ASSERT_FALSE(oldTable.isEmpty());
        ASSERT_FALSE(newTable.isEmpty());
        ASSERT_NE(oldTable, newTable);

        // Killed after 0, 1, 2, ... steps, until a replacement passes them all.
        QList<bool> readNew, stageLeft;
        for (int stop = 0;; ++stop) {
            SCOPED_TRACE("killed after " + std::to_string(stop) + " steps");
            ASSERT_NO_FATAL_FAILURE(restoreFolder(old, folder));
            if (!replaceInChild(site, inputs, target, stop))
                break;
            stageLeft << !leftovers(folder).isEmpty();
            ASSERT_NO_THROW(openTable(target));
            EXPECT_EQ(leftovers(folder), QStringList()) << "the open puts the table right";
            const QString read = GdalSignature(target);
            EXPECT_TRUE(read == oldTable || read == newTable) << read.toStdString();
            readNew << (read == newTable);
            ASSERT_LT(stop, 100);
        }
        // Steps: made, flushed, old files aside, journal, each rename, old files gone, stage gone.
        const int steps = readNew.size();
        ASSERT_GE(steps, 4 + 2 + 2) << "the table's files were replaced through the journal";
        for (int stop = 0; stop < steps; ++stop) {
            SCOPED_TRACE("killed after " + std::to_string(stop) + " steps");
            if (stop <= 3)
                EXPECT_FALSE(readNew[stop]) << "nothing is replaced before the journal";
            if (stop >= steps - 3)
                EXPECT_TRUE(readNew[stop]) << "every new file was in";
            if (stop > 0 && readNew[stop - 1])
                EXPECT_TRUE(readNew[stop]) << "once new, always new";
            // Until its last step the open had a staging folder to put right.
            EXPECT_EQ(stageLeft[stop], stop < steps - 1);
        }
    }
}

// In this process, without a kill: each replacement leaves the new table and nothing beside it.
TEST(TableReplacement, AReplacementLeavesNoStagingFolder)
{
    for (const Site& site : sites()) {
        SCOPED_TRACE(site.Name);
        SiteRun run;
        ASSERT_NO_FATAL_FAILURE(run.Prepare(site));
        const QString oldTable = GdalSignature(run.target);
        ASSERT_NO_THROW(site.Replace(run.inputs, run.target));
        EXPECT_EQ(leftovers(run.folder), QStringList());
        const QString newTable = GdalSignature(run.target);
        EXPECT_FALSE(newTable.isEmpty());
        EXPECT_NE(newTable, oldTable);
    }
}

// In this process, an exception at any step of a replacement (as a failed write would throw) leaves
// the old or the new table and nothing beside it.
TEST(TableReplacement, AnExceptionAtAnyStepLeavesTheOldOrTheNewTable)
{
    struct ThrowingStep {
        explicit ThrowingStep(int Step)
        {
            stopAtCall = Step;
            calls = 0;
            TableReplaceStepHook = [](int) {
                if (calls++ == stopAtCall)
                    throw std::runtime_error("step");
            };
        }
        ~ThrowingStep() { TableReplaceStepHook = nullptr; }
    };
    for (const Site& site : sites()) {
        SCOPED_TRACE(site.Name);
        SiteRun run;
        ASSERT_NO_FATAL_FAILURE(run.Prepare(site));
        QString oldTable = GdalSignature(run.target);
        ASSERT_NO_THROW(site.Replace(run.inputs, run.target));
        const QString newTable = GdalSignature(run.target);
        int stop = 0;
        for (;; ++stop) {
            SCOPED_TRACE("thrown after " + std::to_string(stop) + " steps");
            ASSERT_NO_FATAL_FAILURE(restoreFolder(run.old, run.folder));
            bool thrown = false;
            try {
                ThrowingStep failing(stop);
                site.Replace(run.inputs, run.target);
            } catch (const std::runtime_error&) {
                thrown = true;
            }
            if (!thrown)
                break;
            EXPECT_EQ(leftovers(run.folder), QStringList());
            const QString read = GdalSignature(run.target);
            if (stop == 0 && site.WritesFirst)
                oldTable = read; // what the files held when the copy was taken
            EXPECT_TRUE(read == oldTable || read == newTable) << read.toStdString();
            if (stop <= 3)
                EXPECT_EQ(read, oldTable) << "nothing is replaced before the journal";
            ASSERT_LT(stop, 100);
        }
        EXPECT_GE(stop, 4 + 2 + 2);
    }
}

// A staging folder whose writer is alive is no one else's to put right: an open leaves it, and the
// writer's replacement goes through.
TEST(TableReplacement, AnOpenLeavesAReplacementUnderWayAlone)
{
    testsupport::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("plots.tab"));
    writeTable(path, 5, 0);
    const QString before = GdalSignature(path);
    {
        TableReplacement stage(path);
        ASSERT_TRUE(stage.Valid());
        ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("other"))));
        writeTable(dir.file(QStringLiteral("other/plots.tab")), 7, 0);
        for (const QString& f : QDir(dir.file(QStringLiteral("other"))).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dir.file(QStringLiteral("other/") + f), stage.FilePath(f)));
        ASSERT_NO_THROW(MapInfoTable::Open(path, false));
        EXPECT_EQ(StaleTableReplacements(path), QStringList());
        EXPECT_EQ(leftovers(dir.path()).size(), 1);
        EXPECT_EQ(GdalSignature(path), before);
        ASSERT_TRUE(
            stage.Commit(stage.StagedFiles(), {QStringLiteral("plots.tab"), QStringLiteral("plots.dat"),
                                               QStringLiteral("plots.map"), QStringLiteral("plots.id")}));
    }
    EXPECT_EQ(leftovers(dir.path()), QStringList());
    EXPECT_TRUE(GdalSignature(path).startsWith(QStringLiteral("7 objects")));
}

// The staging folder and its folder of old files take the group and permission bits of the table's
// folder (a team's folder: group-writable, set-group-ID), so that another user of the team could
// put right a replacement cut short; the two-user case itself is in tests/core/tables.
TEST(TableReplacement, TheStagingFolderTakesTheAccessOfTheTablesFolder)
{
    testsupport::ScratchDir dir;
    const QString folder = dir.file(QStringLiteral("team"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("plots.tab"));
    writeTable(path, 5, 0);
    for (const mode_t mode : {mode_t(02770), mode_t(0750), mode_t(0777)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        static QString seenFolder;
        static QStringList seen;
        seenFolder = folder;
        seen.clear();
        TableReplaceStepHook = [](int Step) {
            if (Step != 3)
                return;
            for (const QString& f :
                 QDir(seenFolder).entryList({QStringLiteral(".vmcopy-*")}, QDir::Dirs | QDir::Hidden)) {
                for (const QString& made : {f, f + QStringLiteral("/.old")}) {
                    struct stat st {};
                    ::stat(QFile::encodeName(QDir(seenFolder).filePath(made)).constData(), &st);
                    seen << QString::number(st.st_mode & 07777, 8);
                }
            }
        };
        writeTable(path, 6, 0);
        TableReplaceStepHook = nullptr;
        // Every replacement on the way (a table written anew may take more than one), folder and
        // old files alike.
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.size() % 2, 0);
        for (const QString& m : std::as_const(seen))
            EXPECT_EQ(m.toStdString(), QString::number(mode, 8).toStdString());
        EXPECT_EQ(leftovers(folder), QStringList());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
}

// Two tables replaced together in one commit, each built in the staging folder by a replacement of
// its own: a kill after any step, then an open of the second table alone, leaves both old or both
// new and no staging folder (not even one of a table cut short inside it).
TEST(TablesReplacedTogether, AKillAfterAnyStepLeavesAllOldOrAllNew)
{
    const auto inFolder = [](const QString& Folder, const char* Name) {
        return QDir(Folder).filePath(QString::fromLatin1(Name));
    };
    const Site pair{"two tables", "roads.tab", false,
                    [=](const QString&, const QString& Old) {
                        writeTable(inFolder(Old, "plots.tab"), 40, 0);
                        writeTable(inFolder(Old, "roads.tab"), 50, 300);
                    },
                    [=](const QString&, const QString& Target) {
                        const QString folder = QFileInfo(Target).absolutePath();
                        const QStringList tables = {inFolder(folder, "plots.tab"), Target};
                        TableReplacement stage(tables);
                        if (!stage.Valid())
                            throw MapEngineError(QStringLiteral("staging"));
                        writeTable(stage.FilePath(QStringLiteral("plots.tab")), 60, 700);
                        writeTable(stage.FilePath(QStringLiteral("roads.tab")), 70, 900);
                        QStringList old;
                        for (const char* name : {"plots", "roads"})
                            for (const char* ext : {".tab", ".dat", ".map", ".id"})
                                old << QLatin1String(name) + QLatin1String(ext);
                        if (!stage.Commit(stage.StagedFiles(), old))
                            throw MapEngineError(QStringLiteral("commit"));
                    }};
    SiteRun run;
    ASSERT_NO_FATAL_FAILURE(run.Prepare(pair));
    const QString plots = inFolder(run.folder, "plots.tab");
    const auto both = [&] {
        return GdalSignature(plots) + QStringLiteral(" | ") + GdalSignature(run.target);
    };
    const QString oldPair = both();
    ASSERT_FALSE(replaceInChild(pair, run.inputs, run.target, -1));
    const QString newPair = both();
    ASSERT_TRUE(newPair.startsWith(QStringLiteral("60 objects"))) << newPair.toStdString();
    ASSERT_NE(oldPair, newPair);

    QList<bool> readNew;
    for (int stop = 0;; ++stop) {
        SCOPED_TRACE("killed after " + std::to_string(stop) + " steps");
        ASSERT_NO_FATAL_FAILURE(restoreFolder(run.old, run.folder));
        if (!replaceInChild(pair, run.inputs, run.target, stop))
            break;
        ASSERT_NO_THROW(MapInfoTable::Open(run.target, false));
        EXPECT_EQ(leftovers(run.folder), QStringList()) << "the open puts both tables right";
        const QString read = both();
        EXPECT_TRUE(read == oldPair || read == newPair) << read.toStdString();
        readNew << (read == newPair);
        ASSERT_LT(stop, 200);
    }
    // Two tables built (each a replacement of its own), then the eight files renamed under one
    // journal: only once the last of them is in does the pair read new.
    const int steps = readNew.size();
    ASSERT_GE(steps, 2 * (4 + 4 + 2) + 4 + 8 + 2);
    for (int stop = 0; stop < steps; ++stop)
        EXPECT_EQ(readNew[stop], stop >= steps - 3) << "killed after " << stop << " steps";
}
