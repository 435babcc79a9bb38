// The main window's general commands tried from their actions: help and the program's web page,
// the calculator, the status bar's pop-up menus, arranging minimised windows, print and preview,
// the DMF catalogue commands and the tool panel's switch.
#include "app/MainMapDrawUtil.h"
#include "app/RealMapWindowsTest.h"
#include "app/mainwindow/MainFormAdapter.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "common/DialogScripts.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "platform/Shell.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QUrl>

namespace {

// Looks the action up by its object name and runs it the way a menu item would. The assertion
// returns only from this helper, so after an unknown name the calling test still goes on to its
// own checks.
void Trigger(TFormMain& Form, const char* Name)
{
    QAction* action = Form.Action(QString::fromLatin1(Name));
    ASSERT_NE(action, nullptr) << Name;
    // QAction::trigger does nothing on a disabled action, so enabling it first makes sure the
    // command itself is reached and its own guards decide.
    action->setEnabled(true);
    action->trigger();
}

// Records the addresses the desktop is asked to open, for the schemes given, instead of opening them.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    explicit OpenedUrls(QStringList Schemes) : Schemes_(std::move(Schemes))
    {
        // Qt calls the handler by the method name in this string, so Open has to stay a slot
        // taking one QUrl. Renaming it would still compile, but nothing would be recorded.
        for (const QString& scheme : Schemes_)
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~OpenedUrls() override
    {
        // URL handlers belong to the whole process, so exactly the schemes taken in the
        // constructor are given back here.
        for (const QString& scheme : Schemes_)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& Url) { Urls << Url; }

private:
    QStringList Schemes_;
};

// Records the shell's failure boxes.
QStringList ShellErrors;
struct ShellErrorScope {
    // The member initialiser runs before the constructor body, so the recorder is already
    // installed when the list is cleared. Saved keeps the box that was there before, for the
    // destructor to put back.
    ShellErrorBox Saved = InstallShellErrorBox([](const QString& Caption, const QString& Text) {
        // Caption and text are joined by a bar so that one string comparison covers both, as with
        // the prefix "Запуск|" in the help test.
        ShellErrors << Caption + QLatin1Char('|') + Text;
    });
    ShellErrorScope() { ShellErrors.clear(); }
    ~ShellErrorScope() { InstallShellErrorBox(Saved); }
};

// A script that writes its argument count and arguments, one per line, to Record when it runs.
QString RecordingScript(const QString& Script, const QString& Record)
{
    // The lines go to a ".part" file that is renamed at the end, so a test polling for Record
    // finds it complete as soon as it exists. Without arguments the loop body is never run and the
    // file holds just "0" and a line break. The path stands between single quotes in the shell
    // text, so it must not contain one itself.
    testsupport::writeBytes(Script,
                            QStringLiteral("#!/bin/sh\n"
                                           "printf '%s\\n' \"$#\" > '%1.part'\n"
                                           "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1.part'; done\n"
                                           "mv '%1.part' '%1'\n")
                                .arg(Record)
                                .toUtf8());
    // A freshly written file is normally not executable; without the owner's execute bit the
    // script could not be started as a program.
    QFile::setPermissions(Script, QFile::permissions(Script) | QFileDevice::ExeOwner);
    return Script;
}

class MainCommandsGeneral : public RealMapWindows {
protected:
    void SetUp() override
    {
        RealMapWindows::SetUp();
        Plots = Scratch.file(QStringLiteral("shared/plots.tab"));
        // The "shared" subfolder has to exist before the table's files are written into it.
        QDir().mkpath(QFileInfo(Plots).path());
        mainmaptest::MakeSquareTable(Plots, 0, 0, 100, 0x0000FF);
    }
    // Writes straight to the settings file. Tests call this while a main window is open and expect
    // the next trigger to follow the new value.
    void SetInterface(const char* Key, const QString& Value)
    {
        IniWriteString(GlobalVar.Settings.IniFile, QStringLiteral("INTERFACE"), QString::fromLatin1(Key),
                       Value);
    }
    // Returns the last map window in the list after opening, or null when there is none, so
    // callers assert on the result before using it.
    TFormMainMap* OpenPlots(TFormMain& Form)
    {
        Form.OpenFiles({Plots}, nullptr, 1, false);
        const QList<TFormMainMap*> maps = Form.MapForms();
        return maps.isEmpty() ? nullptr : maps.last();
    }
    drawtest::SettingsScope Settings;
    TMainWindowHooksScope MainHooks;
    QString Plots;
};

} // namespace

TEST_F(MainCommandsGeneral, HelpAndTheWebPageAreOpenedAsDocumentsAndOnlyByTheirOwnSchemes)
{
    // Both recorders are declared before the form, so they are destroyed after it and cover its
    // whole life.
    ShellErrorScope shellErrors;
    OpenedUrls opened({QStringLiteral("file"), QStringLiteral("https"), QStringLiteral("http")});
    TFormMain form;

    // No manual in the program folder: the shell's failure box, nothing opened.
    Trigger(form, "ACT_HELP");
    EXPECT_TRUE(opened.Urls.isEmpty());
    ASSERT_EQ(ShellErrors.size(), 1);
    EXPECT_TRUE(ShellErrors[0].startsWith(QStringLiteral("Запуск|"))) << ShellErrors[0].toStdString();
    // The manual appears only now, with the same form still open: the command has to look for the
    // file at each trigger, not once at start.
    const QString manual = MakeFile(QStringLiteral("Руководство пользователя.doc"));
    Trigger(form, "ACT_HELP");
    ASSERT_EQ(opened.Urls.size(), 1);
    EXPECT_EQ(opened.Urls[0], QUrl::fromLocalFile(manual));

    // The web page: by default the README beside the program, else the address of the setting.
    opened.Urls.clear();
    const QString readme = MakeFile(QStringLiteral("README.md"));
    Trigger(form, "ACT_URL");
    // The first trigger ran with no HomePage written by this test and gave the README; the second
    // has to give this address, with its query part "?a=1" intact.
    SetInterface("HomePage", QStringLiteral("https://kadastr.example.org/help?a=1"));
    Trigger(form, "ACT_URL");
    EXPECT_EQ(opened.Urls, (QList<QUrl>{QUrl::fromLocalFile(readme),
                                        QUrl(QStringLiteral("https://kadastr.example.org/help?a=1"))}));

    // Any other scheme, or no address at all, is refused with the program's own words.
    opened.Urls.clear();
    // Three pages have schemes outside file, http and https, and "::" gives no usable address.
    const struct {
        const char* Page;
    } refused[] = {{"javascript:alert(1)"}, {"ftp://example.org/x"}, {"smb://host/share/x.doc"}, {"::"}};
    for (const auto& page : refused) {
        SCOPED_TRACE(page.Page);
        // Emptied in each round, so that the single warning expected below belongs to this page
        // alone.
        Messages.Shown.clear();
        SetInterface("HomePage", QString::fromLatin1(page.Page));
        Trigger(form, "ACT_URL");
        // The recorder knows only the three schemes it was given, so an opened ftp page would not
        // show up here; the warning checked next completes the proof of refusal.
        EXPECT_TRUE(opened.Urls.isEmpty());
        const QList<platform::ShownMessage> warnings = Messages.OfKind(platform::MessageKind::Warning);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0].Text, QStringLiteral("Неверный адрес страницы программы: ") + page.Page);
    }
}

TEST_F(MainCommandsGeneral, TheCalculatorOfTheSettingIsStartedWithoutArguments)
{
    const QString record = Scratch.file(QStringLiteral("calc.txt"));
    // The script's name has a space in it on purpose: a command line split at spaces would look
    // for a program called "my" instead.
    SetInterface("Calculator", RecordingScript(Scratch.file(QStringLiteral("my calc.sh")), record));
    TFormMain form;
    Trigger(form, "ACT_CALC");
    // The calculator is a separate process and runs on its own time, so the test waits for its
    // record to appear.
    ASSERT_TRUE(drawtest::WaitUntil([&] { return QFile::exists(record); }));
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("0\n"));
    EXPECT_TRUE(Messages.Shown.isEmpty());

    // A program that is not there: said so, nothing else started.
    const QString missing = Scratch.file(QStringLiteral("no such calc"));
    SetInterface("Calculator", missing);
    Trigger(form, "ACT_CALC");
    // The list of messages was empty before this trigger, so the one warning comes from the
    // missing program. Its text has to quote the whole path, spaces included.
    const QList<platform::ShownMessage> warnings = Messages.OfKind(platform::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].Text, QStringLiteral("Невозможно запустить программу \"%1\".").arg(missing));
}

TEST_F(MainCommandsGeneral, StatusBarButtonsOpenTheirMenusAndTheScaleButtonChoosesTheZoomTool)
{
    TFormMain form;
    form.resize(1000, 700);
    form.show();
    auto* point = form.findChild<QMenu*>(QStringLiteral("PopupMenuMapPoint"));
    auto* layers = form.findChild<QMenu*>(QStringLiteral("PopupMenuMapLayers"));
    auto* select = form.findChild<QMenu*>(QStringLiteral("PopupMenuMapSelect"));
    ASSERT_TRUE(point && layers && select);

    // The coordinate menu belongs to a map window: without one it stays closed.
    Trigger(form, "ACT_MAPINFO_XY");
    EXPECT_FALSE(point->isVisible());
    ASSERT_NE(OpenPlots(form), nullptr);
    Trigger(form, "ACT_MAPINFO_XY");
    EXPECT_TRUE(point->isVisible());
    // Each menu is closed before the next command, so no open pop-up is left to hold the mouse and
    // keyboard.
    point->close();

    Trigger(form, "ACT_MAPINFO_EDITABLE");
    EXPECT_TRUE(layers->isVisible());
    layers->close();
    Trigger(form, "ACT_MAPINFO_SELECTABLE");
    EXPECT_TRUE(select->isVisible());
    QStringList names;
    for (QAction* action : select->actions())
        names << action->objectName();
    // Comparing the lists checks the order of the entries as well as their presence.
    EXPECT_EQ(names, (QStringList{QStringLiteral("ACT_SELECT_ALL"), QStringLiteral("ACT_SELECT_NONE"),
                                  QStringLiteral("ACT_SELECT_INVERT"), QStringLiteral("ACT_SELECT_SHOW")}));
    select->close();

    // The scale button runs the scale-and-centre command, which a map window enables.
    ASSERT_TRUE(
        drawtest::WaitUntil([&] { return form.Action(QStringLiteral("ACT_TOOL_ZOOM_TO"))->isEnabled(); }));
    int zoomTool = 0;
    // Counts real emissions of the other action. A disabled action would not emit triggered, which
    // is why the test first waits for it to become enabled.
    QObject::connect(form.Action(QStringLiteral("ACT_TOOL_ZOOM_TO")), &QAction::triggered, &form,
                     [&] { ++zoomTool; });
    testsupport::DialogScripts dialogs;
    // The answer is prepared before the trigger, because a modal dialog would keep trigger() from
    // returning until it is closed.
    dialogs.Then([](QDialog& D) { D.reject(); });
    form.Action(QStringLiteral("ACT_MAPINFO_ZOOM"))->trigger();
    EXPECT_EQ(zoomTool, 1);
    EXPECT_EQ(dialogs.Shown, QStringList{QStringLiteral("FormZoomTo")});
}

TEST_F(MainCommandsGeneral, ArrangeLinesTheMinimisedWindowsUpAlongTheBottom)
{
    TFormMain form;
    form.resize(1000, 700);
    form.show();
    ASSERT_NE(OpenPlots(form), nullptr);
    ASSERT_NE(OpenPlots(form), nullptr);
    ASSERT_NE(OpenPlots(form), nullptr);
    auto* area = form.findChild<QMdiArea*>(QStringLiteral("MdiArea"));
    ASSERT_NE(area, nullptr);
    // Creation order ties the indexes to the order of opening, whichever window is active.
    const QList<QMdiSubWindow*> frames = area->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(frames.size(), 3);
    // The first and the last minimised and scattered; the middle one stays as it is.
    frames[0]->showMinimized();
    frames[2]->showMinimized();
    // The first window is put to the right of the third (300 against 120), so lining them up by
    // their present position would give the opposite order from the one expected below.
    frames[0]->move(300, 40);
    frames[2]->move(120, 200);
    frames[1]->showNormal();
    frames[1]->setGeometry(50, 60, 400, 300);
    // Read back after setGeometry, since a frame may adjust the size it was asked for.
    const QRect middle = frames[1]->geometry();

    Trigger(form, "ACT_WND_ARRANGE");
    const int bottom = area->viewport()->height();
    EXPECT_EQ(frames[0]->geometry().topLeft(), QPoint(0, bottom - frames[0]->height()));
    // The middle window takes up no slot. With a viewport 600 high and minimised frames of 160 by
    // 30, the first lands at (0, 570) and the third at (160, 570).
    EXPECT_EQ(frames[2]->geometry().topLeft(), QPoint(frames[0]->width(), bottom - frames[2]->height()));
    EXPECT_EQ(frames[1]->geometry(), middle);
}

TEST_F(MainCommandsGeneral, PrintAndPreviewReachTheirRoutinesOnlyWithWhatTheyNeed)
{
    QList<QWidget*> previewed;
    int reports = 0;
    TFormMain form;
    // Adds one only when the hook is handed this very form, so a call with another window would
    // leave the count short.
    MainWindowHooks().ShowReports = OnMainForm([&](TFormMain& Main) { reports += &Main == &form; });
    MainWindowHooks().PreviewActiveMap = OnMainForm([&](TFormMain&, QWidget* Child) { previewed << Child; });

    // Without a child the preview routine must not be reached, while printing, tried next, needs
    // no child.
    Trigger(form, "ACT_WND_NEW_PREVIEW");
    EXPECT_TRUE(previewed.isEmpty());
    Trigger(form, "ACT_PRINT");
    EXPECT_EQ(reports, 1);

    TFormMainMap* w = OpenPlots(form);
    ASSERT_NE(w, nullptr);
    Trigger(form, "ACT_WND_NEW_PREVIEW");
    ASSERT_EQ(previewed.size(), 1);
    EXPECT_EQ(MapWindowOf(previewed[0]), w);
}

TEST_F(MainCommandsGeneral, DmfCatalogueCommandsOpenWhatTheirRoutineChose)
{
    TFormMain form;
    // Nothing installed: nothing happens.
    Trigger(form, "ACT_DMF_CATALOG");
    Trigger(form, "ACT_DMF_NEW");
    EXPECT_TRUE(form.MapForms().isEmpty());
    EXPECT_TRUE(Messages.Shown.isEmpty());

    const struct {
        const char* Action;
        // A pointer to the hook member lets one loop install and clear the routine of either
        // command.
        std::function<bool(QStringList&)> TMainWindowHooks::*Routine;
    } commands[] = {{"ACT_DMF_CATALOG", &TMainWindowHooks::SelectDmfCatalogue},
                    {"ACT_DMF_NEW", &TMainWindowHooks::NewDmfCatalogue}};
    int windows = 0;
    for (const auto& command : commands) {
        SCOPED_TRACE(command.Action);
        bool chosen = false;
        MainWindowHooks().*command.Routine = [&](QStringList& Files) {
            // The file is added even when the answer is false, so the test shows that the return
            // value, not the filled list, decides whether anything is opened.
            Files << Plots;
            return chosen;
        };
        // Cancelled: the files it named are not opened.
        Trigger(form, command.Action);
        // Windows stay open between rounds, so the expected count is 0 in the first round and 1 in
        // the second.
        EXPECT_EQ(form.MapForms().size(), windows);
        chosen = true;
        Trigger(form, command.Action);
        ASSERT_EQ(form.MapForms().size(), ++windows);
        EXPECT_NE(form.MapForms().last()->FindRecord(QStringLiteral("plots")), nullptr);
        // The routine refers to the local "chosen", which ends with this round, so the hook is
        // emptied before that.
        MainWindowHooks().*command.Routine = {};
    }
}

TEST_F(MainCommandsGeneral, TheToolPanelComesBackAboveItsSplitter)
{
    TFormMain form;
    form.resize(1000, 700);
    form.show();
    auto* controls = form.findChild<QSplitter*>(QStringLiteral("SplitterControls"));
    ASSERT_NE(controls, nullptr);
    ASSERT_EQ(controls->count(), 2);
    QWidget* panel = controls->widget(0);
    EXPECT_EQ(panel->objectName(), QStringLiteral("PanelToolbars"));
    EXPECT_EQ(controls->widget(1)->objectName(), QStringLiteral("SplitterLayers"));

    QAction* tools = form.Action(QStringLiteral("ACT_PANEL_TOOLS"));
    tools->trigger();
    EXPECT_FALSE(tools->isChecked());
    // isHidden tells whether the panel itself was hidden, independently of the state of its
    // parents.
    EXPECT_TRUE(panel->isHidden());
    // The map area takes the whole height.
    EXPECT_TRUE(drawtest::WaitUntil([&] { return controls->widget(1)->geometry().top() == 0; }));
    tools->trigger();
    EXPECT_TRUE(tools->isChecked());
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(controls->indexOf(panel), 0);
    // Handle 1 lies between widgets 0 and 1. QRect::bottom is the last row inside, so a panel
    // ending at 39, a handle covering 40 to 44 and an area starting at 45 satisfy both
    // comparisons. The layout may settle only after some events, hence the wait.
    EXPECT_TRUE(drawtest::WaitUntil([&] {
        return !controls->handle(1)->isHidden() &&
               panel->geometry().bottom() < controls->handle(1)->geometry().top() + 1 &&
               controls->handle(1)->geometry().bottom() < controls->widget(1)->geometry().top();
    }));
}

#include "MainCommandsGeneralTest.moc"
