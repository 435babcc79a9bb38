// The main window's children in the MDI frame: the lists by kind, adding and showing a child, and
// the commands of the menu "Окно" that arrange them.
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {

// Takes the keys of a child's frame menu, so that each key has one command in the window.
void ReleaseFrameKeys(QMdiSubWindow* Frame)
{
    // Every frame's own menu binds the desktop's close keys (Ctrl+W, Ctrl+F4) in the same window as
    // the main window's commands and the other frames: Qt would find a key twice and trigger
    // neither. ACT_WND_CLOSE holds those keys for the active window.
    QList<QAction*> frameActions = Frame->actions();
    if (QMenu* menu = Frame->systemMenu())
        frameActions << menu->actions();
    for (QAction* action : std::as_const(frameActions))
        if (!action->shortcuts().isEmpty())
            action->setShortcuts({});
}

} // namespace

QList<QWidget*> TFormMain::ChildWindows() const
{
    QList<QWidget*> children;
    for (QMdiSubWindow* frame : MdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (QWidget* w = frame->widget())
            children << w;
    return children;
}

QWidget* TFormMain::ActiveChild() const
{
    QMdiSubWindow* frame = MdiArea_->activeSubWindow();
    if (!frame) {
        // Without a focused frame (offscreen, minimised) the current one still counts.
        frame = MdiArea_->currentSubWindow();
    }
    return frame ? frame->widget() : nullptr;
}

MapWindowHost* TFormMain::ActiveMapWindow() const
{
    return MapWindowOf(ActiveChild());
}

QList<TableWindowHost*> TFormMain::TableWindows() const
{
    QList<TableWindowHost*> tables;
    for (QWidget* child : ChildWindows())
        if (TableWindowHost* table = TableWindowOf(child))
            tables << table;
    return tables;
}

QList<MapWindowHost*> TFormMain::MapWindows() const
{
    QList<MapWindowHost*> maps;
    for (QWidget* child : ChildWindows())
        if (MapWindowHost* map = MapWindowOf(child))
            maps << map;
    return maps;
}

QList<TFormMainMap*> TFormMain::MapForms() const
{
    QList<TFormMainMap*> maps;
    for (MapWindowHost* host : MapWindows())
        if (auto* w = dynamic_cast<TFormMainMap*>(host))
            maps << w;
    return maps;
}

void TFormMain::AddChildWindow(QWidget* Window)
{
    Window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* frame = MdiArea_->addSubWindow(Window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    ReleaseFrameKeys(frame);
    frame->resize(600, 400);
    frame->show();
    MdiArea_->setActiveSubWindow(frame);
}

void TFormMain::ShowChildWindow(QWidget* Window)
{
    for (QMdiSubWindow* frame : MdiArea_->subWindowList())
        if (frame->widget() == Window) {
            frame->show();
            frame->raise();
            MdiArea_->setActiveSubWindow(frame);
        }
}

// ---- Windows ----

void TFormMain::ACT_WND_TILEExecute()
{
    // Side by side: every shown child the full height, the widths shared.
    QList<QMdiSubWindow*> frames;
    for (QMdiSubWindow* frame : MdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (frame->isVisible() && !frame->isMinimized())
            frames << frame;
    if (frames.isEmpty())
        return;
    const QRect area = MdiArea_->viewport()->rect();
    const int width = area.width() / static_cast<int>(frames.size());
    for (int i = 0; i < frames.size(); ++i) {
        frames[i]->showNormal();
        frames[i]->setGeometry(area.left() + i * width, area.top(), width, area.height());
    }
}

void TFormMain::ACT_WND_ARRANGEExecute()
{
    // The minimised children in a row along the bottom edge.
    int left = 0;
    const int bottom = MdiArea_->viewport()->height();
    for (QMdiSubWindow* frame : MdiArea_->subWindowList(QMdiArea::CreationOrder)) {
        if (!frame->isMinimized())
            continue;
        frame->move(left, bottom - frame->height());
        left += frame->width();
    }
}

void TFormMain::ACT_WND_CLOSE_ALLExecute()
{
    const QList<QMdiSubWindow*> frames = MdiArea_->subWindowList(QMdiArea::CreationOrder);
    QList<QPointer<QMdiSubWindow>> live(frames.begin(), frames.end());
    for (qsizetype i = live.size() - 1; i >= 0; --i)
        if (live[i])
            live[i]->close();
}
