// The template editor "Редактор шаблонов": the current page of the program's one template engine as a
// picture between two rulers, the object tool bar, the object tree, the map tool bar of a selected map
// object, the keyboard, zoom and the undo history. It edits the engine's object list directly (no
// document of its own); the editing model is TEditorModel, the history TUndoHistory. Made once by the
// reports window; closing it only hides it and shows the reports window again.
//
// Decisions:
// - The tool-bar layout file actions2.dat is read when present and never written: a customisation
//   lasts for the run.
// - A snapshot that cannot be written is reported in the status bar; undo and redo to a snapshot that
//   cannot be read show the "Составление отчета" box and keep the template being edited.
// - A new template shown from the reports window ("Новый") starts a history of its own: the entries of
//   an earlier unsaved template are forgotten.
#pragma once

#include "templates/objects/TTemplCustomObject.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QMimeData;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEditorModel;
class ReportsWindowHost;
class TTemplCustomObject;
class TTemplate;
class TUndoHistory;

class TFormEditor : public QMainWindow {
    Q_OBJECT
public:
    TFormEditor(TTemplate& Template, ReportsWindowHost* Reports);
    ~TFormEditor() override;

    // Shows the editor for the template in the engine (FormShow); NewTemplate: a new one from the
    // reports window, whose earlier unsaved history is forgotten.
    void ShowEditor(bool NewTemplate = false);
    // ACT_EXIT, Esc, the close box: hidden, the reports window shown again with the template.
    void CloseEditor();

    QAction* Action(const QString& Name) const { return Actions_.value(Name); }
    TEditorModel& Model() const { return *FModel; }
    TUndoHistory& History() const { return *FUndo; }

    void UpdateActions();
    void RebuildObjectTree();
    void RebuildObjectToolbar();
    void SelectTool(int Index);
    void ClearSelection();
    void PushUndoSnapshot();
    void ForgetUndoSnapshots();
    void SaveScrollPosition();
    void RestoreScrollPosition();
    void MoveObjectInList(int NewIndex, int CurIndex);
    void EditObject(TTemplCustomObject* Obj);
    void RefreshMapObject(TTemplCustomObject* Map);
    void ShowMapToolbar(bool Visible);
    void Undo();
    void Redo();
    // The tree node of Obj made the selected node.
    void SelectTreeNode(TTemplCustomObject* Obj);
    // A dragged node dropped on Target: the dragged object takes the target object's index.
    void TreeDrop(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target);
    // The object of a node; none for nullptr.
    TTemplCustomObject* ObjectOf(QTreeWidgetItem* Item) const;

    TTemplate& FTemplate;
    // The reports window the editor goes back to (it deletes the editor before it goes); may be none.
    ReportsWindowHost* FReports = nullptr;
    std::unique_ptr<TEditorModel> FModel;
    std::unique_ptr<TUndoHistory> FUndo;
    bool FModified = false;
    int FSavedScrollX = -1, FSavedScrollY = -1;
    int FMouseX = -1, FMouseY = -1;
    int FRulerScrollX = -1, FRulerScrollY = -1, FRulerMouseX = -1, FRulerMouseY = -1;
    TTemplCustomObject* FRulerObject = nullptr;

    QMenuBar* ActionMainMenuBar1 = nullptr;
    QToolBar* ActionToolBarMain = nullptr;
    QToolBar* ToolBarTools = nullptr;
    QActionGroup* ToolGroup = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* ImagePage = nullptr;
    QLabel* ImageRulerTop = nullptr;
    QLabel* ImageRulerLeft = nullptr;
    QLabel* PanelRulerNull = nullptr;
    QWidget* PanelTree = nullptr;
    QTreeWidget* TreeObj = nullptr;
    QSplitter* SplitterTree = nullptr;
    QToolButton* BCloseRes = nullptr;
    QWidget* PanelMapToolbar = nullptr;
    QLabel* PanelMapCaption = nullptr;
    QToolBar* ActionToolBarMap = nullptr;
    QToolButton* BCloseMapToolbar = nullptr;
    QMenu* PopupMenuObj = nullptr;
    QMenu* PopupMenuTree = nullptr;
    QMenu* PopupMenuZoom = nullptr;
    QMenu* PopupMenuPages = nullptr;
    QMenu* PopupMenuMapStandartZoom = nullptr;
    // Copies of the objects of "Копировать" (clipboard mode off), kept outside the template.
    TTemplObjectList FCopyBuffer;
    QTimer* TimerRulers = nullptr;

    // Handlers, by the names of their controls and actions.
    void TimerRulersTimer();
    void ZoomPreset(int Zoom, int ScaleIndex);
    void ZoomWholePage();
    void ZoomStep(bool In);
    void SelectObjectAt();
    void EditObjectAt();
    void TreeLevel(bool Up);
    void TreeStep(bool Down);
    void ObjectProperties();
    void ScrollPage(Qt::Orientation Orientation, int Sign);
    void ToggleFocus();
    // The object library and the pages (TFormEditorLibrary.cpp).
    void SaveSelectionAsComponent();
    void ChangeComponent();
    void DeleteComponent();
    void EditPages();
    // The template and object commands (TFormEditorCommands.cpp).
    void NewTemplateExecute();
    void SaveExecute();
    void SaveAsExecute();
    void ReloadExecute();
    void PrinterSettingsExecute();
    void TemplateSettingsExecute();
    void PopupMenuPagesPopup();
    void PageItemClick(QAction* Item);
    void AttachedDotOpenExecute();
    void AttachedDotDeleteExecute();
    void CopyExecute();
    void PasteExecute();
    void DeleteExecute();
    void GroupExecute();
    void UngroupExecute();
    void MapStandardZoom(int Meters);
    void MapResetSize();
    void ClearTempExecute();
    void ClearThemsExecute();
    void MultiRenameExecute();
    // Opens Menu at the left edge of the button of Command on its tool bar (below it), or at the
    // mouse when the command has no button shown.
    void PopupUnder(QAction* Command, QMenu* Menu);
    // The names of the files that the open template's objects and the copy buffer name.
    QStringList FilesOfOpenObjects() const;

protected:
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QAction* makeAction(const QString& Name, const QString& Caption, const QString& Hint,
                        const QKeySequence& Key = {});
    void buildActions();
    void buildPage();
    void buildTree();
    void buildMapToolbar();
    void hookModel();
    // A picture object of the clipboard's bitmap or SVG drawing; none (LastMessage says why when the
    // picture could not be taken) when the clipboard holds neither.
    TTemplObjectPtr pastedPicture(const QMimeData* Data);
    // The key of the page (arrows, Tab, M, H...): true when it was one of the editor's.
    bool pageKey(int Key, Qt::KeyboardModifiers Modifiers);
    bool treeKey(int Key, Qt::KeyboardModifiers Modifiers);
    void pageMouse(QEvent* Event);
    void updateZoomCaption();
    void updateCursor();
    void showPreview();
    // Back or forth to a history entry (none when negative), the box shown when it cannot be read.
    void restoreSnapshot(int Entry);

    QHash<QString, QAction*> Actions_;
    QList<QAction*> ToolButtons_;
    bool shownOnce_ = false;
};

// The program's one editor (made by the reports window's start); none before that.
extern QPointer<TFormEditor> FormEditor;
