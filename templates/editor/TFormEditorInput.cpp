/*
 * Turns keyboard and mouse events of the editor window into work on the template. eventFilter is
 * the entry point: by the widget an event was sent to, it hands the page's mouse events to
 * pageMouse and keys to pageKey or treeKey. pageMouse forwards presses, moves and releases to
 * FModel and then chooses a cursor from the model's mode. FMouseX and FMouseY are shared:
 * pageMouse and the filter store page coordinates there, and TimerRulersTimer reads them later to
 * redraw the rulers. The zoom methods change FTemplate first and only then refresh the caption and
 * the preview.
 */
#include "templates/editor/TFormEditor.h"

#include "app/commands/CustomizeToolBar.h"
#include "core/templates/TemplateUnits.h"
#include "templates/editor/EditorImages.h"
#include "templates/editor/EditorModel.h"
#include "templates/model/TTemplate.h"
#include "templates/window/ReportsWindowHost.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidget>

// ---- scrolling, zoom, rulers ----

void TFormEditor::SaveScrollPosition()
{
    const QScrollBar* h = ScrollBox1->horizontalScrollBar();
    const QScrollBar* v = ScrollBox1->verticalScrollBar();
    // A hidden scroll bar is stored as -1, which RestoreScrollPosition takes as nothing to restore
    // on that axis.
    FSavedScrollX = h->isVisible() ? h->value() : -1;
    FSavedScrollY = v->isVisible() ? v->value() : -1;
}

// Call this after the preview has been rebuilt: QScrollBar clamps a value to the range it has at
// that moment.
void TFormEditor::RestoreScrollPosition()
{
    if (FSavedScrollX >= 0)
        ScrollBox1->horizontalScrollBar()->setValue(FSavedScrollX);
    if (FSavedScrollY >= 0)
        ScrollBox1->verticalScrollBar()->setValue(FSavedScrollY);
}

void TFormEditor::ScrollPage(Qt::Orientation Orientation, int Sign)
{
    QScrollBar* bar =
        Orientation == Qt::Horizontal ? ScrollBox1->horizontalScrollBar() : ScrollBox1->verticalScrollBar();
    // The distance is the bar's single step, not a page, and Sign gives the direction: at value 50
    // with a step of 20, a Sign of -1 goes to 30. QScrollBar stops the result at either end of its
    // range.
    if (bar->isVisible())
        bar->setValue(bar->value() + Sign * bar->singleStep());
}

// From anywhere but the tree the focus goes to the tree, provided its panel is visible; with the
// panel hidden the focus stays where it is.
void TFormEditor::ToggleFocus()
{
    if (TreeObj->hasFocus())
        ScrollBox1->setFocus();
    else if (PanelTree->isVisible())
        TreeObj->setFocus();
}

// Zoom goes to the template and ScaleIndex to the reports window, so the caller must pass a pair
// that means the same scale. FReports may be null, and then only the template changes.
void TFormEditor::ZoomPreset(int Zoom, int ScaleIndex)
{
    FTemplate.SetZoom(Zoom);
    updateZoomCaption();
    showPreview();
    if (FReports)
        FReports->SetScaleIndex(ScaleIndex);
}

void TFormEditor::ZoomWholePage()
{
    const QSize box = ScrollBox1->size();
    // The shape of the window's central area decides here, not that of the page: 600 by 900 calls
    // ZoomToWidth, while 900 by 600 or a square calls ZoomToHeight.
    if (centralWidget()->width() < centralWidget()->height())
        FTemplate.ZoomToWidth(box.width(), box.height());
    else
        FTemplate.ZoomToHeight(box.width(), box.height());
    updateZoomCaption();
    showPreview();
    if (FReports)
        FReports->SetScaleIndex(8);
}

// The template works out the next zoom itself; unlike the two methods above, a step passes no
// scale index to FReports.
void TFormEditor::ZoomStep(bool In)
{
    if (In)
        FTemplate.ZoomIn();
    else
        FTemplate.ZoomOut();
    updateZoomCaption();
    showPreview();
}

// Compares the present state with the state remembered from earlier drawings, so a tick with no
// change costs no redraw. The first branch covers a new scroll offset, a new selection or a raised
// FRulersBuilt; the second covers a mouse that merely moved.
void TFormEditor::TimerRulersTimer()
{
    const QScrollBar* h = ScrollBox1->horizontalScrollBar();
    const QScrollBar* v = ScrollBox1->verticalScrollBar();
    // A hidden bar counts as offset 0, because the page is then not scrolled along that axis.
    const int x = h->isVisible() ? h->value() : 0;
    const int y = v->isVisible() ? v->value() : 0;
    // The rulers get an object only when exactly one is selected; none or several give null.
    TTemplCustomObject* selected = FModel->FSelection.size() == 1 ? FModel->FSelection.first() : nullptr;
    if (FTemplate.FRulersBuilt || x != FRulerScrollX || y != FRulerScrollY || selected != FRulerObject) {
        FTemplate.DrawRulers(x, y, FMouseX, FMouseY, selected);
        // Cleared once the rulers are drawn, otherwise this branch would run again at every tick.
        FTemplate.FRulersBuilt = false;
        FRulerScrollX = x;
        FRulerScrollY = y;
        FRulerObject = selected;
    } else if (FMouseX != FRulerMouseX || FMouseY != FRulerMouseY) {
        FTemplate.DrawRulers(x, y, FMouseX, FMouseY, selected);
        FRulerMouseX = FMouseX;
        FRulerMouseY = FMouseY;
    }
}

// ---- keys and the mouse ----

bool TFormEditor::pageKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    const bool ctrl = Modifiers & Qt::ControlModifier;
    const bool shift = Modifiers & Qt::ShiftModifier;
    // Stays empty for a key, or a key and modifier pair, that has no command; the method then
    // returns false and the event goes on to the base class.
    QString name;
    switch (Key) {
    case Qt::Key_Left:
        name = QStringLiteral("ACT_MOVE_LEFT");
        break;
    case Qt::Key_Right:
        name = QStringLiteral("ACT_MOVE_RIGHT");
        break;
    case Qt::Key_Up:
        name = QStringLiteral("ACT_MOVE_TOP");
        break;
    case Qt::Key_Down:
        name = QStringLiteral("ACT_MOVE_BOTTOM");
        break;
    case Qt::Key_Tab:
        name = ctrl ? QStringLiteral("ACT_OBJ_SEL_PREV") : QStringLiteral("ACT_OBJ_SEL_NEXT");
        break;
    // Qt reports Shift+Tab as Key_Backtab, so stepping backwards needs this case besides Ctrl+Tab
    // above.
    case Qt::Key_Backtab:
        name = QStringLiteral("ACT_OBJ_SEL_PREV");
        break;
    case Qt::Key_A:
        name = ctrl ? QStringLiteral("ACT_OBJ_SEL_ALL") : QString();
        break;
    case Qt::Key_O:
        name = ctrl && shift ? QStringLiteral("ACT_OBJ_CLEAR_SEL") : QString();
        break;
    // M and H choose a tool only without Ctrl; Ctrl+M and Ctrl+H are left unhandled.
    case Qt::Key_M:
        name = ctrl ? QString() : QStringLiteral("ACT_TOOL_SELECTION");
        break;
    case Qt::Key_H:
        name = ctrl ? QString() : QStringLiteral("ACT_TOOL_HAND");
        break;
    case Qt::Key_PageUp:
        name = ctrl ? QStringLiteral("ACT_SCROLL_LEFT") : QStringLiteral("ACT_SCROLL_UP");
        break;
    case Qt::Key_PageDown:
        name = ctrl ? QStringLiteral("ACT_SCROLL_RIGHT") : QStringLiteral("ACT_SCROLL_DOWN");
        break;
    case Qt::Key_End:
        name = ctrl ? QStringLiteral("ACT_GOTO_TREE_OBJS") : QString();
        break;
    default:
        break;
    }
    QAction* a = name.isEmpty() ? nullptr : Action(name);
    if (!a)
        return false;
    // A disabled action still counts as handled. Otherwise an arrow key would go on to the scroll
    // area and scroll the page instead.
    if (a->isEnabled())
        a->trigger();
    return true;
}

// Returns false for a key it does not use. The keys and modifiers accepted here must stay in step
// with the "own" test in eventFilter, which decides what gets this far and does not look at the
// result.
bool TFormEditor::treeKey(int Key, Qt::KeyboardModifiers Modifiers)
{
    const bool ctrl = Modifiers & Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl)
            return false;
        SelectObjectAt();
        break;
    case Qt::Key_F2:
        EditObjectAt();
        break;
    case Qt::Key_PageUp:
        if (!ctrl)
            return false;
        TreeLevel(true);
        break;
    case Qt::Key_PageDown:
        if (!ctrl)
            return false;
        TreeLevel(false);
        break;
    case Qt::Key_Up:
        TreeStep(false);
        break;
    case Qt::Key_Down:
        TreeStep(true);
        break;
    case Qt::Key_Menu: {
        // popup returns at once without waiting for a choice, so this case leaves before
        // UpdateActions.
        PopupMenuTree->popup(TreeObj->mapToGlobal(QPoint(0, 0)));
        return true;
    }
    default:
        return false;
    }
    UpdateActions();
    return true;
}

// On mouse moves this is called only while nothing is being dragged, so the cursor a drag began
// with is not replaced halfway through.
void TFormEditor::updateCursor()
{
    switch (FModel->FMouseMode) {
    case emSelect:
        // The diagonal cursors pair part 5 with 8 and part 6 with 7, and any value outside 1 to 8
        // gives the plain arrow.
        switch (FModel->FFramePart) {
        case 1:
        case 2:
            ImagePage->setCursor(Qt::SizeHorCursor);
            break;
        case 3:
        case 4:
            ImagePage->setCursor(Qt::SizeVerCursor);
            break;
        case 5:
        case 8:
            ImagePage->setCursor(Qt::SizeFDiagCursor);
            break;
        case 6:
        case 7:
            ImagePage->setCursor(Qt::SizeBDiagCursor);
            break;
        default:
            ImagePage->setCursor(Qt::ArrowCursor);
            break;
        }
        break;
    case emCreate:
        ImagePage->setCursor(Qt::DragMoveCursor);
        break;
    // In the map modes the cursor depends on the point under the mouse, so pageMouse sets it after
    // this call.
    case emMapPan:
    case emMapZoomIn:
    case emMapZoomOut:
        break;
    default:
        break;
    }
}

// Event must really be a mouse event, since the cast is unchecked; eventFilter passes only the
// four types handled here.
void TFormEditor::pageMouse(QEvent* Event)
{
    auto* mouse = static_cast<QMouseEvent*>(Event);
    const QPoint at = mouse->position().toPoint();
    switch (Event->type()) {
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton) {
            ObjectProperties();
            UpdateActions();
        }
        break;
    case QEvent::MouseButtonPress:
        // With the focus on the scroll area, the keys that follow arrive there and eventFilter can
        // offer them to pageKey.
        ScrollBox1->setFocus();
        FModel->MousePress(at, mouse->button(), mouse->modifiers());
        break;
    case QEvent::MouseMove: {
        // Only stored here; the rulers are drawn by the timer, so several quick moves between two
        // ticks share one redraw.
        FMouseX = at.x();
        FMouseY = at.y();
        FModel->MouseMove(at);
        // The page follows the hand at half the drag distance: a drag from x 100 to x 60 adds 20
        // to the horizontal value. This runs after FModel->MouseMove and so uses the drag state as
        // the model leaves it.
        if (FModel->FDragging && FModel->FMouseMode == emPanCanvas) {
            QScrollBar* h = ScrollBox1->horizontalScrollBar();
            QScrollBar* v = ScrollBox1->verticalScrollBar();
            if (h->isVisible())
                h->setValue(h->value() +
                            RoundHalfEven((FModel->FDragStart.x() - FModel->FDragCurrent.x()) / 2.0));
            if (v->isVisible())
                v->setValue(v->value() +
                            RoundHalfEven((FModel->FDragStart.y() - FModel->FDragCurrent.y()) / 2.0));
        }
        if (!FModel->FDragging)
            updateCursor();
        // Tested on every move, even during a drag, because the pointer may cross the edge of a
        // map object at any time.
        if (FModel->FMouseMode == emMapPan || FModel->FMouseMode == emMapZoomIn ||
            FModel->FMouseMode == emMapZoomOut) {
            if (!FModel->PointInMapObject(at))
                ImagePage->setCursor(Qt::ForbiddenCursor);
            else
                ImagePage->setCursor(EditorCursor(FModel->FMouseMode == emMapPan      ? crPan
                                                  : FModel->FMouseMode == emMapZoomIn ? crZoomIn
                                                                                      : crZoomOut));
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        FModel->MouseRelease(at);
        UpdateActions();
        break;
    default:
        break;
    }
}

// Returning true ends an event here; whatever falls through the branches reaches QMainWindow at
// the end.
bool TFormEditor::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (Watched == ImagePage) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick) {
            pageMouse(Event);
            return true;
        }
    } else if (Watched == ScrollBox1) {
        // Keys that reach the page without a shortcut (the window not active): the same commands.
        if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            if (pageKey(key->key(), key->modifiers()))
                return true;
        }
    } else if (Watched == TreeObj) {
        // The tree's own keys act on the tree, not through the window's shortcuts.
        if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(Event);
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            const int k = key->key();
            // Return and Enter belong to the tree without Ctrl, PageUp and PageDown only with it,
            // so the opposite combinations remain free for the window's shortcuts.
            const bool own = ((k == Qt::Key_Return || k == Qt::Key_Enter) && !ctrl) || k == Qt::Key_F2 ||
                             ((k == Qt::Key_PageUp || k == Qt::Key_PageDown) && ctrl) || k == Qt::Key_Up ||
                             k == Qt::Key_Down || k == Qt::Key_Menu;
            if (own) {
                // Qt sends ShortcutOverride before it tries the shortcuts, and accepting it makes
                // the same key arrive again as a KeyPress. The command runs only on that second
                // event; running it on both would move the tree two steps for one key.
                if (type == QEvent::ShortcutOverride)
                    Event->accept();
                else
                    treeKey(k, key->modifiers());
                return true;
            }
        }
    } else if (Watched == ImageRulerTop && type == QEvent::MouseMove) {
        // A position on the ruler becomes a page coordinate by adding the scroll offset: 30 on the
        // ruler with the page scrolled by 200 gives 230. Only this axis is updated.
        FMouseX =
            static_cast<QMouseEvent*>(Event)->position().toPoint().x() +
            (ScrollBox1->horizontalScrollBar()->isVisible() ? ScrollBox1->horizontalScrollBar()->value() : 0);
    } else if (Watched == ImageRulerLeft && type == QEvent::MouseMove) {
        FMouseY =
            static_cast<QMouseEvent*>(Event)->position().toPoint().y() +
            (ScrollBox1->verticalScrollBar()->isVisible() ? ScrollBox1->verticalScrollBar()->value() : 0);
    } else if (Watched == ActionToolBarMain && type == QEvent::MouseButtonDblClick) {
        CustomizeToolBar(this, ActionToolBarMain, Actions_.values(), QStringLiteral("CustomizeDlg1"),
                         QStringLiteral("Настройка панели"));
        return true;
    } else if (Watched == PanelMapCaption) {
        // The offset from the panel's corner to the pointer, kept from the press through the
        // moves. A press at (500, 300) with the panel at (400, 250) gives (100, 50), so moving the
        // pointer to (520, 310) puts the panel at (420, 260).
        static QPoint grab;
        if (type == QEvent::MouseButtonPress) {
            grab = static_cast<QMouseEvent*>(Event)->globalPosition().toPoint() - PanelMapToolbar->pos();
            return true;
        }
        if (type == QEvent::MouseMove && (static_cast<QMouseEvent*>(Event)->buttons() & Qt::LeftButton)) {
            PanelMapToolbar->move(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint() - grab);
            return true;
        }
    }
    if (type == QEvent::Leave &&
        (Watched == ImagePage || Watched == ImageRulerTop || Watched == ImageRulerLeft)) {
        // -1 stands for a pointer outside the page and rulers. The next timer tick sees the change
        // and redraws without any extra call.
        FMouseX = FMouseY = -1;
    }
    return QMainWindow::eventFilter(Watched, Event);
}
