// The reports window in the running program: made by the program's start at "Чтение шаблонов,
// стилей и компонент...", shown by "Печать, отчеты", and the print preview of the active map window
// from "Предварительный просмотр", all through the real main window's actions.
#include "PrintTestSupport.h"
#include "TemplateTestSupport.h"
#include "WorkSetFixture.h"

#include "app/mainwindow/MainWindowHooks.h"
#include "app/mainwindow/ProgramMain.h"
#include "app/mapwindow/MapWindowHost.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "common/OfficeTestServer.h"
#include "common/WidgetInput.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormWait.h"
#include "engine/coords/Units.h"
#include "platform/RecordingMessageService.h"
#include "platform/office/OOWriter.h"
#include "templates/InstallTemplates.h"
#include "templates/dialogs/TFormTemplPrintClipSettings.h"
#include "templates/editor/EditorModel.h"
#include "templates/editor/TFormEditor.h"
#include "templates/editor/UndoHistory.h"
#include "templates/host/ReportsHost.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplMap.h"
#include "templates/window/ReportsWindowHost.h"
#include "templates/window/TFormReports.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>
#include <QTreeWidget>
#include <QUuid>

using namespace templtest;

namespace {

// Header's lines followed by one region block on page 1. The square spans 30 to 50 mm from the
// left and from the top, so moving it by 1 mm changes Left from 30 to 31, a value the editor test
// relies on.
QStringList squareTemplate(const QString& Description)
{
    QStringList lines = Header(Description);
    lines << QString() << QStringLiteral("Object = TRegion") << QStringLiteral("Page = 1")
          << QStringLiteral("Left = 30") << QStringLiteral("Top = 30") << QStringLiteral("Width = 20")
          << QStringLiteral("Height = 20") << QStringLiteral("End Object");
    return lines;
}

// The box of the dark pixels of Image inside Area.
QRect darkBox(const QImage& Image, const QRect& Area)
{
    // The box starts null, and uniting a null rectangle with a pixel gives that pixel, so the
    // result grows from the first dark pixel found. With no dark pixel it stays null, and callers
    // check isEmpty() before they use its centre. Area may reach beyond the image, because pixels
    // outside it are skipped. Dark means a grey value below 100 of 255.
    QRect box;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (Image.valid(x, y) && qGray(Image.pixel(x, y)) < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Fixture for tests that run the whole program. A test writes its template files into the scratch
// folder, calls Start(), and then works through Main and the globals FormReports, FormEditor and
// Template, which are usable only between Start() and Program->Finish(). TearDown ends the program
// before the base fixture cleans up.
class ReportsInTheProgram : public WorkSetWindowTest {
protected:
    void SetUp() override
    {
        WorkSetWindowTest::SetUp();
        // Remembered before a test can start the program, and set again in TearDown, so the
        // working folder does not leak from one test into the next.
        SavedFolder = QDir::currentPath();
    }
    void TearDown() override
    {
        // Program is null when the test never started it or has already finished and reset it, as
        // two of the tests do to look at what is left afterwards.
        if (Program)
            Program->Finish();
        Program.reset();
        // Both point to windows of the program that has just ended. They are cleared before the
        // base TearDown runs, so that it does not meet dangling pointers.
        Main = nullptr;
        Window = nullptr;
        QDir::setCurrent(SavedFolder);
        // The program's start installed the reports window's entries: the next test finds its own.
        ReportsHooks() = SavedReportsHooks;
        WorkSetWindowTest::TearDown();
    }
    // The program started with the template routines installed; Main := its main window.
    void Start()
    {
        // Registered before Start() runs, since this is what brings the reports window, the editor
        // and the Template engine into the program's start.
        ProgramMain::AddStartRoutine(&InstallTemplates);
        Program = std::make_unique<ProgramMain>();
        // A failed ASSERT returns from here, so Main is set only once the program has started.
        ASSERT_TRUE(Program->Start(Scratch.file("veldmark"), {}));
        Main = Program->MainWindow();
    }

    // A click on the entry Caption of the reports window's list; false when it has none.
    static bool ChooseTemplate(const QString& Caption)
    {
        // Compares the captions of the top-level entries exactly and takes the first match. The
        // list has to be on screen, so tests trigger the main window's ACT_PRINT before they call
        // this.
        QTreeWidget* list = FormReports->PagesTempl;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == Caption) {
                // visualItemRect gives viewport coordinates, which is why the click goes to the
                // viewport and not to the tree itself. The point lies 10 pixels inside the row's
                // left edge, at half its height, and the choice runs through the same mouse
                // handling as a user's click.
                const QRect r = list->visualItemRect(list->topLevelItem(i));
                testsupport::Click(list->viewport(), QPoint(r.left() + 10, r.center().y()));
                return true;
            }
        return false;
    }

    // The two scopes are declared before Program, so they are constructed earlier and outlive it
    // when the fixture's members are destroyed.
    TMainWindowHooksScope Hooks;
    TMapWindowHooksScope MapHooks;
    // Copied while the fixture object is constructed, thus before SetUp and Start(), so it holds
    // the entries as they were before InstallTemplates replaced them.
    const TReportsHooks SavedReportsHooks = ReportsHooks();
    std::unique_ptr<ProgramMain> Program;
    QString SavedFolder;
};

// Checks the life of the reports window: made hidden by the start with the template list already
// filled, shown by the main window's print action, and destroyed when the program finishes.
TEST_F(ReportsInTheProgram, TheStartMakesTheWindowAndPrintShowsIt)
{
    // The template file has to exist before Start(): the list is expected to hold it before the
    // window has ever been shown.
    QDir().mkpath(Scratch.file("Objs"));
    WriteLines(Scratch.file("Objs/plan.pet"), squareTemplate(QStringLiteral("План участка")));
    Start();
    EXPECT_TRUE(Program->SplashTexts().contains(QStringLiteral("Чтение шаблонов, стилей и компонент...")));
    ASSERT_FALSE(FormReports.isNull());
    EXPECT_EQ(FormReports->parent(), nullptr) << "a window of its own, not an MDI child";
    EXPECT_EQ(WindowKindOf(FormReports), wkReports);
    EXPECT_EQ(FormReports->FReportsHost->MainWindow(), Main);
    ASSERT_EQ(FormReports->PagesTempl->topLevelItemCount(), 1);
    EXPECT_EQ(FormReports->PagesTempl->topLevelItem(0)->text(0), QStringLiteral("План участка"));
    ASSERT_NE(Template, nullptr);
    EXPECT_FALSE(FormReports->isVisible());

    Main->Action("ACT_PRINT")->trigger();
    EXPECT_TRUE(FormReports->isVisible());
    // The window system reports activation through events after show(), so the test waits for it
    // instead of checking at once.
    EXPECT_TRUE(testsupport::WaitUntil([] { return QApplication::activeWindow() == FormReports; }));

    // the window goes with the program, before the main window
    QPointer<TFormReports> reports = FormReports.data();
    Program->Finish();
    Program.reset();
    EXPECT_TRUE(reports.isNull());
    EXPECT_EQ(Template, nullptr);
}

// Follows one map window from the screen to the preview page and on to a printed PDF, measuring at
// both stages that the plot's square sits in the middle of the map object.
TEST_F(ReportsInTheProgram, ThePreviewPutsTheActiveMapWindowOnAPageAtTheMargins)
{
    Start();
    QAction* preview = Main->Action("ACT_WND_NEW_PREVIEW");
    ASSERT_NE(preview, nullptr);
    // no active child: nothing
    preview->trigger();
    EXPECT_FALSE(FormReports->isVisible());
    EXPECT_FALSE(Template->IsLoaded());

    ASSERT_NE(OpenWorkSet({QStringLiteral("dilanka")}), nullptr);
    AddSquarePlot();
    engine::Map& m = Window->Map();
    // The view is centred on the plot, so the square has to appear at the centre of whatever
    // rectangle the map is later drawn into.
    m.ZoomTo(50, 5313405, 5306005); // 50 m across the window
    // The action becomes enabled some time after the map window opens, and triggering a disabled
    // QAction would do nothing.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return preview->isEnabled(); }));
    preview->trigger();
    EXPECT_TRUE(FormReports->isVisible());
    ASSERT_EQ(Template->FObjects.size(), 1u);
    auto* map = dynamic_cast<TTemplMap*>(Template->FObjects.front().get());
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->MapWindow(), nullptr);
    EXPECT_EQ(map->MapWindow()->Window(), Window);
    // The object starts at the template's margins and takes the size the map has on the screen.
    EXPECT_EQ(map->FLeft, Template->FMarginLeft);
    EXPECT_EQ(map->FTop, Template->FMarginTop);
    // Pixels divided by dots per inch give inches, and 25.4 turns these into millimetres: 960
    // pixels at 96 dots per inch are 10 inches, or 254 mm. The result is rounded because the
    // object's sizes are whole millimetres.
    EXPECT_EQ(map->FWidth, RoundHalfEven(m.Width() / ScreenDotsPerInch().x() * 25.4));
    EXPECT_EQ(map->FHeight, RoundHalfEven(m.Height() / ScreenDotsPerInch().y() * 25.4));
    // the square in the middle of the object's picture on the page
    const QImage shown = FormReports->ImagePreview->pixmap().toImage();
    // The object's place in the preview: millimetres become page pixels, which are then scaled by
    // the current zoom. Position and size are converted separately, so each can be rounded by a
    // pixel.
    const QRect object =
        QRect(Template->ZoomValue(MmToPxX(map->FLeft)), Template->ZoomValue(MmToPxY(map->FTop)),
              Template->ZoomValue(MmToPxX(map->FWidth)), Template->ZoomValue(MmToPxY(map->FHeight)));
    // The search area is drawn in by 2 pixels on each side, so that dark pixels at the object's
    // edge do not stretch the box to the whole object.
    const QRect square = darkBox(shown, object.adjusted(2, 2, -2, -2));
    ASSERT_FALSE(square.isEmpty());
    EXPECT_NEAR(square.center().x(), object.center().x(), 3);
    EXPECT_NEAR(square.center().y(), object.center().y(), 3);
    // Guards against a box that covers most of the object, whose centre would match without
    // showing the square.
    EXPECT_LT(square.width(), object.width() / 2);

    // printed from the window at the printer's resolution: the square at the object's place
    const QString pdf = Scratch.file("preview.pdf");
    UsePdfPrinter(*Template, pdf);
    // Without the footer line the sheet carries nothing but the map object.
    Template->FShowCopyrights = false;
    testsupport::DialogScripts dialogs;
    // The answer is queued before the action is triggered, because the print dialog opens inside
    // trigger(), which returns only after the dialog has been answered.
    AnswerPrintDialog(dialogs, QPrinter::AllPages);
    FormReports->Action(QStringLiteral("ACT_PRINT"))->trigger();
    ASSERT_EQ(PdfPages(pdf), 1);
    const QImage paper = PdfPageImage(pdf, 1, 96);
    // The page is rendered at 96 dots per inch, about 3.78 pixels per millimetre, so an object 10
    // mm from the edge starts near pixel 38.
    const double perMm = 96 / 25.4;
    const QRect area(qRound(map->FLeft * perMm), qRound(map->FTop * perMm), qRound(map->FWidth * perMm),
                     qRound(map->FHeight * perMm));
    const QRect printed = darkBox(paper, area.adjusted(2, 2, -2, -2));
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_NEAR(printed.center().x(), area.center().x(), 3);
    EXPECT_NEAR(printed.center().y(), area.center().y(), 3);
    // The preview is scaled by the zoom in percent, and dividing by it gives the width at full
    // size: a square 40 pixels wide at 50 percent should print about 80 pixels wide. The tolerance
    // of 3 pixels takes up the rounding on both sides.
    EXPECT_NEAR(printed.width(), square.width() * 100.0 / Template->Zoom(), 3);
}

// Covers the preview entry when the active child is not a map window: a map object is still put on
// the page, but it is bound to no window.
TEST_F(ReportsInTheProgram, ThePreviewOfAChildThatIsNoMapWindowShowsAMapObjectWithoutWindow)
{
    Start();
    auto* child = new QWidget;
    // The kind is set before the widget becomes an MDI child, so the main window already finds it
    // marked when the child is activated.
    SetWindowKind(child, wkTable);
    Main->MdiArea()->addSubWindow(child)->show();
    // The new subwindow is the last in the list. ActiveChild() is expected to give the widget
    // inside it, not the QMdiSubWindow.
    Main->MdiArea()->setActiveSubWindow(Main->MdiArea()->subWindowList().last());
    ASSERT_EQ(Main->ActiveChild(), child);
    // the command needs an active map window; the entry itself takes any child
    EXPECT_FALSE(Main->Action("ACT_WND_NEW_PREVIEW")->isEnabled());
    // The hook is called directly, because the disabled action would never reach it.
    MainWindowHooks().PreviewActiveMap(*Main, child);
    EXPECT_TRUE(FormReports->isVisible());
    ASSERT_EQ(Template->FObjects.size(), 1u);
    auto* map = dynamic_cast<TTemplMap*>(Template->FObjects.front().get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->MapWindow(), nullptr);
    // An index of -1 goes together with the null MapWindow(): the object refers to no open map
    // window.
    EXPECT_EQ(map->MapWindowIndex(), -1);
}

// Goes from the reports window to the editor and back. Both windows work on the same global
// Template, so a change made in the editor shows in the preview although the file on disk keeps
// its old text.
TEST_F(ReportsInTheProgram, TheEditorEditsTheChosenTemplateAndHandsItBack)
{
    QDir().mkpath(Scratch.file("Objs"));
    WriteLines(Scratch.file("Objs/plan.pet"), squareTemplate(QStringLiteral("План участка")));
    Start();
    ASSERT_FALSE(FormEditor.isNull()) << "made once by the reports window's start";
    EXPECT_FALSE(FormEditor->isVisible());

    Main->Action("ACT_PRINT")->trigger();
    ASSERT_TRUE(FormReports->isVisible());
    QTreeWidgetItem* item = FormReports->PagesTempl->topLevelItem(0);
    const QRect r = FormReports->PagesTempl->visualItemRect(item);
    testsupport::Click(FormReports->PagesTempl->viewport(), QPoint(r.left() + 10, r.center().y()));
    ASSERT_TRUE(Template->IsLoaded());
    ASSERT_EQ(Template->FObjects.size(), 1u);
    // The length of 1 mm in preview pixels. The arrow key below moves the square by exactly this
    // much, so it is the shift expected between the two pictures.
    const int zoomedMm = Template->ZoomValue(MmToPxX(1));
    const QRect page(0, 0, Template->PageWidthPx(true), Template->PageHeightPx(true));
    // Taken before the editor opens, as the position to compare with once the square has been
    // moved.
    const QRect before = darkBox(FormReports->ImagePreview->pixmap().toImage(), page);
    ASSERT_FALSE(before.isEmpty());

    QAction* editor = FormReports->Action(QStringLiteral("ACT_EDITOR"));
    ASSERT_TRUE(editor->isEnabled());
    editor->trigger();
    // The editor takes the place of the reports window, and ACT_EXIT swaps them back.
    EXPECT_TRUE(FormEditor->isVisible());
    EXPECT_FALSE(FormReports->isVisible());
    EXPECT_EQ(FormEditor->TreeObj->topLevelItemCount(), 1);
    // Tab selects the template's one object, and the arrow key then moves the selection by 1 mm,
    // from 30 to 31.
    testsupport::KeyClick(FormEditor->ScrollBox1, Qt::Key_Tab);
    testsupport::KeyClick(FormEditor->ScrollBox1, Qt::Key_Right);
    EXPECT_EQ(Template->FObjects.front()->FLeft, 31);
    FormEditor->Action(QStringLiteral("ACT_EXIT"))->trigger();
    EXPECT_FALSE(FormEditor->isVisible());
    EXPECT_TRUE(FormReports->isVisible());

    // The reports window shows the moved square; the edit lives in the engine until saved.
    const QRect after = darkBox(FormReports->ImagePreview->pixmap().toImage(), page);
    // One pixel of tolerance, because 30 mm and 31 mm are rounded to pixels separately. The top
    // edge must match exactly, as the move was horizontal.
    EXPECT_NEAR(after.left() - before.left(), zoomedMm, 1);
    EXPECT_EQ(after.top(), before.top());
    EXPECT_TRUE(testsupport::readBytes(Scratch.file("Objs/plan.pet")).contains("Left = 30"));

    // "Новый" opens the editor on a new template, whose history is its own.
    FormReports->Action(QStringLiteral("ACT_NEW"))->trigger();
    EXPECT_TRUE(FormEditor->isVisible());
    EXPECT_TRUE(Template->FObjects.empty());
    EXPECT_TRUE(Template->FFileName.isEmpty());
    // The move made in the previous template must not be undoable here, where the moved object no
    // longer exists.
    EXPECT_FALSE(FormEditor->Action(QStringLiteral("ACT_UNDO"))->isEnabled());
    EXPECT_EQ(FormEditor->TreeObj->topLevelItemCount(), 0);

    // The editor goes with the program, and the run's History with it.
    QPointer<TFormEditor> shown = FormEditor.data();
    // The path is put together while the program still runs, so that the same folder can be
    // checked before and after Finish().
    const QString history = GlobalVar.Settings.ObjsDir + QStringLiteral("/History");
    EXPECT_TRUE(QFileInfo::exists(history));
    Program->Finish();
    Program.reset();
    EXPECT_TRUE(shown.isNull());
    EXPECT_FALSE(QFileInfo::exists(history));
}

// The map tools act on a click only inside the selected map object. The zoom, the cursor and the
// number of history files are checked on both sides of its border.
TEST_F(ReportsInTheProgram, TheEditorsMapToolsZoomTheMapObjectOnlyOverIt)
{
    Start();
    ASSERT_NE(OpenWorkSet({QStringLiteral("dilanka")}), nullptr);
    AddSquarePlot();
    Window->Map().ZoomTo(50, 5313405, 5306005);
    QAction* preview = Main->Action("ACT_WND_NEW_PREVIEW");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return preview->isEnabled(); }));
    preview->trigger();
    ASSERT_EQ(Template->FObjects.size(), 1u);
    auto* map = dynamic_cast<TTemplMap*>(Template->FObjects.front().get());
    ASSERT_NE(map, nullptr);
    FormReports->Action(QStringLiteral("ACT_EDITOR"))->trigger();
    ASSERT_TRUE(FormEditor->isVisible());

    // isVisibleTo asks whether the panel would be seen if the editor were shown, so it tells of
    // the panel's own state and not of the window's.
    EXPECT_FALSE(FormEditor->PanelMapToolbar->isVisibleTo(FormEditor));
    testsupport::KeyClick(FormEditor->ScrollBox1, Qt::Key_Tab);
    ASSERT_TRUE(FormEditor->PanelMapToolbar->isVisibleTo(FormEditor)) << "one map object selected";
    // This only picks the tool. The zoom is read after it and must stay the same until a click
    // lands on the object.
    FormEditor->Action(QStringLiteral("ACT_MAP_ZOOMIN"))->trigger();
    const double zoom = map->FZoom;
    const QRect object(Template->ZoomValue(MmToPxX(map->FLeft)), Template->ZoomValue(MmToPxY(map->FTop)),
                       Template->ZoomValue(MmToPxX(map->FWidth)), Template->ZoomValue(MmToPxY(map->FHeight)));
    // Outside the object: the no-drop cursor and nothing happens.
    const QPoint outside = object.bottomRight() + QPoint(20, 20);
    testsupport::MoveTo(FormEditor->ImagePage, outside);
    EXPECT_EQ(FormEditor->ImagePage->cursor().shape(), Qt::ForbiddenCursor);
    testsupport::Click(FormEditor->ImagePage, outside);
    EXPECT_DOUBLE_EQ(map->FZoom, zoom);
    // Over it: the map is zoomed in and the snapshot count stays (map tools take none).
    const QDir history(GlobalVar.Settings.ObjsDir + QStringLiteral("/History"));
    // Counted just before the click, so that snapshots taken by earlier steps do not matter.
    const qsizetype snapshots = history.entryList(QDir::Files).size();
    testsupport::MoveTo(FormEditor->ImagePage, object.center());
    EXPECT_EQ(FormEditor->ImagePage->cursor().shape(), Qt::BitmapCursor);
    testsupport::Click(FormEditor->ImagePage, object.center());
    // One click multiplies the zoom by 0.75, so 100 becomes 75: a smaller value shows a smaller
    // part of the map in more detail.
    EXPECT_DOUBLE_EQ(map->FZoom, zoom * 0.75);
    EXPECT_EQ(history.entryList(QDir::Files).size(), snapshots);
    FormEditor->Action(QStringLiteral("ACT_EXIT"))->trigger();
    EXPECT_TRUE(FormReports->isVisible());
}

// Saving under a new name must write a loadable file, rename the template and select it in the
// reports window's list. The second half prints a page that does not fit the sheet and cancels at
// the question about tiling.
TEST_F(ReportsInTheProgram, TheEditorSavesUnderANewNameAndTheReportsWindowListsIt)
{
    QDir().mkpath(Scratch.file("Objs"));
    WriteLines(Scratch.file("Objs/plan.pet"), squareTemplate(QStringLiteral("План участка")));
    QStringList wide = squareTemplate(QStringLiteral("Широкий"));
    // Overwrites two of Header's lines by position, so it depends on the order in which Header
    // returns them. A change there must be carried over here.
    wide[2] = QStringLiteral("PageWidth = 420");
    wide[3] = QStringLiteral("PageHeight = 297");
    WriteLines(Scratch.file("Objs/wide.pet"), wide);
    Start();
    platform::RecordingMessageService messages;
    Main->Action("ACT_PRINT")->trigger();
    ASSERT_TRUE(FormReports->isVisible());
    ASSERT_TRUE(ChooseTemplate(QStringLiteral("План участка")));
    FormReports->Action(QStringLiteral("ACT_EDITOR"))->trigger();
    ASSERT_TRUE(FormEditor->isVisible());

    // The new name is queued before the action asks for it. It serves both as the description and,
    // with ".pet" added, as the file name.
    messages.AnswerText(QStringLiteral("План копия"));
    FormEditor->Action(QStringLiteral("ACT_TEMPL_SAVEAS"))->trigger();
    const QString saved = Scratch.file("Objs/План копия.pet");
    ASSERT_TRUE(QFile::exists(saved));
    // A separate engine reads the file back, so the checks see what was written to disk and not
    // what the editor holds in memory.
    TTemplate check;
    ASSERT_TRUE(check.LoadFromFile(QStringLiteral("План копия.pet")));
    EXPECT_EQ(check.FDescription, QStringLiteral("План копия"));
    EXPECT_EQ(check.FObjects.size(), 1u);
    QTreeWidgetItem* current = FormReports->PagesTempl->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("План копия"));

    // "Параметры шаблона" opens the settings of that template.
    testsupport::DialogScripts dialogs;
    // The script closes the dialog by rejecting it, so the settings stay as they are. Pending()
    // reaching 0 afterwards proves that the dialog really opened and the checks inside ran.
    dialogs.Then([](QDialog& D) {
        EXPECT_EQ(D.windowTitle(), QStringLiteral("Настройка свойств шаблона"));
        EXPECT_EQ(D.findChild<QLineEdit*>(QStringLiteral("EDesc"))->text(), QStringLiteral("План копия"));
        D.reject();
    });
    FormEditor->Action(QStringLiteral("ACT_TEMPL_SETT"))->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    FormEditor->Action(QStringLiteral("ACT_EXIT"))->trigger();

    // A page wider than the sheet asks how to print it in pieces; Cancel prints nothing.
    ASSERT_TRUE(ChooseTemplate(QStringLiteral("Широкий")));
    const QString pdf = Scratch.file("wide.pdf");
    UsePdfPrinter(*Template, pdf);
    Template->FShowCopyrights = false;
    // Two answers are queued in the order the dialogs appear: the print dialog first, then the
    // tiling settings.
    AnswerPrintDialog(dialogs, QPrinter::AllPages);
    dialogs.Then([](QDialog& D) {
        // The cast to a reference throws if some other dialog appears, so a wrong order cannot
        // pass unnoticed.
        auto& tiling = dynamic_cast<TFormTemplPrintClipSettings&>(D);
        EXPECT_EQ(tiling.LabelInfoAll->text(), QStringLiteral("Всего страниц: 3 на 1"));
        D.reject();
    });
    FormReports->Action(QStringLiteral("ACT_PRINT"))->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(QFile::exists(pdf));
}

// A template with an unreadable block still opens with the objects that could be read, and the
// user is told which lines were skipped. Saving it would drop those lines for good, so the editor
// must ask before it overwrites the file.
TEST_F(ReportsInTheProgram, ADamagedTemplateOpensWithWhatWasLeftOutAndIsSavedOverOnlyWithConsent)
{
    QDir().mkpath(Scratch.file("Objs"));
    // Two squares, the second one's "Object" line damaged.
    QStringList lines = squareTemplate(QStringLiteral("План участка"));
    // Everything from the first "Object" line to the end, that is the seven lines of the square's
    // block.
    const QStringList square = lines.mid(lines.indexOf(QStringLiteral("Object = TRegion")));
    lines << QString() << square;
    // The replacement looks the same on screen but has a different character in "Object", so it
    // must be copied and not retyped. lastIndexOf picks the second block and leaves the first
    // readable.
    lines[lines.lastIndexOf(QStringLiteral("Object = TRegion"))] = QStringLiteral("Objeсt = TRegion");
    WriteLines(Scratch.file("Objs/plan.pet"), lines);
    const QByteArray damaged = testsupport::readBytes(Scratch.file("Objs/plan.pet"));
    Start();
    platform::RecordingMessageService messages;
    Main->Action("ACT_PRINT")->trigger();
    ASSERT_TRUE(ChooseTemplate(QStringLiteral("План участка")));
    ASSERT_TRUE(Template->IsLoaded());
    EXPECT_EQ(Template->FObjects.size(), 1u);
    const int first = int(lines.indexOf(QStringLiteral("Objeсt = TRegion"))) + 1;
    EXPECT_EQ(messages.TextsOfKind(platform::MessageKind::Warning),
              QStringList{QStringLiteral("Файл шаблона \"plan.pet\" поврежден, прочитан не полностью:\r"
                                         "строки %1-%2 не прочитаны: \"Objeсt = TRegion\"")
                              .arg(first)
                              .arg(first + 6)});

    // "Сохранить" in the editor asks first; Cancel keeps the file as it was.
    FormReports->Action(QStringLiteral("ACT_EDITOR"))->trigger();
    ASSERT_TRUE(FormEditor->isVisible());
    // Drops the warning given on loading, so that the count below covers the save alone.
    messages.Clear();
    // No answer is queued here, and the recording service's reply then counts as a refusal.
    FormEditor->Action(QStringLiteral("ACT_TEMPL_SAVE"))->trigger();
    ASSERT_EQ(messages.Shown.size(), 1) << "the question alone, no error after it";
    EXPECT_TRUE(messages.Shown[0].Text.endsWith(QStringLiteral("Перезаписать файл?")));
    EXPECT_EQ(testsupport::readBytes(Scratch.file("Objs/plan.pet")), damaged);

    messages.Answer(platform::MessageButton::Yes);
    FormEditor->Action(QStringLiteral("ACT_TEMPL_SAVE"))->trigger();
    EXPECT_NE(testsupport::readBytes(Scratch.file("Objs/plan.pet")), damaged);
    TTemplate check;
    ASSERT_TRUE(check.LoadFromFile(QStringLiteral("plan.pet")));
    // The file written after consent loads without messages and holds one object: the unread block
    // has gone from it.
    EXPECT_TRUE(check.FLoadMessages.isEmpty());
    EXPECT_EQ(check.FObjects.size(), 1u);
    FormEditor->Action(QStringLiteral("ACT_EXIT"))->trigger();
}

// A standard scale changes the zoom of the map object. One reset action brings back both the zoom
// and the size it had when it was made from the map window.
TEST_F(ReportsInTheProgram, TheStandardScalesAndTheWindowSizeOfTheSelectedMapObject)
{
    Start();
    ASSERT_NE(OpenWorkSet({QStringLiteral("dilanka")}), nullptr);
    AddSquarePlot();
    Window->Map().ZoomTo(50, 5313405, 5306005);
    QAction* preview = Main->Action("ACT_WND_NEW_PREVIEW");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return preview->isEnabled(); }));
    preview->trigger();
    ASSERT_EQ(Template->FObjects.size(), 1u);
    auto* map = dynamic_cast<TTemplMap*>(Template->FObjects.front().get());
    ASSERT_NE(map, nullptr);
    FormReports->Action(QStringLiteral("ACT_EDITOR"))->trigger();
    testsupport::KeyClick(FormEditor->ScrollBox1, Qt::Key_Tab);
    ASSERT_TRUE(FormEditor->PanelMapToolbar->isVisibleTo(FormEditor));
    // The values taken over from the map window, kept to compare with after the reset.
    const double windowZoom = map->FZoom;
    const int width = map->FWidth;

    FormEditor->Action(QStringLiteral("ACT_MAP_ZOOM_STANDART"))->trigger();
    ASSERT_TRUE(FormEditor->PopupMenuMapStandartZoom->isVisible());
    FormEditor->PopupMenuMapStandartZoom->actions()[2]->trigger(); // 1:2000
    // Triggering an entry from code does not close the menu as a click would, so it is hidden by
    // hand.
    FormEditor->PopupMenuMapStandartZoom->hide();
    // At 1:2000 one centimetre on paper stands for 2000 cm, which is 20 m. The zoom is kept in the
    // object's own unit, so the 20 m are converted before comparing.
    EXPECT_DOUBLE_EQ(map->FZoom, engine::ConvertDistance(engine::unit::Meter, map->FZoomUnit, 20));
    EXPECT_NE(map->FZoom, windowZoom);
    // The window's own view again, and its size.
    map->FWidth = width / 2;
    FormEditor->Action(QStringLiteral("ACT_MAP_RESET_SIZE"))->trigger();
    EXPECT_DOUBLE_EQ(map->FZoom, windowZoom);
    EXPECT_EQ(map->FWidth, width);
    FormEditor->Action(QStringLiteral("ACT_EXIT"))->trigger();
}

// "В Word" of the reports window and its " (DOT)" entry, in the running program with the tests'
// office: the export leaves one new document whose frames hold the template's evaluated texts, and
// the attached Word template opens as a new document with its input fields emptied.
TEST_F(ReportsInTheProgram, InWordExportsTheChosenTemplateAndTheDotEntryOpensItsWordTemplateFilled)
{
    testsupport::OfficeTestScope office;
    // The tests' office is shared: our documents are told apart by a mark of this run.
    const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(Scratch.file("Objs"));
    QStringList lines = Header(QStringLiteral("Отчет"));
    lines.replaceInStrings(QStringLiteral("NumPages = 1"), QStringLiteral("NumPages = 2"));
    const auto text = [&lines](int Page, int Top, const QString& Text) {
        lines << QStringLiteral("Object = TText") << QStringLiteral("Page = %1").arg(Page)
              << QStringLiteral("Left = 30") << QStringLiteral("Top = %1").arg(Top)
              << QStringLiteral("Width = 120") << QStringLiteral("Height = 10")
              << QStringLiteral("Align = Слева") << QStringLiteral("Text = ") + Text
              << QStringLiteral("End Object");
    };
    // Only the first text carries the mark, so the export is recognised by its first frame. On
    // page 1 of 2 the bracketed fields become "Лист 1 из 2".
    text(1, 40, QStringLiteral("Лист [СТР] из [СТР_ВСЕГО] ") + mark);
    text(2, 60, QStringLiteral("Лист [СТР] из [СТР_ВСЕГО]"));
    WriteLines(Scratch.file("Objs/report.pet"), lines);

    // The attached Word template: two input fields and a frame carrying the mark, stored by the
    // office (in its own format under the ".dot" name: it reads a file by its content).
    const QString flat = Scratch.file("report.fodt");
    // A flat OpenDocument file is a single XML text, so the test can write it without an archive.
    // The mark becomes the name of the frame, by which the opened document is found later, and
    // both input fields start with old contents that must disappear.
    ASSERT_TRUE(testsupport::writeBytes(
        flat,
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
            "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\" "
            "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
            "<text:p>Владелец <text:text-input text:description=\"Поле 1\">старое</text:text-input> и "
            "<text:text-input text:description=\"Поле 2\">прежнее</text:text-input>"
            "<draw:frame draw:name=\"%1\" text:anchor-type=\"paragraph\" svg:width=\"20mm\" "
            "svg:height=\"10mm\"><draw:text-box><text:p>метка</text:p></draw:text-box></draw:frame>"
            "</text:p></office:text></office:body></office:document>\n")
            .arg(mark)
            .toUtf8()));
    const QString stored = Scratch.file("Objs/report.odt");
    // The office opens the flat file and saves it in its own format. Closing the document inside
    // the job leaves no extra one open, and the file can then be renamed.
    StartDocumentJob(
        flat,
        [&](TOOWriter& W, TMessages&) {
            W.SaveAs(stored, QStringLiteral("Writer"));
            W.CloseDocument();
        },
        QStringLiteral("Выполнено."));
    // Done before Start(), so that the list can offer the " (DOT)" entry next to report.pet, which
    // has the same base name.
    ASSERT_TRUE(QFile::rename(stored, Scratch.file("Objs/report.dot")));

    Start();
    platform::RecordingMessageService messages;
    Main->Action("ACT_PRINT")->trigger();
    ASSERT_TRUE(FormReports->isVisible());
    ASSERT_TRUE(ChooseTemplate(QStringLiteral("Отчет")));
    ASSERT_TRUE(Template->IsLoaded());

    // "В Word": asked first; Cancel exports nothing.
    QAction* toWord = FormReports->Action(QStringLiteral("ACT_EXPORT_TO_MSWORD"));
    ASSERT_TRUE(toWord->isEnabled());
    // Returns the whole text of the named frame by stretching the cursor's selection to the end. A
    // missing frame counts as empty text, so the search can try documents that have nothing to do
    // with this test.
    const auto frameText = [](TOOWriter& W, const QString& Name) {
        try {
            TOOModelCursor& c = W.GetTextFrames().GetByName(Name).GetCursor();
            c.GotoEnd(true);
            return c.GetText();
        } catch (...) {
            return QString(); // no such frame in this document
        }
    };
    // Looks through the unsaved documents for the one whose first frame holds the mark. On success
    // W stays on that document, so the caller can read its other frames and close it.
    const auto exported = [&](TOOWriter& W) {
        W.Connect(true);
        return W.IsConnected() &&
               W.FindUntitledDocument([&] { return frameText(W, "TextFrame1").contains(mark); });
    };
    messages.Answer(platform::MessageButton::Cancel);
    toWord->trigger();
    EXPECT_EQ(messages.TextsOfKind(platform::MessageKind::Question),
              QStringList{QStringLiteral("Начать экспорт документа в Word?")});
    {
        TOOWriter none;
        EXPECT_FALSE(exported(none));
    }
    messages.Clear();
    messages.Answer(platform::MessageButton::Ok);
    toWord->trigger();
    EXPECT_TRUE(messages.TextsOfKind(platform::MessageKind::Error).isEmpty())
        << messages.TextsOfKind(platform::MessageKind::Error).join(QLatin1Char('|')).toStdString();
    TOOWriter w;
    ASSERT_TRUE(exported(w)) << "one new document holds the template's frames";
    EXPECT_EQ(frameText(w, "TextFrame1"), QStringLiteral("Лист 1 из 2 ") + mark);
    EXPECT_EQ(frameText(w, "TextFrame2"), QStringLiteral("Лист 2 из 2"));
    EXPECT_TRUE(frameText(w, "TextFrame3").isEmpty()) << "two objects, two frames";
    // Closed first, so that the search below could only succeed if the export had made a second
    // document.
    w.CloseDocument();
    {
        TOOWriter again;
        EXPECT_FALSE(exported(again)) << "the export made exactly one document";
    }

    // The " (DOT)" entry: a new document from the Word template with its fields emptied; the
    // template file itself stays as it was.
    const QByteArray dotBytes = testsupport::readBytes(Scratch.file("Objs/report.dot"));
    ASSERT_TRUE(ChooseTemplate(QStringLiteral("Отчет (DOT)")));
    TOOWriter filled;
    filled.Connect(true);
    // The frame named by the mark and still holding its text identifies the new document. The
    // frame comes through unchanged, while the input fields are emptied.
    ASSERT_TRUE(
        filled.FindUntitledDocument([&] { return frameText(filled, mark) == QStringLiteral("метка"); }));
    TOOTextFields& fields = filled.GetTextFields();
    ASSERT_EQ(fields.GetCount(), 2);
    EXPECT_EQ(fields.GetItem(0)->GetContent(), QString());
    EXPECT_EQ(fields.GetItem(1)->GetContent(), QString());
    filled.CloseDocument();
    EXPECT_EQ(testsupport::readBytes(Scratch.file("Objs/report.dot")), dotBytes);
}

namespace {

// The lines of a text object's block on Page at Top.
QStringList textBlock(int Page, int Top, const QString& Text)
{
    return {QStringLiteral("Object = TText"), QStringLiteral("Page = %1").arg(Page),
            QStringLiteral("Left = 30"),      QStringLiteral("Top = %1").arg(Top),
            QStringLiteral("Width = 120"),    QStringLiteral("Height = 10"),
            QStringLiteral("Align = Слева"),  QStringLiteral("Text = ") + Text,
            QStringLiteral("End Object")};
}

// A template of Pages pages without the footer line, its objects' blocks after the header.
QStringList pagedTemplate(const QString& Description, int Pages, const QStringList& Blocks)
{
    QStringList lines = Header(Description);
    // Both replacements look for exact text in Header's lines. If Header's wording changes, they
    // replace nothing and report nothing.
    lines.replaceInStrings(QStringLiteral("NumPages = 1"), QStringLiteral("NumPages = %1").arg(Pages));
    // The footer would turn up in the text read from the PDF, which is compared as a whole with a
    // single line.
    lines.replaceInStrings(QStringLiteral("ShowCopyrights = Да"), QStringLiteral("ShowCopyrights = Нет"));
    return lines + Blocks;
}

} // namespace

// "Печать" of the reports window straight after choosing a template, with no page shown but the first:
// every printed page shows its own texts, a text object's and a group's, for all pages and ranges.
TEST_F(ReportsInTheProgram, PrintingGivesEveryPageItsOwnTextsDrawnOrNot)
{
    QDir().mkpath(Scratch.file("Objs"));
    const QString sheet = QStringLiteral("Лист [СТР] из [СТР_ВСЕГО]");
    QStringList blocks = textBlock(1, 40, sheet) + textBlock(2, 60, sheet);
    // The third page's text sits inside a group, so its fields are evaluated through the group and
    // not as an object of the template itself. The group counts as one, which gives three objects
    // in all.
    blocks << QStringLiteral("Object = TGroup") << QStringLiteral("Page = 3");
    blocks += textBlock(3, 80, sheet);
    blocks << QStringLiteral("End Group");
    WriteLines(Scratch.file("Objs/sheets.pet"), pagedTemplate(QStringLiteral("Листы"), 3, blocks));
    Start();
    platform::RecordingMessageService messages;
    Main->Action("ACT_PRINT")->trigger();
    ASSERT_TRUE(ChooseTemplate(QStringLiteral("Листы")));
    ASSERT_TRUE(Template->IsLoaded());
    ASSERT_EQ(Template->FObjects.size(), 3u);
    ASSERT_EQ(Template->CurrentPage(), 1);

    const QString pdf = Scratch.file("sheets.pdf");
    UsePdfPrinter(*Template, pdf);
    // Pages lists the template pages expected in the PDF, in order. From and To matter only for a
    // page range and are 0 when everything is printed.
    const struct {
        const char* What;
        QPrinter::PrintRange Range;
        int From, To;
        QList<int> Pages;
    } cases[] = {
        {"all pages", QPrinter::AllPages, 0, 0, {1, 2, 3}},
        {"pages 2 to 3", QPrinter::PageRange, 2, 3, {2, 3}},
        {"pages 1 to 2", QPrinter::PageRange, 1, 2, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Removes the previous case's output, so that a print that writes nothing cannot pass on
        // an old file.
        QFile::remove(pdf);
        testsupport::DialogScripts dialogs;
        AnswerPrintDialog(dialogs, c.Range, c.From, c.To);
        FormReports->Action(QStringLiteral("ACT_PRINT"))->trigger();
        ASSERT_EQ(PdfPages(pdf), c.Pages.size());
        // Page i + 1 of the PDF is page c.Pages[i] of the template. For the range 2 to 3 the first
        // sheet must read "Лист 2 из 3": the number is the template's own, and the total stays 3
        // although two pages are printed.
        for (int i = 0; i < c.Pages.size(); ++i)
            EXPECT_EQ(PdfText(pdf, i + 1).trimmed().toStdString(),
                      QStringLiteral("Лист %1 из 3").arg(c.Pages[i]).toStdString());
        EXPECT_EQ(Template->CurrentPage(), 1) << "the window shows the page it showed";
    }
    EXPECT_TRUE(messages.Shown.isEmpty()) << messages.Shown.value(0).Text.toStdString();
}

// "Сообщения о несуществующих полях бд" of the editor: while it is on, drawing a template tells of
// each field that an open table lacks, once a run however often the template names it; a table no
// window holds, a field the table has, and the switch off tell nothing.
TEST_F(ReportsInTheProgram, TheDatabaseFieldMessagesTellOfFieldsTheTableLacksOncePerRun)
{
    QDir().mkpath(Scratch.file("Objs"));
    // The first text names the missing field twice and page 2 names it again, which tests the
    // single message within a text and across pages. The second text writes the table's name in
    // capitals and mixes a present field with a missing one. The table "absent" is never opened.
    const QStringList blocks = textBlock(1, 40, QStringLiteral("[БД parcels!owner] и [БД parcels!owner]")) +
                               textBlock(1, 60, QStringLiteral("[БД №=1 PARCELS!name][БД parcels!area]")) +
                               textBlock(2, 40, QStringLiteral("[БД parcels!owner][БД absent!owner]"));
    WriteLines(Scratch.file("Objs/fields.pet"), pagedTemplate(QStringLiteral("Поля"), 2, blocks));
    Start();
    // The table has the one field "name", so "owner" and "area" are the fields it lacks.
    ASSERT_NE(OpenPlainTable(QStringLiteral("parcels"), {QStringLiteral("name")}, QStringLiteral("db")),
              nullptr);
    Add(QStringLiteral("parcels"), Symbol({5313405, 5306005}), {{"name", "Ділянка 1"}});

    platform::RecordingMessageService messages;
    // The order matters in the comparison: "owner" comes from the first object and "area" from the
    // second.
    const QStringList told{QStringLiteral("Поле \"owner\" не найдено в таблице \"parcels\"."),
                           QStringLiteral("Поле \"area\" не найдено в таблице \"parcels\".")};
    const auto shownText = [](int Object) {
        return dynamic_cast<TTemplText*>(Template->FObjects.at(size_t(Object)).get())->GetShownText();
    };
    Main->Action("ACT_PRINT")->trigger();
    // The switch is an action of the editor, which exists from the start, so it can be used while
    // the editor stays hidden.
    QAction* fieldMessages = FormEditor->Action(QStringLiteral("ACT_INVALID_DBFIELDS"));
    ASSERT_FALSE(fieldMessages->isChecked());

    // Off: the template draws the empty texts and says nothing.
    ASSERT_TRUE(ChooseTemplate(QStringLiteral("Поля")));
    ASSERT_TRUE(Template->IsLoaded());
    EXPECT_TRUE(messages.Shown.isEmpty()) << messages.Shown.value(0).Text.toStdString();
    // Both missing fields give empty text, and just the literal " и " between them remains.
    EXPECT_EQ(shownText(0), QStringLiteral(" и "));
    EXPECT_EQ(shownText(1), QStringLiteral("Ділянка 1"));

    // On: each pair once in the drawing, and once more in the next one.
    fieldMessages->trigger();
    ASSERT_TRUE(fieldMessages->isChecked());
    // Choosing the same template again draws it anew. The second pass shows that the pairs already
    // told are forgotten between runs.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        messages.Clear();
        ASSERT_TRUE(ChooseTemplate(QStringLiteral("Поля")));
        EXPECT_EQ(messages.TextsOfKind(platform::MessageKind::Warning), told);
        // The total equals the number of warnings, so no message of another kind was shown.
        EXPECT_EQ(messages.Shown.size(), told.size());
        EXPECT_EQ(shownText(0), QStringLiteral(" и "));
    }

    // A print job is one run: its pages and the drawing after it tell of each pair once.
    messages.Clear();
    const QString pdf = Scratch.file("fields.pdf");
    UsePdfPrinter(*Template, pdf);
    {
        testsupport::DialogScripts dialogs;
        AnswerPrintDialog(dialogs, QPrinter::AllPages);
        FormReports->Action(QStringLiteral("ACT_PRINT"))->trigger();
    }
    EXPECT_EQ(PdfPages(pdf), 2);
    // "owner" appears on both printed pages and in the redraw that follows, yet is told once, so
    // the list of told pairs has to last for the whole job.
    EXPECT_EQ(messages.TextsOfKind(platform::MessageKind::Warning), told);

    // Off again: silent.
    fieldMessages->trigger();
    ASSERT_FALSE(fieldMessages->isChecked());
    messages.Clear();
    ASSERT_TRUE(ChooseTemplate(QStringLiteral("Поля")));
    EXPECT_TRUE(messages.Shown.isEmpty()) << messages.Shown.value(0).Text.toStdString();
    EXPECT_EQ(shownText(0), QStringLiteral(" и "));
}
