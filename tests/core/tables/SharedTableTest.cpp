// The shared-table protocol without any window: working copies made and saved back, the wait
// marker of another writer, and what the watch sees of other instances' writes. Tables are real
// MapInfo files; what lies on disk is read back through GDAL.
#include "core/tables/SharedTable.h"
#include "common/EngineTables.h"
#include "common/TestSupport.h"
#include "core/base/Messages.h"
#include "core/tables/TableFiles.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// GoogleTest calls this to show a QString as readable text when an expectation fails.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

using testsupport::readBytes;
using testsupport::ScratchDir;
using testsupport::writeBytes;

namespace {

// The lower left corner of the first object's bounds as GDAL reads the table from disk; NaN when
// GDAL cannot open it or it has no object.
double FirstObjectXOnDisk(const QString& Path)
{
    // The dataset is opened anew on each call, so the answer comes from the files as they are now
    // and not from an earlier reading.
    GDALDatasetH ds = GDALOpenEx(QFile::encodeName(Path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                 nullptr, nullptr, nullptr);
    if (!ds)
        return std::nan("");
    // NaN stays when there is no object, and since NaN compares false with everything, the
    // EXPECT_NEAR checks on the result then fail.
    double x = std::nan("");
    if (OGRLayerH layer = GDALDatasetGetLayer(ds, 0)) {
        OGR_L_ResetReading(layer);
        if (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
            // The geometry belongs to the feature, so its bounds are taken before the feature is
            // destroyed; the feature itself belongs to the caller.
            if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) {
                OGREnvelope e;
                OGR_G_GetEnvelope(g, &e);
                x = e.MinX;
            }
            OGR_F_Destroy(f);
        }
    }
    GDALClose(ds);
    return x;
}

// Takes a snapshot of the table's files, name to content. Comparing two snapshots finds changed
// bytes as well as files added or lost, and the map's sorted keys can be compared with a plain
// list of names.
QMap<QString, QByteArray> SetBytes(const QString& Table)
{
    QMap<QString, QByteArray> bytes;
    const QString folder = QFileInfo(Table).absolutePath();
    for (const QString& name : TableSetFiles(Table))
        bytes.insert(name, readBytes(folder + QLatin1Char('/') + name));
    return bytes;
}

// Makes the table's wait marker Seconds old.
void AgeMarker(const QString& Table, int Seconds)
{
    QFile marker(WaitFileName(Table));
    ASSERT_TRUE(marker.open(QIODevice::ReadWrite));
    // Setting the modification time back spares the test a real wait of minutes. Nothing is
    // written, so the marker's content stays as it was.
    ASSERT_TRUE(marker.setFileTime(QDateTime::currentDateTime().addSecs(-Seconds),
                                   QFileDevice::FileModificationTime));
}

// A shared folder with the table "plots" (one square at x = 0) and two instances' cache folders.
struct SharedFolder {
    // This member must come first: the paths below are built from it in declaration order, and it
    // is destroyed after them.
    ScratchDir dir;
    QString table = dir.file(QStringLiteral("shared/plots.tab"));
    QString cacheA = dir.file(QStringLiteral("cacheA"));
    QString cacheB = dir.file(QStringLiteral("cacheB"));
    SharedFolder()
    {
        testsupport::WriteSquareTable(table, 0, 0, 100);
        QDir().mkpath(cacheA);
        QDir().mkpath(cacheB);
    }
};

} // namespace

// Follows one instance through the whole cycle: copy the shared table into the cache, edit the
// copy, save it back. The fingerprint handed out by each step must equal the one read from the
// shared table afterwards, as that is how an instance later tells its own save from another's.
TEST(SharedTable, AWorkingCopyIsTheSharedTableAndASaveReplacesIt)
{
    SharedFolder f;
    const SharedTable table(f.table);
    QString work;
    double copied = 0;
    ASSERT_TRUE(table.MakeWorkingCopy(f.cacheA, work, copied)) << LastMessage.toStdString();
    EXPECT_EQ(QFileInfo(work).fileName(), "plots.tab");
    // The copy lies in a folder of its own directly inside the cache folder, hence the two steps
    // up.
    EXPECT_EQ(QFileInfo(QFileInfo(work).absolutePath()).absolutePath(),
              QFileInfo(f.cacheA).absoluteFilePath());
    EXPECT_NEAR(FirstObjectXOnDisk(work), 0.0, 1e-6);
    EXPECT_EQ(copied, table.MapFingerprint());
    EXPECT_GT(copied, 0);

    // An edit of the copy goes to the shared table only with the save.
    testsupport::WriteSquareTable(work, 500, 0, 10);
    EXPECT_NEAR(FirstObjectXOnDisk(f.table), 0.0, 1e-6);
    double saved = 0;
    ASSERT_TRUE(table.ReplaceFrom(work, &saved)) << LastMessage.toStdString();
    EXPECT_NEAR(FirstObjectXOnDisk(f.table), 500.0, 1e-6);
    EXPECT_EQ(saved, table.MapFingerprint());
    // A save has to change the fingerprint, or the watch of other instances would miss it.
    EXPECT_NE(saved, copied);
    EXPECT_FALSE(QFileInfo::exists(WaitFileName(f.table))) << "the save's own marker goes with it";
    EXPECT_EQ(SetBytes(f.table).keys(), QStringList({"plots.dat", "plots.id", "plots.map", "plots.tab"}));
}

TEST(SharedTable, FailuresLeaveNothingHalfDoneAndNameTheUsersFiles)
{
    SharedFolder f;
    const auto before = SetBytes(f.table);
    const QString missing = f.dir.file(QStringLiteral("shared/none.tab"));
    // This path runs through plots.tab, which is a regular file, so the folder cannot be made
    // whatever rights the test runs with.
    const QString unwritableCache = f.dir.file(QStringLiteral("shared/plots.tab/cache"));
    struct Case {
        const char* what;
        QString table, cache, message;
    };
    const Case cases[] = {
        {"a missing table", missing, f.cacheA, QStringLiteral("Файл не найден: \"%1\"").arg(missing)},
        {"no cache folder", f.table, QString(),
         QStringLiteral("Ошибка записи рабочей копии в папку \"%1\". Проверьте права за запись в указанную "
                        "директорию.")
             .arg("/")}, // the folder a working copy would have had
        {"a cache folder that cannot be made", f.table, unwritableCache,
         QStringLiteral("Ошибка записи рабочей копии в папку \"%1\". Проверьте права за запись в указанную "
                        "директорию.")
             .arg(unwritableCache)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString work;
        double copied = 0;
        EXPECT_FALSE(SharedTable(c.table).MakeWorkingCopy(c.cache, work, copied));
        EXPECT_EQ(LastMessage, c.message);
        // This holds for the missing table too, where the cache folder itself is usable.
        EXPECT_TRUE(QDir(f.cacheA).isEmpty()) << "no folder is left in the cache";
    }
    // A save from a copy that is gone fails and leaves the shared files byte for byte.
    EXPECT_FALSE(SharedTable(f.table).ReplaceFrom(f.dir.file(QStringLiteral("cacheA/gone/plots.tab"))));
    EXPECT_FALSE(LastMessage.isEmpty());
    // The snapshot dates from before the failed copies, so it covers them as well as the failed
    // save.
    EXPECT_EQ(SetBytes(f.table), before);
    EXPECT_FALSE(QFileInfo::exists(WaitFileName(f.table)));

    // A damaged archive is reported at once with its own reason, not waited for as a busy table.
    const QString archive = f.dir.file(QStringLiteral("shared/архив.geo"));
    writeBytes(archive, "abc");
    QElapsedTimer clock;
    clock.start();
    QString work;
    double copied = 0;
    EXPECT_FALSE(SharedTable(archive).MakeWorkingCopy(f.cacheA, work, copied));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(LastMessage, QStringLiteral("Ошибка в формате архива: \"%1\".").arg(archive));
    EXPECT_TRUE(QDir(f.cacheA).isEmpty());
}

// The user sees one archive file while the instance works on an unpacked table. The test checks
// both directions, and that a message about any file of the copy is turned into one about the
// archive.
TEST(SharedTable, AnArchiveIsCopiedInAsATableAndSavedBackAsAnArchive)
{
    SharedFolder f;
    const QString archive = f.dir.file(QStringLiteral("shared/plots.geo"));
    // The target's extension makes this copy pack the whole table into one archive file.
    ASSERT_TRUE(CopyTableFiles(f.table, archive, false, false, false)) << LastMessage.toStdString();
    const SharedTable table(archive);
    QString work;
    double copied = 0;
    ASSERT_TRUE(table.MakeWorkingCopy(f.cacheA, work, copied)) << LastMessage.toStdString();
    EXPECT_EQ(QFileInfo(work).fileName(), "plots.tab");
    EXPECT_NEAR(FirstObjectXOnDisk(work), 0.0, 1e-6);
    EXPECT_EQ(copied, -1) << "an archive has no \".map\" of its own";

    testsupport::WriteSquareTable(work, 700, 0, 10);
    ASSERT_TRUE(table.ReplaceFrom(work));
    QString again;
    // Unpacking into a second cache folder reads the archive anew, so finding the object at 700
    // proves that the save reached the archive and not just the first copy.
    ASSERT_TRUE(table.MakeWorkingCopy(f.cacheB, again, copied));
    EXPECT_NEAR(FirstObjectXOnDisk(again), 700.0, 1e-6);

    // Engine messages about the copy name the archive.
    const QString text =
        QStringLiteral("Ошибка чтения \"%1\"").arg(QFileInfo(work).absolutePath() + "/plots.map");
    // The copy's plots.map has no counterpart the user could look for, so the archive stands in
    // its place.
    EXPECT_EQ(table.NameUserFiles(text, work), QStringLiteral("Ошибка чтения \"%1\"").arg(archive));
}

TEST(SharedTable, MessagesAboutTheCopyNameTheSharedFiles)
{
    SharedFolder f;
    const SharedTable table(f.table);
    QString work;
    double copied = 0;
    ASSERT_TRUE(table.MakeWorkingCopy(f.cacheA, work, copied));
    const QString folder = QFileInfo(work).absolutePath();
    const QString shared = QFileInfo(f.table).absolutePath();
    struct Case {
        QString text, expected;
    };
    // Paths of files and of the bare folder are both replaced, and text without a path passes
    // through unchanged.
    const Case cases[] = {
        // The user's file as the folder has it, whatever the case of the engine's text.
        {"Нет файла \"" + folder + "/plots.DAT\"", "Нет файла \"" + shared + "/plots.dat\""},
        {"Нет файла \"" + folder + "/plots.map\"", "Нет файла \"" + shared + "/plots.map\""},
        {"Папка " + folder + " недоступна", "Папка " + shared + " недоступна"},
        {"Без путей", "Без путей"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(table.NameUserFiles(c.text, work), c.expected);
    }
}

namespace {

// Markers as writers leave them: locked by a live writer (this process, through another open
// file), locked by a writer killed since, or plain files judged by their age alone.
enum class MarkerKind { LiveWriter, KilledWriter, UnlockedFresh, UnlockedOld };

// Leaves the marker in the state asked for. For LiveWriter this process keeps the lock until
// DeleteWaitFile, so a test using that kind has to call it.
void LeaveMarker(const QString& Table, MarkerKind Kind)
{
    const QByteArray path = QFile::encodeName(WaitFileName(Table));
    switch (Kind) {
    case MarkerKind::LiveWriter:
        CreateWaitFile(Table);
        break;
    case MarkerKind::KilledWriter: {
        // A real process has to die here: the kernel drops a flock when its holder's last
        // descriptor closes, while the file itself stays behind. That is the state a crashed
        // writer leaves.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0666);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            ::kill(::getpid(), SIGKILL);
            ::_exit(2);
        }
        // Waiting for the child makes sure it is dead, and its lock gone, before the test looks at
        // the marker.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Death by SIGKILL also proves that the lock was taken, since a failure to open or lock
        // ends in exit code 1 instead.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        break;
    }
    case MarkerKind::UnlockedFresh:
        ASSERT_TRUE(writeBytes(WaitFileName(Table), QByteArray()));
        break;
    case MarkerKind::UnlockedOld:
        ASSERT_TRUE(writeBytes(WaitFileName(Table), QByteArray()));
        // One minute past the limit keeps the age clear of rounding at the boundary.
        AgeMarker(Table, WaitFileMaxAgeSeconds + 60);
        break;
    }
}

// Switches the global locking flag for one scope. The old value is stored before the constructor's
// body overwrites it, and the destructor puts it back even when a failed ASSERT returns early, so
// no later test runs with the changed setting.
struct LocksOffScope {
    bool saved = WaitFileLocksOff;
    explicit LocksOffScope(bool Off) { WaitFileLocksOff = Off; }
    ~LocksOffScope() { WaitFileLocksOff = saved; }
};

} // namespace

// With locks kept, only the lock counts: an unlocked marker does not block, however fresh. Without
// locks the age decides, so a fresh marker blocks and one past the limit does not.
TEST(SharedTable, AWaitMarkerBlocksWhileItsWriterLives)
{
    struct Case {
        const char* name;
        MarkerKind kind;
        bool locksOff;
        bool blocks;
    };
    const Case cases[] = {
        {"locked by a live writer", MarkerKind::LiveWriter, false, true},
        {"left by a killed writer", MarkerKind::KilledWriter, false, false},
        {"unlocked, locks kept: its writer is gone", MarkerKind::UnlockedFresh, false, false},
        {"fresh where locks are not kept", MarkerKind::UnlockedFresh, true, true},
        {"older than ten minutes where locks are not kept", MarkerKind::UnlockedOld, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SharedFolder f;
        const SharedTable table(f.table);
        QString workA, workB;
        double seenA = 0, seenB = 0, now = 0;
        // Both copies are made before the marker is left, so the instances start from a known
        // fingerprint and no marker can hold up the copying.
        ASSERT_TRUE(table.MakeWorkingCopy(f.cacheA, workA, seenA));
        ASSERT_TRUE(table.MakeWorkingCopy(f.cacheB, workB, seenB));
        const auto before = SetBytes(f.table);
        // Declared inside the loop, so the flag is restored at the end of each case, also on the
        // way out through continue.
        LocksOffScope locks(c.locksOff);
        LeaveMarker(f.table, c.kind);
        ASSERT_TRUE(QFile::exists(WaitFileName(f.table)));
        EXPECT_EQ(table.WriterActive(), c.blocks);
        // A short wait is enough here because the marker's state does not change while the call
        // runs.
        EXPECT_EQ(table.WaitForWriters(50), !c.blocks);

        testsupport::WriteSquareTable(workA, 300, 0, 10);
        QElapsedTimer clock;
        clock.start();
        const bool saved = table.ReplaceFrom(workA, &seenA);
        EXPECT_EQ(saved, !c.blocks) << LastMessage.toStdString();
        if (c.blocks) {
            EXPECT_GE(clock.elapsed(), 5000) << "a save waits a while for the other writer";
            EXPECT_EQ(LastMessage,
                      QStringLiteral("Таблица \"%1\" сейчас записывается другим пользователем. Повторите "
                                     "сохранение позже.")
                          .arg(f.table));
            EXPECT_EQ(SetBytes(f.table), before);
            // The state is Unchanged and not Busy although the marker blocks: the table still has
            // the fingerprint B knows, so B has nothing to wait for.
            EXPECT_EQ(table.CheckShared(seenB, workB, now), SharedTable::SharedState::Unchanged);
            // Ends the lock this process holds, or has nothing but the file to remove in the case
            // without locks. The remaining checks apply to saves that went through.
            DeleteWaitFile(f.table);
            continue;
        }
        EXPECT_NEAR(FirstObjectXOnDisk(f.table), 300.0, 1e-6);
        // The save took the stale marker over and removed it: later saves pass at once, and the
        // other instance's watch takes the new table in.
        EXPECT_FALSE(QFile::exists(WaitFileName(f.table)));
        EXPECT_EQ(table.CheckShared(seenB, workB, now), SharedTable::SharedState::Rewritten);
        // B reads the same fingerprint that A's save returned, so both instances agree on which
        // table is current.
        EXPECT_EQ(now, seenA);
        testsupport::WriteSquareTable(workA, 400, 0, 10);
        clock.restart();
        ASSERT_TRUE(table.ReplaceFrom(workA, &seenA)) << LastMessage.toStdString();
        // A save that waits for a marker takes at least 5000 ms, as checked above, so staying
        // under 2000 shows that this one did not wait.
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_NEAR(FirstObjectXOnDisk(f.table), 400.0, 1e-6);
        EXPECT_FALSE(QFile::exists(WaitFileName(f.table)));
    }
}

// A held lock outranks the marker's age. The second writer is refused while the lock lasts, and
// can take the marker with the same object once the first has let go.
TEST(SharedTable, ASaveNeverTakesOverAMarkerItsWriterStillLocks)
{
    // The writer's marker stays empty (other programs only look whether it exists) and locked
    // however old it grows.
    SharedFolder f;
    const SharedTable table(f.table);
    CreateWaitFile(f.table);
    EXPECT_EQ(readBytes(WaitFileName(f.table)), QByteArray());
    AgeMarker(f.table, WaitFileMaxAgeSeconds + 60);
    // The marker is now past the age limit, which would end its hold if locks were not kept, yet
    // the writer still counts as active.
    EXPECT_TRUE(table.WriterActive());
    WaitFileWriter other(f.table);
    EXPECT_FALSE(other.Take(100));
    DeleteWaitFile(f.table);
    EXPECT_FALSE(QFile::exists(WaitFileName(f.table)));
    EXPECT_FALSE(table.WriterActive());
    ASSERT_TRUE(other.Take(100));
    // A marker held by this same process also counts as an active writer, so the check does not
    // depend on who asks.
    EXPECT_TRUE(table.WriterActive());
    EXPECT_EQ(readBytes(WaitFileName(f.table)), QByteArray());
    // Releasing removes the file as well as the lock, because other programs go by its existence.
    other.Release();
    EXPECT_FALSE(QFile::exists(WaitFileName(f.table)));
}

// The caller keeps the fingerprint it last copied and passes it to each check; the current one
// comes back separately. A difference is reported as Rewritten only when no writer is active, and
// it goes on being reported until the table is copied in.
TEST(SharedTable, TheWatchSeesAnotherInstancesSaveOnceItIsDone)
{
    SharedFolder f;
    const SharedTable table(f.table);
    QString workA, workB;
    double seenA = 0, seenB = 0, now = 0;
    ASSERT_TRUE(table.MakeWorkingCopy(f.cacheA, workA, seenA));
    ASSERT_TRUE(table.MakeWorkingCopy(f.cacheB, workB, seenB));
    EXPECT_EQ(table.CheckShared(seenB, workB, now), SharedTable::SharedState::Unchanged);
    EXPECT_EQ(now, seenB);

    // A saves; B's watch sees it, but not while a writer's marker is fresh.
    testsupport::WriteSquareTable(workA, 900, 0, 10);
    ASSERT_TRUE(table.ReplaceFrom(workA, &seenA));
    CreateWaitFile(f.table);
    // The fingerprint already differs here, so the marker alone turns Rewritten into Busy and
    // keeps B from copying in the middle of a save.
    EXPECT_EQ(table.CheckShared(seenB, workB, now), SharedTable::SharedState::Busy);
    DeleteWaitFile(f.table);
    EXPECT_EQ(table.CheckShared(seenB, workB, now), SharedTable::SharedState::Rewritten);
    EXPECT_EQ(now, seenA);

    // B copies it in and is up to date again.
    ASSERT_TRUE(table.CopyInto(workB, seenB));
    // Copying in also moves B's known fingerprint forward, which is why the next check finds the
    // table unchanged.
    EXPECT_EQ(seenB, seenA);
    EXPECT_NEAR(FirstObjectXOnDisk(workB), 900.0, 1e-6);
    EXPECT_EQ(table.CheckShared(seenB, workB, now), SharedTable::SharedState::Unchanged);

    // A table whose ".map" is gone is nothing to copy in.
    ASSERT_TRUE(QFile::remove(FindTableFile(f.table, ".map")));
    EXPECT_EQ(table.CheckShared(seenB, workB, now), SharedTable::SharedState::Busy);
    // The value -1 stands for no ".map", so it cannot be mistaken for the fingerprint of a real
    // one.
    EXPECT_EQ(now, -1);
}

// Tables without objects have no ".map", so its absence alone proves nothing. With a working copy,
// the copy's own ".map" tells whether there were objects; for a table opened in place, the
// callback is asked. Rasters, archives and shape files are judged by the named file alone.
TEST(SharedTable, ATableIsGoneWhenAFileItHadIsGone)
{
    ScratchDir dir;
    const QString withObjects = dir.file("shared/plots.tab");
    testsupport::WriteSquareTable(withObjects, 0, 0, 10);
    const QString work = dir.file("cache/1/plots.tab");
    testsupport::WriteSquareTable(work, 0, 0, 10);
    const QString noObjects = dir.file("shared/empty.tab");
    // A bare ".tab" is enough here, as the question is which files exist and not what they hold.
    writeBytes(noObjects, "!table\r\n");
    const QString emptyWork = dir.file("cache/2/empty.tab");
    writeBytes(emptyWork, "!table\r\n");
    const QString archive = dir.file("shared/a.geo");
    writeBytes(archive, "archive");
    const QString shape = dir.file("shared/roads.shp");
    writeBytes(shape, "shape");
    const QString gone = dir.file("shared/none.tab");
    const auto yes = [] { return true; };
    const auto no = [] { return false; };

    struct Case {
        const char* what;
        QString table, workFile;
        bool raster;
        std::function<bool()> hasObjects;
        bool removeMap, gone;
    };
    // The callback's answer is often set against the expected result to show that it is not used:
    // "no objects anywhere" says yes and is still not gone, because the working copy has no ".map"
    // either.
    const Case cases[] = {
        {"the table file is gone", gone, work, false, no, false, true},
        {"all there", withObjects, work, false, no, false, false},
        {"the .map gone, the copy has one", withObjects, work, false, no, true, true},
        {"no objects anywhere", noObjects, emptyWork, false, yes, false, false},
        {"in place with objects, the .map gone", withObjects, QString(), false, yes, true, true},
        {"in place without objects, the .map gone", withObjects, QString(), false, no, true, false},
        {"a raster counts by its own file", withObjects, work, true, no, true, false},
        {"an archive counts by its own file", archive, work, false, yes, false, false},
        {"a shape file counts by its own file", shape, QString(), false, yes, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The path is looked up before the removal, since afterwards there would be no file to
        // find and no name to restore it under.
        const QString map = FindTableFile(c.table, ".map");
        const QByteArray mapBytes = readBytes(map);
        if (c.removeMap) {
            ASSERT_TRUE(QFile::remove(map));
        }
        EXPECT_EQ(SharedTable(c.table).IsGone(c.workFile, c.raster, c.hasObjects), c.gone);
        // Several cases share one table, so the ".map" is put back with its old bytes before the
        // next case runs.
        if (c.removeMap)
            writeBytes(map, mapBytes);
    }
}

TEST(SharedTable, WorkingCopyFingerprintsFollowEachFile)
{
    ScratchDir dir;
    const QString work = dir.file("cache/1/plots.tab");
    // Files that do not exist give -1 for both parts, so a caller can ask before the copy is made.
    const SharedTable::WorkCopyFingerprints none = SharedTable::WorkCopyFingerprintsOf(work);
    EXPECT_EQ(none.Map, -1);
    EXPECT_EQ(none.Dat, -1);

    testsupport::WriteSquareTable(work, 0, 0, 10);
    const auto first = SharedTable::WorkCopyFingerprintsOf(work);
    EXPECT_GT(first.Map, 0);
    EXPECT_GT(first.Dat, 0);
    EXPECT_EQ(SharedTable::WorkCopyFingerprintsOf(work).Map, first.Map) << "reading changes nothing";

    // Rewriting the ".dat" alone (an attribute edit) changes only its fingerprint, even within the
    // same clock tick and at the same size.
    const QString dat = FindTableFile(work, ".dat");
    QByteArray bytes = readBytes(dat);
    // Flipping one bit of the last byte changes the content but not the size.
    bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
    // The new file is written while the old one still exists, so the two are distinct files on
    // disk even if their size and time agree.
    writeBytes(dat + ".new", bytes);
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(dat));
    ASSERT_TRUE(QFile::rename(dat + ".new", dat));
    const auto second = SharedTable::WorkCopyFingerprintsOf(work);
    // The two fingerprints are independent, so an attribute edit is not taken for a change of the
    // objects.
    EXPECT_EQ(second.Map, first.Map);
    EXPECT_NE(second.Dat, first.Dat);
}
