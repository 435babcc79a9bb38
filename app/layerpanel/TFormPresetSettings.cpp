/*
 * Runs the list dialogs for preset layers and preset sets: a shared base owns the tree, the edit
 * fields and the records, and two subclasses add their own ways of adding and browsing items. Each
 * tree node is the key of a record in Records_, so the tree gives the order and the map holds the
 * data. Selecting a node copies its record into the fields under Filling_, and user edits go
 * straight back into the record and call SetModified, which turns BOk on. Callers load copies
 * through AddItem and read the result back in node order through PreLayers or PreSets.
 */
#include "app/layerpanel/TFormPresetSettings.h"

#include "app/dialogs/TFormLabelProperty.h"
#include "app/mainwindow/TFormMain.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/remote/RemoteNames.h"
#include "engine/support/Cp1251.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString Warning = QStringLiteral("Предупреждение");

// The icon box's items: a white cell with the picture 5 pixels from the left.
class IconCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole cell without calling the base class, so the item's text, the picture number
    // set in FillIconBox, does not appear in the list.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        Painter->save();
        Painter->fillRect(Option.rect, Qt::white);
        if (Option.state & QStyle::State_Selected) {
            QColor mark = Option.palette.highlight().color();
            // The mark is translucent and goes on before the icon, so a selected cell keeps its
            // light ground and the picture stays readable.
            mark.setAlpha(60);
            Painter->fillRect(Option.rect, mark);
        }
        const QIcon icon = Index.data(Qt::DecorationRole).value<QIcon>();
        // Centres a 16-pixel icon vertically: in the 20-pixel row that sizeHint asks for, the
        // offset is (20 - 16) / 2 = 2.
        const QRect cell(Option.rect.left() + 5, Option.rect.top() + (Option.rect.height() - 16) / 2, 16, 16);
        icon.paint(Painter, cell);
        Painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {40, 20}; }
};

// The table open dialog with the read-only box of the program's open dialogs.
struct TableDialog {
    QFileDialog Dialog;
    // Stays null unless the constructor got WithReadOnly, so only callers that asked for the box
    // may read it. Dialog is its parent and deletes it.
    QCheckBox* ReadOnly = nullptr;

    TableDialog(QWidget* Parent, const QString& Title, const QStringList& Filters, bool Multiple,
                bool WithReadOnly)
        : Dialog(Parent, Title)
    {
        Dialog.setObjectName(QStringLiteral("OpenDialogTable"));
        // Must come before the layout is used below: only Qt's own dialog has a grid layout to
        // which the read-only box can be added, a native one has none.
        Dialog.setOption(QFileDialog::DontUseNativeDialog);
        Dialog.setAcceptMode(QFileDialog::AcceptOpen);
        Dialog.setFileMode(Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        Dialog.setNameFilters(Filters);
        if (WithReadOnly) {
            ReadOnly = new QCheckBox(QStringLiteral("Только чтение"), &Dialog);
            ReadOnly->setObjectName(QStringLiteral("CheckBoxReadOnly"));
            // The box goes into a new last row and spans all columns (-1 means up to the right
            // edge). With a layout of another kind it would still exist and be readable, but
            // without a place in the grid.
            if (auto* grid = qobject_cast<QGridLayout*>(Dialog.layout()))
                grid->addWidget(ReadOnly, grid->rowCount(), 0, 1, -1);
        }
    }
    // Opens the dialog at the item's present file: for "/maps/a.tab" the folder is "/maps" and the
    // selected name "a.tab". An empty name leaves the dialog's default folder.
    void Start(const QString& FileName)
    {
        if (FileName.isEmpty())
            return;
        Dialog.setDirectory(QFileInfo(FileName).absolutePath());
        Dialog.selectFile(QFileInfo(FileName).fileName());
    }
    // An empty list stands for a cancelled dialog, and the callers rely on that instead of a
    // separate result code.
    QStringList Run()
    {
        if (engine::RunDialog(Dialog) == QDialog::Rejected)
            return {};
        return Dialog.selectedFiles();
    }
};

// The order matters: TFormMapPreLayersSettings::BBrowseFileClick picks the start filter by
// position, 0 for .tab, 1 for .shp and 2 for everything else.
const QStringList TableFilters = {QStringLiteral("Mapinfo Table (*.tab)"),
                                  QStringLiteral("ESRI Shape (*.shp)"), QStringLiteral("Все файлы (*)")};
const QStringList WorkspaceFilters = {QStringLiteral("Mapinfo Table (*.gwp)"),
                                      QStringLiteral("Все файлы (*)")};

// The numbers the names of Folder's files stand for ("007.bmp" and "007.ico" both take 7).
QSet<int> TakenNumbers(const QDir& Folder)
{
    QSet<int> taken;
    // Hidden files are left out of a listing by default; they are asked for here because a hidden
    // "004.bmp" occupies its number too.
    for (const QString& name : Folder.entryList(QDir::Files | QDir::Hidden)) {
        const QString title = QFileInfo(name).completeBaseName();
        bool ok = false;
        const int n = title.toInt(&ok);
        // The name must be exactly three characters and start with a digit. "7" and "0007" fail on
        // length, "-12" and "+12" convert to numbers but fail on the first character, and
        // "007.old.bmp" fails earlier because its base name is "007.old".
        if (ok && title.size() == 3 && title[0].isDigit())
            taken.insert(n);
    }
    return taken;
}

} // namespace

QStringList CopyPresetIcons(const QStringList& Files, const QString& Folder)
{
    QStringList written;
    QDir().mkpath(Folder);
    const QDir dir(Folder);
    // Read once and then kept up to date in the loop, so the folder is not listed again for each
    // picture.
    QSet<int> taken = TakenNumbers(dir);
    int n = 0;
    for (const QString& file : Files) {
        // The search goes on from the last number tried. With "001.bmp" and "003.ico" in the
        // folder, the first picture skips 1 and becomes 002, the second starts at 3, finds it
        // taken and becomes 004. A picture that fails to copy also uses up its turn: the next one
        // starts one number higher.
        ++n;
        while (n <= 999 && taken.contains(n))
            ++n;
        // Names have three digits, so once 999 is passed the remaining pictures are dropped and
        // the list returned is shorter than Files.
        if (n > 999)
            break;
        const QString target =
            dir.filePath(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')) + FileExtLower(file));
        const QString temp = target + QStringLiteral(".part");
        // QFile::copy refuses to overwrite, so a leftover from an interrupted run would block this
        // number. Such a leftover, say "002.bmp.part", does not count as taken, since its base
        // name "002.bmp" is no number.
        QFile::remove(temp);
        // The rename runs only after a complete copy. It does not replace an existing target
        // either, so a picture already there is kept and this one is skipped.
        if (!QFile::copy(file, temp) || !QFile::rename(temp, target)) {
            QFile::remove(temp);
            continue;
        }
        taken.insert(n);
        written << target;
    }
    return written;
}

// ---- The shared part ----

TFormPresetSettings::TFormPresetSettings(TFormMain* Main, QWidget* Parent) : QDialog(Parent), Main_(Main)
{
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    TreeViewLayers = Named(new QTreeWidget(this), "TreeViewLayers");
    TreeViewLayers->setHeaderHidden(true);
    TreeViewLayers->setRootIsDecorated(false);
    TreeViewLayers->setSelectionMode(QAbstractItemView::SingleSelection);
    top->addWidget(TreeViewLayers, 1);
    auto* listButtons = new QVBoxLayout;
    // Left empty here; each subclass puts its own add buttons into this row, above the shared
    // buttons.
    AddButtons_ = new QHBoxLayout;
    auto* addColumn = new QVBoxLayout;
    addColumn->addLayout(AddButtons_);
    listButtons->addLayout(addColumn);
    BDel = Named(new QPushButton(QStringLiteral("Удалить из списка"), this), "BDel");
    BMoveUp = Named(new QPushButton(QStringLiteral("Переместить вверх"), this), "BMoveUp");
    BMoveDown = Named(new QPushButton(QStringLiteral("Переместить вниз"), this), "BMoveDown");
    for (QPushButton* b : {BDel, BMoveUp, BMoveDown})
        listButtons->addWidget(b);
    listButtons->addStretch(1);
    top->addLayout(listButtons);
    column->addLayout(top, 1);

    GroupBoxParams = Named(new QGroupBox(this), "GroupBoxParams");
    Params_ = new QGridLayout(GroupBoxParams);
    EditDesc = Named(new QLineEdit(GroupBoxParams), "EditDesc");
    EditFileName = Named(new QLineEdit(GroupBoxParams), "EditFileName");
    // The path changes only through BBrowseFileClick, which updates the name and description along
    // with it.
    EditFileName->setReadOnly(true);
    BBrowseFile = Named(new QPushButton(QStringLiteral("..."), GroupBoxParams), "BBrowseFile");
    CheckBoxIconOnToolbar =
        Named(new QCheckBox(QStringLiteral("Показывать на панели инструментов"), GroupBoxParams),
              "CheckBoxIconOnToolbar");
    ComboBoxIcons = Named(new QComboBox(GroupBoxParams), "ComboBoxIcons");
    // The combo box does not take ownership of a delegate, so it is made the delegate's parent to
    // have it deleted with the box.
    ComboBoxIcons->setItemDelegate(new IconCellDelegate(ComboBoxIcons));
    ComboBoxIcons->setIconSize(QSize(16, 16));
    BAddIcon = Named(new QPushButton(QStringLiteral("+"), GroupBoxParams), "BAddIcon");
    BAddIcon->setToolTip(QStringLiteral("Добавить значок (bitmap, icon 16x16)"));
    Params_->addWidget(new QLabel(QStringLiteral("Описание:"), GroupBoxParams), 0, 0);
    Params_->addWidget(EditDesc, 0, 1, 1, 3);
    Params_->addWidget(new QLabel(QStringLiteral("Файл:"), GroupBoxParams), 1, 0);
    Params_->addWidget(EditFileName, 1, 1, 1, 2);
    Params_->addWidget(BBrowseFile, 1, 3);
    Params_->addWidget(CheckBoxIconOnToolbar, 2, 0, 1, 2);
    Params_->addWidget(ComboBoxIcons, 2, 2);
    Params_->addWidget(BAddIcon, 2, 3);
    column->addWidget(GroupBoxParams);
    // SelectionChanged enables or disables exactly these widgets. A subclass that adds parameters
    // of its own must append them to this list, or they stay enabled without a selection.
    SelectionWidgets_ = {
        BDel,          BMoveUp, BMoveDown, EditDesc, EditFileName, BBrowseFile, CheckBoxIconOnToolbar,
        ComboBoxIcons, BAddIcon};

    // Must run before the connections below, as BOk and BCancel are still null up to here.
    column->addLayout(okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel, {.OkDefault = false}));

    connect(BOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BDel, &QPushButton::clicked, this, &TFormPresetSettings::BDelClick);
    connect(BMoveUp, &QPushButton::clicked, this, &TFormPresetSettings::BMoveUpClick);
    connect(BMoveDown, &QPushButton::clicked, this, &TFormPresetSettings::BMoveDownClick);
    connect(BAddIcon, &QPushButton::clicked, this, &TFormPresetSettings::BAddIconClick);
    connect(BBrowseFile, &QPushButton::clicked, this, [this] { BBrowseFileClick(); });
    // A double click on a row works like the browse button; the click has already selected the
    // row, which is what BBrowseFileClick acts on.
    connect(TreeViewLayers, &QTreeWidget::itemDoubleClicked, this, [this] { BBrowseFileClick(); });
    connect(TreeViewLayers, &QTreeWidget::itemSelectionChanged, this, &TFormPresetSettings::SelectionChanged);
    // The handlers use textEdited, clicked and activated, signals that Qt sends for user actions
    // and not for setText, setChecked or setCurrentIndex. Filling_ is a second guard against the
    // form writing its own values back and counting as modified.
    connect(EditDesc, &QLineEdit::textEdited, this, [this](const QString& Text) {
        if (TPreSetInfo* item = Selected(); item && !Filling_) {
            item->Description = Text;
            SetModified();
        }
    });
    connect(CheckBoxIconOnToolbar, &QCheckBox::clicked, this, [this](bool On) {
        if (TPreSetInfo* item = Selected(); item && !Filling_) {
            item->OnToolbar = On;
            SetModified();
        }
    });
    connect(ComboBoxIcons, &QComboBox::activated, this, [this](int Index) {
        if (TPreSetInfo* item = Selected(); item && !Filling_ && Index >= 0) {
            item->IconIndex = Index;
            SetModified();
        }
    });
    // The base constructor stops here without calling SelectionChanged, because a virtual call
    // made now would not reach a subclass's FillExtra. Each subclass calls it at the end of its
    // own constructor.
    FillIconBox();
    resize(560, 460);
}

TFormPresetSettings::~TFormPresetSettings() = default;

// Items loaded through AddItem before the dialog appears are not changes, so the state starts out
// unmodified with BOk disabled until the first SetModified.
void TFormPresetSettings::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FModified = false;
    BOk->setEnabled(false);
    SelectionChanged();
}

void TFormPresetSettings::SetModified()
{
    FModified = true;
    BOk->setEnabled(true);
}

int TFormPresetSettings::NodeCount() const
{
    return TreeViewLayers->topLevelItemCount();
}

// Returns null for a node that has no entry. The record sits on the heap, so the pointer stays
// valid while other nodes come and go, until BDelClick erases this one.
TPreSetInfo* TFormPresetSettings::Record(QTreeWidgetItem* Node) const
{
    const auto it = Records_.find(Node);
    return it == Records_.end() ? nullptr : it->second.get();
}

// The tree allows a single selection, so the first selected node is the only one.
TPreSetInfo* TFormPresetSettings::Selected() const
{
    const QList<QTreeWidgetItem*> nodes = TreeViewLayers->selectedItems();
    return nodes.isEmpty() ? nullptr : Record(nodes.first());
}

QTreeWidgetItem* TFormPresetSettings::AddNode(std::unique_ptr<TPreSetInfo> Item, bool Select)
{
    // The text is taken from Item here, before the record is moved into the map two lines below.
    auto* node = new QTreeWidgetItem(QStringList{Item->Name});
    TreeViewLayers->addTopLevelItem(node);
    // Must precede the selection: setCurrentItem triggers SelectionChanged at once, which looks
    // the node up in Records_ and would otherwise show empty, disabled fields for the new item.
    Records_[node] = std::move(Item);
    if (Select) {
        TreeViewLayers->setCurrentItem(node);
        node->setSelected(true);
        TreeViewLayers->scrollToItem(node);
    }
    return node;
}

// Callers ask before opening their dialog, so the user is told of the limit before choosing files.
// The balloon points at Control, the button that was pressed.
bool TFormPresetSettings::ListIsFull(QWidget* Control)
{
    if (NodeCount() < PresetMaxCount)
        return false;
    ShowBalloonHint(Warning,
                    QStringLiteral("Кол-во слоев ограничено ") + QString::number(PresetMaxCount) +
                        QLatin1Char('.'),
                    2, Control);
    return true;
}

void TFormPresetSettings::SelectionChanged()
{
    const TPreSetInfo* item = Selected();
    // Stays set through FillExtra as well, so the subclass's own fields are filled under the same
    // guard.
    Filling_ = true;
    for (QWidget* w : std::as_const(SelectionWidgets_))
        w->setEnabled(item != nullptr);
    if (item) {
        EditDesc->setText(item->Description);
        EditFileName->setText(item->FileName);
        CheckBoxIconOnToolbar->setChecked(item->OnToolbar);
        // An index beyond the loaded pictures shows no choice but leaves the record alone: with 5
        // pictures and IconIndex 7 the box shows nothing and the record still holds 7.
        ComboBoxIcons->setCurrentIndex(item->IconIndex < ComboBoxIcons->count() ? item->IconIndex : -1);
    } else {
        EditDesc->clear();
        EditFileName->clear();
        CheckBoxIconOnToolbar->setChecked(false);
        ComboBoxIcons->setCurrentIndex(-1);
    }
    FillExtra(item);
    Filling_ = false;
}

// For use after the selected record was changed from code: the node text and the fields are copies
// and do not follow the record by themselves.
void TFormPresetSettings::RefreshSelectedNode()
{
    const QList<QTreeWidgetItem*> nodes = TreeViewLayers->selectedItems();
    if (nodes.isEmpty())
        return;
    if (const TPreSetInfo* item = Record(nodes.first()))
        nodes.first()->setText(0, item->Name);
    SelectionChanged();
}

void TFormPresetSettings::BDelClick()
{
    const QList<QTreeWidgetItem*> nodes = TreeViewLayers->selectedItems();
    if (nodes.isEmpty())
        return;
    QTreeWidgetItem* node = nodes.first();
    // The record goes before the node. Deleting the node changes the selection and can run
    // SelectionChanged in the middle, and a lookup then finds no record instead of one about to
    // vanish.
    Records_.erase(node);
    delete node;
    SetModified();
    // Deletion may leave another node selected or none, so the fields are filled again from
    // whatever is selected now.
    SelectionChanged();
}

void TFormPresetSettings::BMoveUpClick()
{
    const QList<QTreeWidgetItem*> nodes = TreeViewLayers->selectedItems();
    if (nodes.isEmpty())
        return;
    const int index = TreeViewLayers->indexOfTopLevelItem(nodes.first());
    // Covers both the top node (0) and a node that is not at top level (-1).
    if (index <= 0)
        return;
    // The same node object is taken out and put back, so its key in Records_ stays good. Taking it
    // out loses the selection, which is why it is selected again; repeated clicks then keep moving
    // the same item.
    QTreeWidgetItem* node = TreeViewLayers->takeTopLevelItem(index);
    TreeViewLayers->insertTopLevelItem(index - 1, node);
    TreeViewLayers->setCurrentItem(node);
    node->setSelected(true);
    SetModified();
}

void TFormPresetSettings::BMoveDownClick()
{
    const QList<QTreeWidgetItem*> nodes = TreeViewLayers->selectedItems();
    if (nodes.isEmpty())
        return;
    const int index = TreeViewLayers->indexOfTopLevelItem(nodes.first());
    // With 5 nodes, index 4 is the last and 4 + 1 >= 5 stops the move.
    if (index < 0 || index + 1 >= NodeCount())
        return;
    QTreeWidgetItem* node = TreeViewLayers->takeTopLevelItem(index);
    // The position counts after the removal: moving index 3 of 5 leaves 4 nodes, and inserting at
    // 4 puts the node at the end.
    TreeViewLayers->insertTopLevelItem(index + 1, node);
    TreeViewLayers->setCurrentItem(node);
    node->setSelected(true);
    SetModified();
}

void TFormPresetSettings::FillIconBox()
{
    const int keep = ComboBoxIcons->currentIndex();
    // The earlier value is saved and put back rather than cleared, so a call made while the form
    // is being filled does not end that guard too soon.
    const bool filling = Filling_;
    Filling_ = true;
    ComboBoxIcons->clear();
    if (Main_)
        for (int i = 0; i < Main_->ImageListPreLayers.size(); ++i)
            ComboBoxIcons->addItem(Main_->ImageListPreLayers[i], QString::number(i));
    // Needed even when nothing was chosen: adding the first item to an empty combo box makes it
    // current, so -1 has to be set again. An old choice beyond the new count also becomes -1.
    ComboBoxIcons->setCurrentIndex(keep < ComboBoxIcons->count() ? keep : -1);
    Filling_ = filling;
}

void TFormPresetSettings::BAddIconClick()
{
    QFileDialog dialog(this, QStringLiteral("Открыть файл с изображением"));
    dialog.setObjectName(QStringLiteral("OpenDialogIcon"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QStringList filters = {QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("Icon (*.ico)"),
                                 QStringLiteral("Все поддерживаемые изображения (*.bmp *.ico)"),
                                 QStringLiteral("Все файлы (*)")};
    dialog.setNameFilters(filters);
    // Starts with the filter that shows both bitmaps and icons.
    dialog.selectNameFilter(filters[2]);
    if (engine::RunDialog(dialog) == QDialog::Rejected)
        return;
    // The pictures are copied right away and belong to no item, so this does not call SetModified,
    // and cancelling the settings dialog does not remove them.
    CopyPresetIcons(dialog.selectedFiles(), GlobalVar.Settings.AppDir + QStringLiteral("/PreLayersIcons"));
    if (Main_)
        Main_->ReloadPreLayersIcons();
    // Must follow the reload, since the box is filled from the main window's picture list.
    FillIconBox();
}

// ---- Preset layers ----

TFormMapPreLayersSettings::TFormMapPreLayersSettings(TFormMain* Main, QWidget* Parent)
    : TFormPresetSettings(Main, Parent)
{
    setObjectName(QStringLiteral("FormMapPreLayersSettings"));
    setWindowTitle(QStringLiteral("Предустановленные слои"));
    BAddLocal = Named(new QPushButton(QStringLiteral("Добавить локальный файл"), this), "BAddLocal");
    BAddRemote = Named(new QPushButton(QStringLiteral("Добавить удаленную таблицу"), this), "BAddRemote");
    auto* adds = new QVBoxLayout;
    adds->addWidget(BAddLocal);
    adds->addWidget(BAddRemote);
    AddButtons_->addLayout(adds);
    CheckBoxReadOnly =
        Named(new QCheckBox(QStringLiteral("Только для чтения"), GroupBoxParams), "CheckBoxReadOnly");
    CheckBoxLabel = Named(new QCheckBox(QStringLiteral("Подписывание"), GroupBoxParams), "CheckBoxLabel");
    BPickLabel = Named(new QPushButton(QStringLiteral("Настройка"), GroupBoxParams), "BPickLabel");
    BPickLabel->setToolTip(QStringLiteral("Настройка подписей"));
    Params_->addWidget(CheckBoxReadOnly, 3, 0, 1, 2);
    Params_->addWidget(CheckBoxLabel, 4, 0, 1, 2);
    Params_->addWidget(BPickLabel, 4, 2);
    // Makes the layer-only controls follow the selection together with the shared ones.
    SelectionWidgets_ << CheckBoxReadOnly << CheckBoxLabel << BPickLabel;

    connect(BAddLocal, &QPushButton::clicked, this, &TFormMapPreLayersSettings::BAddLocalClick);
    connect(BAddRemote, &QPushButton::clicked, this, &TFormMapPreLayersSettings::BAddRemoteClick);
    connect(BPickLabel, &QPushButton::clicked, this, &TFormMapPreLayersSettings::BPickLabelClick);
    // The record holds this flag as text, "1" or "0"; FillExtra treats any other value, an empty
    // one included, as unchecked.
    connect(CheckBoxReadOnly, &QCheckBox::clicked, this, [this](bool On) {
        if (TPreLayerInfo* item = SelectedLayer(); item && !Filling_) {
            item->ReadOnly = On ? QStringLiteral("1") : QStringLiteral("0");
            SetModified();
        }
    });
    connect(CheckBoxLabel, &QCheckBox::clicked, this, [this](bool On) {
        if (TPreLayerInfo* item = SelectedLayer(); item && !Filling_) {
            item->Labelled = On ? QStringLiteral("1") : QStringLiteral("0");
            SetModified();
        }
    });
    // By now the layer's controls exist and virtual calls reach this class's FillExtra, so the
    // empty state can be shown completely.
    SelectionChanged();
}

void TFormMapPreLayersSettings::AddItem(const TPreLayerInfo& Item)
{
    // The copy is made as a TPreLayerInfo although the map holds TPreSetInfo pointers;
    // SelectedLayer, PreLayers and FillExtra get the layer back with dynamic_cast, which depends
    // on that type.
    AddNode(std::make_unique<TPreLayerInfo>(Item), false);
}

QList<TPreLayerInfo> TFormMapPreLayersSettings::PreLayers() const
{
    QList<TPreLayerInfo> items;
    // Goes through the tree and not through Records_, because the map is sorted by node address
    // and knows nothing of the user's order.
    for (int i = 0; i < NodeCount(); ++i)
        if (auto* item = dynamic_cast<TPreLayerInfo*>(Record(TreeViewLayers->topLevelItem(i))))
            items << *item;
    return items;
}

TPreLayerInfo* TFormMapPreLayersSettings::SelectedLayer() const
{
    return dynamic_cast<TPreLayerInfo*>(Selected());
}

void TFormMapPreLayersSettings::FillExtra(const TPreSetInfo* Item)
{
    // The cast also yields null when Item is null, so one check on layer covers both cases.
    const auto* layer = dynamic_cast<const TPreLayerInfo*>(Item);
    if (!CheckBoxReadOnly)
        return; // still being built
    CheckBoxReadOnly->setChecked(layer && layer->ReadOnly == QLatin1String("1"));
    // Without a selection the label box keeps its state.
    if (layer)
        CheckBoxLabel->setChecked(layer->Labelled == QLatin1String("1"));
}

void TFormMapPreLayersSettings::AddFiles(const QStringList& Files, bool ReadOnly)
{
    for (const QString& file : Files) {
        // Each new node takes the selection from the one before, which leaves the last file
        // selected. An empty list adds nothing and leaves the modified state alone.
        AddNode(std::make_unique<TPreLayerInfo>(NewPreLayer(file, ReadOnly)), true);
        SetModified();
    }
}

void TFormMapPreLayersSettings::BAddLocalClick()
{
    if (ListIsFull(BAddLocal))
        return;
    TableDialog dialog(this, QStringLiteral("Открыть таблицу"), TableFilters, true, true);
    const QStringList files = dialog.Run();
    // The box is read after Run, while the dialog still exists, and its one value applies to all
    // the chosen files.
    if (!files.isEmpty())
        AddFiles(files, dialog.ReadOnly->isChecked());
}

void TFormMapPreLayersSettings::BAddRemoteClick()
{
    if (ListIsFull(BAddRemote))
        return;
    // Calling an empty std::function would throw, so this is checked before the call.
    if (!PickRemoteTables) {
        ShowBalloonHint(Warning, QStringLiteral("Удаленное подключение недоступно."), 2, BAddRemote);
        return;
    }
    QStringList names;
    bool readOnly = false;
    if (!PickRemoteTables(this, true, names, readOnly))
        return;
    for (QString& name : names) {
        // The dialog's names carry no password; one that does loses it here.
        TRemoteConnection connection;
        QString table;
        bool withPassword = false;
        RemoteConnectionFromFileName(name, connection, table, withPassword);
        RemoteConnectionToFileName(connection, table, false, name);
    }
    AddFiles(names, readOnly);
}

// The present file's extension decides the way: a remote table is replaced through the remote
// dialog, anything else through the file dialog, so browsing starts from the same kind of source.
// Cancelling either one returns before the record is touched.
void TFormMapPreLayersSettings::BBrowseFileClick()
{
    TPreLayerInfo* item = SelectedLayer();
    if (!item)
        return;
    const QString ext = FileExtLower(item->FileName);
    // FileExtLower gives lower case, so the constant is lowered too before comparing.
    if (ext == RemoteFileExt.toLower()) {
        if (!PickRemoteTables) {
            ShowBalloonHint(Warning, QStringLiteral("Удаленное подключение недоступно."), 2, BBrowseFile);
            return;
        }
        QStringList names;
        // Passed in as the starting state of the dialog's box and overwritten with the user's
        // choice.
        bool readOnly = item->ReadOnly == QLatin1String("1");
        if (!PickRemoteTables(this, false, names, readOnly) || names.isEmpty())
            return;
        TRemoteConnection connection;
        QString table;
        bool withPassword = false;
        RemoteConnectionFromFileName(names.first(), connection, table, withPassword);
        // The connection is taken apart and written back with the password flag false, so the
        // record's file name carries no password.
        RemoteConnectionToFileName(connection, table, false, item->FileName);
        item->ReadOnly = readOnly ? QStringLiteral("1") : QStringLiteral("0");
    } else {
        TableDialog dialog(this, QStringLiteral("Открыть таблицу"), TableFilters, false, true);
        dialog.Start(item->FileName);
        dialog.ReadOnly->setChecked(item->ReadOnly == QLatin1String("1"));
        // Files of other kinds are looked for among all files.
        dialog.Dialog.selectNameFilter(TableFilters[ext == QLatin1String(".tab")   ? 0
                                                    : ext == QLatin1String(".shp") ? 1
                                                                                   : 2]);
        const QStringList files = dialog.Run();
        if (files.isEmpty())
            return;
        item->FileName = files.first();
        item->ReadOnly = dialog.ReadOnly->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    // Name and description both follow the new file, so a description typed before is replaced.
    item->Name = PresetNameOf(item->FileName);
    item->Description = item->Name;
    RefreshSelectedNode();
    SetModified();
}

QStringList TFormMapPreLayersSettings::TableHeaderFields(const QString& TabFile)
{
    QStringList names;
    QFile file(TabFile);
    if (!file.open(QIODevice::ReadOnly))
        return names;
    // A table header is small; a large file is no MapInfo header and is read no further.
    const QString text = engine::Cp1251Decode(file.read(1 << 20));
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Trimming comes first, which removes the "\r" of Windows line ends and the indentation. "
        // NAME Char (50) ;" gives NAME, "Fields 3" has no " ;" and is skipped, and a line with
        // only ";" no longer holds the space and is skipped as well.
        line = line.trimmed();
        if (!line.contains(QStringLiteral(" ;")))
            continue;
        names << line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    }
    return names;
}

void TFormMapPreLayersSettings::BPickLabelClick()
{
    TPreLayerInfo* item = SelectedLayer();
    if (!item)
        return;
    // The field names are read from the table's own header, so labels can be set up only while
    // FileName is an existing file on disk.
    if (!QFileInfo(item->FileName).isFile()) {
        ShowBalloonHint(Warning, QStringLiteral("Исходный файл таблицы не существует."), 2, BPickLabel);
        return;
    }
    const QStringList fields = TableHeaderFields(item->FileName);
    // Also the outcome when the file could not be opened, since TableHeaderFields returns an empty
    // list for that too.
    if (fields.isEmpty()) {
        ShowBalloonHint(
            Warning,
            QStringLiteral("Нет информации о структуре полей,\rвозможно это подложка или не таблица "
                           "Mapinfo."),
            2, BPickLabel);
        return;
    }
    TFormLabelProperty dialog(this);
    // Held true while the dialog's controls are loaded and cleared before it runs, so the user's
    // own edits happen with the flag off.
    dialog.FUpdating = true;
    dialog.LoadFrom(item->LabelProperties, nullptr);
    dialog.SetFieldNames(fields, item->LabelProperties.DataField());
    dialog.LabelLabelZoomMinUnit->clear();
    dialog.LabelLabelZoomMaxUnit->clear();
    dialog.FUpdating = false;
    if (engine::RunDialog(dialog) == QDialog::Rejected)
        return;
    // Reached only when the dialog was not rejected; the record's label settings are written
    // nowhere else here.
    dialog.SaveTo(item->LabelProperties);
    SetModified();
}

// ---- Preset sets ----

TFormMapPreSetsSettings::TFormMapPreSetsSettings(TFormMain* Main, QWidget* Parent)
    : TFormPresetSettings(Main, Parent)
{
    setObjectName(QStringLiteral("FormMapPreSetsSettings"));
    setWindowTitle(QStringLiteral("Наборы"));
    BAddFile =
        Named(new QPushButton(QStringLiteral("Добавить существующий рабочий набор"), this), "BAddFile");
    BAddCurr =
        Named(new QPushButton(QStringLiteral("Добавить рабочий набор текущего вида"), this), "BAddCurr");
    auto* adds = new QVBoxLayout;
    adds->addWidget(BAddFile);
    adds->addWidget(BAddCurr);
    AddButtons_->addLayout(adds);
    connect(BAddFile, &QPushButton::clicked, this, &TFormMapPreSetsSettings::BAddFileClick);
    connect(BAddCurr, &QPushButton::clicked, this, &TFormMapPreSetsSettings::BAddCurrClick);
    // There is no FillExtra override in this class, so this only empties and disables the shared
    // fields.
    SelectionChanged();
}

void TFormMapPreSetsSettings::AddItem(const TPreSetInfo& Item)
{
    AddNode(std::make_unique<TPreSetInfo>(Item), false);
}

QList<TPreSetInfo> TFormMapPreSetsSettings::PreSets() const
{
    QList<TPreSetInfo> items;
    // Node order again, as the order of Records_ is that of addresses.
    for (int i = 0; i < NodeCount(); ++i)
        if (const TPreSetInfo* item = Record(TreeViewLayers->topLevelItem(i)))
            items << *item;
    return items;
}

void TFormMapPreSetsSettings::AddFiles(const QStringList& Files)
{
    for (const QString& file : Files) {
        AddNode(std::make_unique<TPreSetInfo>(NewPreSet(file)), true);
        SetModified();
    }
}

void TFormMapPreSetsSettings::BAddFileClick()
{
    if (ListIsFull(BAddFile))
        return;
    TableDialog dialog(this, QStringLiteral("Открыть таблицу"), WorkspaceFilters, true, false);
    // A cancelled dialog gives an empty list, which adds nothing and does not mark the form as
    // modified. The dialog was built without a read-only box, so its ReadOnly is null here.
    AddFiles(dialog.Run());
}

void TFormMapPreSetsSettings::BAddCurrClick()
{
    if (ListIsFull(BAddCurr) || !Main_)
        return;
    const QString folder = GlobalVar.Settings.AppDir + QStringLiteral("/PreSetsGWP");
    QString file = folder + QStringLiteral("/Рабочий набор.gwp");
    if (QFileInfo::exists(file))
        file = NextFreeFileName(file, QStringLiteral("_"));
    QDir().mkpath(folder);
    // Cleared first so that a message left by an earlier operation is not shown as the reason for
    // this one.
    LastMessage.clear();
    if (!Main_->WriteAllMapWindows(file) && !LastMessage.isEmpty())
        ShowWarning(LastMessage);
    // The file itself decides, not the result of the write: the name was free before, so a file
    // found now comes from this call.
    if (QFileInfo::exists(file))
        AddFiles({file});
}

void TFormMapPreSetsSettings::BBrowseFileClick()
{
    TPreSetInfo* item = Selected();
    if (!item)
        return;
    TableDialog dialog(this, QStringLiteral("Открыть таблицу"), WorkspaceFilters, false, false);
    dialog.Start(item->FileName);
    const QStringList files = dialog.Run();
    if (files.isEmpty())
        return;
    // The record is changed only after a file was chosen; the node text and fields are then
    // brought up to date by RefreshSelectedNode.
    item->FileName = files.first();
    item->Name = PresetNameOf(item->FileName);
    item->Description = item->Name;
    RefreshSelectedNode();
    SetModified();
}
