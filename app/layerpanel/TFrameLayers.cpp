/*
 * Builds and runs a panel that lists the layers of a map window in a tree, with state icons, popup
 * menus, hints and drag reordering. The tree subclass passes its mouse events and key presses to
 * the frame, which decides selection and starts commands through named actions, and its delegate
 * hands painting back to DrawNode. Rows carry just a layer name, and RecordOf turns that name into
 * the window's record when it is needed. Selection lives in the tree's selection model and is
 * copied to FSelectedNodes for the commands, while FCurrentNode holds the row last acted on. A
 * change of window or of layer order empties the model and fills it again, so code must not keep
 * plain indexes across such a change.
 */
#include "app/layerpanel/TFrameLayers.h"

#include "app/commands/WindowMessages.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/tables/AdminAccessCode.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/StyleSamples.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// Serves both as the text of the child row and as the mark by which IsStyleNode recognises it, so
// the two uses must stay the same string.
const QString TFrameLayers::StyleNodeText = QStringLiteral("style");

namespace {

// The sizes depend on each other: a row of 26 holds an 18 pixel icon with 4 above and 4 below, and
// text at 24 clears an icon drawn from 2 to 20.
constexpr int IconWidth = 18;
constexpr int IconStep = 20; // icon and gap
constexpr int IconTop = 4;
constexpr int TextLeft = 24;
constexpr int RowHeight = 26;
const QColor SelectedColor(176, 201, 253);
const QColor SilverColor(192, 192, 192);

// The values index the look table in MakeStateIcon, so both must keep the same order. StateIcon
// builds its list up to siTemporary, which therefore has to stay last.
enum TStateIcon {
    siRaster = 0,
    siRemote,
    siReadOnly,
    siVisible,
    siCosmetic,
    siCatalogue,
    siWorkSet,
    siQuery,
    siTemporary
};

// The tree hands every event that matters to the frame and leaves the drawing to its delegate.
class TLayerTree final : public QTreeView {
public:
    TLayerTree(TFrameLayers& Frame, QWidget* Parent) : QTreeView(Parent), Frame_(Frame) {}

protected:
    // The base handler is not called, so Qt's own click selection does not run and the rules in
    // TreeMouseDown are the ones that apply.
    void mousePressEvent(QMouseEvent* Event) override
    {
        setFocus(Qt::MouseFocusReason);
        Frame_.TreeMouseDown(Event->button(), Event->modifiers(), Event->position().toPoint());
        Event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent* Event) override
    {
        if (Event->button() == Qt::LeftButton)
            Frame_.TreeDoubleClick(Event->position().toPoint());
        Event->accept();
    }
    void mouseMoveEvent(QMouseEvent* Event) override
    {
        Frame_.TreeMouseMove(Event->position().toPoint(), Event->buttons());
        Event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* Event) override
    {
        Frame_.TreeMouseUp(Event->button(), Event->position().toPoint());
        Event->accept();
    }
    // Keys the frame does not take go on to the tree, which keeps its usual navigation and
    // scrolling.
    void keyPressEvent(QKeyEvent* Event) override
    {
        if (!Frame_.TreeKeyDown(Event->key(), Event->modifiers()))
            QTreeView::keyPressEvent(Event);
    }
    // Left empty so that typing letters does not jump to a row whose text begins with them.
    void keyboardSearch(const QString&) override {}
    // The frame's own drawing covers the whole row; the tree draws no branches.
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    // Widens the row to the whole viewport and starts it at x = 0, which drops the tree's
    // indentation. DrawNode therefore adds the indentation itself for the child rows.
    void drawRow(QPainter* Painter, const QStyleOptionViewItem& Option,
                 const QModelIndex& Index) const override
    {
        QStyleOptionViewItem opt = Option;
        opt.rect = QRect(0, Option.rect.top(), viewport()->width(), Option.rect.height());
        itemDelegate()->paint(Painter, opt, Index);
    }

private:
    TFrameLayers& Frame_;
};

class TLayerDelegate final : public QStyledItemDelegate {
public:
    TLayerDelegate(const TFrameLayers& Frame, QObject* Parent) : QStyledItemDelegate(Parent), Frame_(Frame) {}
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        Frame_.DrawNode(*Painter, Option.rect, Index);
    }
    // The height is what matters here: the tree has uniform row heights, and the delegate is given
    // the full viewport width whatever width is returned.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {100, RowHeight};
    }

private:
    const TFrameLayers& Frame_;
};

// Our own pictures of the state icons: a rounded tile of the icon's colour with a short mark.
QPixmap MakeStateIcon(int Index)
{
    struct TLook {
        QColor Color;
        const char* Mark;
    };
    // Entries are found by position, in the order of TStateIcon; a new state needs its entry at
    // the same place in both.
    static const TLook looks[] = {
        {QColor(46, 139, 87), "R"},   // raster
        {QColor(30, 90, 200), "@"},   // remote connection
        {QColor(200, 40, 40), "RO"},  // read-only
        {QColor(20, 110, 20), "V"},   // visible
        {QColor(150, 80, 190), "C"},  // cosmetic layer
        {QColor(180, 120, 20), "K"},  // catalogue table
        {QColor(220, 150, 30), "W"},  // working set
        {QColor(0, 140, 160), "Q"},   // query
        {QColor(120, 120, 120), "T"}, // temporary
    };
    QPixmap pixmap(IconWidth, IconWidth);
    pixmap.fill(Qt::transparent);
    // An index outside the table gives a fully transparent tile of normal size, whereas StateIcon
    // answers such an index with a null pixmap.
    if (Index < 0 || Index >= int(std::size(looks)))
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(looks[Index].Color);
    p.drawRoundedRect(QRectF(1, 1, IconWidth - 2, IconWidth - 2), 3, 3);
    QFont font(QStringLiteral("Arial"));
    // The two-letter mark "RO" gets 8 pixel type to fit the 18 pixel tile; the single letters get
    // 11.
    font.setPixelSize(qstrlen(looks[Index].Mark) > 1 ? 8 : 11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, IconWidth, IconWidth), Qt::AlignCenter, QString::fromLatin1(looks[Index].Mark));
    return pixmap;
}

} // namespace

QPixmap TFrameLayers::StateIcon(int Index)
{
    // Filled on the first call rather than at program start, because a QPixmap needs the
    // application object to exist. Later calls, including those made for each painted row, reuse
    // the same pictures.
    static QList<QPixmap> icons;
    if (icons.isEmpty())
        for (int i = 0; i <= siTemporary; ++i)
            icons << MakeStateIcon(i);
    return Index >= 0 && Index < icons.size() ? icons[Index] : QPixmap();
}

// The order at the end matters: CreateActions attaches an action to TreeMapLayers, so the tree
// must exist, and CreateMenus looks the actions up by name, so they must have been created.
TFrameLayers::TFrameLayers(QWidget* MainForm, QWidget* Parent) : QWidget(Parent), FMainForm(MainForm)
{
    setObjectName(QStringLiteral("FrameLayers"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* title = new QHBoxLayout(Panel2);
    title->setContentsMargins(2, 2, 2, 2);
    auto* caption = new QLabel(QStringLiteral(" Слои:"), Panel2);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    title->addWidget(caption, 1);
    BClose = new QToolButton(Panel2);
    BClose->setObjectName(QStringLiteral("BClose"));
    BClose->setAutoRaise(true);
    BClose->setText(QStringLiteral("×"));
    title->addWidget(BClose);
    // The click just tells the main form, passing this frame as the message parameter; the frame
    // does not hide itself here.
    connect(BClose, &QToolButton::clicked, this,
            [this] { SendWindowMessage(FMainForm, WM_LAYERS_PANEL_CLOSED, MessageParam(this), 0); });
    column->addWidget(Panel2);

    Model_ = new QStandardItemModel(this);
    auto* tree = new TLayerTree(*this, this);
    TreeMapLayers = tree;
    tree->setObjectName(QStringLiteral("TreeMapLayers"));
    tree->setModel(Model_);
    tree->setItemDelegate(new TLayerDelegate(*this, tree));
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(false);
    // Users cannot fold a layer row, so the child stays in view once UpdateStyleNode or a press
    // has expanded its parent.
    tree->setItemsExpandable(false);
    // With an undecorated root, layer rows begin at 0 and child rows at 27. The hit tests on
    // visualRect and the drawing of the samples both build on this.
    tree->setIndentation(27);
    tree->setUniformRowHeights(true);
    tree->setFrameShape(QFrame::Box);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets several rows be selected at once; which rows a click adds or removes is decided in
    // TreeMouseDown.
    tree->setSelectionMode(QAbstractItemView::MultiSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The popup menus are opened from the right button press in TreeMouseDown, so Qt's own context
    // menu handling is switched off.
    tree->setContextMenuPolicy(Qt::NoContextMenu);
    // Without tracking, moves arrive only while a button is held, and the hint would not follow
    // the pointer.
    tree->setMouseTracking(true);
    tree->viewport()->setMouseTracking(true);
    column->addWidget(tree, 1);

    CreateActions();
    CreateMenus();
}

TFrameLayers::~TFrameLayers() = default;

QAction* TFrameLayers::AddAction(const char* Name, const QString& Caption, int Tag, bool Checkable)
{
    auto* action = new QAction(Caption, this);
    action->setObjectName(QString::fromLatin1(Name));
    action->setCheckable(Checkable);
    // A tag of 0 means "no tag" and leaves the action's data unset, so real tags have to start at
    // 1.
    if (Tag)
        action->setData(Tag);
    Actions_ << action;
    return action;
}

// Exact, case-sensitive search by object name. Callers in this class use the result without
// testing it, so a name they pass must match one given in CreateActions.
QAction* TFrameLayers::Action(const QString& Name) const
{
    for (QAction* action : Actions_)
        if (action->objectName() == Name)
            return action;
    return nullptr;
}

void TFrameLayers::CreateActions()
{
    connect(AddAction("ACT_LAYER_PROPERTY", QStringLiteral("Свойства")), &QAction::triggered, this,
            &TFrameLayers::LayerPropertyExecute);
    // The three switches are checked with the layer's state before they run; running flips them,
    // so the new check state is the state asked for.
    connect(AddAction("ACT_LAYER_VISIBLE", QStringLiteral("Видимый"), 0, true), &QAction::triggered, this,
            &TFrameLayers::LayerVisibleExecute);
    connect(AddAction("ACT_LAYER_EDITABLE", QStringLiteral("Редактируемый"), 0, true), &QAction::triggered,
            this, &TFrameLayers::LayerEditableExecute);
    connect(AddAction("ACT_LAYER_SELECTABLE", QStringLiteral("Доступный"), 0, true), &QAction::triggered,
            this, &TFrameLayers::LayerSelectableExecute);
    connect(AddAction("ACT_LAYER_ENTIRE", QStringLiteral("Показать слой полностью")), &QAction::triggered,
            this, &TFrameLayers::LayerEntireExecute);
    connect(AddAction("ACT_LAYER_TOTABLE", QStringLiteral("Показать в таблице")), &QAction::triggered, this,
            &TFrameLayers::LayerToTableExecute);
    connect(AddAction("ACT_LAYER_DELETE", QStringLiteral("Удалить слой")), &QAction::triggered, this,
            &TFrameLayers::LayerDeleteExecute);
    connect(AddAction("ACT_LAYER_SAVEAS", QStringLiteral("Сохранить слой как")), &QAction::triggered, this,
            &TFrameLayers::LayerSaveAsExecute);
    connect(AddAction("ACT_LAYER_MOVEUP", QStringLiteral("Переместить вверх")), &QAction::triggered, this,
            &TFrameLayers::LayerMoveUpExecute);
    connect(AddAction("ACT_LAYER_MOVEDOWN", QStringLiteral("Переместить вниз")), &QAction::triggered, this,
            &TFrameLayers::LayerMoveDownExecute);
    // The position in this table fixes the command number passed to SelectionExecute: all is 1,
    // clear 2, invert 3 and show 4. Inserting an entry in the middle renumbers those after it.
    const std::pair<const char*, const char*> selections[] = {
        {"ACT_SELECTION_ALL", "Выделить все"},
        {"ACT_SELECTION_CLEAR", "Убрать выделение"},
        {"ACT_SELECTION_INVERT", "Инвертировать выделение"},
        {"ACT_SELECTION_SHOW", "Найти выборку"},
    };
    int tag = 0;
    for (const auto& [name, caption] : selections) {
        // A separate constant for each pass, captured by value; the handler would otherwise depend
        // on a counter that goes on changing and then leaves scope.
        const int command = ++tag;
        connect(AddAction(name, QString::fromUtf8(caption), command), &QAction::triggered, this,
                [this, command] { SelectionExecute(command); });
    }
    // Shares its handler with ACT_LAYER_PROPERTY; the two actions differ by name and by the menu
    // they appear in.
    connect(AddAction("ACT_STYLE_PROPERTY", QStringLiteral("Свойства")), &QAction::triggered, this,
            &TFrameLayers::LayerPropertyExecute);
    connect(AddAction("ACT_STYLE_REMOVE", QStringLiteral("Убрать")), &QAction::triggered, this,
            &TFrameLayers::StyleRemoveExecute);
    QAction* unlock = AddAction("ACT_ADMIN_NOREADONLY", QStringLiteral("ACT_ADMIN_NOREADONLY"));
    unlock->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_R));
    // The shortcut works just while the tree itself has the focus, so the action must also be
    // added to the tree. It is placed in neither popup menu.
    unlock->setShortcutContext(Qt::WidgetShortcut);
    TreeMapLayers->addAction(unlock);
    connect(unlock, &QAction::triggered, this, &TFrameLayers::AdminNoReadOnlyExecute);
}

void TFrameLayers::CreateMenus()
{
    PopupMenuLayers = new QMenu(this);
    PopupMenuLayers->setObjectName(QStringLiteral("PopupMenuLayers"));
    PopupMenuLayers->addAction(Action(QStringLiteral("ACT_LAYER_PROPERTY")));
    // The default entry is the same action that TreeDoubleClick triggers.
    PopupMenuLayers->setDefaultAction(Action(QStringLiteral("ACT_LAYER_PROPERTY")));
    // Separators do not go through AddAction, so Action() cannot find them; the member keeps the
    // pointer.
    SeparatorProperty_ = PopupMenuLayers->addSeparator();
    for (const char* name : {"ACT_LAYER_VISIBLE", "ACT_LAYER_EDITABLE", "ACT_LAYER_SELECTABLE"})
        PopupMenuLayers->addAction(Action(QString::fromLatin1(name)));
    PopupMenuLayers->addSeparator();
    for (const char* name : {"ACT_LAYER_ENTIRE", "ACT_LAYER_TOTABLE", "ACT_LAYER_DELETE", "ACT_LAYER_SAVEAS",
                             "ACT_LAYER_MOVEUP", "ACT_LAYER_MOVEDOWN"})
        PopupMenuLayers->addAction(Action(QString::fromLatin1(name)));
    SeparatorMove_ = PopupMenuLayers->addSeparator();
    for (const char* name :
         {"ACT_SELECTION_ALL", "ACT_SELECTION_CLEAR", "ACT_SELECTION_INVERT", "ACT_SELECTION_SHOW"})
        PopupMenuLayers->addAction(Action(QString::fromLatin1(name)));

    PopupMenuStyle = new QMenu(this);
    PopupMenuStyle->setObjectName(QStringLiteral("PopupMenuStyle"));
    PopupMenuStyle->addAction(Action(QStringLiteral("ACT_STYLE_PROPERTY")));
    PopupMenuStyle->setDefaultAction(Action(QStringLiteral("ACT_STYLE_PROPERTY")));
    PopupMenuStyle->addSeparator();
    PopupMenuStyle->addAction(Action(QStringLiteral("ACT_STYLE_REMOVE")));
}

// ---- Content ----

void TFrameLayers::SetMapWindow(TFormMainMap* Window)
{
    if (FUpdating)
        return;
    // The rows of the old window go first, and FillLayers reads FMapWindow, so the new window must
    // be set before it runs. With a null window the panel simply stays empty.
    Clear();
    FMapWindow = Window;
    FillLayers();
}

void TFrameLayers::Unbind()
{
    Clear();
    FMapWindow = nullptr;
}

void TFrameLayers::Clear()
{
    // Our own indexes are dropped together with the rows they point to; clearing the model also
    // resets the tree's selection model.
    FCurrentNode = QPersistentModelIndex();
    FSelectedNodes.clear();
    Model_->clear();
    FLayerCount = 0;
}

void TFrameLayers::FillLayers()
{
    // FMapWindow is a QPointer and turns null when the window is destroyed, so this test also
    // covers a window that has gone.
    if (!FMapWindow)
        return;
    const engine::Layers& layers = FMapWindow->Map().Layers();
    // Map layers are numbered from 1. Rows are appended without clearing, so a caller that refills
    // the panel must call Clear first or the names appear twice.
    for (int i = 1; i <= layers.Count(); ++i) {
        const QString name = layers.Item(i).Name();
        // A map layer with no record in the window gets no row, which is why a row number need not
        // equal the map's layer number minus 1.
        if (!FindLayerByName(FMapWindow->FLayers, name))
            continue;
        auto* item = new QStandardItem(name);
        item->setEditable(false);
        Model_->appendRow(item);
        // Must follow appendRow, because an item has no valid index until it belongs to the model.
        UpdateStyleNode(item->index());
        ++FLayerCount;
    }
}

void TFrameLayers::UpdateStyleNode(const QModelIndex& Node)
{
    const QModelIndex node = LayerNodeOf(Node);
    if (!node.isValid())
        return;
    QStandardItem* item = Model_->itemFromIndex(node);
    // If Node was the child row, it is stale after this call; the code below works with the layer
    // index taken beforehand.
    item->removeRows(0, item->rowCount());
    const TMapXLayer* rec = RecordOf(node);
    // The child exists just while the layer overrides its style, so calling this method after the
    // override changes adds or removes the row.
    if (LayerFitsKind(rec, 5) && rec->Layer && rec->Layer->OverrideStyle()) {
        auto* child = new QStandardItem(StyleNodeText);
        child->setEditable(false);
        item->appendRow(child);
    }
    TreeMapLayers->expand(node);
}

// Goes by depth and not by text, so a layer that happens to be named "style" still counts as a
// layer.
bool TFrameLayers::IsLayerNode(const QModelIndex& Node) const
{
    return Node.isValid() && Node.model() == Model_ && !Node.parent().isValid();
}

bool TFrameLayers::IsStyleNode(const QModelIndex& Node) const
{
    return Node.isValid() && Node.model() == Model_ && Node.parent().isValid() &&
           Node.data().toString() == StyleNodeText;
}

QModelIndex TFrameLayers::LayerNodeOf(const QModelIndex& Node) const
{
    if (!Node.isValid() || Node.model() != Model_)
        return {};
    // The tree has two levels, so one step up is enough to reach the layer.
    return Node.parent().isValid() ? Node.parent() : Node;
}

TMapXLayer* TFrameLayers::RecordOf(const QModelIndex& Node) const
{
    const QModelIndex node = LayerNodeOf(Node);
    if (!node.isValid() || !FMapWindow)
        return nullptr;
    // Looked up afresh at each call, so a caller should fetch the record again after a command
    // that may change the window's list.
    return FindLayerByName(FMapWindow->FLayers, node.data().toString());
}

QModelIndex TFrameLayers::NodeOf(const QString& Name) const
{
    for (int row = 0; row < Model_->rowCount(); ++row)
        if (Model_->item(row)->text() == Name)
            return Model_->index(row, 0);
    return {};
}

void TFrameLayers::RepaintTree()
{
    // The rows are painted on the viewport, so that is the widget to refresh.
    TreeMapLayers->viewport()->update();
}

void TFrameLayers::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // State icons are aligned to the right edge and limit the room for the name, so a new width
    // changes the whole row, not just the strip uncovered.
    RepaintTree();
}

// ---- Selection ----

QList<QModelIndex> TFrameLayers::SelectedNodes() const
{
    QList<QModelIndex> nodes;
    for (const QPersistentModelIndex& node : FSelectedNodes)
        if (node.isValid())
            nodes << node;
    return nodes;
}

void TFrameLayers::RebuildSelectedNodes()
{
    FSelectedNodes.clear();
    // Style rows are filtered out, so selecting one leaves FSelectedNodes empty and CanDragCurrent
    // then answers false.
    for (const QModelIndex& index : TreeMapLayers->selectionModel()->selectedRows())
        if (IsLayerNode(index))
            FSelectedNodes << QPersistentModelIndex(index);
}

void TFrameLayers::SelectOnly(const QModelIndex& Node)
{
    QItemSelectionModel* selection = TreeMapLayers->selectionModel();
    selection->clearSelection();
    if (Node.isValid())
        selection->select(Node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the selection model's current index without touching the selection. That
    // index is the anchor for a later Shift click.
    selection->setCurrentIndex(Node, QItemSelectionModel::NoUpdate);
}

void TFrameLayers::SetCurrentNode(const QModelIndex& Node)
{
    // FCurrentNode serves the commands and the dotted frame and is separate from the selection
    // model's current index, so both are set here.
    FCurrentNode = Node;
    SelectOnly(Node);
    RebuildSelectedNodes();
    RepaintTree();
}

QList<TMapXLayer*> TFrameLayers::SelectedRecords() const
{
    QList<TMapXLayer*> records;
    for (const QModelIndex& node : SelectedNodes())
        if (TMapXLayer* rec = RecordOf(node))
            records << rec;
    return records;
}

bool TFrameLayers::SelectNodesByNames(const QStringList& Names)
{
    QItemSelectionModel* selection = TreeMapLayers->selectionModel();
    QModelIndex first;
    for (int row = 0; row < Model_->rowCount(); ++row) {
        const QModelIndex node = Model_->index(row, 0);
        if (!Names.contains(node.data().toString()))
            continue;
        // The old selection is cleared at the first match, not before the loop, so a call that
        // matches nothing leaves it as it was.
        if (!first.isValid()) {
            selection->clearSelection();
            first = node;
        }
        selection->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (!first.isValid())
        return false;
    // Brings the copy in line with the selection model. FCurrentNode is left alone, so the dotted
    // frame stays on its former row.
    RebuildSelectedNodes();
    TreeMapLayers->scrollTo(first);
    TreeMapLayers->setFocus(Qt::OtherFocusReason);
    RepaintTree();
    return true;
}

// ---- Mouse and keys ----

void TFrameLayers::TreeMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, const QPoint& Pos)
{
    DragPending_ = false;
    Dragging_ = false;
    const QModelIndex node = TreeMapLayers->indexAt(Pos);
    // A press below the last row makes this invalid, so no row is current afterwards.
    FCurrentNode = node;
    QItemSelectionModel* selection = TreeMapLayers->selectionModel();
    // The right button does not count as plain, so a right click on one of several selected layers
    // keeps them selected for the menu.
    const bool plain = !(Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
                       Button != Qt::RightButton;
    if (plain)
        selection->clearSelection();
    if (node.isValid()) {
        // Several nodes only among the layers; a "style" row is picked alone.
        const bool child = !IsLayerNode(node);
        if (child)
            selection->clearSelection();
        if ((Modifiers & Qt::ShiftModifier) && !child) {
            // The anchor comes from the selection model, since FCurrentNode has already been
            // overwritten. With the anchor at row 5, a Shift click on row 2 selects rows 2 to 5;
            // without a layer as anchor, just the clicked row.
            const QModelIndex anchor = selection->currentIndex();
            const int from = IsLayerNode(anchor) ? anchor.row() : node.row();
            for (int row = qMin(from, node.row()); row <= qMax(from, node.row()); ++row)
                selection->select(Model_->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        } else if ((Modifiers & Qt::ControlModifier) && !child && selection->isSelected(node)) {
            // A Ctrl click on a selected layer takes it out again; on an unselected one it falls
            // through to the branch that adds it.
            selection->select(node, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        } else {
            selection->select(node, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // Shift leaves the anchor in place, so a second Shift click measures from the same row as
        // the first.
        if (!(Modifiers & Qt::ShiftModifier))
            selection->setCurrentIndex(node, QItemSelectionModel::NoUpdate);
    }
    RepaintTree();
    // Has to come before the steps below, as the commands started from here read FSelectedNodes.
    RebuildSelectedNodes();
    if (!node.isValid())
        return;
    TreeMapLayers->expand(node);
    const QRect row = TreeMapLayers->visualRect(node);
    if (Button == Qt::LeftButton && IsLayerNode(node)) {
        // A layer row starts at 0, so x from 0 to 17 is the icon strip, and a press there switches
        // visibility instead of preparing a drag.
        if (Pos.x() - row.left() < IconWidth) {
            UpdateActions();
            QAction* visible = Action(QStringLiteral("ACT_LAYER_VISIBLE"));
            const TMapXLayer* rec = RecordOf(node);
            // Triggering flips a checkable action, so the present state is set first. For a
            // visible layer the check goes from true to false, and LayerVisibleExecute receives
            // false.
            visible->setChecked(rec && rec->Layer && rec->Layer->Visible());
            visible->trigger();
        } else if (!(Modifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
            // A drag is merely prepared here; TreeMouseMove starts it once the pointer has gone
            // far enough.
            DragPending_ = true;
            DragStart_ = Pos;
        }
    } else if (Button == Qt::RightButton) {
        const QPoint global = TreeMapLayers->viewport()->mapToGlobal(Pos);
        if (IsStyleNode(node)) {
            PopupMenuStyle->popup(global);
        } else if (IsLayerNode(node)) {
            // The entries must match the row just pressed before the menu is shown.
            UpdateActions();
            PopupMenuLayers->popup(global);
        }
    }
}

void TFrameLayers::TreeDoubleClick(const QPoint& Pos)
{
    const QModelIndex node = TreeMapLayers->indexAt(Pos);
    if (!node.isValid())
        return;
    const QRect row = TreeMapLayers->visualRect(node);
    // The first press of the double click has already switched visibility in this strip, so the
    // properties are not opened as well.
    if (Pos.x() - row.left() < IconWidth)
        return;
    FCurrentNode = node;
    Action(QStringLiteral("ACT_LAYER_PROPERTY"))->trigger();
}

void TFrameLayers::TreeMouseMove(const QPoint& Pos, Qt::MouseButtons Buttons)
{
    TreeMapLayers->setToolTip(HintAt(Pos));
    // The distance is the sum of both axes: with a drag distance of 10, moving 6 across and 4 down
    // is enough.
    if (DragPending_ && (Buttons & Qt::LeftButton) &&
        (Pos - DragStart_).manhattanLength() >= QApplication::startDragDistance()) {
        // Whether the row may be dragged is decided once. If CanDragCurrent refuses, both flags
        // are false and the rest of this gesture does nothing.
        DragPending_ = false;
        Dragging_ = CanDragCurrent();
    }
}

void TFrameLayers::TreeMouseUp(Qt::MouseButton Button, const QPoint& Pos)
{
    // Read before the flags are reset. They are cleared ahead of DropAt, which may rebuild the
    // tree, so the drag is already over by then.
    const bool drop = Dragging_ && Button == Qt::LeftButton;
    DragPending_ = false;
    Dragging_ = false;
    if (drop)
        DropAt(Pos);
}

// Returning true means the key is used up and the tree's own handler is skipped.
bool TFrameLayers::TreeKeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    if (Key == Qt::Key_F2 && !(Modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        if (FCurrentNode.isValid())
            UpdateActions();
        // Triggering flips the action's check, so F2 asks for the opposite of the editable state
        // the action shows at that moment.
        Action(QStringLiteral("ACT_LAYER_EDITABLE"))->trigger();
        return true;
    }
    if (Key == Qt::Key_R && (Modifiers & Qt::ShiftModifier) &&
        !(Modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        Action(QStringLiteral("ACT_ADMIN_NOREADONLY"))->trigger();
        return true;
    }
    return false;
}

QString TFrameLayers::HintAt(const QPoint& Pos) const
{
    const QModelIndex node = TreeMapLayers->indexAt(Pos);
    // Child rows give no hint, just like empty space.
    if (!IsLayerNode(node))
        return {};
    const TMapXLayer* rec = RecordOf(node);
    if (!rec || !FMapWindow)
        return {};
    QStringList lines{rec->Name};
    if (FMapWindow->GetEditableLayerName() == rec->Name)
        lines << QStringLiteral("[Редактируемый]");
    if (rec->Layer && !rec->Layer->Visible())
        lines << QStringLiteral("[Невидимый]");
    if (rec->LayerType == 2)
        lines << QStringLiteral("[Растр]");
    if (rec->IsServer)
        lines << QStringLiteral("[Удаленное подключение]");
    if (rec->IsReadOnly())
        lines << QStringLiteral("[Только чтение]");
    // Both flags share one line of the hint, although DrawNode gives them separate icons.
    if (rec->IsCatalogue || rec->IsWorkSet)
        lines << QStringLiteral("[Кадастровый каталог]");
    if (!rec->Query.isEmpty())
        lines << QStringLiteral("[Запрос]");
    if (rec->Temporary)
        lines << QStringLiteral("[Временная]");
    return lines.join(QLatin1Char('\n'));
}

// ---- Drag and drop ----

bool TFrameLayers::CanDragCurrent() const
{
    // Row 0 is fixed at the top and cannot be dragged; several selected rows, or a current child
    // row, also rule a drag out.
    return SelectedNodes().size() == 1 && IsLayerNode(FCurrentNode) && FCurrentNode.row() != 0;
}

bool TFrameLayers::DropAt(const QPoint& Pos)
{
    if (!CanDragCurrent())
        return false;
    QModelIndex target = TreeMapLayers->indexAt(Pos);
    // Releasing below the last row counts as releasing on the last layer.
    if (!target.isValid())
        target = Model_->index(Model_->rowCount() - 1, 0);
    // Releasing on a child row counts as releasing on its layer.
    target = LayerNodeOf(target);
    // Nothing goes above the top node.
    if (target.isValid() && target.row() == 0)
        target = Model_->index(1, 0);
    // After the step above, row 3 dropped on row 0 aims at row 1, while row 1 dropped on row 0
    // aims at itself and is refused here.
    if (!target.isValid() || target == QModelIndex(FCurrentNode))
        return false;
    return MoveLayerNode(FCurrentNode, target);
}

bool TFrameLayers::MoveLayerNode(const QModelIndex& Node, const QModelIndex& Target)
{
    TMapXLayer* layer = RecordOf(Node);
    TMapXLayer* target = RecordOf(Target);
    if (!layer || !target || !FMapWindow || !MapWindowHooks().MoveLayer)
        return false;
    // The name is taken now because the refill destroys the row behind Node; it is the key for
    // finding the layer again.
    const QString text = LayerNodeOf(Node).data().toString();
    // Keeps the tree from painting while its rows are replaced. It must be switched on again
    // whether or not the move succeeds, so there is no return before that point.
    TreeMapLayers->setUpdatesEnabled(false);
    const bool moved = MapWindowHooks().MoveLayer(*FMapWindow, layer, target);
    if (moved) {
        // The rows are made anew from the map instead of being shifted, so the panel shows the
        // order that really resulted.
        Clear();
        FillLayers();
        FCurrentNode = QPersistentModelIndex();
        const QModelIndex node = NodeOf(text);
        if (node.isValid())
            SetCurrentNode(node);
    }
    TreeMapLayers->setUpdatesEnabled(true);
    RepaintTree();
    return moved;
}

// ---- Drawing ----

void TFrameLayers::DrawNode(QPainter& Painter, const QRect& Row, const QModelIndex& Node) const
{
    const QPalette& palette = TreeMapLayers->palette();
    // While the map's redraw is off or an update is running, rows are painted as plain background
    // and no layer state is read.
    const bool painting = FMapWindow && FMapWindow->Map().AutoRedraw() && !FUpdating;
    if (!painting) {
        Painter.fillRect(Row, palette.color(QPalette::Base));
        return;
    }
    // The fill shows selection, while the dotted frame below shows the current row; a row can have
    // either one without the other.
    const bool selected = TreeMapLayers->selectionModel()->isSelected(Node);
    Painter.fillRect(Row, selected ? SelectedColor : palette.color(QPalette::Base));
    Painter.save();
    QColor textColor = palette.color(QPalette::Text);
    int left = Row.left();
    const TMapXLayer* rec = RecordOf(Node);
    if (IsLayerNode(Node)) {
        const engine::Layer* layer = rec ? rec->Layer.get() : nullptr;
        if (rec && layer && !layer->Name().isEmpty()) {
            QFont font = TreeMapLayers->font();
            font.setBold(FMapWindow->GetEditableLayerName() == rec->Name);
            Painter.setFont(font);
            if (!layer->Visible())
                textColor = SilverColor;
            // Flags and icons are parallel arrays and must keep the same order, which is also the
            // order of the icons from the right edge inwards.
            const bool flags[] = {rec->LayerType == 2, rec->IsServer,  rec->IsReadOnly(),
                                  rec->IsCatalogue,    rec->IsWorkSet, !rec->Query.isEmpty(),
                                  rec->Temporary};
            const int icons[] = {siRaster,  siRemote, siReadOnly, siCatalogue,
                                 siWorkSet, siQuery,  siTemporary};
            // Icons are laid from right to left. In a row 300 wide with read-only and query set, x
            // starts at 300, the icons land at 280 and 260, and the name gets 260 - 24 = 236
            // pixels.
            int x = Row.right() + 1;
            for (size_t i = 0; i < std::size(flags); ++i)
                if (flags[i]) {
                    x -= IconStep;
                    Painter.drawPixmap(x, Row.top() + IconTop, StateIcon(icons[i]));
                }
            Painter.setPen(textColor);
            // On a narrow panel the icons can reach past the start of the text; the width is then
            // held at 0 instead of going negative.
            const QRect text(left + TextLeft, Row.top() + IconTop, qMax(0, x - left - TextLeft), IconWidth);
            Painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, rec->Name);
            // The cosmetic layer keeps its own icon even when hidden, so just its grey text shows
            // that state. Other hidden layers leave this place blank.
            if (rec->Name == CosmeticLayerName)
                Painter.drawPixmap(left + 2, Row.top() + IconTop, StateIcon(siCosmetic));
            else if (layer->Visible())
                Painter.drawPixmap(left + 2, Row.top() + IconTop, StateIcon(siVisible));
        }
    } else if (IsStyleNode(Node) && rec && rec->Layer) {
        // The row rectangle starts at 0, so the indentation is added by hand: 27 + 24 puts the
        // first sample at 51, and steps of 22, an 18 pixel sample and a gap of 4, put the others
        // at 73, 95 and 117.
        left = Row.left() + TreeMapLayers->indentation();
        const engine::Style style = rec->Layer->Style();
        Painter.setRenderHint(QPainter::Antialiasing);
        QRectF sample(left + TextLeft, Row.top() + IconTop, IconWidth, IconWidth);
        engine::DrawSymbolSample(style, Painter, sample);
        sample.translate(22, 0);
        engine::DrawLineSample(style, Painter, sample);
        sample.translate(22, 0);
        engine::DrawRegionSample(style, Painter, sample);
        sample.translate(22, 0);
        engine::DrawTextSample(style, Painter, sample, QStringLiteral("Aa"));
        // Moves the left edge of the dotted frame only; with the row starting at 0, a child's
        // frame begins at 21 and a layer's at 1.
        left = 2 * Row.left() + 20;
    }
    if (Node == QModelIndex(FCurrentNode)) {
        Painter.setPen(QPen(textColor, 1, Qt::DotLine));
        Painter.setBrush(Qt::NoBrush);
        Painter.drawRect(QRect(QPoint(left + 1, Row.top() + 1), QPoint(Row.right() - 1, Row.bottom() - 1)));
    }
    // The painter is shared by all rows of a paint pass, so font, pen and antialiasing must not
    // leak into the next one.
    Painter.restore();
}
