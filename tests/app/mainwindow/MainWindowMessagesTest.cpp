// What the main window does on the messages of its map windows, tool windows and the code that
// rewrites tables: a real main window with real map windows on MapInfo tables, stand-ins for the
// table window and the 3D window.
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/StandInWindows.h"
#include "app/mainwindow/TFormToolWnd.h"
#include "app/mapwindow/MapControlSetup.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/EngineTables.h"
#include "core/base/Messages.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "engine/Layer.h"
#include "engine/view/MapView.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

namespace {

using drawtest::WaitUntil;

// The map is a local that serves just to reach the feature factory. The region is returned by
// value and must stand without that map, which is gone when the function returns.
engine::Feature Region(double X, double Y, double Side)
{
    engine::Map m;
    return m.FeatureFactory().CreateRegion(testsupport::SquareCorners(X, Y, Side));
}

// One integer column is enough for a table file that can be written and opened. The features made
// by Region are given no value for it.
engine::Fields IdField()
{
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("obj_id"));
    return fields;
}

// Fixture for the tests on real map windows. The tool, the build message setting and the message
// text are globals that outlast a form, so they are saved before each test and put back after it;
// otherwise one test's tool would be the starting tool of the next.
class Messages_ : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        SavedTool = CurrentMapTool;
        SavedBuildMessage = ShowBuildMessage;
        SavedArg = MessageTextArg;
        // The unit names, as the program's start makes them.
        if (DistanceUnits.isEmpty())
            DistanceUnits = BuildDistanceUnits();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, so the globals are restored even when a test
        // stops halfway.
        CurrentMapTool = SavedTool;
        ShowBuildMessage = SavedBuildMessage;
        MessageTextArg = SavedArg;
        RealMapWindows::TearDown();
    }
    // Writes a table of the given number of squares below shared/ in the scratch directory and
    // returns its path. The squares have side 100 and stand 200 apart, so they do not touch: with
    // 2 squares the X values are 0 and 200. Writing the same name again would replace the earlier
    // table.
    QString Table(const QString& Name, int Squares)
    {
        engine::Features features;
        for (int i = 0; i < Squares; ++i)
            features.Add(Region(i * 200, 0, 100));
        const QString path = Scratch.file(QStringLiteral("shared/") + Name + QStringLiteral(".tab"));
        testsupport::WriteTable(path, IdField(), features);
        return path;
    }
    // Opens the table in a map window of its own and returns that window, relying on the new
    // window being the active child afterwards. The cast gives null if something else is active,
    // which is why the callers assert the result first.
    TFormMainMap* Open(TFormMain& Form, const QString& Path)
    {
        Form.OpenFiles({Path}, nullptr, 1, false);
        return dynamic_cast<TFormMainMap*>(Form.ActiveChild());
    }
    // Sends a message the way the program's parts do: the sender travels as a pointer in the first
    // parameter, a text through the global MessageTextArg. The global is written on every call, so
    // a message sent without text cannot pick up the path of the one before it.
    static qintptr Send(TFormMain& Form, unsigned Msg, QObject* Sender, qintptr LParam,
                        const QString& Text = {})
    {
        MessageTextArg = Text;
        return SendWindowMessage(&Form, Msg, MessageParam(Sender), LParam);
    }
    static QList<TFormToolWnd*> ToolWindows(TFormMain& Form, TWindowKind Kind)
    {
        // A closed window can remain a child of the form until its deferred deletion is carried
        // out. Running those deletions first keeps such windows out of the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<TFormToolWnd*> found;
        for (TFormToolWnd* w : Form.findChildren<TFormToolWnd*>())
            if (WindowKindOf(w) == Kind)
                found << w;
        return found;
    }
    // Takes the direct child labels in child order, so the expected lists in the tests depend on
    // the order in which the window holds its labels.
    static QStringList Lines(TFormToolWnd* Window)
    {
        QStringList lines;
        for (QLabel* label : Window->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            lines << label->text();
        return lines;
    }

    int SavedTool = 0;
    bool SavedBuildMessage = false;
    QString SavedArg;
};

// A snapshot of every command's check mark by name. Two of them, taken before and after a message,
// show which commands changed, including those that should not have.
QHash<QString, bool> CheckedStates(TFormMain& Form)
{
    QHash<QString, bool> states;
    for (auto it = Form.Actions().cbegin(); it != Form.Actions().cend(); ++it)
        states.insert(it.key(), it.value()->isChecked());
    return states;
}

} // namespace

TEST_F(Messages_, ToolMessagesSetTheToolEverywhereAndCheckItsCommand)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", 1));
    ASSERT_NE(w, nullptr);
    auto* surface = new StandInChild(wkSurface3D);
    form.AddChildWindow(surface);
    // The two messages carry the tool differently: WM_MAIN_SET_TOOL has it in the second
    // parameter, WM_MAIN_TOOL_CHANGED expects it in CurrentMapTool already and is sent with 0.
    const struct {
        unsigned Msg;
        int Tool;
        const char* Checks; // nullptr: no command changes its check mark
    } cases[] = {
        {WM_MAIN_SET_TOOL, mtZoomIn, nullptr},
        {WM_MAIN_SET_TOOL, mtClickWait, "ACT_TOOL_PICK"},
        {WM_MAIN_SET_TOOL, mtSelectPoint, "ACT_SELECT_POINT"},
        {WM_MAIN_SET_TOOL, ctCircleAtNode, "ACT_GEOBUILD_CIRCLESIDE"},
        {WM_MAIN_TOOL_CHANGED, mtRotateText, "ACT_OBJ_ROTATETEXT"},
        {WM_MAIN_TOOL_CHANGED, mtPan, "ACT_TOOL_PAN"},
        {WM_MAIN_TOOL_CHANGED, mtZoomOut, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.Msg, 0, 16).arg(c.Tool).toStdString());
        // Another select tool first, so that a check of the point tool shows.
        form.Action("ACT_SELECT_RECT")->setChecked(true);
        // The expected command starts unchecked. If an earlier case had left it checked, the two
        // snapshots would be equal and the check made by the message would not show.
        if (c.Checks)
            form.Action(c.Checks)->setChecked(false);
        // Taken after the preparation above, so that the differences come from the message alone.
        const QHash<QString, bool> before = CheckedStates(form);
        // Emptied for each case, so that a count of 1 means one notice per message and not a sum
        // over the cases.
        surface->Received.clear();
        if (c.Msg == WM_MAIN_TOOL_CHANGED)
            CurrentMapTool = c.Tool; // a hot key sets the tool, then tells the main window
        Send(form, c.Msg, w, c.Msg == WM_MAIN_SET_TOOL ? c.Tool : 0);
        EXPECT_EQ(CurrentMapTool, c.Tool);
        EXPECT_EQ(w->Map1->CurrentTool(), c.Tool) << "the map window took the tool";
        EXPECT_EQ(surface->Received.count(WM_CHILD_TOOL_CHANGED), 1) << "every child hears of it";
        const QHash<QString, bool> after = CheckedStates(form);
        QStringList changed;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (it.value() != before.value(it.key()))
                changed << it.key();
        changed.removeAll("ACT_SELECT_RECT"); // the point tool's group unchecks its neighbour
        EXPECT_EQ(changed, c.Checks ? QStringList{c.Checks} : QStringList{});
    }
    // The style notice takes the same way to the children but is called directly on the form
    // instead of being sent as a message.
    form.BroadcastStyleChanged();
    EXPECT_EQ(surface->Received.count(WM_CHILD_STYLE_CHANGED), 1);
}

// The rows run in order on one form and build on each other: step 0 stops the timer and step 1
// starts it again, while a table path in the text also makes or removes that table's marker file.
// The last row removes the marker that the third one made.
TEST_F(Messages_, WatchTablesStopsTheWatchAndMarksTheTableBeingWritten)
{
    TFormMain form;
    const QString table = Table("plots", 1);
    const QString marker = WaitFileName(table);
    const struct {
        int Step;
        QString Text;
        bool Running, Marker;
    } cases[] = {
        {0, {}, false, false},
        {1, {}, true, false},
        {0, table, false, true},
        {1, table, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.Step).arg(c.Text).toStdString());
        Send(form, WM_MAIN_WATCH_TABLES, nullptr, c.Step, c.Text);
        EXPECT_EQ(form.TimerMapChanged->isActive(), c.Running);
        EXPECT_EQ(QFileInfo::exists(marker), c.Marker);
        // The marker's existence and its lock are checked separately, since a marker file left
        // lying on the disk without a lock would pass the first check alone.
        EXPECT_EQ(WaitFileActive(table), c.Marker); // held locked until the writing ends
    }
}

TEST_F(Messages_, ARewrittenTableIsTakenWholeIntoBothWindows)
{
    TFormMain form;
    const QString plots = Table("plots", 1);
    TFormMainMap* first = Open(form, plots);
    ASSERT_NE(first, nullptr);
    // The new window becomes the active child and has the same table, which gives two windows with
    // a record each on one working copy.
    form.ACT_WND_NEW_MAPExecute();
    auto* second = dynamic_cast<TFormMainMap*>(form.ActiveChild());
    ASSERT_TRUE(second && second != first);
    TMapXLayer* a = first->FindRecord("plots");
    TMapXLayer* b = second->FindRecord("plots");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->WorkFile, b->WorkFile) << "one working copy serves both windows";
    // An edit of this user that the rewrite replaces.
    {
        // The edit runs inside the update bracket, and Finish comes before the checks. As both
        // windows use one working copy, the edit through the first marks the record of the second
        // as modified too.
        TMapUpdateGuard bracket(*first);
        a->Layer->AddFeature(Region(0, 500, 10));
        bracket.Finish();
    }
    ASSERT_TRUE(a->Modified && b->Modified);

    // The shared file is replaced on the disk behind the windows. The working copy holds 1 + 1 = 2
    // objects at this point and the new file holds 3, so a count of 3 below can come neither from
    // the old contents nor from a merge.
    testsupport::WriteTable(plots, IdField(), [] {
        engine::Features fs;
        for (int i = 0; i < 3; ++i)
            fs.Add(Region(i * 300, 1000, 50));
        return fs;
    }());
    // The message has no sender window; the table is named by its path in the text, and every
    // window that holds it has to be found from that.
    Send(form, WM_TABLE_FILE_REWRITTEN, nullptr, 0, plots);

    EXPECT_EQ(a->Layer->FeatureCount(), 3);
    EXPECT_EQ(b->Layer->FeatureCount(), 3);
    EXPECT_FALSE(a->Modified);
    EXPECT_FALSE(b->Modified);
    EXPECT_EQ(first->GetModifiedLayerName(), "(нет)");
    EXPECT_EQ(second->GetModifiedLayerName(), "(нет)");
    // The working copy is the shared table, file for file.
    for (const char* ext : {".tab", ".dat", ".map", ".id"}) {
        SCOPED_TRACE(ext);
        const QByteArray shared = testsupport::readBytes(FindTableFile(plots, QString::fromLatin1(ext)));
        // Two files that are both missing or empty would compare equal, so the shared one must
        // have contents first.
        ASSERT_FALSE(shared.isEmpty());
        EXPECT_EQ(testsupport::readBytes(FindTableFile(a->WorkFile, QString::fromLatin1(ext))), shared);
    }
    // The watch of neither window sees anything left to do.
    first->CheckExternalTableChanges();
    second->CheckExternalTableChanges();
    // The check for outside changes would have reported to the user here if the windows still took
    // the table for changed.
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(Messages_, ClosingTableFilesClosesThemEverywhereWithoutAQuestion)
{
    TFormMain form;
    const QString a = Table("a", 1);
    const QString b = Table("b", 1);
    // The layout for the test: one window with tables a and b, a second with a alone, and a table
    // window that belongs to the second window's record of a.
    TFormMainMap* both = Open(form, a);
    ASSERT_NE(both, nullptr);
    // With a window and 0 the file is added to that window, whereas Open passes null and 1 and
    // gets a new one.
    form.OpenFiles({b}, both, 0, false);
    TFormMainMap* onlyA = Open(form, a);
    ASSERT_TRUE(onlyA && onlyA != both);
    auto* table = new StandInTable(onlyA, onlyA->FindRecord("a"));
    QPointer<StandInTable> tableAlive(table);
    form.AddChildWindow(table);
    // Unsaved edits would normally bring the save question.
    {
        TMapUpdateGuard bracket(*both);
        // The edit is made in b, so the close has a modified table before it and the missing
        // question below means something.
        both->FindRecord("b")->Layer->AddFeature(Region(0, 500, 10));
        bracket.Finish();
    }
    ASSERT_TRUE(both->FindRecord("b")->Modified);

    // Several tables go into one message as paths joined by semicolons. Table a must be closed in
    // both windows, b in the one that has it.
    Send(form, WM_CLOSE_TABLE_FILES, nullptr, 0, a + ";" + b);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Question).isEmpty());
    EXPECT_EQ(both->FindRecord("a"), nullptr);
    EXPECT_EQ(both->FindRecord("b"), nullptr);
    EXPECT_EQ(onlyA->FindRecord("a"), nullptr);
    // Windows that were closed are deleted through the event loop. Without this step the window
    // count and the pointer to the table window would still show the state before the deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.MapWindows().size(), 2) << "the emptied windows stay";
    EXPECT_TRUE(tableAlive.isNull()) << "the table window of a closed table closes";
    // The flag must be down again after the message. A window that kept it would stay open in the
    // last part of this test, where closing its one table has to close the window.
    EXPECT_FALSE(both->FKeepOpen);
    EXPECT_FALSE(onlyA->FKeepOpen);

    // Emptied so, a window still closes once a table opened later is closed.
    const QString c = Table("c", 1);
    form.OpenFiles({c}, onlyA, 0, false);
    TMapXLayer* rec = onlyA->FindRecord("c");
    ASSERT_NE(rec, nullptr);
    QPointer<TFormMainMap> closing(onlyA);
    onlyA->CloseTables(rec);
    // The window goes away through the event loop and not within CloseTables, so the test waits
    // for the guarded pointer to become null.
    ASSERT_TRUE(WaitUntil([&] { return closing.isNull(); }));
    EXPECT_EQ(form.MapWindows().size(), 1);
}

TEST_F(Messages_, ViewsFollowEachOtherOnlyWhileSynchronised)
{
    TFormMain form;
    TFormMainMap* a = Open(form, Table("a", 1));
    TFormMainMap* b = Open(form, Table("b", 2));
    ASSERT_TRUE(a && b);
    // Gives the second window a centre of its own, 40 and 60, so that an unwanted move to the
    // first window's centre can be seen.
    b->Map().ZoomTo(b->Map().Zoom(), 40, 60);
    // Map width per paper width. The windows may differ in size, so equal zoom values would not
    // mean equal scales; this quotient can be compared between them.
    auto scale = [](TFormMainMap* W) { return W->Map().Zoom() / W->Map().PaperWidth(); };
    const double bScale = scale(b);

    form.FSyncViews = false;
    // Both the zoom and the centre change here, yet the second window must keep its scale and its
    // centre as long as the views are not synchronised.
    a->Map().ZoomTo(a->Map().Zoom() * 3, 500, 700);
    EXPECT_DOUBLE_EQ(b->Map().CenterX(), 40);
    EXPECT_DOUBLE_EQ(scale(b), bScale);

    form.FSyncViews = true;
    a->Map().ZoomTo(a->Map().Zoom() / 2, 300, 250);
    EXPECT_NEAR(b->Map().CenterX(), 300, 1e-6);
    EXPECT_NEAR(b->Map().CenterY(), 250, 1e-6);
    // The tolerance is relative, one part in 10^9 of the scale, as the size of the scale depends
    // on the table and the window.
    EXPECT_NEAR(scale(b), scale(a), 1e-9 * scale(a));
    EXPECT_NEAR(a->Map().CenterX(), 300, 1e-6) << "the sender keeps its own view";
}

TEST_F(Messages_, TheRulerWindowShowsTheMeasuredLines)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", 1));
    ASSERT_NE(w, nullptr);
    // The unit is part of the expected lines below, so a different unit should stop the test here
    // and not as a puzzling text difference.
    ASSERT_EQ(w->FLengthUnitText, "м");
    // One placed point at 0, 0 and the cursor at 3, 4 make a right triangle with sides 3 and 4, so
    // the running distance and the total are both 5.
    w->FRulerPoints = {TMapPoint{0, 0, {}}};
    w->FCursorX = 3;
    w->FCursorY = 4;
    // The second parameter is the step of the measurement: 1 makes the window and starts
    // measuring, 2 and 3 refresh the lines, 4 ends it.
    Send(form, WM_MAP_RULER, w, 1);
    TFormToolWnd* ruler = form.RulerWindow();
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(WindowKindOf(ruler), wkRuler);
    EXPECT_EQ(ruler->windowTitle(), "Линейка");
    EXPECT_TRUE(w->FRulerActive);
    Send(form, WM_MAP_RULER, w, 2);
    EXPECT_EQ(Lines(ruler), (QStringList{"Расстояние: 5.0000 м", "Всего: 5.0000 м"}));
    // The second point placed: the final lines count the placed points only, the cursor no more.
    w->FRulerPoints << TMapPoint{3, 4, {}};
    // Moves the cursor far off. If it still counted, the distance from 3, 4 to 100, 4 would be 97
    // and the total 102 instead of 5.
    w->FCursorX = 100;
    Send(form, WM_MAP_RULER, w, 4);
    EXPECT_FALSE(w->FRulerActive);
    EXPECT_EQ(Lines(ruler), (QStringList{"Расстояние: 0.0000 м", "Всего: 5.0000 м"}));
    // 3 (the tick's refresh) writes only while the window measures.
    Send(form, WM_MAP_RULER, w, 3);
    EXPECT_EQ(Lines(ruler), (QStringList{"Расстояние: 0.0000 м", "Всего: 5.0000 м"}));

    ruler->close();
    // The main window must drop its pointer as soon as the user closes the ruler, or the next
    // message would write into a closed window.
    EXPECT_EQ(form.RulerWindow(), nullptr);
    Send(form, WM_MAP_RULER, w, 2);
    EXPECT_EQ(form.RulerWindow(), nullptr);
    EXPECT_TRUE(ToolWindows(form, wkRuler).isEmpty()) << "2 makes no window";
    Send(form, WM_MAP_RULER, w, 1);
    EXPECT_EQ(ToolWindows(form, wkRuler).size(), 1);
}

TEST_F(Messages_, TheBuildMessageWindowOnlyWhenTheSettingAsksForIt)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", 1));
    ASSERT_NE(w, nullptr);
    w->FBuildMessage = "Укажите первую точку";
    ShowBuildMessage = false;
    // With the setting off, even step 1, which otherwise makes the window, leaves nothing behind.
    // The text is already set, so a missing text is not the reason.
    Send(form, WM_MAP_BUILD_MESSAGE, w, 1);
    EXPECT_EQ(form.MessageWindow(), nullptr);
    EXPECT_TRUE(ToolWindows(form, wkMessage).isEmpty());

    ShowBuildMessage = true;
    Send(form, WM_MAP_BUILD_MESSAGE, w, 2);
    EXPECT_EQ(form.MessageWindow(), nullptr) << "2 only updates";
    Send(form, WM_MAP_BUILD_MESSAGE, w, 1);
    ASSERT_NE(form.MessageWindow(), nullptr);
    EXPECT_EQ(form.MessageWindow()->windowTitle(), "Сообщение");
    EXPECT_EQ(form.MessageWindow()->width(), 300);
    w->FBuildMessage = "Укажите вторую точку";
    Send(form, WM_MAP_BUILD_MESSAGE, w, 2);
    EXPECT_EQ(Lines(form.MessageWindow()), QStringList{"Укажите вторую точку"});
    EXPECT_EQ(form.ActiveChild(), w) << "drawing goes on in the map window";
}

TEST_F(Messages_, ShowingInformationAgainRefillsTheSameWindow)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", 2));
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord("plots");
    // The message carries no object. The main window reads the layer and the feature from the
    // sending map window, so both fields must be set before the message is sent.
    w->FInfoLayer = rec;
    w->FInfoFeature = rec->Layer->GetFeatureByID(1);
    Send(form, WM_MAP_SHOW_INFO, w, 0);
    QPointer<TFormToolWnd> info = form.InfoWindow();
    ASSERT_FALSE(info.isNull());
    EXPECT_EQ(info->windowTitle(), "Информация");
    ASSERT_NE(info->findChild<QWidget*>("EField1"), nullptr);
    w->FInfoFeature = rec->Layer->GetFeatureByID(2);
    Send(form, WM_MAP_SHOW_INFO, w, 0);
    EXPECT_EQ(form.InfoWindow(), info.data()) << "the same window, emptied and filled";
    // Counted over all descendants, since finding one editor would not tell whether the first
    // object's editors were removed. A refill without emptying would give 2 of each.
    int editors = 0;
    int captions = 0;
    for (QWidget* child : info->findChildren<QWidget*>()) {
        editors += child->objectName() == "EField1";
        captions += child->objectName() == "layer_label";
    }
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(captions, 1);
    EXPECT_EQ(ToolWindows(form, wkInfo).size(), 1);
}

TEST_F(Messages_, DeletingTheShownSelectedObjectClearsTheInformationWindow)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", 2));
    ASSERT_NE(w, nullptr);
    w->MakeLayerEditable("plots");
    TMapXLayer* rec = w->FindRecord("plots");
    w->FInfoLayer = rec;
    w->FInfoFeature = rec->Layer->GetFeatureByID(2);
    Send(form, WM_MAP_SHOW_INFO, w, 0);
    TFormToolWnd* info = form.InfoWindow();
    ASSERT_NE(info, nullptr);

    // Another object deleted: the window keeps its object.
    rec->Layer->Selection().Replace(rec->Layer->GetFeatureByID(1));
    // Nothing is really deleted by this message; it reports the deletion while object 1 is
    // selected and object 2 is shown. Both objects still exist afterwards, which is why the count
    // after the Delete key is 2 - 1 = 1.
    Send(form, WM_FEATURES_DELETED, w, static_cast<qintptr>(MessageParam(rec)));
    EXPECT_NE(info->findChild<QLabel*>("layer_label"), nullptr);

    // The shown object selected and deleted with the Delete key on the map.
    rec->Layer->Selection().Replace(rec->Layer->GetFeatureByID(2));
    // The window learns of the new selection with a delay. The key must wait for it, since the
    // deletion works on what the window takes as selected.
    ASSERT_TRUE(WaitUntil([&] { return w->GetSelectedLayerName() == "plots"; }));
    drawtest::KeyClick(w->Map1, Qt::Key_Delete);
    EXPECT_EQ(rec->Layer->FeatureCount(), 1);
    EXPECT_EQ(info->findChild<QLabel*>("layer_label"), nullptr);
    EXPECT_EQ(info->findChild<QWidget*>("EField1"), nullptr);
    EXPECT_EQ(form.InfoWindow(), info) << "cleared, not closed";
}

TEST_F(Messages_, ClosingAMapWindowClosesItsTableWindowsAndForgetsItEverywhere)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", 1));
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord("plots");
    QList<QWidget*> reset;
    TMainWindowHooks saved = MainWindowHooks();
    // Puts the hooks back on every way out, also when an ASSERT returns early. It is declared
    // after the list and the form and so is destroyed before them: the hook that refers to the
    // list is gone by the time the list and the form are.
    struct Restore {
        TMainWindowHooks Hooks;
        ~Restore() { MainWindowHooks() = Hooks; }
    } restore{saved};
    MainWindowHooks().ResetAdminDivision = [&reset](QWidget* Map) { reset << Map; };
    w->FInfoLayer = rec;
    w->FInfoFeature = rec->Layer->GetFeatureByID(1);
    Send(form, WM_MAP_SHOW_INFO, w, 0);
    auto* table = new StandInTable(w, rec);
    QPointer<StandInTable> tableAlive(table);
    form.AddChildWindow(table);

    // A layer list that still holds the table's layer leaves the table window open.
    Send(form, WM_MAP_LAYERS_CHANGED, w, 0);
    EXPECT_FALSE(tableAlive.isNull());
    EXPECT_NE(form.InfoWindow()->findChild<QLabel*>("layer_label"), nullptr);

    QPointer<TFormMainMap> alive(w);
    form.ShowChildWindow(w);
    w->CloseForm();
    // Both windows are deleted through the event loop, so the wait covers the map window and the
    // table window that depends on it.
    ASSERT_TRUE(WaitUntil([&] { return alive.isNull() && tableAlive.isNull(); }));
    // The closing window is reported once; a second report would mean that the cleaning up runs
    // twice for one close.
    EXPECT_EQ(reset.size(), 1);
    ASSERT_NE(form.InfoWindow(), nullptr);
    EXPECT_EQ(form.InfoWindow()->findChild<QLabel*>("layer_label"), nullptr);
}

TEST_F(Messages_, ChangedRowsReloadTheTableWindowsOfThatTable)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", 1));
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord("plots");
    auto* table = new StandInTable(w, rec);
    form.AddChildWindow(table);
    // The three cases are a reload to be skipped once, a reload with the row count unchanged, and
    // one that finds a new row. With 10 rows before and 11 after, the grid goes to row 11 and then
    // back to row 3, where the user was; with 10 and 10 it does not move.
    const struct {
        bool Skip;
        int CountAfter;
        QStringList Calls;
    } cases[] = {
        {true, 11, {}},
        {false, 10, {"lock", "reopen", "unlock"}},
        {false, 11, {"lock", "reopen", "goto 11", "goto 3", "unlock"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Calls.join(' ').toStdString());
        table->Calls.clear();
        table->SkipOnce = c.Skip;
        table->Row = 3;
        table->Count = 10;
        table->CountAfterReopen = c.CountAfter;
        Send(form, WM_TABLE_DATA_CHANGED, w, static_cast<qintptr>(MessageParam(rec)));
        EXPECT_EQ(table->Calls, c.Calls);
        // The skip holds for one message and is used up by it, so the next change reloads the grid
        // again.
        EXPECT_FALSE(table->SkipOnce);
        EXPECT_EQ(table->Row, 3);
    }
    // A selection change of its map window reaches the grid.
    table->Calls.clear();
    Send(form, WM_MAP_SELECTION_CHANGED, w, 0);
    EXPECT_EQ(table->Calls, QStringList{"selection"});
}

TEST_F(Messages_, SmallMessagesDoWhatTheyName)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", 1));
    ASSERT_NE(w, nullptr);
    // Render control reaches the window whose view the sender names.
    EXPECT_EQ(SendWindowMessage(&form, WM_MAP_RENDER_CONTROL, MessageParam(w->Map1), 0), 1);
    EXPECT_TRUE(w->FBusy);
    SendWindowMessage(&form, WM_MAP_RENDER_CONTROL, MessageParam(w->Map1), 1);
    EXPECT_FALSE(w->FBusy);
    EXPECT_EQ(SendWindowMessage(&form, WM_MAP_RENDER_CONTROL, MessageParam(&form), 0), 0) << "no such view";
    EXPECT_FALSE(w->FBusy);
    // The opening flag: 1 sets, 0 clears, other values leave it.
    const struct {
        qintptr LParam;
        bool Opening;
    } opening[] = {{1, true}, {2, true}, {0, false}, {7, false}};
    for (const auto& o : opening) {
        Send(form, WM_MAIN_SET_OPENING, w, o.LParam);
        EXPECT_EQ(form.FOpening, o.Opening) << o.LParam;
    }
    // A message naming a window that is not a child does nothing.
    auto* stranger = new TFormMainMap(&form);
    // The stranger has the form as its parent but was not added as a child window. The pointer is
    // declared after the form and so deletes the window first, which also takes it off the form's
    // list of children and avoids a second deletion.
    std::unique_ptr<TFormMainMap> owned(stranger);
    // A ruler point is set, so the missing ruler window can be put down to the unknown sender and
    // not to a lack of points.
    stranger->FRulerPoints = {TMapPoint{0, 0, {}}};
    Send(form, WM_MAP_RULER, stranger, 1);
    EXPECT_EQ(form.RulerWindow(), nullptr);
}

TEST_F(Messages_, TheRulerFollowsTheCursorWithEachTick)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", 1));
    ASSERT_NE(w, nullptr);
    w->FRulerPoints = {TMapPoint{0, 0, {}}};
    w->FCursorX = 3;
    w->FCursorY = 4;
    Send(form, WM_MAP_RULER, w, 1);
    ASSERT_NE(form.RulerWindow(), nullptr);
    // With the ruler tool the main window's tick reads the window again.
    CurrentMapTool = mtRuler;
    // The cursor moves without a message being sent. From 0, 0 to 6, 8 is 10, so the new lines can
    // come only from the timer reading the window again.
    w->FCursorX = 6;
    w->FCursorY = 8;
    ASSERT_TRUE(WaitUntil([&] { return Lines(form.RulerWindow()).value(1) == "Всего: 10.0000 м"; }));
    EXPECT_EQ(Lines(form.RulerWindow()).value(0), "Расстояние: 10.0000 м");
    // Another tool: the lines stay as they are.
    CurrentMapTool = mtPan;
    form.TimerMapInfoTimer();
    w->FCursorX = 0;
    w->FCursorY = 1;
    // The tick is called directly, so there is no waiting for something that must not happen. With
    // the cursor at 0, 1 a refresh would have written 1.0000.
    form.TimerMapInfoTimer();
    EXPECT_EQ(Lines(form.RulerWindow()).value(1), "Всего: 10.0000 м");
}

TEST_F(Messages_, ToolWindowsAppearWhereTheyLeaveTheMapVisible)
{
    TFormMain form;
    form.resize(1200, 800);
    form.show();
    TFormMainMap* w = Open(form, Table("plots", 1));
    ASSERT_NE(w, nullptr);
    form.activateWindow();
    // The later check that the tool window does not take the activation needs a main window that
    // is active to begin with.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &form; }));
    QWidget* active = QApplication::activeWindow();

    w->FRulerPoints = {TMapPoint{0, 0, {}}};
    Send(form, WM_MAP_RULER, w, 1);
    TFormToolWnd* ruler = form.RulerWindow();
    ASSERT_NE(ruler, nullptr);
    EXPECT_TRUE(ruler->isVisible());
    EXPECT_TRUE(ruler->windowFlags() & Qt::WindowStaysOnTopHint);
    // Activation travels through the window system: it has arrived once the events are processed.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), active) << "the window active before stays active";
    EXPECT_EQ(form.ActiveChild(), w);
    // The tool window's position is in screen coordinates, so the form's corner and the ribbon's
    // lower edge are converted to them before comparing.
    const QPoint origin = form.mapToGlobal(QPoint(0, 0));
    auto* ribbon = form.Ribbon();
    const int ribbonBottom = ribbon->mapToGlobal(QPoint(0, ribbon->height())).y();
    ASSERT_TRUE(form.PanelFrLayers()->isVisible());
    EXPECT_EQ(ruler->x(), origin.x() + form.PanelFrLayers()->width() + 10) << "right of the layer panel";
    EXPECT_GT(ruler->y(), ribbonBottom) << "below the ribbon and the tool panel";

    w->FInfoLayer = w->FindRecord("plots");
    w->FInfoFeature = w->FInfoLayer->Layer->GetFeatureByID(1);
    // Without the layer panel the window stands at the left edge.
    form.Action("ACT_PANEL_LAYERS")->trigger();
    ASSERT_FALSE(form.PanelFrLayers()->isVisible());
    Send(form, WM_MAP_SHOW_INFO, w, 0);
    TFormToolWnd* info = form.InfoWindow();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->x(), origin.x() + 10);
    const int statusTop = origin.y() + form.height() - form.statusBar()->height();
    EXPECT_LE(info->y() + info->height(), statusTop) << "above the status bar";
    // Room on the screen may limit the size, but the window must not shrink below 200 by 75.
    EXPECT_GE(info->width(), 200);
    EXPECT_GE(info->height(), 75);
}

// This test uses the other fixture, whose map windows are fakes that record their calls, so the
// workspace file needs no real contents.
TEST_F(AppTest, AWorkspaceWindowOpensAndTheActiveWindowStaysInFront)
{
    TFormMain form;
    form.OpenFiles({MakeFile("a.tab")}, nullptr, 1, false);
    ASSERT_EQ(form.MapWindows().size(), 1);
    QWidget* before = form.ActiveChild();
    form.FCurrentWorkspace = MakeFile("work.gwp");
    // The list of calls is shared by all fake windows and already holds those of the file opened
    // above.
    FakeMapWindow::Calls.clear();
    SendWindowMessage(&form, WM_OPEN_WORKSPACE_WINDOW, 2, 0);
    ASSERT_EQ(form.MapWindows().size(), 2);
    EXPECT_EQ(FakeMapWindow::Calls, QStringList{"workspace:work.gwp"});
    EXPECT_EQ(form.ActiveChild(), before);
    EXPECT_FALSE(form.FOpening);
}

TEST_F(Messages_, AReloadedTableEmptiesTheInformationWindow)
{
    TFormMain form;
    TFormMainMap* w = Open(form, Table("plots", 1));
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord("plots");
    w->FInfoLayer = rec;
    w->FInfoFeature = rec->Layer->GetFeatureByID(1);
    Send(form, WM_MAP_SHOW_INFO, w, 0);
    ASSERT_NE(form.InfoWindow()->findChild<QLabel*>("layer_label"), nullptr);
    // The answer is laid ready beforehand, because reverting asks its question inside the call and
    // the test cannot answer in between.
    Messages.Answer(platform::MessageButton::Ok);
    w->RevertTables(rec); // reverting sends WM_TABLE_RELOADED
    EXPECT_EQ(form.InfoWindow()->findChild<QLabel*>("layer_label"), nullptr);
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
}

TEST_F(Messages_, ANewEditableLayerReleasesTheAnalysisTargetsOfEveryWindow)
{
    TFormMain form;
    TFormMainMap* a = Open(form, Table("a", 1));
    TFormMainMap* b = Open(form, Table("b", 1));
    ASSERT_TRUE(a && b);
    b->MakeLayerEditable("b");
    // The analysis target is made from the selection, so the window must have noticed it before
    // SetAnalysisTarget is called.
    b->FindRecord("b")->Layer->Selection().SelectAll();
    ASSERT_TRUE(WaitUntil([&] { return b->GetSelectedLayerName() == "b"; }));
    b->SetAnalysisTarget(1);
    ASSERT_TRUE(b->HasAnalysisTarget());
    // The change is made in the first window while the target belongs to the second, so it has to
    // pass through the main window to have an effect there.
    a->MakeLayerEditable("a");
    EXPECT_FALSE(b->HasAnalysisTarget());
}

TEST_F(Messages_, ARewrittenTableThatCannotBeReadKeepsTheUsersEdits)
{
    TFormMain form;
    const QString plots = Table("plots", 1);
    TFormMainMap* w = Open(form, plots);
    ASSERT_NE(w, nullptr);
    TMapXLayer* rec = w->FindRecord("plots");
    {
        TMapUpdateGuard bracket(*w);
        // Gives the user something to lose: the table now has 1 + 1 = 2 objects, and the second
        // exists in the working copy alone.
        rec->Layer->AddFeature(Region(0, 500, 10));
        bracket.Finish();
    }
    ASSERT_TRUE(rec->Modified);
    // With the shared files gone the reload that follows must fail at reading.
    ASSERT_TRUE(DeleteTableFiles(plots, false));
    Send(form, WM_TABLE_FILE_REWRITTEN, nullptr, 0, plots);
    const QList<platform::ShownMessage> errors = Messages.OfKind(platform::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].Text.startsWith("Операция: Обновление измененной из-вне таблицы \"plots\"\r"))
        << errors[0].Text.toStdString();
    EXPECT_TRUE(rec->Modified) << "the edits are still there and still to be saved";
    // Still 2 objects: the failed reload may neither empty the layer before it has read the new
    // contents nor fall back to the single object of the shared table.
    EXPECT_EQ(rec->Layer->FeatureCount(), 2);
}
