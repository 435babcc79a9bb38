// Table layers of map windows on a shared folder: working copies, read-only tables, the save
// question at closing, saving over the shared table (also when it fails half-way), reverting,
// and the file-change watch between two instances of the program.
#include "app/MainMapTestUtil.h"
#include "app/dialogs/LayerPickDialogs.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/tables/TableFiles.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "platform/RecordingMessageService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>
#include <fcntl.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_api.h>
#include <sys/file.h>
#include <unistd.h>

using namespace mainmaptest;
using platform::MessageKind;

namespace {

// Objects of a table as GDAL reads them from disk (-1 when GDAL cannot open it).
int FeatureCountOnDisk(const QString& Path)
{
    // Opens the files anew, so the result is what was really written and not what a layer of the
    // program holds in memory. encodeName turns the path into the bytes the file system expects.
    GDALDatasetH ds = GDALOpenEx(QFile::encodeName(Path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY,
                                 nullptr, nullptr, nullptr);
    if (!ds)
        return -1;
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    // TRUE makes GDAL count even when that needs a pass over the whole layer. The number is taken
    // before the dataset is closed, because the layer handle belongs to it.
    const int n = layer ? static_cast<int>(OGR_L_GetFeatureCount(layer, TRUE)) : -1;
    GDALClose(ds);
    return n;
}

// Maps each file name of the table to its content. Comparing two such maps finds changed bytes as
// well as a file of the set that appeared or vanished.
QMap<QString, QByteArray> TableBytes(const QString& Table)
{
    QMap<QString, QByteArray> bytes;
    const QString folder = QFileInfo(Table).absolutePath();
    for (const QString& name : TableSetFiles(Table))
        bytes.insert(name, testsupport::readBytes(folder + QLatin1Char('/') + name));
    return bytes;
}

// Folders of the cache holding a table: the working copies (the windows keep folders of their own
// there as well).
QStringList WorkFolders()
{
    QStringList result;
    // The folder comes from the global setting, so the answer is about the cache that is current
    // at the time of the call. A missing folder gives an empty list.
    const QDir cache(GlobalVar.Settings.CacheDir);
    for (const QString& name : cache.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!QDir(cache.filePath(name)).entryList({QStringLiteral("*.tab")}, QDir::Files).isEmpty())
            result << name;
    return result;
}

// One edit of the layer's working copy in an update bracket, as the program's commands make them.
void AddSquare(TFormMainMap& W, TMapXLayer* Rec, double X)
{
    W.BeginUpdate();
    // Each call adds one 10 m square at (X, 0), so object counts grow by exactly one per call;
    // callers choose different X to keep the squares apart.
    Rec->Layer->AddFeature(Square(W.Map(), X, 0, 10, 0x00FF00));
    W.EndUpdate();
}

// A shared folder with tables, and an instance of the program: its own cache folder and main
// window; windows are made on demand.
struct Shared {
    testsupport::ScratchDir dir;
    // Only builds the path and creates nothing, so tests can also use it to look at a table made
    // earlier.
    QString Table(const QString& Title) const
    {
        return dir.file(QStringLiteral("shared/") + Title + QStringLiteral(".tab"));
    }
    // Creates the table with a single 100 m square. Every count in these tests starts from this 1.
    QString Make(const QString& Title)
    {
        const QString path = Table(Title);
        QDir().mkpath(QFileInfo(path).path());
        MakeSquareTable(path, 0, 0, 100, 0x0000FF);
        return path;
    }
};

// Stands for one program run inside this process. The cache folder is a process-wide setting, so
// two instances differ by the folder that is set while each opens its tables. The windows are
// declared after main and are therefore destroyed before it.
struct Instance {
    explicit Instance(const QString& Cache) : cache(Cache) { QDir().mkpath(cache); }
    QString cache;
    MainStandIn main;
    std::vector<std::unique_ptr<TFormMainMap>> windows;

    // Runs Fn with this instance's cache folder as the run's.
    template <typename F> auto Run(F Fn)
    {
        const QString saved = GlobalVar.Settings.CacheDir;
        GlobalVar.Settings.CacheDir = cache;
        // The destructor puts the old folder back on each way out, also when Fn throws, and only
        // after the result of Fn has been computed.
        struct Restore {
            QString s;
            ~Restore() { GlobalVar.Settings.CacheDir = s; }
        } restore{saved};
        return Fn();
    }
    TFormMainMap& Window(size_t I = 0)
    {
        while (windows.size() <= I)
            windows.push_back(std::make_unique<TFormMainMap>(&main));
        return *windows[I];
    }
    TMapXLayer* Open(const QString& File, bool ReadOnly = false, size_t I = 0)
    {
        // A window needed for the first time is also constructed inside Run, so it too starts with
        // this instance's cache folder.
        return Run([&] {
            TMapXLayer* rec = nullptr;
            // EXPECT and not ASSERT, because a lambda that returns a value cannot contain a fatal
            // assertion. The caller gets whatever record was set, null if there is none.
            EXPECT_TRUE(Window(I).OpenTableLayer(File, ReadOnly, rec, false));
            Window(I).InitAfterOpen();
            return rec;
        });
    }
};

// One window of this run with the shared table "plots" opened editable.
struct OneTable {
    // The initialisers run in this order and depend on it: the cache folder is set up, then the
    // table is written, then the window is made, and last the table is opened.
    CacheScope cache;
    Shared shared;
    QString plots = shared.Make(QStringLiteral("plots"));
    MainStandIn main;
    TFormMainMap w{&main};
    TMapXLayer* rec = nullptr;
    // A member initialiser cannot assert, so the result is kept; each test checks it before using
    // rec.
    bool opened = w.OpenTableLayer(plots, false, rec, false);
};

} // namespace

TEST(MainMapTables, OneWorkingCopyForTheSameTableInTwoWindows)
{
    CacheScope cache;
    Shared shared;
    const QString plots = shared.Make(QStringLiteral("plots"));
    MainStandIn main;
    TFormMainMap a(&main), b(&main);
    TMapXLayer *ra = nullptr, *rb = nullptr;
    ASSERT_TRUE(a.OpenTableLayer(plots, false, ra, false));
    ASSERT_TRUE(b.OpenTableLayer(plots, false, rb, false));
    ASSERT_FALSE(ra->WorkFile.isEmpty());
    // Both windows get the same working copy although each has its own record.
    EXPECT_EQ(ra->WorkFile, rb->WorkFile);
    EXPECT_EQ(ra->FileName, plots);
    EXPECT_FALSE(ra->ReadOnly);
    const QStringList folders = WorkFolders();
    ASSERT_EQ(folders.size(), 1);
    // The working folder has a name of exactly ten digits; the table inside keeps its own file
    // name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{10}$")).match(folders[0]).hasMatch());
    EXPECT_EQ(QFileInfo(ra->WorkFile).fileName(), QStringLiteral("plots.tab"));
    EXPECT_EQ(rb->Layer->AllFeatures().Count(), 1);

    // An edit in one window is seen by the other (one working copy, one set of rows).
    AddSquare(a, ra, 500);
    // Window b sees the second object without a call of CheckExternalTableChanges.
    EXPECT_EQ(rb->Layer->AllFeatures().Count(), 2);

    // The copy stays while a window uses it, whatever the layers are called there.
    bool no = true, yes = false;
    ASSERT_TRUE(a.CloseLayer(ra, no, yes, true));
    EXPECT_EQ(WorkFolders().size(), 1);
    ASSERT_TRUE(b.CloseLayer(rb, no, yes, true));
    EXPECT_TRUE(WorkFolders().isEmpty());
    // Dropped with "No to all": the shared table is as it was.
    EXPECT_EQ(FeatureCountOnDisk(plots), 1);
}

TEST(MainMapTables, ReadOnlyTablesOpenInPlace)
{
    struct Case {
        const char* Name;
        bool FileReadOnly;
        const char* Sidecar; // TableReadOnly value, nullptr: no sidecar
        // Requested is the read-only argument of the call. It and the two marks on disk can each
        // make the table read-only, and a sidecar value of 0 does not take a request back.
        bool Requested;
        bool ExpectReadOnly;
    } cases[] = {
        {"editable", false, nullptr, false, false}, {"file attribute", true, nullptr, false, true},
        {"sidecar 1", false, "1", false, true},     {"sidecar 0 keeps a request", false, "0", true, true},
        {"sidecar 0", false, "0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CacheScope cache;
        Shared shared;
        const QString plots = shared.Make(QStringLiteral("plots"));
        if (c.Sidecar) {
            const QString aaa = shared.dir.file(QStringLiteral("shared/plots.aaa"));
            IniWriteString(aaa, QStringLiteral("PROPERTY"), QStringLiteral("TableReadOnly"),
                           QString::fromLatin1(c.Sidecar));
            // Written with either sidecar value, so PreferredKind must be 2 whenever there is a
            // sidecar and keep its 0 otherwise.
            IniWriteString(aaa, QStringLiteral("PROPERTY"), QStringLiteral("TablePreferObj"),
                           QStringLiteral("2"));
        }
        // Write permission is taken from the .tab file alone; that is enough to make the whole
        // table read-only.
        if (c.FileReadOnly)
            QFile::setPermissions(plots, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        MainStandIn main;
        TFormMainMap w(&main);
        TMapXLayer* rec = nullptr;
        ASSERT_TRUE(w.OpenTableLayer(plots, c.Requested, rec, false));
        EXPECT_EQ(rec->ReadOnly, c.ExpectReadOnly);
        // A read-only table has no working copy and an editable one must have it, so one flag
        // decides both this check and the folder check below.
        EXPECT_EQ(rec->WorkFile.isEmpty(), c.ExpectReadOnly);
        EXPECT_EQ(WorkFolders().isEmpty(), c.ExpectReadOnly);
        EXPECT_EQ(rec->PreferredKind, c.Sidecar ? 2 : 0);
        EXPECT_EQ(rec->Layer->AllFeatures().Count(), 1);
        QFile::setPermissions(plots, QFile::ReadOwner | QFile::WriteOwner);
    }
}

TEST(MainMapTables, CatalogueTableOpensInPlaceAndKeepsTheRequest)
{
    CacheScope cache;
    Shared shared;
    const QString cadastre = shared.Make(QStringLiteral("cadastre"));
    MainStandIn main;
    TFormMainMap w(&main);
    TMapXLayer* rec = nullptr;
    ASSERT_TRUE(w.OpenTableLayer(cadastre, false, rec, false));
    EXPECT_TRUE(rec->WorkFile.isEmpty());
    // The field and the query differ here on purpose of the test: the table is opened in place
    // with ReadOnly set, yet IsReadOnly() still answers with the false that was requested.
    EXPECT_TRUE(rec->ReadOnly);
    EXPECT_FALSE(rec->IsReadOnly());
    EXPECT_TRUE(WorkFolders().isEmpty());
}

TEST(MainMapTables, MissingFileIsAnErrorAndLeavesNoRecord)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    TMapXLayer* rec = nullptr;
    const QString missing = cache.Dir.file(QStringLiteral("нет.tab"));
    // Caught by hand rather than with EXPECT_THROW, because the message text is checked too.
    try {
        w.OpenTableLayer(missing, false, rec, false);
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Файл не найден: \"") + missing + QLatin1Char('"'));
    }
    EXPECT_EQ(rec, nullptr);
    // The failure must come before a record is entered, or the window would keep a layer without a
    // table.
    EXPECT_TRUE(w.FLayers.isEmpty());
}

TEST(MainMapTables, ClosingAsksAndTheToAllAnswersCoverTheRest)
{
    struct Case {
        const char* Name;
        platform::MessageButton First;
        // Three modified tables but one question in each case: the first answer decides for the
        // remaining ones.
        int Questions;
        int SharedCount; // objects in each shared table afterwards
        int LayersLeft;
    } cases[] = {
        {"no to all", platform::MessageButton::NoToAll, 1, 1, 0},
        {"yes to all", platform::MessageButton::YesToAll, 1, 2, 0},
        {"cancel", platform::MessageButton::Cancel, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CacheScope cache;
        Shared shared;
        MainStandIn main;
        TFormMainMap w(&main);
        QStringList names;
        for (const char* title : {"a", "b", "c"}) {
            TMapXLayer* rec = nullptr;
            ASSERT_TRUE(w.OpenTableLayer(shared.Make(QString::fromLatin1(title)), false, rec, false));
            AddSquare(w, rec, 300);
            // Without this mark closing would ask nothing and the case would prove nothing.
            ASSERT_TRUE(rec->Modified);
            names << rec->Name;
        }
        w.FKeepOpen = true;
        platform::RecordingMessageService messages;
        messages.Answer(c.First);
        w.CloseLayers(names, true);
        const auto questions = messages.OfKind(MessageKind::Question);
        // Fatal, because the next check takes the first question by index.
        ASSERT_EQ(questions.size(), c.Questions);
        EXPECT_EQ(questions[0].Text,
                  QStringLiteral("Таблица \"c\" была изменена. Сохранить ее?")
                      .replace(QStringLiteral("\"c\""), QStringLiteral("\"") + names[0] + QLatin1Char('"')));
        EXPECT_TRUE(questions[0].Buttons.testFlag(platform::MessageButton::YesToAll));
        EXPECT_EQ(w.FLayers.size(), c.LayersLeft);
        for (const char* title : {"a", "b", "c"})
            EXPECT_EQ(FeatureCountOnDisk(shared.Table(QString::fromLatin1(title))), c.SharedCount) << title;
        EXPECT_EQ(messages.OfKind(MessageKind::Error).size(), 0);
    }
}

TEST(MainMapTables, SimpleCloseOffersNoToAllAnswers)
{
    OneTable f;
    ASSERT_TRUE(f.opened);
    TFormMainMap& w = f.w;
    TMapXLayer* rec = f.rec;
    AddSquare(w, rec, 300);
    platform::RecordingMessageService messages;
    messages.Answer(platform::MessageButton::Yes);
    // Neither answer "to all" has been given before, so the question has to come up.
    bool no = false, yes = false;
    ASSERT_TRUE(w.CloseLayer(rec, no, yes, true));
    const auto questions = messages.OfKind(MessageKind::Question);
    ASSERT_EQ(questions.size(), 1);
    // With a single layer there is nothing left for a "to all" answer to cover, so that button
    // must be missing.
    EXPECT_FALSE(questions[0].Buttons.testFlag(platform::MessageButton::YesToAll));
    // The answer Yes saved the edit, 1 + 1 objects, and the working copy is removed all the same.
    EXPECT_EQ(FeatureCountOnDisk(f.plots), 2);
    EXPECT_TRUE(WorkFolders().isEmpty());
}

TEST(MainMapTables, SaveWritesTheSharedTableAndAFailedSaveLeavesItByteForByte)
{
    OneTable f;
    ASSERT_TRUE(f.opened);
    TFormMainMap& w = f.w;
    TMapXLayer* rec = f.rec;
    MainStandIn& main = f.main;
    const QString& plots = f.plots;
    AddSquare(w, rec, 300);
    // The edit may have reported a state change already; only the one sent by the save is to be
    // counted.
    main.Log.clear();
    platform::RecordingMessageService messages;
    w.SaveTables(rec);
    EXPECT_EQ(messages.Shown.size(), 0);
    EXPECT_EQ(FeatureCountOnDisk(plots), 2);
    EXPECT_FALSE(rec->Modified);
    EXPECT_EQ(main.Count(WM_TABLE_STATE_CHANGED), 1);
    // The wait marker belongs to a save in progress and must not outlive it, or other instances
    // could take the table for one still being written.
    EXPECT_FALSE(QFileInfo::exists(WaitFileName(plots)));
    // The save was seen as this instance's own: the watch finds nothing to do.
    w.CheckExternalTableChanges();
    EXPECT_EQ(messages.Shown.size(), 0);

    // Another edit, and a file of the working copy that cannot be read: the copy fails after
    // other files were written beside the shared ones.
    AddSquare(w, rec, 600);
    // Taken after the second edit but before the failing save: the shared table holds two objects
    // here, the working copy three.
    const QMap<QString, QByteArray> before = TableBytes(plots);
    const QString broken = QFileInfo(rec->WorkFile).absolutePath() + QStringLiteral("/plots.vmg");
    QFile::remove(broken);
    // A link to a file that does not exist: the name is listed in the folder, but opening it
    // fails, which breaks the copy at this file.
    ASSERT_TRUE(QFile::link(f.cache.Dir.file(QStringLiteral("nowhere")), broken));
    w.SaveTables(rec);
    const auto errors = messages.OfKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    // Only the start is compared, because the rest of the text depends on how the copy failed.
    EXPECT_TRUE(errors[0].Text.startsWith(QStringLiteral("Операция: Сохранение таблицы \"plots\"\rОшибка: ")))
        << errors[0].Text.toStdString();
    EXPECT_EQ(TableBytes(plots), before);
    EXPECT_EQ(FeatureCountOnDisk(plots), 2);
    // The edit is still unsaved, so the mark must stay; without it a later close would drop the
    // edit without asking.
    EXPECT_TRUE(rec->Modified);
    EXPECT_FALSE(QFileInfo::exists(WaitFileName(plots)));
    // Hidden files are listed as well, so a temporary file left beside the table would be found
    // under a dotted name too.
    for (const QString& name : QDir(QFileInfo(plots).path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name.startsWith(QStringLiteral("plots."))) << name.toStdString();
}

TEST(MainMapTables, RevertBringsTheSharedTableBack)
{
    OneTable f;
    ASSERT_TRUE(f.opened);
    TFormMainMap& w = f.w;
    TMapXLayer* rec = f.rec;
    MainStandIn& main = f.main;
    AddSquare(w, rec, 300);
    AddSquare(w, rec, 600);
    platform::RecordingMessageService messages;
    // Cancel leaves the edits.
    messages.Answer(platform::MessageButton::Cancel);
    w.RevertTables(rec);
    // The original square and the two edits: 1 + 2 = 3.
    EXPECT_EQ(rec->Layer->AllFeatures().Count(), 3);
    EXPECT_TRUE(rec->Modified);

    main.Log.clear();
    messages.Answer(platform::MessageButton::Ok);
    w.RevertTables(rec);
    const auto questions = messages.OfKind(MessageKind::Question);
    // The service keeps all questions, so the one answered with Cancel is still at index 0 and the
    // new one is at index 1.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[1].Text,
              QStringLiteral("Отменить текущие изменения таблиц и восстановить их?\rТаблицы:\rplots"));
    EXPECT_EQ(rec->Layer->AllFeatures().Count(), 1);
    EXPECT_FALSE(rec->Modified);
    // Other messages are left out, but the order of these three is fixed: the state first, then
    // the reload, then the data.
    QList<unsigned> order;
    for (const Received& r : main.Log)
        if (r.Msg == WM_TABLE_STATE_CHANGED || r.Msg == WM_TABLE_RELOADED || r.Msg == WM_TABLE_DATA_CHANGED)
            order << r.Msg;
    // The inner parentheses are needed: the macro would otherwise split its arguments at the
    // commas inside the braces.
    EXPECT_EQ(order, (QList<unsigned>{WM_TABLE_STATE_CHANGED, WM_TABLE_RELOADED, WM_TABLE_DATA_CHANGED}));
    // Later edits go to the re-read working copy, not to the replaced files.
    AddSquare(w, rec, 900);
    // One object after the revert and one new edit, counted in the files on disk. A layer still
    // holding the replaced files would leave the count at 1.
    EXPECT_EQ(FeatureCountOnDisk(rec->WorkFile), 2);
}

TEST(MainMapTables, TheWatchShowsAWorkingCopyWrittenByAnotherWindow)
{
    // What writes the shared working copy, and whether the data message follows.
    struct Case {
        const char* what;
        const char* touched; // a file of the copy given a new time, or nullptr for an edit in window A
        // The expected number of data messages: 1 for a real edit or a newer .dat file, 0 when
        // only the .map file is newer. The state message comes in all three cases.
        int dataChanged;
    };
    const Case cases[] = {
        {"an edit in the other window", nullptr, 1},
        {"the .map rewritten", ".map", 0},
        {"only the .dat rewritten (an attribute edit)", ".dat", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CacheScope cache;
        Shared shared;
        const QString plots = shared.Make(QStringLiteral("plots"));
        MainStandIn main;
        TFormMainMap a(&main), b(&main);
        TMapXLayer *ra = nullptr, *rb = nullptr;
        ASSERT_TRUE(a.OpenTableLayer(plots, false, ra, false));
        ASSERT_TRUE(b.OpenTableLayer(plots, false, rb, false));
        ASSERT_EQ(ra->WorkFile, rb->WorkFile);
        if (c.touched) {
            // Looks up the file by its extension, so the test does not depend on how the name is
            // spelled on disk.
            const QString file = FindTableFile(rb->WorkFile, QString::fromLatin1(c.touched));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Only the time changes, not the content. A step of 60 seconds is large enough to be
            // noticed whatever the resolution of the file system's times.
            ASSERT_TRUE(
                f.setFileTime(QFileInfo(file).lastModified().addSecs(60), QFileDevice::FileModificationTime));
        } else {
            AddSquare(a, ra, 500);
        }
        ASSERT_FALSE(rb->Modified);
        // Both windows report to the same main window, so what window a sent must go before window
        // b is tested.
        main.Log.clear();

        b.CheckExternalTableChanges();
        // Window b made no edit itself, but the working copy it shares now differs from the shared
        // table, so its record must count as modified too.
        EXPECT_TRUE(rb->Modified);
        const QList<Received> state = main.Of(WM_TABLE_STATE_CHANGED);
        ASSERT_EQ(state.size(), 1);
        EXPECT_EQ(state[0].WParam, MessageParam(&b));
        // WParam carries the window and LParam the record, which tells a receiver which layer of
        // which window is meant.
        EXPECT_EQ(state[0].LParam, static_cast<qintptr>(MessageParam(rb)));
        EXPECT_EQ(main.Count(WM_TABLE_DATA_CHANGED), c.dataChanged);
        EXPECT_EQ(main.Count(WM_TABLE_RELOADED), 0) << "the shared table itself did not change";
        EXPECT_EQ(rb->Layer->AllFeatures().Count(), c.touched ? 1 : 2);
        // The check stores the new fingerprints of both files. This is why the second check below
        // finds nothing to announce.
        EXPECT_EQ(rb->WorkMapAge, TableFileFingerprint(FindTableFile(rb->WorkFile, QStringLiteral(".map"))));
        EXPECT_EQ(rb->WorkDatAge, TableFileFingerprint(FindTableFile(rb->WorkFile, QStringLiteral(".dat"))));
        // Seen once, the change is not announced again; the shared table is untouched.
        main.Log.clear();
        b.CheckExternalTableChanges();
        EXPECT_TRUE(main.Log.isEmpty());
        EXPECT_EQ(FeatureCountOnDisk(plots), 1);
    }
}

TEST(MainMapTables, TwoInstancesFollowEachOthersSaves)
{
    Shared shared;
    const QString plots = shared.Make(QStringLiteral("plots"));
    Instance a(shared.dir.file(QStringLiteral("cacheA")));
    Instance b(shared.dir.file(QStringLiteral("cacheB")));
    TMapXLayer* ra = a.Open(plots);
    TMapXLayer* rb = b.Open(plots);
    // Each instance has its own cache folder and so its own working copy; edits travel between
    // them only through the shared table.
    ASSERT_NE(ra->WorkFile, rb->WorkFile);
    // One service records the messages of both instances, so a message from either one would show
    // up in the counts.
    platform::RecordingMessageService messages;

    // A saves; B has no edits: reloaded without a question, every window told.
    AddSquare(a.Window(), ra, 300);
    a.Window().SaveTables(ra);
    b.main.Log.clear();
    b.Window().CheckExternalTableChanges();
    EXPECT_EQ(messages.Shown.size(), 0);
    EXPECT_EQ(rb->Layer->AllFeatures().Count(), 2);
    EXPECT_EQ(b.main.Count(WM_TABLE_RELOADED), 1);
    // Nothing more to do at the next check.
    b.main.Log.clear();
    b.Window().CheckExternalTableChanges();
    EXPECT_TRUE(b.main.Log.isEmpty());

    // B edits, A saves again: B is asked; Cancel keeps B's edits and is remembered.
    AddSquare(b.Window(), rb, 5000);
    AddSquare(a.Window(), ra, 600);
    a.Window().SaveTables(ra);
    messages.Answer(platform::MessageButton::Cancel);
    b.Window().CheckExternalTableChanges();
    auto questions = messages.OfKind(MessageKind::Question);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(
        questions[0].Text,
        QStringLiteral("Программа обнаружила изменение файла другим пользователем.\rФайл: ") + plots +
            QStringLiteral("\rПри этом Вы не сохранили изменения в этом файле.\rОбновить открытую таблицу? "
                           "Сохранение Вашей копии приведет к потере изменений другого пользователя."));
    EXPECT_EQ(rb->Layer->AllFeatures().Count(), 3); // B's own edit is still there
    EXPECT_TRUE(rb->Modified);
    b.Window().CheckExternalTableChanges();
    // The refused change is remembered, so the same state of the file does not bring up the
    // question at each check.
    EXPECT_EQ(messages.OfKind(MessageKind::Question).size(), 1);

    // The next change asks again; OK takes A's table.
    AddSquare(a.Window(), ra, 900);
    a.Window().SaveTables(ra);
    messages.Answer(platform::MessageButton::Ok);
    b.Window().CheckExternalTableChanges();
    EXPECT_EQ(messages.OfKind(MessageKind::Question).size(), 2);
    // A's table has the original and the squares at 300, 600 and 900. B's own square at 5000 is
    // gone; a merge would give 5.
    EXPECT_EQ(rb->Layer->AllFeatures().Count(), 4);
    EXPECT_FALSE(rb->Modified);
}

TEST(MainMapTables, WaitMarkerSilencesTheWatchUntilItGoesOrItsWriterIsGone)
{
    Shared shared;
    const QString plots = shared.Make(QStringLiteral("plots"));
    const QString other = shared.Make(QStringLiteral("other"));
    Instance b(shared.dir.file(QStringLiteral("cacheB")));
    TMapXLayer* rb = b.Open(plots);
    // Set before the watch is allowed to close the table below, as the test goes on using the
    // window afterwards.
    b.Window().FKeepOpen = true;
    platform::RecordingMessageService messages;
    const QString marker = WaitFileName(plots);
    // The marker lies beside the table, with the same base name and the extension ".wait".
    ASSERT_EQ(marker, shared.dir.file(QStringLiteral("shared/plots.wait")));

    // Rewritten under the marker of another process's writer (an open file locked): left alone.
    struct Writer {
        // flock ties a lock to the open file, not to the process, so this separate descriptor
        // conflicts with another open of the marker even within this one process.
        int fd;
        explicit Writer(const QString& Path)
            : fd(::open(QFile::encodeName(Path).constData(), O_RDWR | O_CREAT, 0666))
        {
            if (fd >= 0)
                ::flock(fd, LOCK_EX);
        }
        // Closing the descriptor releases the lock but leaves the marker file in place, just as
        // when a process ends in the middle of a save.
        void Die()
        {
            if (fd >= 0)
                ::close(fd);
            // Keeps the destructor from closing the same number again, which might by then belong
            // to another file.
            fd = -1;
        }
        ~Writer() { Die(); }
    } writer(marker);
    ASSERT_GE(writer.fd, 0);
    struct Quiet {
        // Restored at the end of the test, so silent mode also holds during the later checks;
        // their questions are recorded nevertheless.
        bool saved = SilentMode;
        Quiet() { SilentMode = true; }
        ~Quiet() { SilentMode = saved; }
    } quiet;
    // Puts the files of another table in place of "plots", which the watch would normally report
    // as a foreign change.
    ASSERT_TRUE(CopyTableFiles(other, plots, false, false, false));
    AddSquare(b.Window(), rb, 300); // local edits would make it ask
    b.Window().CheckExternalTableChanges();
    EXPECT_TRUE(messages.Shown.isEmpty());
    // Deleted under the marker: not reported either.
    ASSERT_TRUE(DeleteTableFiles(plots, false));
    b.Window().CheckExternalTableChanges();
    EXPECT_TRUE(messages.Shown.isEmpty());
    EXPECT_EQ(b.Window().FLayers.size(), 2); // cosmetic layer and plots

    // A marker whose writer died (its lock gone with it) no longer counts, however fresh.
    writer.Die();
    // The marker file is still there, so the question below can only come from its lock being
    // gone.
    ASSERT_TRUE(QFileInfo::exists(marker));
    messages.Answer(platform::MessageButton::Cancel);
    b.Window().CheckExternalTableChanges();
    ASSERT_EQ(messages.OfKind(MessageKind::Question).size(), 1);
    // Cancel: asked again at the next check; the marker gone, OK closes without a save question.
    QFile::remove(marker);
    messages.Answer(platform::MessageButton::Ok);
    b.Window().CheckExternalTableChanges();
    const auto questions = messages.OfKind(MessageKind::Question);
    // One question after Cancel and one now. A third would be the save question for the local
    // edit, which must not be asked.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(
        questions[1].Text,
        QStringLiteral("Программа определила, что таблица \"") + plots +
            QStringLiteral("\" была удалена или перемещена.\rХотя, возможно, она в режиме редактирования "
                           "другим пользователем.\rЗакрыть ее?"));
    EXPECT_EQ(b.Window().FindRecord(QStringLiteral("plots")), nullptr);
    EXPECT_FALSE(QFileInfo::exists(plots)); // nothing was written back
}

TEST(MainMapTables, LayerListOpensTheRestWhenOneFails)
{
    CacheScope cache;
    Shared shared;
    const QString a = shared.Make(QStringLiteral("a"));
    const QString c = shared.Make(QStringLiteral("c"));
    const QString broken = shared.dir.file(QStringLiteral("shared/b.tab"));
    // The file exists but is not a table, so opening it fails later than it would for a missing
    // file.
    testsupport::writeBytes(broken, "not a table");
    MainStandIn main;
    // Made on the heap so that the test can destroy the window and then look at the cache folder.
    auto* w = new TFormMainMap(&main);
    platform::RecordingMessageService messages;
    // The list holds a broken table and a repeated one; the call still reports success, because
    // other tables were opened.
    ASSERT_TRUE(w->OpenLayers({a, broken, c, a}, false));
    EXPECT_NE(w->FindRecord(QStringLiteral("a")), nullptr);
    EXPECT_NE(w->FindRecord(QStringLiteral("c")), nullptr);
    EXPECT_EQ(w->FindRecord(QStringLiteral("b")), nullptr);
    const auto errors = messages.OfKind(MessageKind::Error);
    // One error for the broken file alone: naming "a" a second time is not an error.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].Text.startsWith(QStringLiteral("Операция: Открыть таблицу \"") + broken +
                                          QStringLiteral("\"\rОшибка: ")));
    EXPECT_FALSE(w->FIsNew);
    delete w;
    // The working copies went with the window.
    EXPECT_TRUE(WorkFolders().isEmpty());
}

TEST(MainMapTables, SaveAndRevertPickListsActOnThePickedLayers)
{
    CacheScope cache;
    Shared shared;
    MainStandIn main;
    TFormMainMap w(&main);
    TMapXLayer *a = nullptr, *b = nullptr;
    ASSERT_TRUE(w.OpenTableLayer(shared.Make(QStringLiteral("a")), false, a, false));
    ASSERT_TRUE(w.OpenTableLayer(shared.Make(QStringLiteral("b")), false, b, false));
    w.InitAfterOpen();
    AddSquare(w, a, 300);
    AddSquare(w, b, 300);
    QStringList offered;
    // The pick dialog is replaced through a global hook. The replacements refer to the local list,
    // so the old hook must be put back before the test ends and nothing in between may return
    // early.
    auto saved = PickLayersExec;
    PickLayersExec = [&offered](TFormLayerPick& Dialog) {
        offered.clear();
        for (int i = 0; i < Dialog.ListBoxFiles->count(); ++i)
            offered << Dialog.ListBoxFiles->item(i)->text();
        // Only "b" stays picked.
        for (int i = 0; i < Dialog.ListBoxFiles->count(); ++i)
            Dialog.ListBoxFiles->item(i)->setSelected(Dialog.ListBoxFiles->item(i)->text() ==
                                                      QStringLiteral("b"));
        return int(mrYes);
    };
    platform::RecordingMessageService messages;
    // A null record means that the user picks the layers from a list, instead of one layer being
    // saved directly.
    w.SaveTables(nullptr);
    EXPECT_EQ(offered.size(), 2);
    EXPECT_TRUE(a->Modified);
    // Saving clears the mark of the picked layer only; "a" keeps its edit, as the counts on disk,
    // 2 and 1, confirm.
    EXPECT_FALSE(b->Modified);
    EXPECT_EQ(FeatureCountOnDisk(shared.Table(QStringLiteral("b"))), 2);
    EXPECT_EQ(FeatureCountOnDisk(shared.Table(QStringLiteral("a"))), 1);
    // Only the modified layer is offered for reverting.
    PickLayersExec = [&offered](TFormLayerPick& Dialog) {
        offered.clear();
        for (int i = 0; i < Dialog.ListBoxFiles->count(); ++i) {
            offered << Dialog.ListBoxFiles->item(i)->text();
            Dialog.ListBoxFiles->item(i)->setSelected(true);
        }
        return int(mrYes);
    };
    // Reverting asks for confirmation after the pick, so an answer has to be ready.
    messages.Answer(platform::MessageButton::Ok);
    w.RevertTables(nullptr);
    // "b" was saved above and has nothing left to revert.
    EXPECT_EQ(offered, QStringList{QStringLiteral("a")});
    EXPECT_FALSE(a->Modified);
    EXPECT_EQ(a->Layer->AllFeatures().Count(), 1);
    // Gives later tests the original dialog function back.
    PickLayersExec = saved;
}

TEST(MainMapTables, ATableIsGoneWhenAFileItHadIsGone)
{
    Shared shared;
    const QString plots = shared.Make(QStringLiteral("plots"));
    Instance b(shared.dir.file(QStringLiteral("cacheB")));
    TMapXLayer* rb = b.Open(plots);
    b.Window().FKeepOpen = true;
    platform::RecordingMessageService messages;
    // The working copy has no ".id" either (a table without it): its absence is no loss.
    QFile::remove(FindTableFile(rb->WorkFile, QStringLiteral(".id")));
    QFile::remove(FindTableFile(plots, QStringLiteral(".id")));
    b.Window().CheckExternalTableChanges();
    EXPECT_TRUE(messages.Shown.isEmpty());
    // The ".map" it had is gone: the table is reported.
    QFile::remove(FindTableFile(plots, QStringLiteral(".map")));
    b.Window().CheckExternalTableChanges();
    EXPECT_EQ(messages.OfKind(MessageKind::Question).size(), 1);
}
