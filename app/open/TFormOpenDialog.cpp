/*
 * Lets the user pick a folder and files in it to open, and keeps a list of favourite folders. The
 * tree's current node drives the dialog: a change of it runs ShellTreeChange, which calls
 * ShowFolder to set the path, the history and the file list. A typed path is listed directly, with
 * the tree following if it can. FFolder is the folder whose files are listed, while CurrentFolder
 * is asked of the tree. FBusy silences tree changes during steps that do their own updating. The
 * caller reads SelectedFiles for the chosen paths.
 */
#include "app/open/TFormOpenDialog.h"

#include "app/open/Favourites.h"
#include "app/open/FolderFilesModel.h"
#include "app/open/FolderTreeModel.h"
#include "app/open/OpenDocumentTypes.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "platform/MessageService.h"
#include "platform/Shell.h"
#include "platform/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

// A QPointer turns null by itself when the dialog is destroyed, for instance along with its
// parent, so SharedOpenDialog then makes a new one instead of returning a dangling pointer.
QPointer<TFormOpenDialog> FormOpenDialog;

// A variable rather than a plain call, so the way the dialog is run can be replaced; by default it
// is the modal exec().
std::function<int(TFormOpenDialog&)> OpenDialogExec = [](TFormOpenDialog& Dialog) { return Dialog.exec(); };

// Parent counts only when the dialog is created; later calls return the existing dialog under its
// first parent, with its folder and selection as they were left.
TFormOpenDialog* SharedOpenDialog(QWidget* Parent)
{
    if (!FormOpenDialog)
        FormOpenDialog = new TFormOpenDialog(Parent);
    return FormOpenDialog;
}

namespace {

QAction* MakeAction(QWidget* Owner, const char* Name, const QString& Text, QStyle::StandardPixmap Icon)
{
    auto* action = new QAction(Owner->style()->standardIcon(Icon), Text, Owner);
    action->setObjectName(QLatin1String(Name));
    return action;
}

QToolButton* MakeSpeedButton(QWidget* Parent, const char* Name, QAction* Action)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(QLatin1String(Name));
    // The button takes its icon, tool tip and enabled state from the action, so
    // UpdateFolderActions only has to switch the actions.
    button->setDefaultAction(Action);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TFormOpenDialog::TFormOpenDialog(QWidget* Parent, const QStringList& Roots) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormOpenDialog"));
    setWindowTitle(QStringLiteral("Открыть таблицу/рабочий набор"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(true);
    resize(900, 600);

    ACT_SHELL_UP =
        MakeAction(this, "ACT_SHELL_UP", QStringLiteral("Директория выше"), QStyle::SP_FileDialogToParent);
    ACT_SHELL_NEWDIR = MakeAction(this, "ACT_SHELL_NEWDIR", QStringLiteral("Создать директорию"),
                                  QStyle::SP_FileDialogNewFolder);
    ACT_SHELL_DELDIR =
        MakeAction(this, "ACT_SHELL_DELDIR", QStringLiteral("Удалить директорию"), QStyle::SP_TrashIcon);
    ACT_SHELL_FAVADD = MakeAction(this, "ACT_SHELL_FAVADD", QStringLiteral("Добавить папку в избранное"),
                                  QStyle::SP_DialogYesButton);
    ACT_SHELL_FAVDEL = MakeAction(this, "ACT_SHELL_FAVDEL", QStringLiteral("Удалить из избранного"),
                                  QStyle::SP_DialogNoButton);
    ACT_SHELL_GOTO = MakeAction(this, "ACT_SHELL_GOTO", QStringLiteral("Перейти к"), QStyle::SP_ArrowForward);
    ACT_REFRESH = MakeAction(this, "ACT_REFRESH", QStringLiteral("Обновить"), QStyle::SP_BrowserReload);
    ACT_REFRESH->setShortcut(QKeySequence(Qt::Key_F5));
    ACT_REFRESH->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only for an action that belongs to a widget; adding it to the dialog makes
    // F5 work wherever the focus is in the window.
    addAction(ACT_REFRESH);
    ACT_SELECT_ALL = new QAction(QStringLiteral("Выделить все"), this);
    ACT_SELECT_ALL->setObjectName(QStringLiteral("ACT_SELECT_ALL"));
    ACT_SELECT_ALL->setShortcut(QKeySequence::SelectAll);

    // The folder tree with its menu; Insert and Delete work on the selected folder.
    Tree_ = new FolderTreeModel(this, Roots);
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setModel(Tree_);
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShellTreeView1->installEventFilter(this);
    ShellTreeView1->viewport()->installEventFilter(this);
    ACT_SHELL_NEWDIR->setShortcut(QKeySequence(Qt::Key_Insert));
    // Insert and Delete are bound to the focused widget so that they keep their editing meaning in
    // the text fields. Delete is also the key of ACT_SHELL_FAVDEL, and the widget context decides
    // which of the two is meant.
    ACT_SHELL_NEWDIR->setShortcutContext(Qt::WidgetShortcut);
    ACT_SHELL_DELDIR->setShortcut(QKeySequence(Qt::Key_Delete));
    ACT_SHELL_DELDIR->setShortcutContext(Qt::WidgetShortcut);
    ShellTreeView1->addAction(ACT_SHELL_NEWDIR);
    ShellTreeView1->addAction(ACT_SHELL_DELDIR);
    PopupMenuShell = new QMenu(this);
    PopupMenuShell->setObjectName(QStringLiteral("PopupMenuShell"));
    PopupMenuShell->addAction(ACT_SHELL_NEWDIR);
    PopupMenuShell->addAction(ACT_SHELL_DELDIR);
    ShellTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The folder under the mouse becomes current before the menu opens, because the menu's actions
    // work on the current folder. That change also runs ShellTreeChange, so the actions are
    // already enabled or disabled for the clicked folder. A click on empty space keeps the current
    // one.
    connect(ShellTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        const QModelIndex under = ShellTreeView1->indexAt(At);
        if (under.isValid())
            ShellTreeView1->setCurrentIndex(under);
        PopupMenuShell->popup(ShellTreeView1->viewport()->mapToGlobal(At));
    });

    auto* favBox = new QGroupBox(QStringLiteral("Закладки"), this);
    TreeViewFav = new QTreeWidget(favBox);
    TreeViewFav->setObjectName(QStringLiteral("TreeViewFav"));
    TreeViewFav->setHeaderHidden(true);
    TreeViewFav->setRootIsDecorated(false);
    ACT_SHELL_FAVDEL->setShortcut(QKeySequence(Qt::Key_Delete));
    ACT_SHELL_FAVDEL->setShortcutContext(Qt::WidgetShortcut);
    TreeViewFav->addAction(ACT_SHELL_FAVDEL);
    PopupMenuFav = new QMenu(this);
    PopupMenuFav->setObjectName(QStringLiteral("PopupMenuFav"));
    PopupMenuFav->addAction(ACT_SHELL_FAVDEL);
    TreeViewFav->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeViewFav, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        if (QTreeWidgetItem* item = TreeViewFav->itemAt(At))
            TreeViewFav->setCurrentItem(item);
        PopupMenuFav->popup(TreeViewFav->viewport()->mapToGlobal(At));
    });
    connect(TreeViewFav, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* Item) { GotoFolder(Item->text(0)); });
    auto* favLayout = new QVBoxLayout(favBox);
    favLayout->addWidget(TreeViewFav);

    auto* left = new QSplitter(Qt::Vertical, this);
    left->addWidget(ShellTreeView1);
    left->addWidget(favBox);
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 1);

    // The path row.
    EPath = new QLineEdit(this);
    EPath->setObjectName(QStringLiteral("EPath"));
    EPath->installEventFilter(this);
    BTN_SHELL_UP = MakeSpeedButton(this, "BTN_SHELL_UP", ACT_SHELL_UP);
    BTN_SHELL_NEWDIR = MakeSpeedButton(this, "BTN_SHELL_NEWDIR", ACT_SHELL_NEWDIR);
    BTN_SHELL_GOTO = MakeSpeedButton(this, "BTN_SHELL_GOTO", ACT_SHELL_GOTO);
    BTN_SHELL_FAVADD = MakeSpeedButton(this, "BTN_SHELL_FAVADD", ACT_SHELL_FAVADD);
    BTN_REFRESH = MakeSpeedButton(this, "BTN_REFRESH", ACT_REFRESH);
    PopupMenuHistory = new QMenu(this);
    PopupMenuHistory->setObjectName(QStringLiteral("PopupMenuHistory"));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(EPath, 1);
    for (QToolButton* b : {BTN_SHELL_UP, BTN_SHELL_NEWDIR, BTN_SHELL_GOTO, BTN_SHELL_FAVADD, BTN_REFRESH})
        pathRow->addWidget(b);

    // The file list.
    Files_ = new FolderFilesModel(this);
    GroupFiles = new QGroupBox(this);
    GroupFiles->setObjectName(QStringLiteral("GroupFiles"));
    ListViewFiles = new QTreeView(GroupFiles);
    ListViewFiles->setObjectName(QStringLiteral("ListViewFiles"));
    ListViewFiles->setModel(Files_);
    ListViewFiles->setRootIsDecorated(false);
    ListViewFiles->setItemsExpandable(false);
    ListViewFiles->setUniformRowHeights(true);
    ListViewFiles->setAllColumnsShowFocus(true);
    ListViewFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewFiles->header()->setSectionsClickable(true);
    ListViewFiles->header()->setSortIndicatorShown(true);
    ListViewFiles->header()->setSortIndicator(0, Qt::AscendingOrder);
    ListViewFiles->setColumnWidth(0, 280);
    ListViewFiles->setColumnWidth(1, 150);
    // With the widget context the select-all key marks files only while the file list has the
    // focus.
    ACT_SELECT_ALL->setShortcutContext(Qt::WidgetShortcut);
    ListViewFiles->addAction(ACT_SELECT_ALL);
    connect(ListViewFiles->header(), &QHeaderView::sectionClicked, this, &TFormOpenDialog::SortByColumn);
    connect(ListViewFiles, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { BOpenClick(); });
    auto* filesLayout = new QVBoxLayout(GroupFiles);
    filesLayout->addWidget(ListViewFiles);

    // The bottom rows.
    ComboBoxType = new QComboBox(this);
    ComboBoxType->setObjectName(QStringLiteral("ComboBoxType"));
    // The items go in table order, so an item's index is its block number; ComboBoxTypeChange
    // relies on this.
    for (const TOpenDocumentType& type : OpenDocumentTypes())
        ComboBoxType->addItem(type.Text);
    EditFind = new QLineEdit(this);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditFind->setPlaceholderText(QStringLiteral("Поиск"));
    EditFind->installEventFilter(this);
    ComboBoxOpenAs = new QComboBox(this);
    ComboBoxOpenAs->setObjectName(QStringLiteral("ComboBoxOpenAs"));
    ComboBoxOpenAs->addItems({QStringLiteral("В активной карте"), QStringLiteral("В новой карте")});
    CheckBoxReadOnly = new QCheckBox(QStringLiteral("Для чтения"), this);
    CheckBoxReadOnly->setObjectName(QStringLiteral("CheckBoxReadOnly"));
    // BOpen and BCancel are placed in the layout and connected further down, so this call has to
    // come before both.
    okCancelButtons(this, QStringLiteral("Открыть"), BOpen, BCancel, {.OkName = "BOpen"});
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(ComboBoxType, 2);
    typeRow->addWidget(EditFind, 1);
    auto* openRow = new QHBoxLayout;
    openRow->addWidget(ComboBoxOpenAs);
    openRow->addWidget(CheckBoxReadOnly);
    openRow->addStretch(1);
    openRow->addWidget(BOpen);
    openRow->addSpacing(10);
    openRow->addWidget(BCancel);
    openRow->addSpacing(10);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(pathRow);
    rightLayout->addWidget(GroupFiles, 1);
    rightLayout->addLayout(typeRow);
    rightLayout->addLayout(openRow);

    auto* main = new QSplitter(Qt::Horizontal, this);
    main->addWidget(left);
    main->addWidget(right);
    main->setStretchFactor(0, 1);
    main->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(main);

    connect(ACT_SHELL_UP, &QAction::triggered, this, &TFormOpenDialog::ACT_SHELL_UPExecute);
    connect(ACT_SHELL_NEWDIR, &QAction::triggered, this, &TFormOpenDialog::ACT_SHELL_NEWDIRExecute);
    connect(ACT_SHELL_DELDIR, &QAction::triggered, this, &TFormOpenDialog::ACT_SHELL_DELDIRExecute);
    connect(ACT_SHELL_FAVADD, &QAction::triggered, this, &TFormOpenDialog::ACT_SHELL_FAVADDExecute);
    connect(ACT_SHELL_FAVDEL, &QAction::triggered, this, &TFormOpenDialog::ACT_SHELL_FAVDELExecute);
    connect(ACT_SHELL_GOTO, &QAction::triggered, this, &TFormOpenDialog::ACT_SHELL_GOTOExecute);
    connect(ACT_REFRESH, &QAction::triggered, this, &TFormOpenDialog::ACT_REFRESHExecute);
    connect(ACT_SELECT_ALL, &QAction::triggered, this, &TFormOpenDialog::ACT_SELECT_ALLExecute);
    // The selection model is the one made by setModel above. Another setModel call would bring a
    // new selection model, and this connection would have to be made again.
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormOpenDialog::ShellTreeChange);
    // Connected only after the box is filled: the first addItem already makes item 0 current, and
    // the signal would run ComboBoxTypeChange in a half-built dialog.
    connect(ComboBoxType, &QComboBox::currentIndexChanged, this, &TFormOpenDialog::ComboBoxTypeChange);
    connect(EditFind, &QLineEdit::textChanged, this, &TFormOpenDialog::EditFindChange);
    connect(BOpen, &QPushButton::clicked, this, &TFormOpenDialog::BOpenClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

    FSortColumn = 0;
    // Item 0 is current already, so no signal comes and no folder is listed yet. The open mode and
    // read-only boxes are visible by default, as item 0 needs them.
    ComboBoxType->setCurrentIndex(0);
    LoadFavourites();
    UpdateFolderActions();
}

TFormOpenDialog::~TFormOpenDialog() = default;

// Looks at the disk on each call, so a folder removed since the tree was read gives an empty
// string, which callers take as "no folder to work on".
QString TFormOpenDialog::CurrentFolder() const
{
    const QString path = Tree_->Path(ShellTreeView1->currentIndex());
    return !path.isEmpty() && DirectoryExistsQuiet(path) ? path : QString();
}

// Makes Path the listed folder without touching the tree. An empty Path clears the path field, the
// group title and FFolder and adds nothing to the history.
void TFormOpenDialog::ShowFolder(const QString& Path)
{
    EPath->setText(Path);
    if (!Path.isEmpty()) {
        // Each folder enters the history once, without regard to letter case, and keeps the place
        // of its first visit.
        bool known = false;
        for (QAction* item : PopupMenuHistory->actions())
            known = known || item->toolTip().compare(Path, Qt::CaseInsensitive) == 0;
        if (!known) {
            QAction* item = PopupMenuHistory->addAction(Path);
            item->setToolTip(Path);
            // The path is read from the tool tip because the caption is menu text, in which Qt
            // takes "&" as a mnemonic mark.
            connect(item, &QAction::triggered, this, [this, item] { GotoFolder(item->toolTip()); });
        }
    }
    const platform::WaitCursor wait;
    // FFolder and the content of Files_ have to change together, since SelectedFiles joins this
    // folder with the names in the model.
    FFolder = Path;
    GroupFiles->setTitle(Path);
    Files_->Fill(Path, ComboBoxType->currentText(), FSortColumn);
}

// Selects the node of Path without listing its files; the caller does that. When the tree has no
// such node, it returns false and the selection stays.
bool TFormOpenDialog::MoveTree(const QString& Path)
{
    const QModelIndex index = Tree_->IndexOfPath(Path);
    if (!index.isValid())
        return false;
    // The earlier value is put back rather than false, so a call made while FBusy is already set
    // does not end that state too early.
    const bool busy = FBusy;
    FBusy = true;
    ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1->scrollTo(index);
    FBusy = busy;
    return true;
}

// Selects the node and leaves the listing to the currentChanged signal, unlike MoveTree, which
// suppresses it. A path without a node gets a hint at the path field and changes nothing.
bool TFormOpenDialog::GotoFolder(const QString& Path)
{
    const QModelIndex index = Tree_->IndexOfPath(RemoveTrailingBackslash(Path));
    if (!index.isValid()) {
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Путь не найден."), 2, EPath);
        return false;
    }
    if (ShellTreeView1->currentIndex() == index)
        ShellTreeChange(); // the same node again: list it anew all the same
    else
        ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1->scrollTo(index);
    return true;
}

void TFormOpenDialog::ShellTreeChange()
{
    // Whoever sets FBusy brings the list and the actions up to date afterwards.
    if (FBusy)
        return;
    ShowFolder(CurrentFolder());
    UpdateFolderActions();
}

void TFormOpenDialog::UpdateFolderActions()
{
    const bool folder = !CurrentFolder().isEmpty();
    ACT_SHELL_NEWDIR->setEnabled(folder);
    ACT_SHELL_FAVADD->setEnabled(folder);
    // A top node has no parent to select afterwards; the home folder and "/" stay where they are.
    ACT_SHELL_DELDIR->setEnabled(folder && ShellTreeView1->currentIndex().parent().isValid());
}

// Goes up by nodes, not by path: from a top node such as /home/user it stays put, although /home
// exists on the disk.
void TFormOpenDialog::ACT_SHELL_UPExecute()
{
    const QModelIndex parent = ShellTreeView1->currentIndex().parent();
    if (parent.isValid())
        ShellTreeView1->setCurrentIndex(parent);
}

// Creates the folder on disk first and then has the tree read it; selecting the new node lists it
// through ShellTreeChange.
void TFormOpenDialog::ACT_SHELL_NEWDIRExecute()
{
    const QString folder = CurrentFolder();
    if (folder.isEmpty())
        return;
    platform::TextQuestionRequest request;
    request.Caption = QStringLiteral("Создание директории");
    request.Prompt = QStringLiteral("Введите имя");
    // An empty optional means the question was cancelled, which ends the action without a message.
    const std::optional<QString> name = platform::CurrentMessageService().AskText(request);
    if (!name)
        return;
    const QModelIndex node = ShellTreeView1->currentIndex();
    FBusy = true;
    const bool made = MakeSubFolder(folder, *name);
    FBusy = false;
    if (!made) {
        ShowError(QStringLiteral("Создание директории"),
                  QStringLiteral("Ошибка создания директории: \"%1\"").arg(*name));
        return;
    }
    // Only what lies below the node is read again; node itself must stay valid through this call,
    // as it is expanded and searched next.
    Tree_->Refresh(node);
    ShellTreeView1->expand(node);
    const QModelIndex child = Tree_->ChildNamed(node, *name);
    // A created folder may have no node: one named ".cache" is hidden and not shown in the tree.
    // The parent then stays selected.
    if (child.isValid()) {
        ShellTreeView1->setCurrentIndex(child);
        ShellTreeView1->scrollTo(child);
    }
}

void TFormOpenDialog::ACT_SHELL_DELDIRExecute()
{
    // The path is taken before the deletion, because CurrentFolder returns an empty string once
    // the folder is gone. The parent is needed afterwards, so a top node is refused here as well
    // as by the disabled action.
    const QString folder = CurrentFolder();
    const QModelIndex parent = ShellTreeView1->currentIndex().parent();
    if (folder.isEmpty() || !parent.isValid())
        return;
    FBusy = true;
    const bool moved = DeleteToRecycleBin(folder);
    FBusy = false;
    if (!moved) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Ошибка удаления директории \"%1\" в корзину.").arg(folder));
        return;
    }
    // The parent first, so that the node removed by the refresh is no longer the current one.
    ShellTreeView1->setCurrentIndex(parent);
    Tree_->Refresh(parent);
    ShowFolder(CurrentFolder());
    UpdateFolderActions();
}

void TFormOpenDialog::ACT_SHELL_FAVADDExecute()
{
    const QString folder = CurrentFolder();
    if (folder.isEmpty()) {
        ShowBalloonHint(QStringLiteral("Предупреждение"),
                        QStringLiteral("Эту директорию нельзя добавить в избранное."), 2, BTN_SHELL_FAVADD);
        return;
    }
    // A folder already in the list is only selected. The comparison is exact, unlike that of the
    // history, so names differing in letter case are separate favourites.
    for (int i = 0; i < TreeViewFav->topLevelItemCount(); ++i) {
        if (TreeViewFav->topLevelItem(i)->text(0) == folder) {
            TreeViewFav->setCurrentItem(TreeViewFav->topLevelItem(i));
            return;
        }
    }
    // Constructing the item with the tree as its parent also appends it, so SaveFavourites already
    // finds it there.
    auto* item = new QTreeWidgetItem(TreeViewFav, {folder});
    TreeViewFav->setCurrentItem(item);
    SaveFavourites();
}

void TFormOpenDialog::ACT_SHELL_FAVDELExecute()
{
    QTreeWidgetItem* item = TreeViewFav->currentItem();
    if (!item)
        return;
    if (AskConfirmation(QStringLiteral("Удалить \"%1\" из избранного?").arg(item->text(0)), mbOKCancel) ==
        mrCancel)
        return;
    // Deleting the item takes it out of the tree; this must come before the save, which writes
    // what the tree holds.
    delete item;
    SaveFavourites();
}

void TFormOpenDialog::ACT_SHELL_GOTOExecute()
{
    PopupMenuHistory->popup(BTN_SHELL_GOTO->mapToGlobal(QPoint(0, BTN_SHELL_GOTO->height())));
}

// Reads the sub-folders and the files anew. Refresh deals with the tree alone and the current node
// stays the same, so no signal would fill the file list; hence the direct call of ShowFolder.
void TFormOpenDialog::ACT_REFRESHExecute()
{
    if (CurrentFolder().isEmpty())
        return;
    const QModelIndex node = ShellTreeView1->currentIndex();
    Tree_->Refresh(node);
    ShowFolder(CurrentFolder());
}

void TFormOpenDialog::ACT_SELECT_ALLExecute()
{
    ListViewFiles->selectAll();
}

// Reached from the button, a double click and Enter in the search field. With nothing selected the
// dialog stays open.
void TFormOpenDialog::BOpenClick()
{
    if (ListViewFiles->selectionModel()->hasSelection())
        accept();
}

// Folders are not checked here, so a favourite on a volume that is not mounted stays in the list;
// going to it then shows the hint of GotoFolder.
void TFormOpenDialog::LoadFavourites()
{
    TreeViewFav->clear();
    for (const QString& folder : ReadFavouritesFile(FavouritesFileName(GlobalVar.Settings.IniFile)))
        new QTreeWidgetItem(TreeViewFav, {folder});
}

void TFormOpenDialog::SaveFavourites()
{
    // A favourites file that cannot be written only costs the list at the next start.
    WriteFavouritesFile(FavouritesFileName(GlobalVar.Settings.IniFile), Favourites());
}

// The item text is the stored path itself, so changing how favourites are displayed would change
// what is saved and opened.
QStringList TFormOpenDialog::Favourites() const
{
    QStringList folders;
    for (int i = 0; i < TreeViewFav->topLevelItemCount(); ++i)
        folders << TreeViewFav->topLevelItem(i)->text(0);
    return folders;
}

QStringList TFormOpenDialog::SelectedFiles() const
{
    QList<int> rows;
    for (const QModelIndex& index : ListViewFiles->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model gives rows in no promised order; sorting returns the files as listed, so
    // rows picked as 5 and then 2 come out as 2, 5.
    std::sort(rows.begin(), rows.end());
    QStringList files;
    for (int row : rows)
        files << JoinFolder(FFolder, Files_->NameAt(row));
    return files;
}

QStringList TFormOpenDialog::ListedNames() const
{
    QStringList names;
    for (int i = 0; i < Files_->rowCount(); ++i)
        names << Files_->NameAt(i);
    return names;
}

void TFormOpenDialog::SortByColumn(int Column)
{
    // Kept for ShowFolder, so that the next folder is listed in the same order.
    FSortColumn = Column;
    // A second click on the same header makes Qt turn the indicator to descending; it is set back
    // because SortBy is given a column and no direction.
    ListViewFiles->header()->setSortIndicator(Column, Qt::AscendingOrder);
    Files_->SortBy(Column);
}

void TFormOpenDialog::ComboBoxTypeChange()
{
    const int item = ComboBoxType->currentIndex();
    // Items 0 and 3 are "*.tab" and "*.wor"; the open mode and read-only choices are shown for
    // these two alone.
    const bool tables = item == 0 || item == 3;
    ComboBoxOpenAs->setVisible(tables);
    CheckBoxReadOnly->setVisible(tables);
    // Lists the same folder again, now by the new type; this also puts the listed folder back into
    // the path field over any unfinished typing.
    ShowFolder(FFolder);
    ListViewFiles->setFocus();
}

// Selects the first listed name that begins with the text, so "ro" finds "Roads.tab". An empty
// text or one without a match leaves the selection alone.
void TFormOpenDialog::EditFindChange(const QString& Text)
{
    if (Text.isEmpty())
        return;
    for (int i = 0; i < Files_->rowCount(); ++i) {
        if (Files_->NameAt(i).startsWith(Text, Qt::CaseInsensitive)) {
            const QModelIndex index = Files_->index(i, 0);
            // The Rows flag is needed because selectedRows counts only rows selected in every
            // column. With a single cell selected, BOpenClick would accept while SelectedFiles
            // returned nothing.
            ListViewFiles->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                        QItemSelectionModel::Rows);
            ListViewFiles->scrollTo(index);
            return;
        }
    }
}

void TFormOpenDialog::EPathEnter()
{
    if (FBusy)
        return;
    // Backslashes are accepted as separators: "\data\maps" is read as "/data/maps". The change is
    // made on a copy, so a rejected path stays in the field as typed.
    const QString path =
        RemoveTrailingBackslash(QString(EPath->text()).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (path.isEmpty() || !DirectoryExistsQuiet(path)) {
        QApplication::beep();
        return;
    }
    // The result is ignored on purpose: a hidden folder has no node, yet its files can still be
    // listed by typing its path. GotoFolder would reject it. As MoveTree keeps the signal quiet,
    // the folder is listed just once, by ShowFolder.
    MoveTree(path);
    ShowFolder(path);
    ACT_SHELL_NEWDIR->setEnabled(true);
    ACT_SHELL_FAVADD->setEnabled(true);
    ACT_SHELL_DELDIR->setEnabled(ShellTreeView1->currentIndex().parent().isValid());
}

// Gives keys in three widgets their own meaning: Enter in the path field goes to the path, Enter
// in the search field opens the selection, and Backspace in the tree goes up. Returning true ends
// the handling of the key, while everything else goes on to QDialog.
bool TFormOpenDialog::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (Watched == EPath && enter) {
            EPathEnter();
            return true; // the dialog's default button must not take it
        }
        if (Watched == EditFind && enter) {
            BOpenClick();
            return true;
        }
        if (Watched == ShellTreeView1 && key->key() == Qt::Key_Backspace) {
            ACT_SHELL_UPExecute();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
