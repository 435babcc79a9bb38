/*
 * Runs the template editor window directly on the engine's object list, from construction through
 * showing and hiding to undo and redo. The constructor builds the actions first because the map
 * tool bar and the layout loader use them, then the page, whose splitter the tree is put into.
 * Changes go through FModel; PushUndoSnapshot then records the result and refreshes the commands,
 * while restoreSnapshot puts an earlier state back and redraws. The selection in FModel drives the
 * enabled commands, the current tree node and the map tool bar. Tree nodes hold plain object
 * addresses, so the tree has to be rebuilt after the objects are replaced.
 */
#include "templates/editor/TFormEditor.h"

#include "app/commands/ActionLayout.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "templates/editor/EditorImages.h"
#include "templates/editor/EditorModel.h"
#include "templates/editor/UndoHistory.h"
#include "templates/expressions/DbFieldMessages.h"
#include "templates/model/TTemplate.h"
#include "templates/objects/TTemplMap.h"
#include "templates/window/ReportsWindowHost.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

// A QPointer turns null by itself when the window is deleted, so it has to be tested before use.
QPointer<TFormEditor> FormEditor;

namespace {

// RebuildObjectTree stores an object's address under this role as a void pointer, and ObjectOf
// reads it back. Both have to use the same role and pointer type, since the cast there checks
// nothing.
constexpr int ObjectRole = Qt::UserRole + 1;

QString actionsFile()
{
    return GlobalVar.Settings.AppDir + QStringLiteral("/actions2.dat");
}

} // namespace

TFormEditor::TFormEditor(TTemplate& Template, ReportsWindowHost* Reports)
    : QMainWindow(nullptr), FTemplate(Template), FReports(Reports),
      FModel(std::make_unique<TEditorModel>(Template)), FUndo(std::make_unique<TUndoHistory>(Template))
{
    setObjectName(QStringLiteral("FormEditor"));
    setWindowTitle(QStringLiteral("Редактор шаблонов ") + GlobalVar.Title);
    setMinimumSize(620, 478);
    buildActions();
    buildPage();
    buildTree();
    buildMapToolbar();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    // The timer is created stopped: ShowEditor starts it and closeEvent stops it, so it does not
    // tick while the window is hidden.
    TimerRulers = new QTimer(this);
    TimerRulers->setObjectName(QStringLiteral("TimerRulers"));
    TimerRulers->setInterval(50);
    connect(TimerRulers, &QTimer::timeout, this, [this] { TimerRulersTimer(); });
    hookModel();
    if (QFileInfo::exists(actionsFile()) &&
        !ActionLayout::Load(actionsFile(), {ActionToolBarMain}, ActionToolBarMain, Actions_))
        ShowWarning(QStringLiteral("Ошибка чтения файла \"%1\".").arg(actionsFile()));
    // The action is normally unchecked already, and then setChecked sends no toggled signal. The
    // switch is therefore also set directly on the next line.
    Action(QStringLiteral("ACT_INVALID_DBFIELDS"))->setChecked(false);
    SetDbFieldMessages(false);
    // Needs ImagePage from buildPage, because it ends in SelectTool(0), which sets the page's
    // cursor.
    RebuildObjectToolbar();
}

TFormEditor::~TFormEditor()
{
    // This body runs before the members are destroyed, so the model and the history still exist
    // while the two folders are removed.
    FModel->FSelection.clear();
    DeleteFolderTree(GlobalVar.Settings.ObjsDir + QStringLiteral("/History"));
    DeleteFolderTree(GlobalVar.Settings.ObjsDir + QStringLiteral("/Temp"));
}

// ---- show and close ----

void TFormEditor::ShowEditor(bool NewTemplate)
{
    // Has to come before the PushUndoSnapshot further down, so that the history starts with the
    // new template as its first entry.
    if (NewTemplate)
        FUndo->Forget();
    // The engine gets the three labels before RedrawAll and showPreview, which draw the page and
    // rulers for them.
    FTemplate.SetImages(ImagePage, ImageRulerTop, ImageRulerLeft);
    updateZoomCaption();
    FTemplate.SetSmoothPreview(true);
    FModel->FSelection.clear();
    FModel->ForgetObjects();
    FTemplate.RedrawAll();
    showPreview();
    ShowMapToolbar(false);
    // ShowMapToolbar(false) resets the tool only when the panel is visible, and a panel inside a
    // hidden window does not count as visible. The tool is therefore reset here as well.
    SelectTool(0);
    FModel->FFramePart = 0;
    FModel->FMouseMode = emSelect;
    FModel->FDragging = false;
    UpdateActions();
    RebuildObjectTree();
    // The state as opened becomes a history entry, so the first edit has something to go back to.
    // A successful push sets FModified, which is why the flag is cleared after it and not before.
    PushUndoSnapshot();
    FModified = false;
    FMouseX = FMouseY = -1;
    // These start at -2 while FMouseX and FMouseY start at -1, so the ruler's values and the
    // mouse's do not match at the first timer tick.
    FRulerScrollX = FRulerScrollY = FRulerMouseX = FRulerMouseY = -2;
    FRulerObject = nullptr;
    TimerRulers->start();
    if (!isVisible())
        showMaximized();
    raise();
    activateWindow();
    ScrollBox1->setFocus();
}

void TFormEditor::CloseEditor()
{
    close();
}

void TFormEditor::closeEvent(QCloseEvent* Event)
{
    // Nothing is asked and nothing saved: the template stays loaded in the engine.
    FModel->FSelection.clear();
    FModel->ForgetObjects();
    TimerRulers->stop();
    Event->accept();
    hide();
    // Takes back what ShowEditor switched on, before the reports window receives the template.
    FTemplate.SetSmoothPreview(false);
    if (FReports)
        FReports->TakeBackTemplate(FTemplate);
}

// ---- state of the commands ----

void TFormEditor::UpdateActions()
{
    const int selected = int(FModel->FSelection.size());
    const bool hasObjects = !FTemplate.FObjects.empty();
    for (const char* name : {"ACT_MOVE_LEFT", "ACT_MOVE_RIGHT", "ACT_MOVE_TOP", "ACT_MOVE_BOTTOM"})
        Action(QLatin1String(name))->setEnabled(selected > 0);
    Action(QStringLiteral("ACT_OBJ_INFO"))->setEnabled(selected == 1);
    Action(QStringLiteral("ACT_OBJ_SAVEOBJ"))->setEnabled(selected > 0);
    Action(QStringLiteral("ACT_OBJ_COPY"))->setEnabled(selected > 0);
    // With the clipboard mode on, pasting is offered without looking into the clipboard. With it
    // off, FCopyBuffer has to hold at least one object.
    Action(QStringLiteral("ACT_OBJ_PASTE"))
        ->setEnabled(Action(QStringLiteral("ACT_OBJ_USEBUFFER"))->isChecked() || !FCopyBuffer.empty());
    for (const char* name : {"ACT_OBJ_DEL", "ACT_OBJ_GROUP", "ACT_OBJ_UNGROUP"})
        Action(QLatin1String(name))->setEnabled(selected > 0);
    for (const char* name : {"ACT_OBJ_SEL_NEXT", "ACT_OBJ_SEL_PREV", "ACT_OBJ_SEL_ALL"})
        Action(QLatin1String(name))->setEnabled(hasObjects);
    Action(QStringLiteral("ACT_UNDO"))->setEnabled(FUndo->FindUndoEntry() >= 0);
    Action(QStringLiteral("ACT_REDO"))->setEnabled(FUndo->FindRedoEntry() >= 0);
    // The panel follows the selection at each update. One closed with its own button shows again
    // at the next update while a map object is still selected.
    ShowMapToolbar(FModel->SelectedMap() != nullptr);
    // The bars' buttons lose their pressed look after a command.
    for (QToolBar* bar : {ActionToolBarMain, ActionToolBarMap})
        for (QToolButton* b : bar->findChildren<QToolButton*>())
            b->setDown(false);
}

void TFormEditor::updateZoomCaption()
{
    Action(QStringLiteral("ACT_ZOOM_CURR"))->setText(QString::number(FTemplate.Zoom()) + QStringLiteral("%"));
}

void TFormEditor::showPreview()
{
    // The scroll position is saved and put back around the new picture, and the selection handles
    // are drawn last, over the page just shown.
    SaveScrollPosition();
    FTemplate.ShowPreview();
    RestoreScrollPosition();
    FModel->DrawSelectionHandles();
}

// ---- the tree ----

TTemplCustomObject* TFormEditor::ObjectOf(QTreeWidgetItem* Item) const
{
    // Gives null for a null node. The address is not owned and holds good only as long as the
    // object does.
    return Item ? static_cast<TTemplCustomObject*>(Item->data(0, ObjectRole).value<void*>()) : nullptr;
}

void TFormEditor::RebuildObjectTree()
{
    // Signals stay off while the nodes are replaced. Nodes follow the order of PageObjects, and
    // the object selected last becomes the current node.
    const QSignalBlocker block(TreeObj);
    TreeObj->clear();
    for (TTemplCustomObject* o : FModel->PageObjects()) {
        auto* item = new QTreeWidgetItem(TreeObj, {o->FCaption});
        item->setData(0, ObjectRole, QVariant::fromValue<void*>(o));
        if (TFileObjInfoPtr entry = FTemplate.FindObjectClass(o->FClassKey))
            item->setIcon(0, TemplIcon(entry->ImageIndex));
    }
    if (!FModel->FSelection.isEmpty())
        SelectTreeNode(FModel->FSelection.last());
}

void TFormEditor::SelectTreeNode(TTemplCustomObject* Obj)
{
    const QSignalBlocker block(TreeObj);
    // Both calls are needed, as clearing the selection leaves the current item in place.
    if (!Obj) {
        TreeObj->clearSelection();
        TreeObj->setCurrentItem(nullptr);
        return;
    }
    // An object without a node in the tree leaves the current node as it was.
    for (int i = 0; i < TreeObj->topLevelItemCount(); ++i)
        if (ObjectOf(TreeObj->topLevelItem(i)) == Obj) {
            TreeObj->setCurrentItem(TreeObj->topLevelItem(i));
            return;
        }
}

void TFormEditor::SelectObjectAt()
{
    if (TTemplCustomObject* o = ObjectOf(TreeObj->currentItem()))
        FModel->SelectOnly(o);
}

void TFormEditor::EditObjectAt()
{
    if (TTemplCustomObject* o = ObjectOf(TreeObj->currentItem()))
        EditObject(o);
}

void TFormEditor::EditObject(TTemplCustomObject* Obj)
{
    if (!Obj || !Obj->EditProperties())
        return;
    const QList<TTemplCustomObject*> changed{Obj};
    FModel->Refresh(&changed);
    FRulerObject = nullptr;
    PushUndoSnapshot();
}

void TFormEditor::ObjectProperties()
{
    // The page's context menu enables its item for a selection of more than one object, so the
    // count is checked here too.
    if (FModel->FSelection.size() != 1)
        return;
    TTemplCustomObject* obj = FModel->FSelection.first();
    if (!obj->EditProperties())
        return;
    // The texts that show what the map object shows are drawn again with it.
    QList<TTemplCustomObject*> changed{obj};
    if (dynamic_cast<TTemplMap*>(obj))
        FTemplate.CollectMapTexts(obj, changed);
    FModel->Refresh(&changed);
    FRulerObject = nullptr;
    RebuildObjectTree();
    PushUndoSnapshot();
}

void TFormEditor::TreeLevel(bool Up)
{
    QTreeWidgetItem* item = TreeObj->currentItem();
    if (!item)
        return;
    const int at = TreeObj->indexOfTopLevelItem(item);
    const int neighbour = Up ? at - 1 : at + 1;
    if (neighbour < 0 || neighbour >= TreeObj->topLevelItemCount())
        return;
    // The object is kept, not its node: the ObjectsChanged hook rebuilds the tree and deletes the
    // nodes. List indexes come from IndexOf, because a node's row counts only the objects shown in
    // the tree.
    TTemplCustomObject* obj = ObjectOf(item);
    MoveObjectInList(FModel->IndexOf(ObjectOf(TreeObj->topLevelItem(neighbour))), FModel->IndexOf(obj));
    SelectTreeNode(obj);
}

void TFormEditor::TreeStep(bool Down)
{
    const int count = TreeObj->topLevelItemCount();
    if (count == 0)
        return;
    QTreeWidgetItem* item = TreeObj->currentItem();
    int at = item ? TreeObj->indexOfTopLevelItem(item) : -1;
    // Stops at the ends. With three nodes, Down from row 2 gives min(3, 2) = 2; with no current
    // node, -1 leads to row 0 in both directions.
    at = Down ? std::min(at + 1, count - 1) : std::max(at - 1, 0);
    TreeObj->setCurrentItem(TreeObj->topLevelItem(at));
    SelectObjectAt();
}

void TFormEditor::TreeDrop(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target)
{
    TTemplCustomObject* dragged = ObjectOf(Dragged);
    TTemplCustomObject* target = ObjectOf(Target);
    if (!dragged || !target || dragged == target)
        return;
    MoveObjectInList(FModel->IndexOf(target), FModel->IndexOf(dragged));
    SelectTreeNode(dragged);
    UpdateActions();
}

void TFormEditor::MoveObjectInList(int NewIndex, int CurIndex)
{
    FModel->MoveObjectInList(NewIndex, CurIndex);
}

// ---- tools ----

void TFormEditor::RebuildObjectToolbar()
{
    // The bar is emptied before its actions are deleted. The order of adding below fixes the
    // indexes SelectTool works with: 0, 1 and 2 are the fixed modes and object classes start at 3.
    // Separators take no index.
    ToolBarTools->clear();
    for (QAction* a : ToolButtons_)
        delete a;
    ToolButtons_.clear();
    delete ToolGroup;
    ToolGroup = new QActionGroup(this);
    ToolGroup->setExclusive(true);
    auto add = [this](const QString& Caption, const QString& Hint, int Icon, const QString& ClassKey,
                      bool Hidden) {
        auto* a = new QAction(TemplIcon(Icon), Caption, this);
        a->setToolTip(Hint);
        a->setStatusTip(Hint);
        a->setCheckable(true);
        a->setData(ClassKey);
        a->setObjectName(QStringLiteral("ToolButton%1").arg(ToolButtons_.size()));
        ToolGroup->addAction(a);
        ToolBarTools->addAction(a);
        a->setVisible(!Hidden);
        const int index = int(ToolButtons_.size());
        if (!Hidden)
            connect(a, &QAction::triggered, this, [this, index] { SelectTool(index); });
        ToolButtons_ << a;
    };
    add(QStringLiteral("Выделение"), QStringLiteral("Режим выделения объектов  (M)"), 0, QString(), false);
    add(QStringLiteral("Ладошка"), QStringLiteral("Режим перемещения полотна  (H)"), 14, QString(), false);
    // Hidden, but still added, so that index 2 stays reserved for the map mode.
    add(QStringLiteral("Карта"), QStringLiteral("Режим карты, скрытый"), 0, QString(), true);
    ToolBarTools->addSeparator();
    for (const TFileObjInfoPtr& e : FTemplate.FStandardObjects)
        if (e->ClassName != QLatin1String("TGroup") && e->ImageIndex >= 0)
            add(e->Caption, e->Caption, e->ImageIndex, e->ClassName, false);
    ToolBarTools->addSeparator();
    for (qsizetype i = FTemplate.FLibraryObjects.size() - 1; i >= 0; --i) {
        const TFileObjInfoPtr& e = FTemplate.FLibraryObjects[i];
        add(e->Caption, e->Caption, e->ImageIndex, e->ClassName, false);
    }
    SelectTool(0);
}

void TFormEditor::SelectTool(int Index)
{
    if (Index < 0 || Index >= ToolButtons_.size())
        return;
    ToolButtons_[Index]->setChecked(true);
    FModel->FNewClass.clear();
    switch (Index) {
    case 0:
        FModel->FMouseMode = emSelect;
        ImagePage->setCursor(Qt::ArrowCursor);
        break;
    case 1:
        FModel->FMouseMode = emPanCanvas;
        ImagePage->setCursor(Qt::SizeAllCursor);
        break;
    // The mode comes from the map actions' check marks, so they have to be set before this call.
    // With neither zoom tool checked the mode is emMapPan.
    case 2:
        if (Action(QStringLiteral("ACT_MAP_ZOOMIN"))->isChecked())
            FModel->FMouseMode = emMapZoomIn;
        else if (Action(QStringLiteral("ACT_MAP_ZOOMOUT"))->isChecked())
            FModel->FMouseMode = emMapZoomOut;
        else
            FModel->FMouseMode = emMapPan;
        ImagePage->setCursor(Qt::ArrowCursor);
        break;
    default:
        FModel->FMouseMode = emCreate;
        FModel->FNewClass = ToolButtons_[Index]->data().toString();
        ImagePage->setCursor(Qt::ArrowCursor);
        break;
    }
}

void TFormEditor::ClearSelection()
{
    FModel->ClearSelection();
}

void TFormEditor::ShowMapToolbar(bool Visible)
{
    if (!Visible && PanelMapToolbar->isVisible()) {
        for (const char* name : {"ACT_MAP_RESET_TOOL", "ACT_MAP_PAN", "ACT_MAP_ZOOMIN", "ACT_MAP_ZOOMOUT"})
            Action(QLatin1String(name))->setChecked(false);
        // Only a map mode falls back to selection; the hand or a chosen object class stays active
        // when the panel goes.
        if (FModel->FMouseMode == emMapPan || FModel->FMouseMode == emMapZoomIn ||
            FModel->FMouseMode == emMapZoomOut)
            SelectTool(0);
    }
    PanelMapToolbar->setVisible(Visible);
    if (Visible)
        PanelMapToolbar->raise();
}

void TFormEditor::RefreshMapObject(TTemplCustomObject* Map)
{
    if (!Map)
        return;
    QList<TTemplCustomObject*> changed{Map};
    FTemplate.CollectMapTexts(Map, changed);
    FModel->Refresh(&changed);
}

// ---- undo ----

void TFormEditor::PushUndoSnapshot()
{
    // FModified is set only when the snapshot was stored; after a failure it keeps its earlier
    // value.
    if (FUndo->Push())
        FModified = true;
    else
        statusBar()->showMessage(QStringLiteral("Не удалось сохранить состояние шаблона для отмены: ") +
                                 LastMessage);
    UpdateActions();
}

void TFormEditor::ForgetUndoSnapshots()
{
    FUndo->Forget();
    UpdateActions();
}

void TFormEditor::Undo()
{
    restoreSnapshot(FUndo->FindUndoEntry());
}

void TFormEditor::Redo()
{
    restoreSnapshot(FUndo->FindRedoEntry());
}

void TFormEditor::restoreSnapshot(int Entry)
{
    if (Entry < 0)
        return;
    // References to the present objects are dropped before Restore replaces those objects.
    FModel->ForgetObjects();
    if (!FUndo->Restore(Entry)) {
        ShowError(QStringLiteral("Составление отчета"), LastMessage);
    }
    FTemplate.RedrawAll();
    showPreview();
    UpdateActions();
    RebuildObjectTree();
}
