/*
 * Lets the user pick a division set, opens its tables in a map window and shows the units as a
 * tree. A change of region starts Timer1, whose tick runs BuildTree; that opens the window,
 * applies the layer styles and fills the tree. Nodes keep only a layer name and a row key, and
 * showUnit looks the layer up again in FMapWindow each time. FSets and the entries of
 * ComboBoxRegion share their indexes, so an edit has to change both. Changes the code itself makes
 * to the combo box are made with its signals blocked, so that they do not start a build of their
 * own.
 */
#include "webmaps/division/TFormAdminDivision.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapViewRoutines.h"
#include "engine/Dataset.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"
#include "webmaps/division/LayerStyleText.h"
#include "webmaps/division/TFormAdminDivisionEdit.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

namespace {

// Data kept in column 0 of each tree item: the layer name here, the row key below. addNodes writes
// both and showUnit reads them.
constexpr int LayerRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 1;

} // namespace

// Main is the Qt parent, so it owns this window and outlives the reference Main_.
// ResetAdminDivision searches only the direct children of the main window, so this parent must
// stay.
TFormAdminDivision::TFormAdminDivision(TFormMain& Main)
    : QWidget(&Main, Qt::Tool | Qt::WindowStaysOnTopHint), Main_(Main)
{
    setObjectName(QStringLiteral("FormAdminDivision"));
    setWindowTitle(QStringLiteral("Админстративное управление"));

    auto* regionPanel = new QWidget(this);
    auto* regionBox = new QVBoxLayout(regionPanel);
    regionBox->setContentsMargins(4, 4, 4, 4);
    regionBox->addWidget(new QLabel(QStringLiteral("Выберите регион:"), regionPanel));
    auto* regionRow = new QHBoxLayout;
    ComboBoxRegion = new QComboBox(regionPanel);
    ComboBoxRegion->setObjectName(QStringLiteral("ComboBoxRegion"));
    ComboBoxRegion->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    BAdd = toolButton(regionPanel, "BAdd", "+", "Новый регион", "");
    BEdit = toolButton(regionPanel, "BEdit", "...", "Настроить регион", "");
    BDel = toolButton(regionPanel, "BDel", "-", "Удалить регион", "");
    regionRow->addWidget(ComboBoxRegion);
    for (QToolButton* b : {BAdd, BEdit, BDel}) {
        b->setAutoRaise(true);
        regionRow->addWidget(b);
    }
    regionBox->addLayout(regionRow);

    auto* treePanel = new QWidget(this);
    auto* treeBox = new QVBoxLayout(treePanel);
    treeBox->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(treePanel);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    treeBox->addWidget(TreeView1);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral(" Найти: "), treePanel));
    ESearch = new QLineEdit(treePanel);
    ESearch->setObjectName(QStringLiteral("ESearch"));
    BSearch = new QPushButton(QStringLiteral(">"), treePanel);
    BSearch->setObjectName(QStringLiteral("BSearch"));
    BSearch->setFixedWidth(28);
    searchRow->addWidget(ESearch);
    searchRow->addWidget(BSearch);
    treeBox->addLayout(searchRow);

    ValueListEditor1 = new QTableWidget(0, 2, this);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setHorizontalHeaderLabels({QStringLiteral("Поле"), QStringLiteral("Значение")});
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(treePanel);
    splitter->addWidget(ValueListEditor1);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    box->addWidget(regionPanel);
    box->addWidget(splitter, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    POPUP_COPY_CAPTION = PopupMenu1->addAction(QStringLiteral("Скопировать название"));
    POPUP_COPY_CAPTION->setObjectName(QStringLiteral("POPUP_COPY_CAPTION"));
    POPUP_COPY_COATUU = PopupMenu1->addAction(QStringLiteral("Скопировать код коатуу"));
    POPUP_COPY_COATUU->setObjectName(QStringLiteral("POPUP_COPY_COATUU"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer repeats, and Timer1Timer stops it at its first tick.
    Timer1->setInterval(50);
    Timer1->setSingleShot(false);

    // The index sent with the signal is dropped; BuildTree reads the current one when the timer
    // fires.
    connect(ComboBoxRegion, &QComboBox::currentIndexChanged, this, [this] { ComboBoxRegionChange(); });
    connect(Timer1, &QTimer::timeout, this, &TFormAdminDivision::Timer1Timer);
    connect(BAdd, &QToolButton::clicked, this, &TFormAdminDivision::BAddClick);
    connect(BEdit, &QToolButton::clicked, this, &TFormAdminDivision::BEditClick);
    connect(BDel, &QToolButton::clicked, this, &TFormAdminDivision::BDelClick);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TFormAdminDivision::TreeView1Change);
    // A click on the node that is already current brings no currentItemChanged, so the flag is set
    // here as well. Editing the search text sets it too, and the next search then tests the
    // selected node first.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { FSearchFromSelected = true; });
    connect(ESearch, &QLineEdit::textChanged, this, [this] { FSearchFromSelected = true; });
    connect(ESearch, &QLineEdit::returnPressed, BSearch, &QPushButton::click);
    connect(BSearch, &QPushButton::clicked, this, &TFormAdminDivision::BSearchClick);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        // The node under the mouse becomes current first, because the menu actions work on the
        // current node; this also lists its fields and zooms the map to it. A click beside the
        // nodes keeps the current one. The position is in viewport coordinates, hence the viewport
        // in mapToGlobal.
        if (QTreeWidgetItem* item = TreeView1->itemAt(At))
            TreeView1->setCurrentItem(item);
        PopupMenu1Popup();
        PopupMenu1->exec(TreeView1->viewport()->mapToGlobal(At));
    });
    connect(POPUP_COPY_CAPTION, &QAction::triggered, this, &TFormAdminDivision::POPUP_COPY_CAPTIONClick);
    connect(POPUP_COPY_COATUU, &QAction::triggered, this, &TFormAdminDivision::POPUP_COPY_COATUUClick);

    resize(300, 500);
    if (const QScreen* s = Main.screen()) {
        const QRect area = s->availableGeometry();
        // QRect::bottom() is the last row inside the area, hence the + 1. For an area with top 0
        // and height 1040, y is 1039 + 1 - 25 - 500 = 515.
        move(area.left(), area.bottom() + 1 - 25 - height());
    }
    UpdateButtons();
}

TFormAdminDivision::~TFormAdminDivision() = default;

void TFormAdminDivision::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    UpdateButtons();
    FSearchFromSelected = true;
}

// Later calls return at once, so sets changed in this window are not overwritten by a second
// reading.
void TFormAdminDivision::LoadDivisions()
{
    if (FLoaded)
        return;
    FSets = ReadDivisionSets(DivisionFile());
    {
        // The first entry added to an empty combo box becomes current by itself. With signals on,
        // that would open a region nobody chose; the index is then set back to -1.
        const QSignalBlocker quiet(ComboBoxRegion);
        ComboBoxRegion->clear();
        for (const TDivisionItem& set : FSets)
            ComboBoxRegion->addItem(set.Caption);
        ComboBoxRegion->setCurrentIndex(-1);
    }
    FLoaded = true;
    UpdateButtons();
}

// BAddClick, BEditClick and BDelClick do not use the result, so after a failed write the change
// stays in FSets and in the combo box.
bool TFormAdminDivision::SaveDivisions()
{
    if (WriteDivisionSets(DivisionFile(), FSets))
        return true;
    ShowError(QString(), LastMessage);
    return false;
}

// Has to run after a change to the number of sets or to the chosen entry. After an added set it
// runs only with the timer tick, which is why BAddClick tests the limit itself.
void TFormAdminDivision::UpdateButtons()
{
    BAdd->setEnabled(FSets.size() < MaxDivisionSets);
    const bool chosen = ComboBoxRegion->currentIndex() >= 0;
    BEdit->setEnabled(chosen);
    BDel->setEnabled(chosen);
}

void TFormAdminDivision::ComboBoxRegionChange()
{
    // Starting a running timer begins its interval again, so quick changes lead to one build.
    // Changes at 0, 30 and 60 ms give a single tick at about 110 ms.
    Timer1->start();
}

void TFormAdminDivision::Timer1Timer()
{
    // Stopped before the build, since the repeating timer would otherwise tick again and rebuild
    // the tree over and over.
    Timer1->stop();
    UpdateButtons();
    BuildTree();
}

// setCurrentIndex sends no signal when the index stays the same, as after an edit. Blocking the
// signal and calling the change directly gives one rebuild in both cases.
void TFormAdminDivision::chooseRegion(int Index)
{
    {
        const QSignalBlocker quiet(ComboBoxRegion);
        ComboBoxRegion->setCurrentIndex(Index);
    }
    ComboBoxRegionChange();
}

void TFormAdminDivision::ResetMapWindow(QWidget* MapWindow)
{
    // Other map windows of the main window are reported here too and are ignored.
    if (!FMapWindow || FMapWindow.data() != MapWindow)
        return;
    // Cleared before the timer fires, so that a region chosen in the meantime does not make
    // BuildTree close a window that is already closing.
    FMapWindow = nullptr;
    chooseRegion(-1);
}

// Works from the combo box's current index, so the caller sets that first. The tree and the field
// table are emptied before any test, so each early return leaves them empty.
void TFormAdminDivision::BuildTree()
{
    TreeView1->clear();
    ValueListEditor1->setRowCount(0);
    const int index = ComboBoxRegion->currentIndex();
    // With no region chosen the map window stays open and FMapWindow keeps it; the next region
    // chosen closes it.
    if (index < 0 || index >= FSets.size())
        return;
    platform::WaitCursor wait;
    if (TFormMainMap* earlier = FMapWindow.data()) {
        // Let go first: the closing window's notice must not reset this choice.
        FMapWindow = nullptr;
        try {
            earlier->CloseWindow();
        } catch (const std::exception&) {
            // The new window opens in any case.
        }
    }
    // A reference into FSets, so the list must not change until the loop below is done.
    const TDivisionItem& set = FSets[index];
    FFiles = set.Files();
    QStringList files = FFiles;
    // Null and empty strings compare equal, so this drops both. FFiles keeps the list as the set
    // gave it.
    files.removeAll(QString());
    MapWindowHost* opened = Main_.ShowOrReopenMap(nullptr, files);
    // The cast gives nullptr both for no window and for a host of another kind; the tree then
    // stays empty.
    FMapWindow = dynamic_cast<TFormMainMap*>(opened);
    if (!FMapWindow)
        return;
    std::array<TDivisionLevelSource, DivisionLevelCount> sources;
    for (int level = 0; level < DivisionLevelCount; ++level) {
        const TDivisionLevelSet& l = set.Levels[level];
        // A level without a file or without a layer in the new window keeps its default source,
        // whose null Dataset tells the builder to skip it. The other levels are still read.
        TMapXLayer* record = l.File.isEmpty() ? nullptr : FindLayerByFile(FMapWindow->FLayers, l.File);
        if (!record || !record->Layer)
            continue;
        engine::Dataset* dataset = record->GetDataset();
        // The dataset may be null here: the style is applied all the same, only without a label
        // field.
        ApplyLayerStyle(l.LayerStyle, *record->Layer, dataset);
        sources[level] = {dataset, l.FieldCaption, l.FieldCoatuu, l.FieldTip};
    }
    addNodes(BuildDivisionTree(sources), nullptr);
}

// Each call adds one list of siblings and calls itself for their children; a null Parent means the
// top of the tree. An item is attached when it is constructed, and the tree owns it from then on.
void TFormAdminDivision::addNodes(const QList<TDivisionNode>& Nodes, QTreeWidgetItem* Parent)
{
    for (const TDivisionNode& node : Nodes) {
        auto* item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(TreeView1);
        item->setText(0, node.Text);
        item->setData(0, LayerRole, node.Item.LayerName);
        item->setData(0, KeyRole, node.Item.FeatureKey);
        addNodes(node.Children, item);
    }
}

// Nodes inside collapsed branches are included. The pointers hold only until the tree is next
// cleared, so the list is made anew for each search.
QList<QTreeWidgetItem*> TFormAdminDivision::allNodes() const
{
    QList<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
        nodes << *it;
    return nodes;
}

// Runs for changes by the user and by BSearchClick alike. The table is emptied even when no node
// is current, and showUnit relies on that because it only appends rows.
void TFormAdminDivision::TreeView1Change()
{
    FSearchFromSelected = true;
    ValueListEditor1->setRowCount(0);
    if (QTreeWidgetItem* node = TreeView1->currentItem())
        showUnit(node);
}

void TFormAdminDivision::showUnit(QTreeWidgetItem* Node)
{
    const QString layerName = Node->data(0, LayerRole).toString();
    const int key = Node->data(0, KeyRole).toInt();
    if (layerName.isEmpty())
        return;
    try {
        // A closed window, a missing layer and an exception from the engine all end in the same
        // message below.
        TMapXLayer* record = FMapWindow ? FindLayerByName(FMapWindow->FLayers, layerName) : nullptr;
        if (!record || !record->Layer)
            throw std::runtime_error("no layer");
        // The level's style may have switched the layer off, and zooming to a unit on a hidden
        // layer would not show it.
        record->Layer->SetVisible(true);
        if (const engine::Dataset* dataset = record->GetDataset()) {
            const engine::Fields fields = dataset->Fields();
            // Fields count from 1 and table rows from 0, so field 1 goes to row 0. The table takes
            // ownership of the items.
            for (int i = 1; i <= fields.Count(); ++i) {
                const int row = ValueListEditor1->rowCount();
                ValueListEditor1->insertRow(row);
                ValueListEditor1->setItem(row, 0, new QTableWidgetItem(fields.Item(i).Name()));
                ValueListEditor1->setItem(row, 1, new QTableWidgetItem(dataset->Value(key, i)));
            }
        }
        // FMapWindow is not null here, since without it there is no record and the exception has
        // been thrown. The zoom does not need the dataset.
        ZoomToRect(FMapWindow->Map(), record->Layer->GetFeatureByID(key).Bounds());
    } catch (const std::exception&) {
        ShowError(QString(), QStringLiteral("Карта потеряна. Выберите регион еще раз."));
    }
}

// Searches the tree as a ring in its full order, ignoring case, and stops at the first node whose
// text contains the wanted text. Repeated searches move on from hit to hit.
void TFormAdminDivision::BSearchClick()
{
    const QString text = ESearch->text();
    if (text.isEmpty()) {
        ShowBalloonHint(QStringLiteral("Ошибка"), QStringLiteral("Введите текст для поиска"), 2, ESearch);
        return;
    }
    const QList<QTreeWidgetItem*> nodes = allNodes();
    if (!nodes.isEmpty()) {
        // The index is -1 when no node is current, and the search then starts at the first node.
        const int selected = int(nodes.indexOf(TreeView1->currentItem()));
        int start = selected < 0 ? 0 : selected;
        // After a hit the search starts one node further on. With 5 nodes and node 3 selected the
        // order is 4, 0, 1, 2, 3; with the flag set it is 3, 4, 0, 1, 2. Either way each node is
        // tested once, and a sole match is found again.
        if (!FSearchFromSelected && selected >= 0)
            start = (selected + 1) % int(nodes.size());
        const QString wanted = text.toLower();
        for (int i = 0; i < nodes.size(); ++i) {
            QTreeWidgetItem* node = nodes[(start + i) % nodes.size()];
            if (node->text(0).toLower().contains(wanted)) {
                TreeView1->setCurrentItem(node);
                TreeView1->scrollToItem(node);
                // Must follow setCurrentItem, which runs TreeView1Change and so sets the flag to
                // true. In the other order the next search would stop at the same node.
                FSearchFromSelected = false;
                return;
            }
        }
    }
    // Reached with an empty tree as well as after a full round without a match.
    ShowBalloonHint(QStringLiteral("Поиск"), QLatin1Char('"') + text + QStringLiteral("\" не найдено"), 2,
                    ESearch);
}

// Has to run before the menu is shown, because exec() returns only once the menu has closed.
void TFormAdminDivision::PopupMenu1Popup()
{
    const bool node = TreeView1->currentItem() != nullptr;
    POPUP_COPY_CAPTION->setEnabled(node);
    POPUP_COPY_COATUU->setEnabled(node);
}

void TFormAdminDivision::copyNodePart(bool Code)
{
    const QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    // Both parts are cut from the text shown in the tree, so copying needs neither the map window
    // nor the dataset.
    const QString text = node->text(0);
    QGuiApplication::clipboard()->setText(Code ? DivisionNodeCode(text) : DivisionNodeName(text));
}

void TFormAdminDivision::POPUP_COPY_CAPTIONClick()
{
    copyNodePart(false);
}

void TFormAdminDivision::POPUP_COPY_COATUUClick()
{
    copyNodePart(true);
}

// Given to the edit dialog in the order of FSets. For an edit the list still holds the caption of
// the set being edited.
QStringList TFormAdminDivision::captions() const
{
    QStringList names;
    for (const TDivisionItem& set : FSets)
        names << set.Caption;
    return names;
}

void TFormAdminDivision::BAddClick()
{
    if (FSets.size() >= MaxDivisionSets)
        return;
    TFormAdminDivisionEdit dialog(captions(), this);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    FSets.append(dialog.Result());
    {
        // In an empty combo box the new entry would become current by itself and start the timer;
        // chooseRegion below does that once for every case.
        const QSignalBlocker quiet(ComboBoxRegion);
        ComboBoxRegion->addItem(FSets.last().Caption);
    }
    SaveDivisions();
    chooseRegion(int(FSets.size() - 1));
}

void TFormAdminDivision::BEditClick()
{
    const int index = ComboBoxRegion->currentIndex();
    if (index < 0 || index >= FSets.size())
        return;
    TFormAdminDivisionEdit dialog(captions(), this);
    dialog.LoadFrom(FSets[index]);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    // Replaced in place, so the index still fits the combo box entry. A cancelled dialog has
    // changed neither.
    FSets[index] = dialog.Result();
    SaveDivisions();
    {
        const QSignalBlocker quiet(ComboBoxRegion);
        ComboBoxRegion->setItemText(index, FSets[index].Caption);
    }
    // The index is the same as before, but the files or styles may differ, so the tables are
    // opened and the tree built again.
    chooseRegion(index);
}

void TFormAdminDivision::BDelClick()
{
    const int index = ComboBoxRegion->currentIndex();
    if (index < 0 || index >= FSets.size())
        return;
    if (AskConfirmation(QStringLiteral("Удалить \"") + ComboBoxRegion->currentText() + QStringLiteral("\"?"),
                        mbYes | mbCancel) != mrYes)
        return;
    {
        // Removing the current entry makes the combo box choose a neighbour. The blocked signal
        // keeps that from opening another region, and -1 then leaves none chosen.
        const QSignalBlocker quiet(ComboBoxRegion);
        ComboBoxRegion->removeItem(index);
        ComboBoxRegion->setCurrentIndex(-1);
    }
    FSets.removeAt(index);
    UpdateButtons();
    // Called directly instead of through the timer: with index -1 it only empties the tree and the
    // field table.
    BuildTree();
    SaveDivisions();
}

QWidget* CreateAdminDivision(TFormMain& Main)
{
    return new TFormAdminDivision(Main);
}

// The cast gives nullptr for a null pointer or a widget of another class, and the call then does
// nothing.
void LoadDivisions(QWidget* Navigator)
{
    if (auto* navigator = qobject_cast<TFormAdminDivision*>(Navigator))
        navigator->LoadDivisions();
}

void ResetAdminDivision(QWidget* MapWindow)
{
    // window() climbs to the top-level window that holds the map window, which is where its
    // navigator is a direct child.
    QWidget* main = MapWindow ? MapWindow->window() : nullptr;
    if (!main)
        return;
    for (auto* navigator : main->findChildren<TFormAdminDivision*>(QString(), Qt::FindDirectChildrenOnly))
        navigator->ResetMapWindow(MapWindow);
}
