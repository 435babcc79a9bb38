// The main window's commands that do more than forward, tried as a user does: drawing with the
// tool actions and saving, new map and added layers from open tables, the cosmetic save, styles,
// node switches and settings, code lists, restriction zones, DMF, plot design and blank layers.
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/StandInWindows.h"
#include "app/mainwindow/MainFormAdapter.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/layers/MapTools.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/MapView.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>

namespace {

// Looks the action up by name and fires it. ASSERT_NE returns from the enclosing function, which
// must therefore return void; after a wrong name the calling test records the failure and goes on
// with its next line.
void Trigger(TFormMain& Form, const char* Name)
{
    QAction* action = Form.Action(QString::fromLatin1(Name));
    ASSERT_NE(action, nullptr) << Name;
    // QAction::trigger() does nothing on a disabled action, so the command is enabled by force and
    // runs whatever state the form last gave it.
    action->setEnabled(true);
    action->trigger();
}

// Opens the file and returns the last map window of the form, or null when there is none. If the
// opening adds no window while others exist, the result is an older window, which is why the tests
// that open two files compare the two pointers.
TFormMainMap* OpenFixture(TFormMain& Form, const QString& Path)
{
    Form.OpenFiles({Path}, nullptr, 1, false);
    QList<TFormMainMap*> maps = Form.MapForms();
    return maps.isEmpty() ? nullptr : maps.last();
}

// Puts the engine's dialog runner back.
struct DialogRunnerScope {
    // The destructor installs an empty runner, not the one that was set before, so two scopes must
    // not overlap: the end of the inner one would leave the outer without its runner.
    explicit DialogRunnerScope(engine::DialogRunner Runner) { engine::SetDialogRunner(std::move(Runner)); }
    ~DialogRunnerScope() { engine::SetDialogRunner({}); }
};

// Each test starts with two table files in one scratch folder, in layers found as "plots" and
// "roads". The scope members belong to the fixture, so they are destroyed after the test body's
// own locals, the main form among them.
class MainCommandsWindows : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        Plots = Scratch.file(QStringLiteral("shared/plots.tab"));
        Roads = Scratch.file(QStringLiteral("shared/roads.tab"));
        // Writing a file does not create its folder. Both tables lie in the same one, so a single
        // call serves both.
        QDir().mkpath(QFileInfo(Plots).path());
        mainmaptest::MakeSquareTable(Plots, 0, 0, 100, 0x0000FF);
        mainmaptest::MakeSquareTable(Roads, 500, 0, 50, 0x00FF00);
    }
    drawtest::SettingsScope Settings;
    TMapWindowHooksScope MapHooks;
    TMainWindowHooksScope MainHooks;
    QString Plots, Roads;
};

} // namespace

// Draws one object with each of ten tools through real mouse events, saves, and reads the file
// back through GDAL, so the result is judged by what is on disk and not by the engine's own layer.
TEST_F(MainCommandsWindows, ObjectsDrawnWithTheToolActionsAreInTheSharedFileAfterSaving)
{
    // Answers a text prompt at once with a fixed Cyrillic value, so that drawing does not stop to
    // wait for typing.
    drawtest::PromptScope prompt([](const QString&, const QString&, QString& Value) {
        Value = QStringLiteral("Дом 5");
        return true;
    });
    TFormMain form({Plots});
    form.resize(1000, 700);
    form.show();
    // The file is given to the constructor, and its window is waited for here before the form is
    // asked for its first map.
    ASSERT_TRUE(drawtest::WaitUntil([&] { return form.MapWindows().size() == 1; }));
    TFormMainMap* w = form.MapForms().first();
    TMapXLayer* rec = w->FindRecord(QStringLiteral("plots"));
    ASSERT_NE(rec, nullptr);
    // With the rounding switch on, the drawn coordinates could be altered before they are compared
    // with the saved corners below.
    PointCoordRoundToUse = false;
    w->MakeLayerEditable(QStringLiteral("plots"));
    engine::Map& map = w->Map();
    map.ZoomTo(200, 50, 50);
    // Converts with the view the map has at the moment of the call, so the view has to be set
    // before a case is drawn. The cases can then be written in map coordinates.
    auto pixel = [&](double X, double Y) { return map.MapToScreen(engine::Point(X, Y)).toPoint(); };
    // The move carries the left button, as it would in a real drag, and the release falls on the
    // same pixel as the move.
    auto drag = [&](double X1, double Y1, double X2, double Y2) {
        drawtest::Press(w->Map1, pixel(X1, Y1));
        drawtest::MoveTo(w->Map1, pixel(X2, Y2), Qt::LeftButton);
        drawtest::Release(w->Map1, pixel(X2, Y2));
    };
    auto click = [&](double X, double Y) {
        drawtest::Press(w->Map1, pixel(X, Y));
        drawtest::Release(w->Map1, pixel(X, Y));
    };
    // Draw is kept as a function because the mouse events may only be sent after the loop has
    // switched to the tool of that case.
    struct Case {
        const char* Action;
        std::function<void()> Draw;
        OGRwkbGeometryType Type; // wkbUnknown: not checked
    };
    // The order matters: object 0 in the saved file is the one the table began with, so case i is
    // read back as object i + 1. The rectangle has to stay first, since its corners are looked up
    // in objects[1].
    const Case cases[] = {
        {"ACT_DRAW_RECT", [&] { drag(10, 10, 40, 30); }, wkbPolygon},
        {"ACT_DRAW_LINE", [&] { drag(10, 60, 40, 80); }, wkbLineString},
        {"ACT_DRAW_ARC", [&] { drag(60, 10, 80, 30); }, wkbUnknown},
        {"ACT_DRAW_CIRCLE", [&] { drag(120, 20, 130, 20); }, wkbPolygon},
        {"ACT_DRAW_ELLIPCE", [&] { drag(60, 60, 90, 80); }, wkbPolygon},
        {"ACT_DRAW_SYMBOL", [&] { click(20, 120); }, wkbPoint},
        {"ACT_DRAW_POLYLINE",
         [&] {
             // Two clicks place the first vertices and the double click gives the last one and
             // ends the object; the loop expects the new feature right after it.
             click(100, 100);
             click(110, 100);
             drawtest::DoubleClick(w->Map1, pixel(110, 120));
         },
         wkbLineString},
        {"ACT_DRAW_HORD",
         [&] {
             click(-40, 100);
             click(-30, 100);
             drawtest::DoubleClick(w->Map1, pixel(-30, 120));
         },
         wkbUnknown},
        {"ACT_DRAW_POLYGON",
         [&] {
             click(-80, -80);
             click(-60, -80);
             drawtest::DoubleClick(w->Map1, pixel(-60, -60));
         },
         wkbPolygon},
        {"ACT_DRAW_TEXT", [&] { click(140, 140); }, wkbUnknown},
    };
    // Goes up by one per case, so a tool that stores nothing, or stores two objects, fails at its
    // own case.
    int stored = rec->Layer->FeatureCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        QAction* action = form.Action(QString::fromLatin1(c.Action));
        // The drawing commands are on while the window has an editable layer.
        ASSERT_TRUE(drawtest::WaitUntil([&] {
            // The window is shown again at every poll, so that it is the current child when the
            // action is looked at. Trigger is not used in this loop because it would force the
            // action on and hide a wrong enabled state.
            form.ShowChildWindow(w);
            return action->isEnabled();
        }));
        action->trigger();
        EXPECT_TRUE(action->isChecked());
        c.Draw();
        EXPECT_EQ(rec->Layer->FeatureCount(), ++stored);
    }
    // The select tool by its hot key, then a click on the rectangle selects it.
    drawtest::KeyClick(w->Map1, Qt::Key_V);
    EXPECT_EQ(CurrentMapTool, mtSelectPoint);
    EXPECT_TRUE(form.Action("ACT_SELECT_POINT")->isChecked());
    // The point (25, 20) is the centre of the rectangle dragged from (10, 10) to (40, 30).
    click(25, 20);
    EXPECT_EQ(w->GetSelectedLayerName(), QStringLiteral("plots"));

    ASSERT_TRUE(drawtest::WaitUntil([&] { return form.Action("ACT_TABLE_SAVE")->isEnabled(); }));
    form.Action("ACT_TABLE_SAVE")->trigger();
    EXPECT_FALSE(rec->Modified);
    const auto objects = drawtest::ReadWithGdal(Plots);
    // The one object from the fixture plus ten drawn ones makes eleven. This is an ASSERT because
    // the loop below indexes up to the last of them.
    ASSERT_EQ(objects.size(), 1u + std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Action);
        // wkbFlatten drops the Z and M variants of a type, so a polygon stored with heights still
        // counts as wkbPolygon.
        if (cases[i].Type != wkbUnknown)
            EXPECT_EQ(wkbFlatten(objects[i + 1].Type), cases[i].Type);
    }
    // The rectangle's corners as drawn.
    std::vector<std::pair<long, long>> corners;
    // The mouse works on whole pixels, so a corner drawn at 10 may come back as, say, 9.9;
    // rounding brings it to 10 again.
    for (const auto& [x, y] : objects[1].Points)
        corners.emplace_back(std::lround(x), std::lround(y));
    // Each corner is searched for in the list, so the starting corner, the direction of the ring
    // and a repeated closing point make no difference.
    for (const auto& corner : {std::pair<long, long>{10, 10}, {40, 10}, {40, 30}, {10, 30}})
        EXPECT_NE(std::find(corners.begin(), corners.end(), corner), corners.end());
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Error).isEmpty());
}

// Follows one table through the layer pick dialog: which layers are offered, and whether the
// chosen layer's modified flag and file ages arrive in the window that receives it.
TEST_F(MainCommandsWindows, NewMapAndAddedLayersOfferEachTableOnceAndKeepItsState)
{
    TFormMain form;
    TFormMainMap* a = OpenFixture(form, Plots);
    TFormMainMap* b = OpenFixture(form, Plots);
    ASSERT_NE(a, nullptr);
    // The same file opened twice has to give two windows, or the check for a single offer below
    // would prove nothing.
    ASSERT_NE(b, a);
    // The cosmetic layer, a query and a working-set layer, each with a file name of its own.
    if (TMapXLayer* cosmetic = a->FindRecord(CosmeticLayerName))
        cosmetic->FileName = Scratch.file(QStringLiteral("cosmetic.tab"));
    // The extra layers get file names so that an empty name cannot be the reason for leaving them
    // out; what sets them apart is the query text or the working-set flag.
    TMapXLayer* query = mainmaptest::AddMemoryLayer(*a, QStringLiteral("query1"));
    query->FileName = Scratch.file(QStringLiteral("query1.tab"));
    query->Query = QStringLiteral("select * from plots");
    TMapXLayer* workSet = mainmaptest::AddMemoryLayer(*b, QStringLiteral("workset"));
    workSet->FileName = Scratch.file(QStringLiteral("workset.tab"));
    workSet->IsWorkSet = true;
    TMapXLayer* source = a->FindRecord(QStringLiteral("plots"));
    source->Modified = true;
    // Three different values show up a mix-up between the fields. Halves are exact in binary, so
    // the copies can be compared with plain equality.
    source->SourceMapAge = 1111.5;
    source->WorkMapAge = 2222.5;
    source->WorkDatAge = 3333.5;
    b->FindRecord(QStringLiteral("plots"))->Modified = true;

    QStringList offered;
    // Stands in for the user in the pick dialog: notes the offered names, then selects "plots" and
    // confirms, or cancels when it is not in the list.
    PickLayersExec = [&](TFormLayerPick& Dialog) {
        offered.clear();
        for (int i = 0; i < Dialog.ListBoxFiles->count(); ++i)
            offered << Dialog.ListBoxFiles->item(i)->text();
        const auto found = Dialog.ListBoxFiles->findItems(QStringLiteral("plots"), Qt::MatchExactly);
        if (found.isEmpty())
            return int(mrCancel);
        found.first()->setSelected(true);
        return int(mrOk);
    };
    Trigger(form, "ACT_WND_NEW_MAP");
    // Both windows hold "plots", yet it is listed once; the query and the working-set layer are
    // left out for a new map.
    EXPECT_EQ(offered, QStringList{QStringLiteral("plots")});
    ASSERT_EQ(form.MapForms().size(), 3);
    TFormMainMap* made = form.MapForms().last();
    TMapXLayer* copy = made->FindRecord(QStringLiteral("plots"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Modified);
    EXPECT_EQ(copy->SourceMapAge, 1111.5);
    EXPECT_EQ(copy->WorkMapAge, 2222.5);
    EXPECT_EQ(copy->WorkDatAge, 3333.5);
    EXPECT_EQ(made->GetModifiedLayerName(), QStringLiteral("plots"));
    EXPECT_FALSE(form.FOpening);

    // Added to a window of another table: the working-set layer is offered too.
    TFormMainMap* roads = OpenFixture(form, Roads);
    ASSERT_NE(roads, nullptr);
    form.ShowChildWindow(roads);
    Trigger(form, "ACT_WND_ADD_MAP");
    // By now three windows hold "plots" and it is still one entry. The target window's own table
    // is offered as well.
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("plots"), QStringLiteral("workset"), QStringLiteral("roads")}));
    TMapXLayer* added = roads->FindRecord(QStringLiteral("plots"));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->Modified);
    EXPECT_EQ(added->WorkDatAge, 3333.5);
    EXPECT_EQ(roads->GetModifiedLayerName(), QStringLiteral("plots"));
    EXPECT_FALSE(form.FOpening);

    // A table that cannot be opened any more: the command ends, the flag is down.
    for (const char* ext : {".tab", ".dat", ".map", ".id"})
        QFile::remove(Scratch.file(QStringLiteral("shared/plots")) + QLatin1String(ext));
    Messages.Clear();
    const int before = static_cast<int>(form.MapForms().size());
    Trigger(form, "ACT_WND_NEW_MAP");
    EXPECT_FALSE(form.FOpening);
    // Allows both outcomes, no new window or one more, but not several.
    EXPECT_LE(static_cast<int>(form.MapForms().size()), before + 1);
}

// Runs the command twice on an empty cosmetic layer: cancelled at the question it must not reach
// the file dialog, confirmed it must write the table, open it and remember it.
TEST_F(MainCommandsWindows, CosmeticSaveAsksOnAnEmptyLayerAndAddsTheFileToTheRecentList)
{
    QStringList started;
    const QString target = Scratch.file(QStringLiteral("cosm.tab"));
    // Plays the user in the save dialog: records the dialog's object name and the name it
    // proposes, then picks the target file. A dialog of another class is rejected.
    DialogRunnerScope runner([&](QDialog& Dialog) {
        auto* files = qobject_cast<QFileDialog*>(&Dialog);
        if (!files)
            return int(QDialog::Rejected);
        started << Dialog.objectName() + QLatin1Char('|') +
                       QFileInfo(files->selectedFiles().value(0)).completeBaseName();
        files->selectFile(target);
        return int(QDialog::Accepted);
    });
    TFormMain form;
    ASSERT_NE(OpenFixture(form, Plots), nullptr);
    Messages.Answer(platform::MessageButton::Cancel);
    Trigger(form, "ACT_MAP_COSMETIC_SAVE");
    ASSERT_EQ(Messages.Shown.size(), 1);
    EXPECT_EQ(Messages.Shown[0].Text,
              QStringLiteral("На косметическом слое нет объектов. Продолжить сохранение?"));
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(QFile::exists(target));

    // Continued, the empty cosmetic layer becomes an empty table, open in the window.
    Messages.Answer(platform::MessageButton::Ok);
    Trigger(form, "ACT_MAP_COSMETIC_SAVE");
    // A single entry after two runs of the command: only the confirmed one opened the dialog.
    EXPECT_EQ(started, QStringList{QStringLiteral("SaveDialogTable|Untitled")});
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_TRUE(drawtest::ReadWithGdal(target).empty());
    EXPECT_NE(form.MapForms().last()->FindRecord(QStringLiteral("cosm")), nullptr);
    EXPECT_TRUE(form.Recent().Items().contains(target));
}

TEST_F(MainCommandsWindows, BlankLayerStartsWithLabelsAndMakesA32CharacterField)
{
    QStringList calls;
    // What the layer hook returns. The file dialog is accepted both times, so this value alone
    // decides whether the file goes into the recent list.
    bool result = false;
    MapWindowHooks().CreateBlankLayer =
        OnMapForm([&](TFormMainMap&, const QString& File, int Width, int Mode) {
            // Puts file name, width and mode into one string, so that a single comparison such as
            // "labels.tab 32 1" covers all three arguments.
            calls << QStringLiteral("%1 %2 %3").arg(QFileInfo(File).fileName()).arg(Width).arg(Mode);
            return result;
        });
    QString startedWith;
    const QString target = Scratch.file(QStringLiteral("labels.tab"));
    DialogRunnerScope runner([&](QDialog& Dialog) {
        auto* files = qobject_cast<QFileDialog*>(&Dialog);
        startedWith = QFileInfo(files->selectedFiles().value(0)).completeBaseName();
        files->selectFile(target);
        return int(QDialog::Accepted);
    });
    TFormMain form;
    ASSERT_NE(OpenFixture(form, Plots), nullptr);
    Trigger(form, "ACT_CAD_ADDLAYER");
    EXPECT_EQ(startedWith, QStringLiteral("Подписи"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("labels.tab 32 1")});
    EXPECT_FALSE(form.Recent().Items().contains(target));
    result = true;
    Trigger(form, "ACT_CAD_ADDLAYER");
    EXPECT_TRUE(form.Recent().Items().contains(target));
}

TEST_F(MainCommandsWindows, SynchronisedWindowsFollowTheViewOfTheFirst)
{
    TFormMain form;
    form.resize(1000, 700);
    form.show();
    TFormMainMap* first = OpenFixture(form, Plots);
    TFormMainMap* second = OpenFixture(form, Plots);
    ASSERT_NE(second, first);
    Trigger(form, "ACT_TOOL_ZOOM_SINC");
    ASSERT_TRUE(form.Action("ACT_TOOL_ZOOM_SINC")->isChecked());
    EXPECT_TRUE(form.FSyncViews);
    first->Map().ZoomTo(300, 20, 30);
    // Lets pending events run, so that a view change delivered through the event queue has reached
    // the second window before it is checked.
    QCoreApplication::processEvents();
    EXPECT_NEAR(second->Map().CenterX(), 20, 1e-6);
    EXPECT_NEAR(second->Map().CenterY(), 30, 1e-6);
    // Off again: the second keeps its view.
    Trigger(form, "ACT_TOOL_ZOOM_SINC");
    EXPECT_FALSE(form.FSyncViews);
    first->Map().ZoomTo(300, 70, 80);
    // Events are run here too: a link left on by mistake gets its chance to move the second window
    // from 20 to 70.
    QCoreApplication::processEvents();
    EXPECT_NEAR(second->Map().CenterX(), 20, 1e-6);
}

TEST_F(MainCommandsWindows, StylePickGivesTheSelectionTheNewStyleAndTellsEveryChild)
{
    // Saves the two globals when it is constructed and puts them back in its destructor, which
    // also runs when an ASSERT leaves the test early.
    struct PickScope {
        decltype(PickStyleExec) Saved = PickStyleExec;
        engine::Style Style = CurrentStyle;
        ~PickScope()
        {
            PickStyleExec = Saved;
            CurrentStyle = Style;
        }
    } pickScope;
    bool answer = true;
    QList<int> asked;
    PickStyleExec = [&](int Kind, engine::Style& Style, QWidget*) {
        asked << Kind;
        // The style is changed even when the answer is false, so the cancelled run below shows
        // that the command drops the edited style.
        Style.SetLineColor(0x123456);
        return answer;
    };
    TFormMain form;
    ASSERT_NE(OpenFixture(form, Plots), nullptr);
    auto* other = new StandInChild(wkReports);
    form.AddChildWindow(other);
    form.ShowChildWindow(form.MapForms().first());
    Trigger(form, "ACT_STYLE_LINE");
    EXPECT_EQ(asked, QList<int>{1});
    EXPECT_EQ(CurrentStyle.LineColor(), 0x123456);
    EXPECT_EQ(other->Received.count(WM_CHILD_STYLE_CHANGED), 1);
    EXPECT_EQ(form.MapForms().first()->Map().DefaultStyle().LineColor(), 0x123456);

    answer = false;
    // A colour other than the picker's 0x123456, so that a cancelled pick taken over by mistake
    // would be seen.
    CurrentStyle.SetLineColor(0x000001);
    Trigger(form, "ACT_STYLE_REGION");
    EXPECT_EQ(asked, (QList<int>{1, 2}));
    EXPECT_EQ(CurrentStyle.LineColor(), 0x000001);
    // Still one message, the one from the confirmed pick; a cancelled pick tells the children
    // nothing.
    EXPECT_EQ(other->Received.count(WM_CHILD_STYLE_CHANGED), 1);
}

TEST_F(MainCommandsWindows, NodeSwitchesReachEveryMapWindowAndTheSettingsFile)
{
    struct Restore {
        bool Round = PointCoordRoundToUse, Move = SnapNodeMoveDublicate, Del = SnapNodeDelDublicate;
        int Unit = ::MapUnit;
        ~Restore()
        {
            PointCoordRoundToUse = Round;
            SnapNodeMoveDublicate = Move;
            SnapNodeDelDublicate = Del;
            ::MapUnit = Unit;
        }
    } restore;
    TFormMain form;
    TFormMainMap* a = OpenFixture(form, Plots);
    TFormMainMap* b = OpenFixture(form, Roads);
    ASSERT_NE(b, a);
    QAction* show = form.Action("ACT_OBJ_NODE_SHOW");
    QAction* adding = form.Action("ACT_OBJ_NODE_ADD");
    Trigger(form, "ACT_OBJ_NODE_SHOW");
    ASSERT_TRUE(show->isChecked());
    EXPECT_TRUE(adding->isEnabled());
    Trigger(form, "ACT_OBJ_NODE_ADD");
    ASSERT_TRUE(adding->isChecked());
    // isHidden() is used because the form is not shown in this test: isVisible() would be false
    // for its children whatever the switch did.
    EXPECT_FALSE(a->LabelSnapAddNode->isHidden());
    EXPECT_FALSE(b->LabelSnapAddNode->isHidden());
    // Switching the nodes off has to take the dependent adding switch with it: unchecked,
    // disabled, and its label gone from both windows.
    Trigger(form, "ACT_OBJ_NODE_SHOW");
    EXPECT_FALSE(show->isChecked());
    EXPECT_FALSE(adding->isEnabled());
    EXPECT_FALSE(adding->isChecked());
    EXPECT_TRUE(a->LabelSnapAddNode->isHidden());
    EXPECT_TRUE(b->LabelSnapAddNode->isHidden());

    // The rounding switch is written at once.
    PointCoordRoundToUse = true;
    QAction* round = form.Action("ACT_SETTINGS_NODEROUND");
    // Brings the check mark in line with the variable, both on, so that the trigger toggles them
    // to off and "0" is the value expected in the file.
    round->setChecked(true);
    Trigger(form, "ACT_SETTINGS_NODEROUND");
    EXPECT_FALSE(PointCoordRoundToUse);
    // The default is an empty string, so a missing key cannot pass for a written "0".
    EXPECT_EQ(IniReadString(GlobalVar.Settings.IniFile, QStringLiteral("DEFAULTS"),
                            QStringLiteral("PointCoordRoundToUse"), QString()),
              QStringLiteral("0"));

    // "Общие настройки" confirmed puts the map settings on every open map window.
    a->Map().SetMapUnit(::MapUnit == 7 ? 6 : 7);
    // Both maps get a unit that differs from the global one: 6 when that is 7, otherwise 7.
    // Without this the check after confirming could pass with nothing applied.
    b->Map().SetMapUnit(::MapUnit == 7 ? 6 : 7);
    {
        // The inner block ends this scope before the accepting runner is set; its destructor
        // clears the runner and would otherwise remove the new one.
        DialogRunnerScope runner([](QDialog&) { return int(QDialog::Rejected); });
        Trigger(form, "ACT_SETTINGS");
        EXPECT_NE(a->Map().MapUnit(), ::MapUnit);
    }
    DialogRunnerScope runner([](QDialog&) { return int(QDialog::Accepted); });
    Trigger(form, "ACT_SETTINGS");
    EXPECT_EQ(a->Map().MapUnit(), ::MapUnit);
    EXPECT_EQ(b->Map().MapUnit(), ::MapUnit);
}

// Starts a small script as the text editor and lets it write down the arguments it received, then
// compares them with the expected path.
TEST_F(MainCommandsWindows, ACodeListGoesToTheEditorAsOneArgumentNeverThroughAShell)
{
    struct AppDirScope {
        QString Saved = GlobalVar.Settings.AppDir;
        ~AppDirScope() { GlobalVar.Settings.AppDir = Saved; }
    } appDir;
    // A shell would split this name at the spaces, strip the quotes and run the touch command, so
    // each kind of shell handling would leave a trace.
    const QString folder = Scratch.file(QStringLiteral("prog dir \"q\" $(touch x)"));
    ASSERT_TRUE(QDir().mkpath(folder));
    GlobalVar.Settings.AppDir = folder;
    const QString script = Scratch.file(QStringLiteral("editor.sh"));
    const QString record = Scratch.file(QStringLiteral("args.txt"));
    // The script writes the argument count and then each argument to a .part file, and renames it
    // last, so the test cannot read a half-written record. QString::arg fills in every %1 and
    // leaves printf's %s alone.
    testsupport::writeBytes(script,
                            QStringLiteral("#!/bin/sh\n"
                                           "printf '%s\\n' \"$#\" > '%1.part'\n"
                                           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1.part'; done\n"
                                           "mv '%1.part' '%1'\n")
                                .arg(record)
                                .toUtf8());
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    // Written before the form is constructed, like the folder above, so both settings are in place
    // whenever the form reads them.
    IniWriteString(GlobalVar.Settings.IniFile, QStringLiteral("INTERFACE"), QStringLiteral("TextEditor"),
                   script);
    TFormMain form;
    QAction* item = form.findChild<QAction*>(QStringLiteral("MENU_REFS1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("коды 6зем"));
    item->trigger();
    ASSERT_TRUE(drawtest::WaitUntil([&] { return QFile::exists(record); }));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line is the argument count. A path split at its spaces would give a number above 1
    // and more lines.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1"), folder + QStringLiteral("/code_6zem.txt")}));
    // An executed touch would create "x" in its working directory, so the test's own directory,
    // the scratch folder and the program folder are looked at.
    EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
    EXPECT_FALSE(QFile::exists(Scratch.file(QStringLiteral("x"))));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/x")));
}

TEST_F(MainCommandsWindows, ARestrictionZoneToolSetsItsToolWhateverTheDialogAnswers)
{
    int made = 0;
    QDialog* dialog = nullptr;
    // Counts how often the dialog is made. Two tools are used below and share one dialog, shown
    // twice.
    MainWindowHooks().CreateZoneDialog = [&] {
        ++made;
        dialog = new QDialog;
        dialog->setWindowTitle(QStringLiteral(":: Ограничение"));
        return dialog;
    };
    QList<QDialog*> shown;
    DialogRunnerScope runner([&](QDialog& Dialog) {
        shown << &Dialog;
        return int(QDialog::Rejected);
    });
    TFormMain form;
    auto* child = new StandInChild(wkReports);
    form.AddChildWindow(child);
    Trigger(form, "ACT_OGR_LEP");
    EXPECT_EQ(CurrentMapTool, mtZoneLep);
    // A reports window stands in as the child, so the message is shown to reach windows that are
    // not maps.
    EXPECT_EQ(child->Received.count(WM_CHILD_TOOL_CHANGED), 1);
    EXPECT_TRUE(form.Action("ACT_OGR_LEP")->isChecked());
    Trigger(form, "ACT_OGR_KAN");
    EXPECT_EQ(CurrentMapTool, mtZoneKan);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(shown, (QList<QDialog*>{dialog, dialog}));
    EXPECT_EQ(child->Received.count(WM_CHILD_TOOL_CHANGED), 2);
    // The dialog was made without a parent, so no parent deletes it; the test does so after its
    // last use.
    delete dialog;
}

TEST_F(MainCommandsWindows, DmfLibraryAndImportWorkOnTheRightMap)
{
    QList<TFormMainMap*> edited;
    QList<MainWindowContext*> mains;
    MainWindowHooks().EditDmfLibrary = [&](MainWindowContext& Main, MapWindowContext* W) {
        mains << &Main;
        edited << MapFormOf(W);
    };
    TFormMain form;
    Trigger(form, "ACT_DMF_LIB");
    TFormMainMap* w = OpenFixture(form, Plots);
    ASSERT_NE(w, nullptr);
    Trigger(form, "ACT_DMF_LIB");
    w->FDmfCatalogue = Scratch.file(QStringLiteral("cat.dmf"));
    Trigger(form, "ACT_DMF_LIB");
    // One entry per run: no window open, a window without a catalogue, and a window with one. Only
    // the last is handed to the library editor.
    EXPECT_EQ(edited, (QList<TFormMainMap*>{nullptr, nullptr, w}));
    EXPECT_EQ(mains, (QList<MainWindowContext*>(3, &form)));

    // The hidden work map keeps what it holds when the import fails.
    engine::Map own;
    // A QPointer turns null if its map is destroyed meanwhile, so the restore cannot bring back a
    // dangling pointer.
    QPointer<engine::Map> savedWork = WorkMap;
    // Declared after the local map, so it is destroyed first and WorkMap no longer points to that
    // map when it goes away.
    struct WorkScope {
        QPointer<engine::Map>& Saved;
        ~WorkScope() { WorkMap = Saved; }
    } workScope{savedWork};
    if (!WorkMap)
        WorkMap = &own;
    engine::LayerInfo info(engine::LayerInfo::Table);
    info.AddParameter(QStringLiteral("FileSpec"), Roads);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("roads"));
    // Gives the work map something to lose, so that unchanged counts after the failed import mean
    // something.
    WorkMap->Layers().Add(info, 1);
    const int layers = WorkMap->Layers().Count();
    const int datasets = WorkMap->Datasets().Count();
    bool imported = false;
    // Adds a file name even when it reports failure, so the command has to go by the return value
    // and not by the list.
    MainWindowHooks().ImportDmf = [&](MainWindowContext& Main, QStringList& Files) {
        EXPECT_EQ(&Main, static_cast<MainWindowContext*>(&form));
        Files << Plots;
        return imported;
    };
    Trigger(form, "ACT_DMF_IMPORT");
    EXPECT_EQ(WorkMap->Layers().Count(), layers);
    EXPECT_EQ(WorkMap->Datasets().Count(), datasets);
    EXPECT_EQ(form.MapForms().size(), 1);
    imported = true;
    Trigger(form, "ACT_DMF_IMPORT");
    // A successful import empties the work map and opens the listed file in a second window.
    EXPECT_EQ(WorkMap->Layers().Count(), 0);
    EXPECT_EQ(WorkMap->Datasets().Count(), 0);
    ASSERT_EQ(form.MapForms().size(), 2);
    EXPECT_NE(form.MapForms().last()->FindRecord(QStringLiteral("plots")), nullptr);
}

TEST_F(MainCommandsWindows, PlotDesignBySideThatFailsLeavesTheTimersWorking)
{
    TFormMain form;
    // Starts as true so that the test fails if the hook is not called at all.
    bool attachedDuring = true;
    MapWindowHooks().DesignPlotBySide = OnMapForm([&](TFormMainMap&) {
        attachedDuring = form.TimerHandlersAttached();
        // The exception has to end up as one error message, and the timer handlers, detached
        // during the call, must be attached again on this path too.
        throw std::runtime_error("Построение невозможно");
    });
    ASSERT_NE(OpenFixture(form, Plots), nullptr);
    QAction* zoomText = form.Action("ACT_MAPINFO_ZOOM");
    Trigger(form, "ACT_UTILS_PLANNING_BY_PAR");
    EXPECT_FALSE(attachedDuring);
    EXPECT_TRUE(form.TimerHandlersAttached());
    EXPECT_TRUE(form.TimerMapInfo->isActive());
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Error).size(), 1);
    // The next status tick writes the scale text again.
    zoomText->setText(QString());
    EXPECT_TRUE(drawtest::WaitUntil([&] { return !zoomText->text().isEmpty(); }));
}

TEST_F(MainCommandsWindows, NavigatorAndPaletteAreMadeOnceAndShownOnEveryUse)
{
    int navigators = 0, loads = 0, palettes = 0;
    QWidget* navigator = nullptr;
    MainWindowHooks().CreateAdminDivision = OnMainForm([&](TFormMain& Main) {
        ++navigators;
        navigator = new QWidget(&Main, Qt::Tool);
        return navigator;
    });
    // Counts only the calls that are given the navigator made above; a call with another widget
    // adds nothing.
    MainWindowHooks().LoadDivisions = [&](QWidget* W) { loads += W == navigator; };
    MainWindowHooks().CreateStylesWindow = OnMainForm([&](TFormMain& Main) {
        ++palettes;
        auto* palette = new QWidget(&Main, Qt::Tool);
        palette->resize(200, 300);
        return palette;
    });
    TFormMain form;
    form.resize(1000, 700);
    for (int i = 0; i < 2; ++i) {
        Trigger(form, "ACT_ADM_CONTROL");
        Trigger(form, "ACT_STYLES_WND");
    }
    EXPECT_EQ(navigators, 1);
    // The divisions are loaded on each of the two uses, while the window itself is made once.
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(navigator->isHidden());
    EXPECT_EQ(palettes, 1);
    ASSERT_NE(form.FStylesWindow, nullptr);
    EXPECT_EQ(WindowKindOf(form.FStylesWindow), wkStyles);
    // The palette stands 20 pixels from the right edge of the form: 1000 - 200 - 20 = 780.
    EXPECT_EQ(form.FStylesWindow->x(), 1000 - 200 - 20);
    EXPECT_FALSE(form.FStylesWindow->isHidden());
    // A QWidget deleted before its parent takes itself off the parent's list of children, so the
    // form does not delete it a second time.
    delete navigator;
}
