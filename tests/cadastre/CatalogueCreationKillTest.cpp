// Creating a catalogue over an old one, cut short by a kill (SIGKILL) after each step of the
// engine's table replacement in turn: the next open of one of the tables leaves all nine tables
// exactly as they were or all nine new, as GDAL reads them, and nothing temporary in the folder.
// The creating process is a child forked from the test.
#include "CatalogueTestSupport.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/TableReplacement.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace cadastretest;

namespace {

int stopAtCall = -1;
int calls = 0;
void stopHere(int)
{
    if (calls++ == stopAtCall)
        ::kill(::getpid(), SIGKILL);
}

// Makes the catalogue in Folder in a child that dies at the hook's call number Stop (-1: never);
// true when it died.
bool createInChild(const QString& Folder, const mxProjection& Projection, int Stop)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        stopAtCall = Stop;
        calls = 0;
        engine::TableReplaceStepHook = &stopHere;
        ::_exit(CreateCatalogueTables(nullptr, Folder, Projection) ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the creation failed";
    return false;
}

// The nine tables as GDAL reads them: per table its fields, its rows and their points.
QString CatalogueAsRead(const QString& Folder)
{
    QString text;
    for (const TCatalogueTable& table : CatalogueTables()) {
        const GdalTable t = ReadWithGdal(table.FilePath(Folder));
        text += table.Name + (t.Opened ? QStringLiteral(": ") : QStringLiteral(": unreadable")) +
                t.FieldNames.join(QLatin1Char(','));
        for (const QStringList& row : t.Rows)
            text += QStringLiteral("\n  ") + row.join(QLatin1Char('|'));
        for (const QPointF& p : t.Points)
            text += QStringLiteral("\n  at %1 %2").arg(p.x()).arg(p.y());
        text += QLatin1Char('\n');
    }
    return text;
}

// Folder's files replaced by those of From.
void RestoreFolder(const QString& From, const QString& Folder)
{
    QDir(Folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Folder));
    for (const QString& f : QDir(From).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(From).filePath(f), QDir(Folder).filePath(f)));
}

} // namespace

TEST(CatalogueCreationKill, AKillAfterAnyStepLeavesTheWholeOldCatalogueOrTheWholeNewOne)
{
    CadastreScope scope;
    testsupport::ScratchDir dir;
    const mxProjection plan = PlanProjection();
    // The old catalogue: one object with its number in each of the nine tables.
    const QString old = dir.file(QStringLiteral("old"));
    const QString folder = dir.file(QStringLiteral("catalogue"));
    ASSERT_TRUE(QDir().mkpath(old));
    ASSERT_TRUE(CreateCatalogueTables(nullptr, old, plan)) << LastMessage.toStdString();
    int n = 0;
    for (const TCatalogueTable& table : CatalogueTables()) {
        auto t = engine::MapInfoTable::Open(table.FilePath(old), true);
        engine::Record r;
        r.Geometry.Type = engine::FeatureType::Symbol;
        r.Geometry.Anchor = engine::Point(100 + n, 200 + n);
        r.Values = {++n};
        t->AddRow(r);
    }
    const QString oldCatalogue = CatalogueAsRead(old);
    ASSERT_EQ(oldCatalogue.count(QStringLiteral("\n  at ")), 9) << oldCatalogue.toStdString();
    ASSERT_NO_FATAL_FAILURE(RestoreFolder(old, folder));
    ASSERT_FALSE(createInChild(folder, plan, -1));
    const QString newCatalogue = CatalogueAsRead(folder);
    ASSERT_FALSE(newCatalogue.contains(QStringLiteral("unreadable")));
    ASSERT_NE(newCatalogue, oldCatalogue);

    // The steps of a creation: those of each table built in the staging folder (nothing in the
    // folder changes), then those of the one replacement of the nine: made, flushed, old files
    // aside, journal written, one after each of the 36 renames, old files without a namesake gone,
    // staging folder gone. A kill is tried after every step of that replacement and after every
    // ninth one before it (each costs a whole creation under the sanitizers).
    ASSERT_NO_FATAL_FAILURE(RestoreFolder(old, folder));
    calls = 0;
    stopAtCall = -1;
    engine::TableReplaceStepHook = &stopHere;
    const bool counted = CreateCatalogueTables(nullptr, folder, plan);
    engine::TableReplaceStepHook = nullptr;
    ASSERT_TRUE(counted);
    const int steps = calls;
    const int replacement = 4 + 9 * 4 + 2;
    ASSERT_GT(steps, replacement + 9 * 4) << "every table is built through a replacement of its own";
    QList<int> stops;
    for (int stop = 0; stop < steps - replacement; stop += 9)
        stops << stop;
    for (int stop = steps - replacement; stop < steps; ++stop)
        stops << stop;

    int journaled = 0;
    for (int stop : std::as_const(stops)) {
        SCOPED_TRACE("killed after " + std::to_string(stop) + " steps");
        ASSERT_NO_FATAL_FAILURE(RestoreFolder(old, folder));
        ASSERT_TRUE(createInChild(folder, plan, stop));
        for (const QString& f : FilesIn(folder))
            journaled += QFile::exists(QDir(folder).filePath(f + QStringLiteral("/journal"))) ? 1 : 0;
        // The open of any one table puts all nine right.
        ASSERT_NO_THROW(engine::MapInfoTable::Open(CatalogueTables().at(4).FilePath(folder), false));
        EXPECT_EQ(FilesIn(folder).join(QLatin1Char(' ')).toStdString(),
                  CatalogueFileNames().join(QLatin1Char(' ')).toStdString())
            << "nothing half done or temporary is left";
        const QString read = CatalogueAsRead(folder);
        EXPECT_TRUE(read == oldCatalogue || read == newCatalogue) << read.toStdString();
        // Only once the last of the 36 files is in does the catalogue read new.
        EXPECT_EQ(read == newCatalogue, stop >= steps - 3);
    }
    // The journal is there from its step to the one after the old files without a namesake went.
    EXPECT_EQ(journaled, 1 + 9 * 4 + 1);
}
