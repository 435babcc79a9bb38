// The layer panel of the main window: the layers of the bound map window in drawing order with
// their state icons, and the commands on them (visibility, editing, order, removal, properties,
// uniform style, selections). Every change goes through the map window's layer commands
// (MapWindowHooks); the panel is rebuilt from the window's layer records afterwards.
//
// Decisions:
// - A node keeps only the layer's name; its record is looked up in the bound window each time it is
//   used, so a node never reaches a record that is gone.
// - Deleting several layers rebuilds the tree from the window's records after each deletion; the
//   layers that were kept stay selected.
// - The administrator unlock asks through the message service's masked text question and checks
//   the code against the hash in settings.dat (core/tables/AdminAccessCode.h); without that setting the
//   lock cannot be lifted.
// - Dragging is the panel's own: press on a node, move past the drag distance, release on the target.
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class TFormMainMap;
class TMapXLayer;

class TFrameLayers : public QWidget {
    Q_OBJECT
public:
    // MainForm receives WM_LAYERS_PANEL_CLOSED when the close button is clicked.
    explicit TFrameLayers(QWidget* MainForm, QWidget* Parent = nullptr);
    ~TFrameLayers() override;

    // ---- Parts ----
    QWidget* Panel2 = nullptr; // the title " Слои:"
    QToolButton* BClose = nullptr;
    QTreeView* TreeMapLayers = nullptr;
    QMenu* PopupMenuLayers = nullptr;
    QMenu* PopupMenuStyle = nullptr;
    QStandardItemModel* Model() const { return Model_; }
    // The frame's actions by name (ACT_LAYER_*, ACT_SELECTION_*, ACT_STYLE_*, ACT_ADMIN_NOREADONLY).
    QAction* Action(const QString& Name) const;
    QList<QAction*> ActionList1() const { return Actions_; }

    // ---- Binding and content ----
    // Binds Window (nil: none) and shows its layers; ignored while layers are being deleted.
    void SetMapWindow(TFormMainMap* Window);
    TFormMainMap* MapWindow() const { return FMapWindow; }
    // Forgets the bound window at once, also while layers are being deleted (the window closes).
    void Unbind();
    void Clear();
    void FillLayers();
    // Node may be a layer node or its "style" child; the child is made anew from the layer.
    void UpdateStyleNode(const QModelIndex& Node);
    // The states of the layer actions for the current node and the selection.
    void UpdateActions();
    // Moves the layer of Node to the place of Target's layer; on success the tree is refilled and
    // the moved layer's node is current. The move's result.
    bool MoveLayerNode(const QModelIndex& Node, const QModelIndex& Target);
    // Selects the nodes named in Names (exact text); the first one in tree order is scrolled into
    // view and the tree focused. No match: nothing changes. False then.
    bool SelectNodesByNames(const QStringList& Names);
    void RepaintTree();

    // ---- State as the commands see it ----
    QModelIndex CurrentNode() const { return FCurrentNode; }
    // Makes Node current and the only selected node (what a plain click does).
    void SetCurrentNode(const QModelIndex& Node);
    QList<QModelIndex> SelectedNodes() const;
    int LayerCount() const { return FLayerCount; }
    // The layer node of the layer named Name, or an invalid index.
    QModelIndex NodeOf(const QString& Name) const;
    // The record of a layer node (or of a "style" child's layer); nullptr when the window has none.
    TMapXLayer* RecordOf(const QModelIndex& Node) const;
    // The hint over the node at Pos of the tree's viewport ("" over nothing).
    QString HintAt(const QPoint& Pos) const;
    // Drag and drop inside the tree: whether a drag of the current node would be accepted, and the
    // drop of the current node at Pos of the viewport.
    bool CanDragCurrent() const;
    bool DropAt(const QPoint& Pos);

    // ---- The tree's events (called by the tree) ----
    void TreeMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, const QPoint& Pos);
    void TreeDoubleClick(const QPoint& Pos);
    void TreeMouseMove(const QPoint& Pos, Qt::MouseButtons Buttons);
    void TreeMouseUp(Qt::MouseButton Button, const QPoint& Pos);
    bool TreeKeyDown(int Key, Qt::KeyboardModifiers Modifiers);
    // Paints one row (the delegate's whole drawing).
    void DrawNode(class QPainter& Painter, const QRect& Row, const QModelIndex& Node) const;
    // The state icon of ImageListIcons (0 raster ... 8 temporary), 18 pixels wide.
    static QPixmap StateIcon(int Index);

    static const QString StyleNodeText; // "style"

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    void CreateActions();
    void CreateMenus();
    QAction* AddAction(const char* Name, const QString& Caption, int Tag = 0, bool Checkable = false);
    bool IsLayerNode(const QModelIndex& Node) const;
    bool IsStyleNode(const QModelIndex& Node) const;
    QModelIndex LayerNodeOf(const QModelIndex& Node) const;
    void RebuildSelectedNodes();
    QList<TMapXLayer*> SelectedRecords() const;
    void SelectOnly(const QModelIndex& Node);

    // Commands of ActionList1.
    void LayerPropertyExecute();
    void LayerVisibleExecute(bool Visible);
    void LayerEditableExecute(bool Editable);
    void LayerSelectableExecute(bool Selectable);
    void LayerEntireExecute();
    void LayerToTableExecute();
    void LayerDeleteExecute();
    void LayerSaveAsExecute();
    void LayerMoveUpExecute();
    void LayerMoveDownExecute();
    void SelectionExecute(int Command);
    void StyleRemoveExecute();
    void AdminNoReadOnlyExecute();

    QWidget* FMainForm = nullptr;
    QPointer<TFormMainMap> FMapWindow;
    QStandardItemModel* Model_ = nullptr;
    QPersistentModelIndex FCurrentNode;
    QList<QPersistentModelIndex> FSelectedNodes;
    int FLayerCount = 0;
    bool FUpdating = false;
    QList<QAction*> Actions_;
    QAction* SeparatorProperty_ = nullptr;
    QAction* SeparatorMove_ = nullptr;
    // The drag in progress: pressed on a node at DragStart_, moved past the drag distance.
    QPoint DragStart_;
    bool DragPending_ = false;
    bool Dragging_ = false;
};
