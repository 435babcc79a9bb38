/*
 * Runs the real TFormMain against fake map windows and checks what it builds, opens, saves and
 * reports. A test usually prepares files and ini values in the settings' program folder,
 * constructs a form, calls one of its methods or timer handlers directly instead of waiting for
 * the event loop, and then compares widgets, files or the fakes' records. The fakes write what
 * they were asked to open into the static FakeMapWindow::Calls, while Created counts the windows
 * the opener had made. Settings are read while a form is constructed, so they must be in place
 * first. Tests of saved state destroy one form in an inner block before they read the result.
 */
#include "AppTestSupport.h"
#include "app/MainLayout.h"
#include "app/MainProgress.h"
#include "app/TFormProposeOpen.h"
#include "core/FeatureSnapshots.h"
#include "core/IniFiles.h"
#include "core/Messages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

// Adds nothing to AppTest; it gives these tests a suite name of their own.
class MainWindowTest : public AppTest {};

// Puts a fake map window into the form without going through the file opener, so it does not count
// in Created. The kind is set before AddChildWindow so that the form already receives it as a map
// window.
FakeMapWindow* AddMap(TFormMain& Form, const QString& Name)
{
    auto* map = new FakeMapWindow(Name);
    SetWindowKind(map, wkMap);
    Form.AddChildWindow(map);
    return map;
}

// Turns a tool bar into the notation of the layout lists, with "|" for a separator. The separator
// test comes first because a separator without a name would otherwise be dropped together with the
// nameless widgets.
QStringList ButtonNames(QToolBar* Bar)
{
    QStringList names;
    for (QAction* a : Bar->actions())
        names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    names.removeAll(QString()); // widgets (the DMF catalogue edit) carry no action name
    return names;
}

} // namespace

// Checks the state a form has straight after construction, before it is shown or any timer has
// run. The last-run workspace path is compared in full because other tests plant their own
// default.gwp at that place.
TEST_F(MainWindowTest, IsAnMdiFrameCaptionedWithTitleAndVersion)
{
    TFormMain form;
    ASSERT_NE(form.MdiArea(), nullptr);
    EXPECT_EQ(form.windowTitle(), "Veldmark ® v1.15.220300");
    EXPECT_EQ(form.FLastRunWorkspace, GlobalVar.Settings.AppDir + "/default.gwp");
    EXPECT_EQ(form.FNewTableName, "Untitled.tab");
    // Asserted rather than expected, since the next line dereferences the pointer.
    ASSERT_NE(ObjectClipboard, nullptr);
    EXPECT_EQ(ObjectClipboard->Count(), 0);
}

// Compares the ribbon with MainLayout and also with the pixels drawn. The form must be shown,
// because a tool bar counts as visible only when its whole parent chain is.
TEST_F(MainWindowTest, RibbonHasItsTabsAndToolBarsInOrder)
{
    TFormMain form;
    form.resize(1600, 900);
    form.show();
    QTabWidget* ribbon = form.Ribbon();
    const QStringList tabs{"Главная",     "Построение", "Предустановленные слои", "ГИС анализ", "Кадастр",
                           "Ограничения", "Топография", "Градостр.кадастр"};
    ASSERT_EQ(ribbon->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i)
        EXPECT_EQ(ribbon->tabText(i), tabs[i]);
    EXPECT_TRUE(ribbon->tabBar()->font().bold());
    EXPECT_FALSE(ribbon->isTabVisible(7)) << "the urban-cadastre page is hidden at start";
    EXPECT_EQ(ribbon->currentIndex(), 0);

    // Every tool bar on its page, left to right in the program's order, each button as placed;
    // checked on the drawn window, page by page, and saved as pictures to look at.
    const QString shots = QStringLiteral(VELDMARK_BINARY_DIR) + "/screenshots";
    QDir().mkpath(shots);
    // Covers pages 0 to 6; the eighth tab, index 7, is the hidden one and cannot be looked at this
    // way.
    for (int page = 0; page < 7; ++page) {
        ribbon->setCurrentIndex(page);
        // Lets the page switch finish its layout and painting; without it the grab and the
        // positions below could still belong to the page before.
        QApplication::processEvents();
        const QImage image = form.grab().toImage();
        image.save(shots + QStringLiteral("/main-window-page%1.png").arg(page));
        // Starts at -1 so that a first bar at x = 0 passes. QRect::right() is left + width - 1, so
        // a bar at 0 with width 100 leaves 99 here and a neighbour starting at 100 still passes,
        // while an overlap by one pixel fails.
        int lastRight = -1;
        for (const TToolBarLayout& layout : MainLayout::RibbonToolBars()) {
            if (layout.PageCaption != tabs[page])
                continue;
            // The search starts at the page's own widget, so a bar placed on the wrong page is not
            // found.
            auto* bar = ribbon->widget(page)->findChild<QToolBar*>(layout.Name);
            ASSERT_NE(bar, nullptr) << layout.Name.toStdString();
            EXPECT_EQ(bar->windowTitle(), layout.Caption);
            QStringList expected = layout.Buttons;
            // The layout lists the catalogue edit among the buttons, but it is a widget whose
            // action has no name, so ButtonNames leaves it out. Its presence is checked after the
            // loop.
            expected.removeAll("EDMFCatalog");
            EXPECT_EQ(ButtonNames(bar), expected) << layout.Name.toStdString();
            ASSERT_TRUE(bar->isVisible()) << layout.Name.toStdString();
            const QRect r(bar->mapTo(&form, QPoint(0, 0)), bar->size());
            EXPECT_GT(r.left(), lastRight) << layout.Name.toStdString() << " follows the bar before it";
            lastRight = r.right();
            // The bar is drawn: its first button is not the plain background.
            if (!expected.isEmpty() && expected.first() != "|") {
                QWidget* button = bar->widgetForAction(form.Action(expected.first()));
                ASSERT_NE(button, nullptr);
                // The button's place is mapped to the form because the picture shows the whole
                // form. These logical coordinates serve directly as pixel indexes, which match
                // when the device pixel ratio is 1.
                const QRect b(button->mapTo(&form, QPoint(0, 0)), button->size());
                // A pixel just inside the corner stands for the background; the rest of the button
                // is counted against it. An empty button would give 0 differing pixels, and more
                // than 50 are required so that a few stray ones do not count as an icon.
                const QRgb background = image.pixel(b.left() + 1, b.top() + 1);
                int differing = 0;
                for (int y = b.top(); y <= b.bottom(); ++y)
                    for (int x = b.left(); x <= b.right(); ++x)
                        differing += image.pixel(x, y) != background;
                EXPECT_GT(differing, 50) << expected.first().toStdString() << " is drawn";
            }
        }
    }
    EXPECT_NE(ribbon->widget(6)->findChild<QLineEdit*>("EDMFCatalog"), nullptr);
    // The form starts here without a stored precision, so the caption shows the fallback of 2 that
    // the precision test below covers in detail.
    EXPECT_EQ(ribbon->widget(4)->findChild<QToolBar*>("ToolBarCadCoordPre")->actions().first()->text(),
              "Точность коор-т: 2");
}

// Checks the parts outside the ribbon. Hidden menu entries are expected to exist and merely be
// invisible, so they are looked up by name and then asked for their visibility.
TEST_F(MainWindowTest, ToolPanelMenuAndStatusBarFollowTheLayout)
{
    TFormMain form;
    auto* tools = form.findChild<QToolBar*>("ToolBarTools");
    ASSERT_NE(tools, nullptr);
    QStringList expected = MainLayout::ToolPanelButtons();
    // Entries beginning with TOOL_ are widgets in the panel and do not show up as named actions,
    // so they leave the expected list here and are looked up as widgets further down.
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const QString& n) { return n.startsWith("TOOL_"); }),
                   expected.end());
    EXPECT_EQ(ButtonNames(tools), expected);
    EXPECT_TRUE(form.Action("ACT_SELECT_POINT")->isChecked());
    // Checking one action must uncheck the other by itself; that happens only if both sit in one
    // exclusive group.
    form.Action("ACT_SELECT_RECT")->setChecked(true);
    EXPECT_FALSE(form.Action("ACT_SELECT_POINT")->isChecked()) << "the four select tools are grouped";
    for (const char* web : {"TOOL_GOOGLE", "TOOL_WND_PLANSHET", "TOOL_WMS", "TOOL_UKPUB", "TOOL_SK63_PARAMS"})
        EXPECT_NE(tools->findChild<QWidget*>(web), nullptr) << web;
    EXPECT_NE(form.findChild<QToolBar*>("ToolBarUser"), nullptr);

    QStringList menus;
    for (QAction* a : form.menuBar()->actions())
        if (a->isVisible())
            menus << a->text();
    EXPECT_EQ(menus, (QStringList{"Файл", "Правка", "Карта", "Объект", "Инструменты", "Выборки", "Кадастр",
                                  "Ограничения", "DMF", "Настройки", "Окно", "Справка"}));
    auto* file = form.menuBar()->findChild<QMenu*>("m1");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->actions().first()->objectName(), "ACT_TABLE_NEW");
    EXPECT_EQ(file->actions().last()->objectName(), "ACT_EXIT");
    EXPECT_NE(form.menuBar()->findChild<QMenu*>("MENU_RECENTFILES"), nullptr);
    EXPECT_FALSE(form.menuBar()->findChild<QAction*>("MENU_REFS7")->isVisible());
    EXPECT_FALSE(form.menuBar()->findChild<QAction*>("ACT_OBJ_NODE_SNAP_NOW_MenuItem")->isVisible());
    EXPECT_FALSE(form.menuBar()->findChild<QMenu*>("N39")->menuAction()->isVisible());
    EXPECT_EQ(form.Action("ACT_TABLE_OPEN")->shortcut(), QKeySequence("Ctrl+O"));

    for (const char* button : {"BTN_TOOL_OPEN", "BTN_TOOL_SAVE", "BTN_TOOL_SELECT", "BTN_TOOL_HAND",
                               "BTN_TOOL_ZOOMIN", "BTN_TOOL_ZOOMOUT", "BTN_MAPINFO_ZOOM", "BTN_MAPINFO_XY",
                               "BTN_MAPINFO_INFO", "BTN_MAPINFO_EDITABLE", "BTN_MAPINFO_SELECTABLE"})
        EXPECT_NE(form.statusBar()->findChild<QWidget*>(button), nullptr) << button;
    // Every placed action exists.
    for (const QString& name : MainLayout::PlacedActions())
        EXPECT_NE(form.Action(name), nullptr) << name.toStdString();
}

// The first tick runs with no map window and must cope with that by showing the placeholder text;
// the second takes its text from the window added in between.
TEST_F(MainWindowTest, StatusButtonsShowTheActiveMapWindow)
{
    TFormMain form;
    form.TimerMapInfoTimer();
    EXPECT_EQ(form.Action("ACT_MAPINFO_EDITABLE")->text(), "(нет)");
    AddMap(form, "Map");
    form.TimerMapInfoTimer();
    EXPECT_EQ(form.Action("ACT_MAPINFO_ZOOM")->text(), "1см = 10 м");
}

// Closing the form saves the session. The first window is both the oldest and the one in front
// here, so the expected order does not tell which of the two decides it.
TEST_F(MainWindowTest, ClosingWithTwoMapWindowsWritesBothIntoTheLastRunWorkspace)
{
    TFormMain form;
    FakeMapWindow* first = AddMap(form, "First");
    AddMap(form, "Second");
    form.ShowChildWindow(first);
    ASSERT_TRUE(form.close());
    // The version line is written once for the whole file. Between two windows stands the block of
    // an empty line, "!WINDOW NEXT" and "/WINDOW"; there is none after the last window.
    EXPECT_EQ(testsupport::readBytes(form.FLastRunWorkspace),
              "!version 1\r\n!WINDOW First\r\n\r\n!WINDOW NEXT\r\n/WINDOW\r\n!WINDOW Second\r\n");
    EXPECT_TRUE(form.ChildWindows().isEmpty());
    EXPECT_FALSE(SilentMode);
    // The text goes through a ".writing" file beside the target, and a successful save must not
    // leave it behind.
    EXPECT_FALSE(QFileInfo::exists(form.FLastRunWorkspace + ".writing"));
}

// With no map window there is no session to save, and the file of the previous run must survive
// byte for byte instead of being replaced by an empty one.
TEST_F(MainWindowTest, ClosingWithoutWindowsLeavesTheLastRunWorkspace)
{
    const QString old = MakeFile("default.gwp", "!version 1\r\nold\r\n");
    TFormMain form;
    ASSERT_TRUE(form.close());
    EXPECT_EQ(testsupport::readBytes(old), "!version 1\r\nold\r\n");
}

namespace {
// A map window that ignores its close event, which in Qt means that the widget stays open and
// close() returns false.
class StubbornMap : public FakeMapWindow {
public:
    using FakeMapWindow::FakeMapWindow;

protected:
    void closeEvent(QCloseEvent* Event) override { Event->ignore(); }
};
} // namespace

// One refusing child is enough to make the form's own close() fail. The workspace has been written
// all the same, so a refusal does not cost the session. The window is added by hand because AddMap
// makes plain fakes.
TEST_F(MainWindowTest, AWindowThatRefusesKeepsTheProgramRunningWithTheWorkspaceWritten)
{
    TFormMain form;
    auto* map = new StubbornMap("Kept");
    SetWindowKind(map, wkMap);
    form.AddChildWindow(map);
    form.show();
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(testsupport::readBytes(form.FLastRunWorkspace), "!version 1\r\n!WINDOW Kept\r\n");
}

TEST_F(MainWindowTest, AFailingWindowLeavesTheOldWorkspaceWhole)
{
    const QString old = MakeFile("default.gwp", "!version 1\r\nold\r\n");
    TFormMain form;
    AddMap(form, "A");
    // The workspace path is a folder now: nothing can be written there.
    QFile::remove(old);
    // A folder under the file's name makes the write fail without relying on file permissions.
    QDir().mkpath(old);
    // In silent mode the error text is picked up from LastMessage. The flag is global, so it is
    // put back right after the call, before the checks.
    SilentMode = true;
    EXPECT_FALSE(form.WriteAllMapWindows(old));
    SilentMode = false;
    EXPECT_TRUE(LastMessage.startsWith("Операция: Сохранение рабочего набора\rОшибка: Ошибка "))
        << LastMessage.toStdString();
    EXPECT_TRUE(QFileInfo(old).isDir());
}

// Of the three dropped addresses only the local table may pass: the upper-case .TAB counts as a
// table, the document has the wrong type, and the web address ends in .tab but is not a local
// file. Only the opened table enters the recent list.
TEST_F(MainWindowTest, DroppedFilesOpenOnlyTheTablesIntoTheActiveWindow)
{
    const QString table = MakeFile("X.TAB");
    const QString doc = MakeFile("doc.docx");
    TFormMain form;
    AddMap(form, "Active");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(table), QUrl::fromLocalFile(doc), QUrl("http://example.org/a.tab")});
    // The event keeps just a pointer to the mime data, so data has to outlive it.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    form.DropEvent(&drop);
    EXPECT_EQ(FakeMapWindow::Calls, (QStringList{"layers:X.TAB"}));
    EXPECT_EQ(Created, 0) << "into the active window, no new one";
    EXPECT_EQ(form.Recent().Items(), (QStringList{table}));
}

// The workspace file does exist, so the empty call list is owed to the switch and not to a missing
// file. Both start handlers are run, as either could open or offer something.
TEST_F(MainWindowTest, NoexecCommandLineOpensNothingAndOffersNothing)
{
    const QString workspace = MakeFile("work.gwp");
    TFormMain form({"-noexec", workspace});
    form.TimerCommandLineTimer();
    form.TimerProposeOpenTimer();
    EXPECT_TRUE(FakeMapWindow::Calls.isEmpty());
    EXPECT_EQ(ProposeCalls, 0);
    EXPECT_TRUE(form.ChildWindows().isEmpty());
}

TEST_F(MainWindowTest, CommandLineFilesOpenWhenAllExist)
{
    const QString table = MakeFile("a.tab");
    const QString other = MakeFile("b.tab");
    TFormMain form({table, other});
    form.show(); // the first show starts both one-shot timers
    EXPECT_TRUE(form.TimerCommandLine->isActive());
    EXPECT_TRUE(form.TimerProposeOpen->isActive());
    // The command line is handled before the proposal. The second handler has to notice that files
    // were opened, otherwise the start dialog would appear on top of them.
    form.TimerCommandLineTimer();
    form.TimerProposeOpenTimer();
    EXPECT_EQ(FakeMapWindow::Calls, (QStringList{"layers:a.tab", "layers:b.tab"}));
    EXPECT_EQ(Created, 1) << "the second table goes where the first went";
    EXPECT_EQ(ProposeCalls, 0);
    EXPECT_FALSE(form.TimerCommandLine->isActive());
}

// Runs the start twice: without a last-run workspace the dialog comes up with item 1 and item 0
// disabled, and with one it comes up with item 0 enabled and chosen.
TEST_F(MainWindowTest, WithoutArgumentsTheStartProposesTheRightItem)
{
    // Both start values differ from the first expectation, and the first results differ from the
    // second one, so a dialog hook that is not called cannot pass unnoticed.
    int item = -1;
    bool sessionEnabled = true;
    // Takes the place of running the dialog and returns its result code. It holds references to
    // the locals above, so it may run only while this test does.
    TFormMain::ProposeOpenExec = [&](TFormProposeOpen& Form) {
        ++ProposeCalls;
        item = Form.ItemIndex();
        sessionEnabled = Form.IsItemEnabled(0);
        return int(QDialog::Rejected);
    };
    {
        TFormMain form;
        form.TimerProposeOpenTimer();
        EXPECT_EQ(ProposeCalls, 1);
        EXPECT_EQ(item, 1);
        EXPECT_FALSE(sessionEnabled);
    }
    MakeFile("default.gwp", "!version 1\r\n");
    TFormMain form;
    form.TimerProposeOpenTimer();
    EXPECT_EQ(item, 0);
    EXPECT_TRUE(sessionEnabled);
}

// Item 0 reopens default.gwp, the form's own session file. Unlike a workspace the user picks, it
// must not become the current workspace or enter the recent list; the three-window test below
// shows the ordinary case.
TEST_F(MainWindowTest, ReopeningTheLastSessionChangesNeitherWorkspaceNorRecentList)
{
    MakeFile("default.gwp", "!version 1\r\n");
    TFormMain::ProposeOpenExec = [](TFormProposeOpen& Form) {
        Form.SetItemIndex(0);
        return int(QDialog::Accepted);
    };
    TFormMain form;
    form.TimerProposeOpenTimer();
    EXPECT_EQ(FakeMapWindow::Calls, (QStringList{"workspace:default.gwp"}));
    EXPECT_TRUE(form.FCurrentWorkspace.isEmpty());
    EXPECT_TRUE(form.Recent().Items().isEmpty());
}

// The command word is matched with its case, so "open:" is ignored just like "Print:". From a text
// of several lines only the path on the first line shows up in the calls, without the line break
// or what follows it.
TEST_F(MainWindowTest, OpenMacroOpensThePathAndOtherMacrosAreIgnored)
{
    const QString table = MakeFile("from-shell.tab");
    TFormMain form;
    form.ExecuteMacro("Print:" + table);
    form.ExecuteMacro("open:" + table);
    EXPECT_TRUE(FakeMapWindow::Calls.isEmpty());
    form.ExecuteMacro("Open:" + table + "\nOpen:/other.tab");
    EXPECT_EQ(FakeMapWindow::Calls, (QStringList{"layers:from-shell.tab"}));
}

TEST_F(MainWindowTest, AWorkspaceWithThreeWindowsOpensThreeAndTheFirstEndsInFront)
{
    const QString workspace = MakeFile("three.gwp");
    // Makes the fake answer as if the workspace held three windows, whatever the file contains;
    // the opener must then create one window for each.
    FakeMapWindow::WorkspaceWindows = 3;
    TFormMain form;
    form.OpenFiles({workspace}, nullptr, 0, false);
    EXPECT_EQ(Created, 3);
    EXPECT_EQ(FakeMapWindow::Calls.size(), 3);
    ASSERT_EQ(form.ChildWindows().size(), 3);
    EXPECT_EQ(form.ActiveChild()->windowTitle(), "Map1");
    EXPECT_EQ(form.FCurrentWorkspace, workspace);
    EXPECT_EQ(form.Recent().Items(), (QStringList{workspace}));
    // The flag must be down again after opening, because the active-window timer reports nothing
    // while it is set.
    EXPECT_FALSE(form.FOpening);
}

// Walks through the opener's choices with the same target window offered each time. The third
// argument is the mode: 0 uses the target where the file type allows it, 1 asks for a new window.
// Created rises from 0 to 1 for the points file and to 2 for the table in mode 1.
TEST_F(MainWindowTest, WaysOfOpeningByExtension)
{
    const QString table = MakeFile("t.tab");
    const QString csv = MakeFile("p.csv");
    const QString shp = MakeFile("s.shp");
    TFormMain form;
    FakeMapWindow* target = AddMap(form, "Target");
    form.OpenFiles({csv}, target, 0, false);
    EXPECT_EQ(Created, 1) << "points always get a new window";
    form.OpenFiles({table}, target, 1, false);
    EXPECT_EQ(Created, 2) << "mode 1 asks for a new window";
    form.OpenFiles({shp}, target, 0, false);
    EXPECT_EQ(FakeMapWindow::Calls.last(), "layers:s.shp:ro") << "shapes and rasters open read-only";
    form.OpenFiles({MakeFile("w.docx")}, target, 0, false);
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Warning).size(), 1);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Warning).first().Text,
              "Неизвестное расширение файла: \".docx\".");
    // From here the fake reports failure, and a file that did not open must stay out of the recent
    // list.
    FakeMapWindow::OpenResult = false;
    form.OpenFiles({MakeFile("bad.tab")}, target, 0, false);
    EXPECT_FALSE(form.Recent().Items().contains(GlobalVar.Settings.AppDir + "/bad.tab"));
}

TEST_F(MainWindowTest, FileEqualToTheCurrentWorkspaceIsSkippedWhileAWindowIsOpen)
{
    const QString workspace = MakeFile("cur.gwp");
    TFormMain form;
    form.OpenFiles({workspace}, nullptr, 0, false);
    ASSERT_EQ(Created, 1);
    // The whole path is put in upper case and the folder is then put back, so only the file name
    // differs: CUR.GWP against cur.gwp. The comparison with the current workspace must ignore case
    // for Created to stay at 1.
    form.OpenFileList(
        {workspace.toUpper().replace(GlobalVar.Settings.AppDir.toUpper(), GlobalVar.Settings.AppDir)},
        nullptr, 0, false);
    EXPECT_EQ(Created, 1);
}

// Each case needs a form of its own, since both settings are read when the form is constructed.
TEST_F(MainWindowTest, CoordinatePrecisionAndOfficeSwitchFromTheSettings)
{
    // Only 3 and 4 are taken over here; 1, 5, text and a missing key all fall back to 2. "4mm"
    // gives 4, so what follows the number is ignored.
    const struct {
        const char* CoordPre;
        int Expected;
    } cases[] = {{"5", 2}, {"1", 2}, {"abc", 2}, {nullptr, 2}, {"3", 3}, {"4mm", 4}};
    for (const auto& c : cases) {
        // Clears the value of the case before; otherwise the null case, which writes nothing,
        // would still find the old key.
        IniEraseSection(GlobalVar.Settings.IniFile, "CADASTRE");
        if (c.CoordPre)
            IniWriteString(GlobalVar.Settings.IniFile, "CADASTRE", "CoordPre", c.CoordPre);
        TFormMain form;
        EXPECT_EQ(CoordPrecision, c.Expected) << (c.CoordPre ? c.CoordPre : "missing");
        EXPECT_EQ(form.Action("ACT_CAD_COORDPRE_VIEW")->text(),
                  QStringLiteral("Точность коор-т: %1").arg(c.Expected));
    }
    // Only "1" switches the option on; another number such as "2" counts as off, not as true.
    const struct {
        const char* Value;
        bool Checked;
    } oo[] = {{"1", true}, {"0", false}, {"2", false}, {"x", false}};
    for (const auto& c : oo) {
        IniWriteString(GlobalVar.Settings.IniFile, "INTERFACE", "OOPrimary", c.Value);
        TFormMain form;
        EXPECT_EQ(form.Action("ACT_OO_PRIMARY")->isChecked(), c.Checked) << c.Value;
    }
}

// Unreadable values are repaired on the way: "yes" leaves the switch as designed, which is on, and
// the form writes it back as "1".
TEST_F(MainWindowTest, PanelSwitchesAreReadAndWritten)
{
    IniWriteString(GlobalVar.Settings.IniFile, "Toolbars", "PanelLayers", "yes");
    IniWriteString(GlobalVar.Settings.IniFile, "Toolbars", "PanelTools", "0");
    {
        TFormMain form;
        EXPECT_TRUE(form.Action("ACT_PANEL_LAYERS")->isChecked()) << "an odd value keeps the design state";
        EXPECT_FALSE(form.Action("ACT_PANEL_TOOLS")->isChecked());
        // isHidden tells whether the widget itself was hidden. isVisible would be false for every
        // child here, because the form is not shown.
        EXPECT_TRUE(form.findChild<QWidget*>("PanelToolbars")->isHidden());
    }
    // Read only after the inner block, when the form is gone and has stored its switches.
    EXPECT_EQ(IniReadString(GlobalVar.Settings.IniFile, "Toolbars", "PanelLayers", "?"), "1");
    EXPECT_EQ(IniReadString(GlobalVar.Settings.IniFile, "Toolbars", "PanelTools", "?"), "0");
}

// The first form must be destroyed before the second is built, so that the list passes through
// storage and not through shared memory. The menu entry is checked too, since a loaded list alone
// does not prove that the menu was filled.
TEST_F(MainWindowTest, RecentFilesSurviveTheWindow)
{
    const QString table = MakeFile("keep.tab");
    {
        TFormMain form;
        AddMap(form, "M");
        form.OpenFiles({table}, form.ActiveMapWindow(), 0, false);
    }
    TFormMain form;
    EXPECT_EQ(form.Recent().Items(), (QStringList{table}));
    EXPECT_NE(form.RecentFilesMenu()->findChild<QAction*>("RecentFile0"), nullptr);
}

// Saves a layout with one form and reads it with the next. The separator is part of the stored
// order and must come back between the two actions.
TEST_F(MainWindowTest, UserToolBarLayoutIsKeptInActionsDat)
{
    const QString file = GlobalVar.Settings.AppDir + "/actions.dat";
    {
        TFormMain form;
        form.UserToolBar()->addAction(form.Action("ACT_CALC"));
        form.UserToolBar()->addSeparator();
        form.UserToolBar()->addAction(form.Action("ACT_TABLE_OPEN"));
    }
    ASSERT_TRUE(testsupport::readBytes(file).startsWith("[Veldmark actions 1]\r\n"));
    {
        TFormMain form;
        EXPECT_EQ(ButtonNames(form.UserToolBar()), (QStringList{"ACT_CALC", "|", "ACT_TABLE_OPEN"}));
    }
    // A damaged file leaves the design layout.
    testsupport::writeBytes(file, "[Veldmark actions 1]\r\n[ToolBarUser]\r\nACT_NO_SUCH\r\n");
    // The header and section are valid but the action name is unknown. The user bar is empty by
    // design, so falling back means no buttons at all.
    TFormMain form;
    EXPECT_TRUE(form.UserToolBar()->actions().isEmpty());
}

// The second argument is the least number of " ** " fields. With 7, the first line is kept, "short
// ** line" with 2 is skipped and the line with 8 is kept. The empty line ends the reading, so the
// last line is lost although it has 7 fields.
TEST_F(MainWindowTest, PresetFilesStopAtTheFirstEmptyLineAndSkipShortLines)
{
    const QString file = MakeFile(
        "topofill.dat", "a ** b ** c ** d ** e ** f ** g\r\nshort ** line\r\n"
                        "1 ** 2 ** 3 ** 4 ** 5 ** 6 ** 7 ** 8\r\n\r\nh ** i ** j ** k ** l ** m ** n\r\n");
    EXPECT_EQ(LoadPresetFile(file, 7),
              (QStringList{"a ** b ** c ** d ** e ** f ** g", "1 ** 2 ** 3 ** 4 ** 5 ** 6 ** 7 ** 8"}));
    EXPECT_TRUE(LoadPresetFile(GlobalVar.Settings.AppDir + "/missing.dat", 4).isEmpty());
    TFormMain form;
    // The form loads the same file from the program folder while it is constructed, and so arrives
    // at the same two presets.
    EXPECT_EQ(TopoFillPresets.size(), 2);
}

// Suspending is counted: two suspends give 2, the first resume leaves 1 and the timers stay
// stopped, the second reaches 0 and starts them. This lets nested jobs suspend without waking each
// other's timers.
TEST_F(MainWindowTest, SuspendedTimersRunAgainOnlyAfterTheLastResume)
{
    TFormMain form;
    // The free functions take no form and reach it through this global. It is cleared at the end
    // because the form is a local object and the pointer would dangle.
    FormMain = &form;
    SuspendMainTimers();
    SuspendMainTimers();
    EXPECT_FALSE(form.TimerMapInfo->isActive());
    ResumeMainTimers();
    EXPECT_FALSE(form.TimerMapInfo->isActive());
    EXPECT_FALSE(form.TimerMapActiveMDI->isActive());
    EXPECT_FALSE(form.TimerMapChanged->isActive());
    // A tick that was already queued must not restart a suspended timer.
    form.TimerMapInfoTimer();
    form.TimerMapChangedTimer();
    EXPECT_FALSE(form.TimerMapInfo->isActive());
    EXPECT_FALSE(form.TimerMapChanged->isActive());
    ResumeMainTimers();
    EXPECT_TRUE(form.TimerMapInfo->isActive());
    EXPECT_TRUE(form.TimerMapActiveMDI->isActive());
    EXPECT_TRUE(form.TimerMapChanged->isActive());
    ResumeMainTimers(); // one too many does no harm
    // The count stops at 0. At -1 the next suspend would only bring it back to 0 and the timers
    // would keep running.
    EXPECT_EQ(form.TimerSuspendCount(), 0);
    FormMain = nullptr;
}

// One tick must reach all map windows, not just the active one, since a table can change on disk
// behind any of them.
TEST_F(MainWindowTest, ChangeTimerAsksEveryMapWindowToCheckItsTables)
{
    TFormMain form;
    FakeMapWindow* a = AddMap(form, "A");
    FakeMapWindow* b = AddMap(form, "B");
    form.TimerMapChangedTimer();
    EXPECT_EQ(a->Checks, 1);
    EXPECT_EQ(b->Checks, 1);
}

// A change that happens while files are opening is held back but not lost: the first tick after
// the flag drops compares again and reports it.
TEST_F(MainWindowTest, ActiveWindowTimerReportsOnlyChangesAndWaitsWhileOpening)
{
    TFormMain form;
    QList<QWidget*> seen;
    QObject::connect(&form, &TFormMain::ActiveChildChanged, [&seen](QWidget* w) { seen << w; });
    form.TimerMapActiveMDITimer();
    form.TimerMapActiveMDITimer();
    EXPECT_EQ(seen.size(), 1) << "the first tick counts as a change";
    FakeMapWindow* map = AddMap(form, "A");
    form.FOpening = true;
    form.TimerMapActiveMDITimer();
    EXPECT_EQ(seen.size(), 1);
    form.FOpening = false;
    form.TimerMapActiveMDITimer();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen.last(), map);
}

// With the second argument true, a job of 50 steps counts as small: no window appears, and even
// steps beyond the maximum return true. With false the window shows at once and the form is
// disabled until EndProgress.
TEST_F(MainWindowTest, ProgressSkipsSmallJobsAndStopsOnRequest)
{
    TFormMain form;
    form.show();
    form.BeginProgress(50, true, "Слияние");
    EXPECT_FALSE(form.Progress().IsVisible());
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(form.StepProgress());
    form.EndProgress();
    EXPECT_TRUE(form.isEnabled());

    form.BeginProgress(50, false, "Слияние");
    EXPECT_TRUE(form.Progress().IsVisible());
    EXPECT_EQ(form.Progress().CounterText(), "0 из 50");
    EXPECT_EQ(form.Progress().InfoText(), "Слияние");
    EXPECT_FALSE(form.isEnabled());
    EXPECT_TRUE(form.StepProgress());
    EXPECT_TRUE(form.StepProgress());
    EXPECT_TRUE(form.StepProgress());
    EXPECT_EQ(form.Progress().CounterText(), "3 из 50");
    // click() does nothing on a disabled button, so this also proves that the progress window
    // stays usable while the form is disabled. The stop reaches the running job as the false
    // result of its next step.
    form.Progress().Window()->findChild<QPushButton*>("BCancel")->click();
    EXPECT_FALSE(form.StepProgress());
    form.EndProgress();
    EXPECT_FALSE(form.Progress().IsVisible());
    EXPECT_TRUE(form.isEnabled());

    // With a maximum of 2 the steps go to 1 and 2, and the third passes the end and returns to 0.
    form.BeginProgress(2, false, "Круг");
    EXPECT_TRUE(form.StepProgress()) << "a new run forgets the old stop";
    form.StepProgress();
    form.StepProgress();
    EXPECT_EQ(form.Progress().Position(), 0) << "back to 0 past the maximum";
    form.EndProgress();
}

// A window that is still open is handed back untouched, without reading the files. With null the
// tables are opened again, read-only, in a different window, even though another map window is
// available.
TEST_F(MainWindowTest, ServicesReopenOrReuseAMapWindow)
{
    const QString table = MakeFile("shared.tab");
    TFormMain form;
    FakeMapWindow* open = AddMap(form, "Open");
    EXPECT_EQ(form.ShowOrReopenMap(open, {table}), open);
    EXPECT_TRUE(FakeMapWindow::Calls.isEmpty());
    MapWindowHost* reopened = form.ShowOrReopenMap(nullptr, {table});
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened, static_cast<MapWindowHost*>(open));
    EXPECT_EQ(FakeMapWindow::Calls, (QStringList{"layers:shared.tab:ro"}));
}

// Lines are separated by a bare carriage return. The text also ends with one, so the count of 38
// is the number of lines, and it has to be changed when a shortcut is added to the list.
TEST_F(MainWindowTest, ShortcutsAreListedLineByLine)
{
    TFormMain form;
    form.Action("ACT_SHOTCUTS")->trigger();
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Information).size(), 1);
    const QString text = Messages.OfKind(platform::MessageKind::Information).first().Text;
    EXPECT_TRUE(text.startsWith("Построения:\rF2 - сделать выделенной слой редактируемым\r"));
    EXPECT_TRUE(text.contains("\r\"H\" - ладошка\r"));
    EXPECT_TRUE(text.contains("\rF9  - инфо о кадастровом объекте\r"));
    EXPECT_TRUE(text.endsWith("Клавиши навигации - переместить карту\r"));
    EXPECT_EQ(text.count('\r'), 38);
}

// First triggers the action with no tool present and expects a warning, then tests the search
// alone. The folder is passed once with and once without a trailing slash, and both must work.
TEST_F(MainWindowTest, AdministrationToolIsFoundBesideTheProgramFolder)
{
    TFormMain form;
    form.Action("ACT_MAPADMIN")->trigger();
    ASSERT_EQ(Messages.OfKind(platform::MessageKind::Warning).size(), 1);
    EXPECT_EQ(Messages.OfKind(platform::MessageKind::Warning).first().Text,
              "Невозможно найти программу Инструмент. Возможна была перемещена или не установлена.");

    const QString programDir = GlobalVar.Settings.AppDir + "/program";
    // Lies in a folder next to the program folder, not inside it; it is the second place searched.
    const QString sibling = GlobalVar.Settings.AppDir + "/Kestrune/Kestrune.exe";
    ASSERT_TRUE(testsupport::writeBytes(sibling, "tool"));
    EXPECT_EQ(TFormMain::FindAdminTool(programDir + "/"), sibling);
    const QString own = MakeFile("program/Kestrune.exe", "tool");
    EXPECT_EQ(TFormMain::FindAdminTool(programDir), own) << "the program folder comes first";
}
