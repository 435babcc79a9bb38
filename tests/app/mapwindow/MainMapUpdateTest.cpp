// The update bracket: working copies changed on disk are refreshed and announced, every way out
// of an editing run resumes the main window's file watch; visibility sets; drawing a table.
#include "app/MainMapTestUtil.h"
#include "core/tables/TableFiles.h"

#include "engine/view/MapView.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

using namespace mainmaptest;

namespace {
// Moves a file's modification time one minute on, as a write would.
void Touch(const QString& Path)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime t = QFileInfo(Path).lastModified().addSecs(60);
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

struct WorkCopyWindow {
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w{&main};
    TMapXLayer* rec = nullptr;
    QString table;

    WorkCopyWindow()
    {
        table = cache.Dir.file(QStringLiteral("work/участки.tab"));
        QDir().mkpath(QFileInfo(table).path());
        MakeSquareTable(table, 0, 0, 100, 0x0000FF);
        engine::Layer& layer = w.Map().Layers().Add(table, 1);
        rec = w.AddLayerRecord(w.Map().Layers().ItemPtr(1));
        rec->FileName = table;
        rec->WorkFile = table;
        rec->SaveFileAges();
        (void)layer;
        w.InitAfterOpen();
        main.Log.clear();
    }
};
} // namespace

TEST(MainMapUpdate, BracketStopsAndResumesTheWatch)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    MessageTextArg = QStringLiteral("stale");
    w.BeginUpdate();
    EXPECT_TRUE(w.FBusy);
    EXPECT_FALSE(w.Map().AutoRedraw());
    EXPECT_EQ(w.Map().RedrawInterval(), 5000);
    ASSERT_EQ(main.Log.size(), 1);
    EXPECT_EQ(main.Log[0].Msg, WM_MAIN_WATCH_TABLES);
    EXPECT_EQ(main.Log[0].LParam, 0);
    EXPECT_EQ(main.Log[0].WParam, MessageParam(&w));
    EXPECT_TRUE(main.Log[0].Text.isEmpty()); // no wait marker for a bracket
    // The bracket does not count: one EndUpdate ends two BeginUpdates.
    w.BeginUpdate();
    w.EndUpdate();
    EXPECT_FALSE(w.FBusy);
    EXPECT_TRUE(w.Map().AutoRedraw());
    EXPECT_EQ(w.Map().RedrawInterval(), 50);
    EXPECT_TRUE(main.WatchRunning);
    EXPECT_EQ(main.Log.last().LParam, 1);
    EXPECT_TRUE(MessageTextArg.isEmpty());
}

TEST(MainMapUpdate, FailureInsideAnEditingRunResumesTheWatch)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    EXPECT_THROW(
        {
            TMapUpdateGuard bracket(w);
            EXPECT_FALSE(main.WatchRunning);
            throw std::runtime_error("сбой");
        },
        std::runtime_error);
    EXPECT_TRUE(main.WatchRunning);
    EXPECT_FALSE(w.FBusy);
    EXPECT_TRUE(w.Map().AutoRedraw());
    EXPECT_EQ(main.Count(WM_MAIN_WATCH_TABLES), 2);
}

TEST(MainMapUpdate, UnchangedWorkCopyIsLeftAlone)
{
    WorkCopyWindow f;
    f.w.BeginUpdate();
    f.w.EndUpdate();
    EXPECT_FALSE(f.rec->Modified);
    EXPECT_EQ(f.main.Count(WM_TABLE_STATE_CHANGED), 0);
    EXPECT_EQ(f.main.Count(WM_TABLE_DATA_CHANGED), 0);
}

// Which file of the working copy changed, and which messages follow.
struct ChangeCase {
    const char* Ext;
    int DataChanged;
};

class MainMapWorkCopyChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(MainMapWorkCopyChange, ChangedWorkCopyIsRefreshedMarkedAndAnnounced)
{
    const ChangeCase c = GetParam();
    WorkCopyWindow f;
    const QString file = f.table.left(f.table.size() - 4) + QString::fromLatin1(c.Ext);
    Touch(file);
    f.w.BeginUpdate();
    f.w.EndUpdate();
    EXPECT_TRUE(f.rec->Modified);
    const QList<Received> state = f.main.Of(WM_TABLE_STATE_CHANGED);
    ASSERT_EQ(state.size(), 1);
    EXPECT_EQ(state[0].LParam, static_cast<qintptr>(MessageParam(f.rec)));
    EXPECT_EQ(state[0].WParam, MessageParam(&f.w));
    EXPECT_EQ(f.main.Count(WM_TABLE_DATA_CHANGED), c.DataChanged);
    // The data message comes before the state message.
    if (c.DataChanged) {
        int data = -1, stateAt = -1;
        for (int i = 0; i < f.main.Log.size(); ++i) {
            if (f.main.Log[i].Msg == WM_TABLE_DATA_CHANGED && data < 0)
                data = i;
            if (f.main.Log[i].Msg == WM_TABLE_STATE_CHANGED && stateAt < 0)
                stateAt = i;
        }
        EXPECT_LT(data, stateAt);
    }
    EXPECT_DOUBLE_EQ(f.rec->WorkMapAge,
                     TableFileFingerprint(f.table.left(f.table.size() - 4) + QStringLiteral(".map")));
    // Seen once, the change is not announced again.
    f.main.Log.clear();
    f.w.BeginUpdate();
    f.w.EndUpdate();
    EXPECT_EQ(f.main.Count(WM_TABLE_STATE_CHANGED), 0);
    // The layer still shows the table.
    EXPECT_EQ(f.rec->Layer->FeatureCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, MainMapWorkCopyChange,
                         ::testing::Values(ChangeCase{".map", 0}, ChangeCase{".dat", 1}));

TEST(MainMapUpdate, ForcedReloadRefreshesWithoutAChange)
{
    WorkCopyWindow f;
    f.rec->ForceReload = true;
    f.w.BeginUpdate();
    f.w.EndUpdate();
    EXPECT_TRUE(f.rec->Modified);
    EXPECT_FALSE(f.rec->ForceReload);
    EXPECT_EQ(f.main.Count(WM_TABLE_DATA_CHANGED), 1);
    EXPECT_EQ(f.main.Count(WM_TABLE_STATE_CHANGED), 1);
}

// A forced reload of a table whose rows in memory are what its files hold (as after the program's
// own writes) keeps the rows: the files are not read again, which a change the table cannot tell
// from its files (same size, time and inode) shows; what is built on the rows is made anew. Files
// changed as the table can tell are read again.
TEST(MainMapUpdate, ForcedReloadKeepsTheRowsOfATableThatMatchesItsFiles)
{
    WorkCopyWindow f;
    const QString dat = f.table.left(f.table.size() - 4) + QStringLiteral(".dat");
    const auto value = [&] {
        engine::Record r;
        EXPECT_TRUE(f.rec->Layer->Table()->Storage->ReadRow(1, r));
        return r.Values.value(0).toInt();
    };
    const int before = value();
    {
        // The first row's number (after the header and the row's deleted mark) becomes 4242, the
        // file's size, time and inode as they were.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dat).constData(), &st), 0);
        QFile file(dat);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray head = file.read(10);
        ASSERT_EQ(head.size(), 10);
        const int header = uchar(head[8]) | uchar(head[9]) << 8;
        const qint32 number = 4242;
        ASSERT_TRUE(file.seek(header + 1));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(&number), 4), 4);
        file.close();
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dat).constData(), times, 0), 0);
    }
    ASSERT_NE(before, 4242);
    const quint64 revision = f.rec->Layer->Table()->Revision;
    f.rec->ForceReload = true;
    f.w.BeginUpdate();
    f.w.EndUpdate();
    EXPECT_EQ(value(), before) << "read again";
    EXPECT_GT(f.rec->Layer->Table()->Revision, revision);
    EXPECT_TRUE(f.rec->Modified);
    EXPECT_EQ(f.main.Count(WM_TABLE_DATA_CHANGED), 1);

    Touch(dat);
    f.rec->ForceReload = true;
    f.w.BeginUpdate();
    f.w.EndUpdate();
    EXPECT_EQ(value(), 4242);
}

TEST(MainMapUpdate, VanishedWorkCopyStillEndsTheBracket)
{
    WorkCopyWindow f;
    f.w.BeginUpdate();
    for (const char* ext : {".tab", ".map", ".dat", ".id"})
        QFile::remove(f.table.left(f.table.size() - 4) + QString::fromLatin1(ext));
    try {
        f.w.EndUpdate();
    } catch (const std::exception&) {
        // A failed refresh is passed on, after the bracket was ended.
    }
    EXPECT_FALSE(f.w.FBusy);
    EXPECT_TRUE(f.main.WatchRunning);
    EXPECT_TRUE(f.w.Map().AutoRedraw());
}

TEST(MainMapUpdate, LockedScaleFollowsTheViewAtTheEnd)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    w.Map().SetSize(400, 300);
    w.Map().ZoomTo(1000, 0, 0);
    w.FLockedScale = 1;
    w.BeginUpdate();
    w.EndUpdate();
    EXPECT_DOUBLE_EQ(w.FLockedScale, w.Map().Zoom() / w.Map().PaperWidth());
}

TEST(MainMapUpdate, ShowOnlySetsAndRestore)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    TMapXLayer* a = AddMemoryLayer(w, QStringLiteral("a"));
    TMapXLayer* b = AddMemoryLayer(w, QStringLiteral("b"));
    w.InitAfterOpen();
    a->Layer->SetVisible(false);
    w.SaveLayerVisibility();
    ASSERT_EQ(w.FSavedVisibility.size(), 3); // cosmetic, b, a
    w.ShowOnlyVectorLayers();
    EXPECT_FALSE(a->Layer->Visible()); // keeps its saved (hidden) state
    EXPECT_TRUE(b->Layer->Visible());
    w.ShowOnlyPlainRasters();
    EXPECT_FALSE(b->Layer->Visible());
    w.ShowOnlyLayer(QStringLiteral("A"));
    EXPECT_TRUE(a->Layer->Visible());
    EXPECT_FALSE(b->Layer->Visible());
    // Entries go by position in map order: a layer added on top since saving shifts them, and
    // the last layer, past the saved entries, is left as it is.
    TMapXLayer* c = AddMemoryLayer(w, QStringLiteral("c")); // c, cosmetic, b, a
    c->Layer->SetVisible(false);
    w.RestoreLayerVisibility();
    EXPECT_TRUE(c->Layer->Visible());  // the cosmetic layer's entry
    EXPECT_FALSE(b->Layer->Visible()); // a's entry
    EXPECT_TRUE(a->Layer->Visible());  // no entry: unchanged
    // Nothing saved: nothing changes.
    w.FSavedVisibility.clear();
    c->Layer->SetVisible(false);
    w.RestoreLayerVisibility();
    w.ShowOnlyVectorLayers();
    EXPECT_FALSE(c->Layer->Visible());
    EXPECT_TRUE(a->Layer->Visible());
}

TEST(MainMapUpdate, RenderControlMessagesReachTheSwitches)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap w(&main);
    SendWindowMessage(&w, WM_MAP_RENDER_CONTROL, MessageParam(w.Map1), 0);
    EXPECT_TRUE(w.FBusy);
    EXPECT_FALSE(w.Map().AutoRedraw());
    SendWindowMessage(&w, WM_MAP_RENDER_CONTROL, MessageParam(w.Map1), 1);
    EXPECT_FALSE(w.FBusy);
    EXPECT_TRUE(w.Map().AutoRedraw());
    EXPECT_EQ(main.Count(WM_MAIN_WATCH_TABLES), 0);
}

TEST(MainMapUpdate, SyncViewTakesTheOtherScaleAndCentre)
{
    CacheScope cache;
    MainStandIn main;
    TFormMainMap a(&main);
    TFormMainMap b(&main);
    a.Map().SetSize(400, 300);
    b.Map().SetSize(800, 600);
    a.Map().ZoomTo(2000, 500, 700);
    b.FReportViewChange = true;
    b.SyncViewWith(a.Map());
    EXPECT_TRUE(b.FReportViewChange);
    EXPECT_NEAR(b.Map().CenterX(), 500, 1e-6);
    EXPECT_NEAR(b.Map().CenterY(), 700, 1e-6);
    EXPECT_NEAR(b.Map().Zoom() / b.Map().PaperWidth(), a.Map().Zoom() / a.Map().PaperWidth(), 1e-6);
    EXPECT_TRUE(main.WatchRunning);
}

TEST(MainMapUpdate, WindowOpenedOnATableDrawsIt)
{
    CacheScope cache;
    const QString table = cache.Dir.file(QStringLiteral("квадрат.tab"));
    MakeSquareTable(table, 1000, 2000, 100, 0x0000FF); // solid red
    MainStandIn main;
    TFormMainMap w(&main);
    w.resize(300, 300);
    w.show();
    w.Map().Layers().Add(table, 1);
    w.AddLayerRecord(w.Map().Layers().ItemPtr(1));
    w.InitAfterOpen();
    w.LayersChanged();
    w.Map().ZoomTo(400, 1050, 2050); // the square fills the middle quarter
    w.Map1->RenderNow();
    const QImage picture = w.Map1->Picture();
    ASSERT_FALSE(picture.isNull());
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_EQ(centre, QColor(255, 0, 0));
    const QColor corner = picture.pixelColor(3, 3);
    EXPECT_NE(corner, QColor(255, 0, 0));
}
