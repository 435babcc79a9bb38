// The template editor window under the offscreen platform: mouse and keys on the page picture reach
// the editing model, the object tree with its level commands and drops, undo and redo through their
// commands (the box of a snapshot that is gone), the object tool bar of a fresh installation, and the
// History and Temp folders gone with the window.
#include "TemplateTestSupport.h"

#include "common/DialogScripts.h"
#include "common/WidgetInput.h"
#include "core/gui/TFormDialog.h"
#include "platform/RecordingMessageService.h"
#include "templates/editor/EditorModel.h"
#include "templates/editor/TFormEditor.h"
#include "templates/editor/UndoHistory.h"
#include "templates/model/TTemplate.h"
#include "templates/window/TFormReports.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

using namespace templtest;
using platform::MessageKind;

namespace {

constexpr int PxPerMm = 4;

// The file format gives left, top, width and height, while GetBounds() returns edges: a block of
// 20, 20, 40, 30 is read as {20, 20, 60, 50}. The empty first string separates the block from what
// precedes it.
QStringList rectBlock(int Page, int Left, int Top, int Width, int Height)
{
    return {QString(),
            QStringLiteral("Object = TRect"),
            QStringLiteral("Page = %1").arg(Page),
            QStringLiteral("Left = %1").arg(Left),
            QStringLiteral("Top = %1").arg(Top),
            QStringLiteral("Width = %1").arg(Width),
            QStringLiteral("Height = %1").arg(Height),
            QStringLiteral("End Object")};
}

} // namespace

class EditorWindow : public ::testing::Test {
protected:
    ObjsScope Objs;
    UnitsScope Units{double(PxPerMm)};
    platform::RecordingMessageService Messages;
    // Installed before the template and the window exist, so messages from loading and from the
    // window's construction are recorded rather than shown.
    platform::ScopedMessageService MessagesScope{&Messages};
    TTemplate T;
    std::unique_ptr<TFormEditor> E;

    void SetUp() override
    {
        // Three rectangles on page 1 (the third partly over the first), one on page 2.
        QStringList lines = Header();
        // The lines are replaced by position, so these indexes depend on the order in which
        // Header() lists its settings.
        lines[2] = QStringLiteral("PageWidth = 180");
        lines[3] = QStringLiteral("PageHeight = 180");
        lines[8] = QStringLiteral("NumPages = 2");
        // The order of the blocks is the order of the objects, and Obj() counts the same way: 0, 1
        // and 3 are on page 1, and 2 is on page 2.
        lines << rectBlock(1, 20, 20, 40, 30) << rectBlock(1, 80, 20, 30, 30) << rectBlock(2, 20, 20, 40, 30)
              << rectBlock(1, 40, 40, 30, 30);
        WriteLines(Objs.Objs(QStringLiteral("plan.pet")), lines);
        // The object classes are loaded before the file, whose blocks name one of them.
        T.LoadStandardObjects();
        T.LoadObjectLibrary();
        ASSERT_TRUE(T.LoadFromFile(QStringLiteral("plan.pet")));
        T.FFileName = QStringLiteral("plan.pet");
        T.SetCurrentPage(1);
        E = std::make_unique<TFormEditor>(T, nullptr);
        E->resize(900, 700);
        // Showing the editor also takes the first snapshot, the one an undo of the first edit goes
        // back to.
        E->ShowEditor();
    }
    // The window works on the template by reference, so it is closed while the template, the
    // folders and the message service are still there.
    void TearDown() override { E.reset(); }

    TTemplCustomObject* Obj(int Index) const { return T.FObjects[Index].get(); }
    QPoint Px(int X, int Y) const
    {
        // The product is formed before the division, as Zoom() / 100 alone would give 0 in whole
        // numbers for a zoom under 100.
        return QPoint(X * PxPerMm * T.Zoom() / 100, Y * PxPerMm * T.Zoom() / 100);
    }
    // The events go to the page picture itself, so the points are its own pixels. The second move
    // carries the left button, which marks it as a drag rather than a hover.
    void Drag(const QPoint& From, const QPoint& To)
    {
        testsupport::MoveTo(E->ImagePage, From);
        testsupport::Press(E->ImagePage, From);
        testsupport::MoveTo(E->ImagePage, To, Qt::LeftButton);
        testsupport::Release(E->ImagePage, To);
    }
    QByteArray State()
    {
        EXPECT_TRUE(T.SaveToFile(QStringLiteral("state.pet"), false));
        return testsupport::readBytes(Objs.Objs(QStringLiteral("state.pet")));
    }
    // Reads the top-level nodes from top to bottom, one for each object of the current page.
    QStringList TreeTexts() const
    {
        QStringList texts;
        for (int i = 0; i < E->TreeObj->topLevelItemCount(); ++i)
            texts << E->TreeObj->topLevelItem(i)->text(0);
        return texts;
    }
};

TEST_F(EditorWindow, MouseAndKeysOnThePageEditTheTemplate)
{
    // A drag on the right edge resizes, inside moves.
    Drag(Px(60, 35), Px(70, 35));
    // The drag of 10 mm took the right edge from 60 to 70 and left the other three in place.
    EXPECT_EQ(Obj(0)->GetBounds(), (TRect{20, 20, 70, 50}));
    // (30, 30) lies in the first rectangle and outside the fourth, which begins at 40, so the
    // overlap does not matter here.
    Drag(Px(30, 30), Px(35, 30));
    EXPECT_EQ(Obj(0)->GetBounds(), (TRect{25, 20, 75, 50}));
    EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{Obj(0)});

    // Keys go to the scroll area, not to the picture, and each arrow press moves the selection by
    // 1 mm.
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_Right);
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_Down);
    EXPECT_EQ(Obj(0)->GetBounds(), (TRect{26, 21, 76, 51}));

    testsupport::KeyClick(E->ScrollBox1, Qt::Key_Tab);
    EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{Obj(1)});
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_Tab);
    EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{Obj(3)}) << "the object of page 2 is skipped";
    // Ctrl+A takes the objects of the current page, so Obj(2) is missing from the result.
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(E->Model().FSelection, (QList<TTemplCustomObject*>{Obj(0), Obj(1), Obj(3)}));
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(E->Model().FSelection.isEmpty());

    // The lock: the drag moves nothing, the keys still do.
    E->Action(QStringLiteral("ACT_VIEW_LOCK"))->trigger();
    // The press still selects the object under the lock. That is why the Left key below has
    // something to move.
    Drag(Px(90, 30), Px(100, 40));
    EXPECT_EQ(Obj(1)->GetBounds(), (TRect{80, 20, 110, 50}));
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_Left);
    EXPECT_EQ(Obj(1)->GetBounds(), (TRect{79, 20, 109, 50}));

    // H and M choose the hand and the selection tool.
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_H);
    EXPECT_EQ(E->Model().FMouseMode, emPanCanvas);
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_M);
    EXPECT_EQ(E->Model().FMouseMode, emSelect);
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(EditorWindow, TheTreeShowsThePageAndMovesTheDrawingOrder)
{
    // Three equal captions for four objects: the one on page 2 has no node.
    EXPECT_EQ(TreeTexts(), QStringList(3, QStringLiteral("Прямоугольник")));
    TTemplCustomObject *a = Obj(0), *b = Obj(1), *c = Obj(2), *d = Obj(3);
    const QList<TTemplCustomObject*> start{a, b, c, d};
    QTreeWidget* tree = E->TreeObj;

    tree->setCurrentItem(tree->topLevelItem(0));
    // True means one level up and false one level down. The nodes used here are at the ends, so
    // neither has a neighbour to change places with.
    E->TreeLevel(true);
    tree->setCurrentItem(tree->topLevelItem(2));
    E->TreeLevel(false);
    EXPECT_EQ(T.ObjectList(), start) << "up on the first node and down on the last change nothing";

    // The third node dropped on the first: its object goes to index 0, the others shift by one.
    tree->setCurrentItem(tree->topLevelItem(2));
    QMimeData* data = new QMimeData;
    // This is the data type Qt's item views use for their own drags. The bytes name no node, so
    // the current item set above tells which one is being dropped.
    data->setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray("node"));
    // The rectangle is in viewport coordinates, and the events below are sent to the viewport to
    // match.
    const QPoint onFirst = tree->visualItemRect(tree->topLevelItem(0)).center();
    QDragEnterEvent enter(onFirst, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    // A drop is preceded by an enter and a move, as in a real drag, so that the view has accepted
    // the data and knows the target.
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(onFirst, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &move);
    QDropEvent drop(onFirst, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &drop);
    // The events merely point at the data and do not own it, so it is freed here once the drop has
    // been handled.
    delete data;
    // The third node stands for Obj(3), so the move is from list index 3 to 0, not from 2: node
    // positions and list indexes differ when another page has objects.
    EXPECT_EQ(T.ObjectList(), (QList<TTemplCustomObject*>{d, a, b, c}));
    EXPECT_EQ(E->ObjectOf(tree->currentItem()), d);

    // "На уровень вниз" on the first node now swaps it with the next object of the page.
    tree->setCurrentItem(tree->topLevelItem(0));
    E->TreeLevel(false);
    // d and a change places. The nodes are now a, d, b, which makes the third one b in the click
    // below.
    EXPECT_EQ(T.ObjectList(), (QList<TTemplCustomObject*>{a, d, b, c}));

    // A click on a node selects its object alone.
    testsupport::Click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(2)).center());
    EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{b});
}

TEST_F(EditorWindow, UndoAndRedoThroughTheCommands)
{
    const QByteArray opened = State();
    // One drag and one key press make two entries after the opening, so two undos lead back to it.
    Drag(Px(30, 30), Px(40, 30));
    const QByteArray first = State();
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_Down);
    // Makes sure the key press was a real second edit; otherwise the redo check could not tell the
    // two states apart.
    ASSERT_NE(State(), first);
    EXPECT_TRUE(E->FModified);

    E->Action(QStringLiteral("ACT_UNDO"))->trigger();
    E->Action(QStringLiteral("ACT_UNDO"))->trigger();
    EXPECT_EQ(State(), opened);
    // On the first entry there is nothing to go back to, and the command shows this by being
    // disabled.
    EXPECT_FALSE(E->Action(QStringLiteral("ACT_UNDO"))->isEnabled());
    E->Action(QStringLiteral("ACT_REDO"))->trigger();
    EXPECT_EQ(State(), first);
    // The tree is filled again from the restored objects and still has one node for each object of
    // page 1.
    EXPECT_EQ(E->TreeObj->topLevelItemCount(), 3);

    // The snapshot of the opening deleted behind the editor: the box, and the template stays.
    ASSERT_TRUE(QFile::remove(Objs.Objs(E->History().FUndoList.first().Value)));
    E->Action(QStringLiteral("ACT_UNDO"))->trigger();
    EXPECT_EQ(State(), first);
    // The failed undo raises exactly one error box; the other undos and the redo raised none.
    const QList<platform::ShownMessage> errors = Messages.OfKind(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().Caption, QStringLiteral("Составление отчета"));
}

TEST_F(EditorWindow, TheFoldersOfTheRunGoWithTheEditor)
{
    Drag(Px(30, 30), Px(40, 30));
    const QString history = Objs.Objs(QStringLiteral("History"));
    // One snapshot from showing the editor and one from the drag.
    EXPECT_EQ(QDir(history).entryList(QDir::Files).size(), 2);
    // Closing the window removes both folders. The reset in TearDown() then finds an empty pointer
    // and does nothing.
    E.reset();
    EXPECT_FALSE(QFileInfo::exists(history));
    EXPECT_FALSE(QFileInfo::exists(Objs.Objs(QStringLiteral("Temp"))));
}

TEST_F(EditorWindow, AFreshInstallationGivesTheObjectToolBar)
{
    // The object files come from the source tree, so a class added to or removed from that folder
    // changes the counts and names expected here.
    const QDir shipped(testsupport::sourcePath(QStringLiteral("resources/Objs")));
    const QStringList files = shipped.entryList({QStringLiteral("*.pes")}, QDir::Files);
    ASSERT_EQ(files.size(), 10);
    for (const QString& f : files)
        ASSERT_TRUE(QFile::copy(shipped.filePath(f), Objs.Objs(f)));
    // The classes are read again from the copied files before the bar is rebuilt from them; in the
    // other order the bar would still show the earlier set.
    T.LoadStandardObjects();
    E->RebuildObjectToolbar();
    QStringList shown;
    for (QAction* a : E->ToolBarTools->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << a->text();
    // Two tools, selection and hand, come first, followed by the ten object classes.
    EXPECT_EQ(shown, (QStringList{"Выделение", "Ладошка", "Точка", "Линия", "Прямоугольник", "Область",
                                  "Карта", "Текст", "Файл", "Картинка", "Таблица", "Обменный файл"}));
    for (QAction* a : E->ToolBarTools->actions()) {
        if (a->isVisible() && !a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        }
    }

    // The text tool places a 50 x 50 mm text at a click and gives the selection tool back.
    for (QAction* a : E->ToolBarTools->actions())
        if (a->text() == QStringLiteral("Текст"))
            a->trigger();
    // Stops here if the caption was not found or the tool did not start, since the click below
    // would then be a plain selection.
    ASSERT_EQ(E->Model().FMouseMode, emCreate);
    testsupport::MoveTo(E->ImagePage, Px(100, 120));
    testsupport::Click(E->ImagePage, Px(100, 120));
    // Four objects from the file and the new one, which is last in the list.
    ASSERT_EQ(T.FObjects.size(), 5u);
    EXPECT_EQ(T.FObjects.back()->FClassKey, QStringLiteral("TText"));
    EXPECT_EQ(T.FObjects.back()->GetBounds(), (TRect{100, 120, 150, 170}));
    EXPECT_EQ(E->Model().FMouseMode, emSelect);
    // The first action of the bar is the selection tool: its button has to follow the mode when
    // the text tool ends by itself.
    EXPECT_TRUE(E->ToolBarTools->actions().first()->isChecked());
    // The new text belongs to the current page, so the three nodes become four.
    EXPECT_EQ(E->TreeObj->topLevelItemCount(), 4);
}

TEST_F(EditorWindow, ADoubleClickOnTheToolBarCustomisesItForTheRun)
{
    testsupport::DialogScripts dialogs;
    // The answer is queued before the double click, because the dialog holds up the calling code
    // until it is closed. It removes the first command of the bar and confirms.
    dialogs.Then([](QDialog& D) {
        EXPECT_EQ(D.objectName(), QStringLiteral("CustomizeDlg1"));
        auto* bar = D.findChild<QListWidget*>(QStringLiteral("ListToolBar"));
        ASSERT_NE(bar, nullptr);
        bar->setCurrentRow(0);
        D.findChild<QPushButton*>(QStringLiteral("BRemove"))->click();
        D.findChild<QPushButton*>(QStringLiteral("BOk"))->click();
    });
    const int before = int(E->ActionToolBarMain->actions().size());
    // The point is 2 pixels from the right end of the bar, so that the double click meets the bar
    // and not one of its buttons.
    testsupport::DoubleClick(E->ActionToolBarMain, QPoint(E->ActionToolBarMain->width() - 2, 2));
    // Zero pending scripts proves that the dialog really opened.
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(E->ActionToolBarMain->actions().size(), before - 1);
    EXPECT_FALSE(QFileInfo::exists(Objs.App(QStringLiteral("actions2.dat")))) << "never written";
}

TEST_F(EditorWindow, ZoomPresetsScrollingFocusAndTheMapToolBar)
{
    // A preset sets the zoom and the reports window's scale list without changing its zoom.
    TFormReports reports;
    // The editor gets a plain pointer to a window that lives in this test, so it is set back to
    // null at the end, before that window is destroyed.
    E->FReports = &reports;
    QComboBox* scale = reports.CBScale;
    int changes = 0;
    // Counts the index changes of the list. Two are expected further down, one for each of the
    // first two presets used, so a preset does not make the list jump twice.
    QObject::connect(scale, &QComboBox::currentIndexChanged, scale, [&] { ++changes; });
    const QList<QAction*> presets = E->PopupMenuZoom->actions();
    ASSERT_EQ(presets.size(), 7);
    presets[1]->trigger();
    EXPECT_EQ(T.Zoom(), 150);
    EXPECT_EQ(E->Action(QStringLiteral("ACT_ZOOM_CURR"))->text(), QStringLiteral("150%"));
    EXPECT_EQ(scale->currentIndex(), 1);
    // The picture shown has the zoomed page width, so the preset has redrawn the page and not just
    // changed a number.
    EXPECT_EQ(E->ImagePage->pixmap().width(), T.PageWidthPx(true));
    presets[6]->trigger(); // the whole page
    // The seventh preset goes with entry 8 of the list: the two do not share their positions
    // beyond the first ones.
    EXPECT_EQ(scale->currentIndex(), 8);
    EXPECT_EQ(changes, 2);
    E->Action(QStringLiteral("ACT_ZOOM_INC"))->trigger();
    EXPECT_EQ(scale->currentIndex(), 8) << "one step does not touch the reports window";
    // At 200 % the page is 180 * 4 * 2 = 1440 pixels high, more than the 500 pixels of the window
    // below, so the vertical bar is needed.
    presets[0]->trigger();
    ASSERT_EQ(T.Zoom(), 200);

    // PgDn scrolls by the bar's step; Ctrl+End goes to the tree and back.
    E->resize(700, 500);
    // Lets the layout take in the new size before the scroll bar is looked at.
    QCoreApplication::processEvents();
    QScrollBar* bar = E->ScrollBox1->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const int top = bar->value();
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), top + bar->singleStep());
    E->activateWindow();
    // Keyboard focus is given to widgets of the active window, and activation is not immediate, so
    // the test waits for it before it checks hasFocus().
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QApplication::activeWindow() == E.get(); }));
    E->ScrollBox1->setFocus();
    E->Action(QStringLiteral("ACT_GOTO_TREE_OBJS"))->trigger();
    EXPECT_TRUE(E->TreeObj->hasFocus());
    E->Action(QStringLiteral("ACT_GOTO_TREE_OBJS"))->trigger();
    EXPECT_TRUE(E->ScrollBox1->hasFocus());

    // The map tool bar shows while exactly one map object is selected; hiding it resets the map tool.
    ASSERT_TRUE(T.CreateObject(QStringLiteral("TMap"), TRect{20, 100, 80, 150}, false));
    TTemplCustomObject* map = T.FObjects.back().get();
    E->Model().SelectOnly(map);
    // isVisibleTo() asks whether the panel itself is hidden within the editor, whatever the state
    // of the window around it.
    EXPECT_TRUE(E->PanelMapToolbar->isVisibleTo(E.get()));
    E->Action(QStringLiteral("ACT_MAP_ZOOMIN"))->trigger();
    EXPECT_EQ(E->Model().FMouseMode, emMapZoomIn);
    // A second object, even one that is no map, ends the state of exactly one map selected. The
    // tool is dropped too, so no map mode stays on without its bar.
    E->Model().AddToSelection(Obj(0));
    EXPECT_FALSE(E->PanelMapToolbar->isVisibleTo(E.get()));
    EXPECT_EQ(E->Model().FMouseMode, emSelect);
    EXPECT_FALSE(E->Action(QStringLiteral("ACT_MAP_ZOOMIN"))->isChecked());
    E->FReports = nullptr;
}

TEST_F(EditorWindow, PropertiesFromAPageDoubleClickAndFromTheTree)
{
    TFormDialog dialog;
    // The editor reaches the dialog through a global pointer. The test puts its own dialog there
    // and restores the old one at the end, before the local one is destroyed.
    QPointer<TFormDialog> saved = FormDialog;
    FormDialog = &dialog;
    testsupport::DialogScripts dialogs;
    const QString history = Objs.Objs(QStringLiteral("History"));
    // Counts the snapshot files on disk; a rise of one means one recorded edit.
    const auto snapshots = [&] { return QDir(history).entryList(QDir::Files).size(); };
    const qsizetype before = snapshots();

    dialogs.Then([](QDialog&) {
        EXPECT_EQ(FormDialog->windowTitle(), QStringLiteral("Объект - Прямоугольник"));
        // B2 is the field of the width: 50 in place of 40 moves the right edge from 60 to 70 and
        // leaves the left at 20.
        auto* width = qobject_cast<QLineEdit*>(FormDialog->FieldControl(QStringLiteral("B2")));
        ASSERT_NE(width, nullptr);
        width->setText(QStringLiteral("50"));
        FormDialog->BSave->click();
    });
    // The single click selects the object, and the double click then opens its properties.
    testsupport::Click(E->ImagePage, Px(30, 30));
    testsupport::DoubleClick(E->ImagePage, Px(30, 30));
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Obj(0)->GetBounds(), (TRect{20, 20, 70, 50}));
    EXPECT_EQ(snapshots(), before + 1);

    // F2 in the tree on the second node, cancelled: nothing changes and no snapshot is taken.
    dialogs.Then([](QDialog& D) { D.reject(); });
    // Rejecting the dialog must leave both the object and the number of snapshots as they were.
    E->TreeObj->setFocus();
    E->TreeObj->setCurrentItem(E->TreeObj->topLevelItem(1));
    testsupport::KeyClick(E->TreeObj, Qt::Key_F2);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Obj(1)->GetBounds(), (TRect{80, 20, 110, 50}));
    EXPECT_EQ(snapshots(), before + 1);
    // Enter in the tree selects the node's object alone; Down goes to the next node and its object.
    testsupport::KeyClick(E->TreeObj, Qt::Key_Return);
    EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{Obj(1)});
    testsupport::KeyClick(E->TreeObj, Qt::Key_Down);
    // The next node is that of Obj(3), because the object of page 2 has none.
    EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{Obj(3)});
    FormDialog = saved;
}

TEST_F(EditorWindow, TheBarLayoutOfActions2IsReadAndNeverWritten)
{
    // The layout is read when a window is built, so the fixture's window is closed and new ones
    // are created after the file is written.
    E.reset();
    const QString file = Objs.App(QStringLiteral("actions2.dat"));
    // A section named after the bar lists its commands in order, with a hyphen for a separator.
    WriteLines(file,
               {"[Veldmark actions 1]", "[ActionToolBarMain]", "Visible=1", "ACT_UNDO", "-", "ACT_REDO"});
    const QByteArray bytes = testsupport::readBytes(file);
    {
        // The inner block destroys this window before the bytes are compared, so a write on
        // closing would be noticed as well.
        TFormEditor editor(T, nullptr);
        QStringList names;
        for (QAction* a : editor.ActionToolBarMain->actions())
            names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        EXPECT_EQ(names, (QStringList{"ACT_UNDO", "-", "ACT_REDO"}));
        EXPECT_TRUE(Messages.Shown.isEmpty());
    }
    EXPECT_EQ(testsupport::readBytes(file), bytes);

    // A file of another kind is reported and the bar keeps its design.
    WriteLines(file, {"[Veldmark actions 1]", "[ActionToolBarMain]", "ACT_NOTHING"});
    TFormEditor editor(T, nullptr);
    // An unknown command name makes the whole file count as unreadable, with a single warning that
    // gives its path.
    EXPECT_EQ(Messages.TextsOfKind(MessageKind::Warning),
              QStringList{QStringLiteral("Ошибка чтения файла \"%1\".").arg(file)});
    // More than the three entries of the layout above, so the bar has neither kept that one nor
    // been left empty.
    EXPECT_GT(editor.ActionToolBarMain->actions().size(), 3);
}

TEST_F(EditorWindow, ASnapshotThatCannotBeWrittenIsShownInTheStatusBar)
{
    const int entries = E->History().Count();
    ASSERT_TRUE(QDir(Objs.Objs(QStringLiteral("History"))).removeRecursively());
    // With a plain file under the folder's name, the snapshot after the next edit has nowhere to
    // go.
    ASSERT_TRUE(testsupport::writeBytes(Objs.Objs(QStringLiteral("History")), "in the way"));
    // With nothing selected, Tab picks the first object of the page, and the Right key then makes
    // an edit of 1 mm.
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_Tab);
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_Right);
    EXPECT_EQ(Obj(0)->GetBounds(), (TRect{21, 20, 61, 50})) << "the edit itself stands";
    EXPECT_EQ(E->History().Count(), entries);
    // The start of the text is compared, so whatever follows it may vary.
    EXPECT_TRUE(E->statusBar()->currentMessage().startsWith(
        QStringLiteral("Не удалось сохранить состояние шаблона для отмены")));
    // The failure is told in the status bar alone: no box interrupts the work.
    EXPECT_TRUE(Messages.Shown.isEmpty());
}

TEST_F(EditorWindow, CtrlTabGoesBackAndTheTreePanelHidesWithItsCommand)
{
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{Obj(3)})
        << "no selection: the last of the page";
    testsupport::KeyClick(E->ScrollBox1, Qt::Key_Tab, Qt::ControlModifier);
    // Going back from Obj(3) passes over Obj(2), which is on the other page.
    EXPECT_EQ(E->Model().FSelection, QList<TTemplCustomObject*>{Obj(1)});
    EXPECT_EQ(E->ObjectOf(E->TreeObj->currentItem()), Obj(1)) << "the tree follows the selection";

    QAction* structure = E->Action(QStringLiteral("ACT_VIEW_STRUCT"));
    ASSERT_TRUE(structure->isChecked());
    EXPECT_TRUE(E->PanelTree->isVisibleTo(E.get()));
    // The panel's own close button and the menu command share one state: closing the panel also
    // unchecks the command, so the next trigger shows it again.
    E->BCloseRes->click();
    EXPECT_FALSE(E->PanelTree->isVisibleTo(E.get()));
    EXPECT_FALSE(structure->isChecked());
    structure->trigger();
    EXPECT_TRUE(E->PanelTree->isVisibleTo(E.get()));
}
