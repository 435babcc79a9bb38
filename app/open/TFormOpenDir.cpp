/*
 * Runs a folder chooser in which a tree and a path field follow each other. The tree's current
 * node is the one source of the answer: Folder() reads it, and the field merely moves it. A tree
 * change passes through ShellTreeChange, which switches the buttons and writes the field; typing
 * passes through EditPathChange, which moves the tree with FBusy set so that the field is not
 * rewritten. SelectFolder wraps one run: it places the tree, shows the dialog through
 * SelectFolderExec and reads the folder back.
 */
#include "app/open/TFormOpenDir.h"

#include "app/open/FolderTreeModel.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

QString LastChosenFolder;

std::function<int(TFormOpenDir&)> SelectFolderExec = [](TFormOpenDir& Dialog) { return Dialog.exec(); };

TFormOpenDir::TFormOpenDir(QWidget* Parent, const QStringList& Roots) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormOpenDir"));
    setWindowTitle(QStringLiteral("Выбрать директорию"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(350, 300);
    resize(400, 450);
    // The stored text must be exactly "1"; then a 9 point font becomes 10 point.
    if (IniReadString(GlobalVar.Settings.IniFile, QStringLiteral("INTERFACE"), QStringLiteral("BIGFONT"),
                      QString()) == QStringLiteral("1")) {
        QFont bigger = font();
        bigger.setPointSize(bigger.pointSize() + 1);
        setFont(bigger);
    }

    PanelInfo = new QWidget(this);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    LabelInfo = new QLabel(PanelInfo);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setWordWrap(true);
    auto* infoLayout = new QVBoxLayout(PanelInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(LabelInfo);

    Tree_ = new FolderTreeModel(this, Roots);
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setModel(Tree_);
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ShellTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    EditPath = new QLineEdit(this);
    EditPath->setObjectName(QStringLiteral("EditPath"));

    BDir = new QPushButton(QStringLiteral("Новая папка"), this);
    BDir->setObjectName(QStringLiteral("BDir"));
    // Without this, Enter in the path field could press this button instead of Ok.
    BDir->setAutoDefault(false);
    okCancelButtons(this, QStringLiteral("Ok"), BOk, BCancel, {.CancelAutoDefault = false});

    auto* refresh = new QAction(this);
    refresh->setObjectName(QStringLiteral("ActRefresh"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(refresh);
    connect(refresh, &QAction::triggered, this, &TFormOpenDir::Refresh);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelInfo);
    layout->addWidget(EditPath);
    layout->addWidget(ShellTreeView1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BDir);
    buttons->addStretch(1);
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);

    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BDir, &QPushButton::clicked, this, &TFormOpenDir::BDirClick);
    // The connection must follow setModel, which gives the view a new selection model.
    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormOpenDir::ShellTreeChange);
    connect(EditPath, &QLineEdit::textEdited, this, &TFormOpenDir::EditPathChange);
    // No signal has fired yet, so the buttons and the field get their first state by hand.
    ShellTreeChange();
}

QString TFormOpenDir::Folder() const
{
    return RemoveTrailingBackslash(Tree_->Path(ShellTreeView1->currentIndex()));
}

bool TFormOpenDir::SetFolder(const QString& Path)
{
    const QString path = QString(Path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.trimmed().isEmpty() || !DirectoryExistsQuiet(path))
        return false;
    // A folder may exist on disk and still have no node in this tree; that counts as a failure
    // too.
    const QModelIndex index = Tree_->IndexOfPath(path);
    if (!index.isValid())
        return false;
    ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1->scrollTo(index);
    // The view may not accept the index, so success is judged by where it really stands.
    return ShellTreeView1->currentIndex() == index;
}

void TFormOpenDir::SelectFirstNode()
{
    const QModelIndex first = Tree_->index(0, 0);
    if (first.isValid())
        ShellTreeView1->setCurrentIndex(first);
}

void TFormOpenDir::ShellTreeChange()
{
    const QString folder = Folder();
    const bool exists = !folder.isEmpty() && DirectoryExistsQuiet(folder);
    // The buttons follow the tree even under FBusy; just the text of the field is held back.
    BOk->setEnabled(exists);
    BDir->setEnabled(exists);
    if (FBusy)
        return;
    // The edit's own handler reacts to typing only, not to this.
    EditPath->setText(folder);
}

void TFormOpenDir::EditPathChange(const QString& Text)
{
    if (FBusy)
        return;
    // Each keystroke is tried. On the way to "/home/user", "/home" moves the tree there, and while
    // "/home/us" does not exist the tree stays put.
    const QString path = RemoveTrailingBackslash(QString(Text).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (path.isEmpty() || !DirectoryExistsQuiet(path))
        return;
    // The tree follows; what is typed stays as typed.
    FBusy = true;
    // ShellTreeChange runs inside this call. Without FBusy it would turn a typed "/home/" back
    // into "/home" before the next name could be entered.
    SetFolder(path);
    FBusy = false;
}

void TFormOpenDir::Refresh()
{
    const QModelIndex node = ShellTreeView1->currentIndex();
    if (node.isValid())
        Tree_->Refresh(node);
}

void TFormOpenDir::BDirClick()
{
    const QString folder = Folder();
    // The folder may have gone since the button was enabled.
    if (folder.isEmpty() || !DirectoryExistsQuiet(folder))
        return;
    platform::TextQuestionRequest request;
    request.Caption = QStringLiteral("Создание папки");
    request.Prompt = QStringLiteral("Введите имя папки");
    const std::optional<QString> name = platform::CurrentMessageService().AskText(request);
    if (!name)
        return;
    if (!MakeSubFolder(folder, *name)) {
        ShowError(QStringLiteral("Создание папки"),
                  QStringLiteral("Ошибка создания директории: \"%1\"").arg(*name));
        return;
    }
    const QModelIndex node = ShellTreeView1->currentIndex();
    // The node is read again first, so that ChildNamed can find the new folder. Selecting it then
    // brings its path into the field through ShellTreeChange; if it is not found, the parent stays
    // selected.
    Tree_->Refresh(node);
    ShellTreeView1->expand(node);
    const QModelIndex child = Tree_->ChildNamed(node, *name);
    if (child.isValid()) {
        ShellTreeView1->setCurrentIndex(child);
        ShellTreeView1->scrollTo(child);
    }
}

bool SelectFolder(QString& Folder, const QString& Info)
{
    TFormOpenDir dialog(QApplication::activeWindow());
    dialog.FBusy = true;
    const QString given = QString(Folder).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // SetFolder moves the tree as it answers, and the || chain stops at the first success. FBusy
    // keeps these attempts out of the field, which is written once afterwards.
    if (!(DirectoryExistsQuiet(given) && dialog.SetFolder(given)) &&
        !(DirectoryExistsQuiet(LastChosenFolder) && dialog.SetFolder(LastChosenFolder)))
        dialog.SelectFirstNode();
    dialog.FBusy = false;
    dialog.EditPath->setText(dialog.Folder());
    dialog.LabelInfo->setText(Info);
    dialog.PanelInfo->setVisible(!Info.isEmpty());
    const int result = SelectFolderExec ? SelectFolderExec(dialog) : dialog.exec();
    const QString chosen = dialog.Folder();
    LastChosenFolder = chosen;
    if (result != QDialog::Accepted || chosen.isEmpty())
        return false;
    Folder = chosen;
    return true;
}
