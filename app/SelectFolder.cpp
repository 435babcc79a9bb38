/*
 * Lets the user pick a folder from a tree of the file system and remembers an accepted choice for
 * the rest of the run. SelectFolder creates the dialog, positions it with SetFolder, runs it
 * through SelectFolderExec and then reads the choice with Folder. The tree's current index is the
 * only record of the choice: Folder, SetFolder and the state of the OK button all work on it.
 */
#include "app/SelectFolder.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

std::function<int(TFormSelectFolder&)> SelectFolderExec = [](TFormSelectFolder& Dialog) {
    return Dialog.exec();
};

namespace {
// The folder chosen last in this run; where the chooser starts when it is given none.
QString LastChosenFolder;
} // namespace

TFormSelectFolder::TFormSelectFolder(const QString& Info, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormSelectFolder"));
    setWindowTitle(QStringLiteral("Выбрать директорию"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    LabelInfo = new QLabel(Info, this);
    LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
    LabelInfo->setWordWrap(true);
    LabelInfo->setVisible(!Info.isEmpty());

    Model_ = new QFileSystemModel(this);
    Model_->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    Model_->setReadOnly(true);
    Model_->setRootPath(QDir::rootPath());

    TreeFolders = new QTreeView(this);
    TreeFolders->setObjectName(QStringLiteral("TreeFolders"));
    TreeFolders->setModel(Model_);
    TreeFolders->setHeaderHidden(true);
    // Column 0 holds the folder name; the model's other columns are hidden.
    for (int column = 1; column < Model_->columnCount(); ++column)
        TreeFolders->hideColumn(column);
    TreeFolders->setSelectionMode(QAbstractItemView::SingleSelection);
    TreeFolders->setMinimumSize(340, 300);

    BOk = new QPushButton(QStringLiteral("ОК"), this);
    BOk->setObjectName(QStringLiteral("BOk"));
    BOk->setDefault(true);
    BCancel = new QPushButton(QStringLiteral("Отмена"), this);
    BCancel->setObjectName(QStringLiteral("BCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelInfo);
    layout->addWidget(TreeFolders, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BOk);
    buttons->addWidget(BCancel);
    layout->addLayout(buttons);

    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(TreeFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormSelectFolder::UpdateOkState);
    // No change signal has come yet, so the button's first state is set by hand.
    UpdateOkState();
}

QString TFormSelectFolder::Folder() const
{
    const QModelIndex current = TreeFolders->currentIndex();
    if (!current.isValid())
        return QString();
    return QDir::cleanPath(Model_->filePath(current));
}

// Climbs one level at a time until a folder exists: for "C:/a/b/c" with only "C:/a" present it
// tries b and then settles on a. The path of an existing file leads to the folder that holds it.
bool TFormSelectFolder::SetFolder(const QString& Path)
{
    if (Path.trimmed().isEmpty())
        return false;
    // Folders written on Windows may come with "\" separators.
    QString path = QDir::cleanPath(QString(Path).replace('\\', '/'));
    QFileInfo info(path);
    // A folder that is gone: start at the nearest one that still exists.
    while (!(info.exists() && info.isDir())) {
        // The parent of a root is the root itself. Without this check a missing drive would keep
        // the loop running forever.
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return false;
        info.setFile(parent);
    }
    const QModelIndex index = Model_->index(info.absoluteFilePath());
    if (!index.isValid())
        return false;
    TreeFolders->setCurrentIndex(index);
    TreeFolders->scrollTo(index);
    // Read back from the tree, so that true means the index really became current.
    return TreeFolders->currentIndex() == index;
}

void TFormSelectFolder::UpdateOkState()
{
    BOk->setEnabled(TreeFolders->currentIndex().isValid());
}

bool SelectFolder(QString& Folder, const QString& Info)
{
    TFormSelectFolder dialog(Info, QApplication::activeWindow());
    // The result is not needed: when nothing can be made current, as on a first call with an empty
    // Folder, the dialog still opens and OK stays disabled until a folder becomes current.
    dialog.SetFolder(Folder.isEmpty() ? LastChosenFolder : Folder);
    // Calling an empty std::function would throw, so a cleared hook falls back to the normal modal
    // run.
    const int result = SelectFolderExec ? SelectFolderExec(dialog) : dialog.exec();
    const QString chosen = dialog.Folder();
    // Both tests come before the assignments, so a cancelled or empty choice changes neither
    // Folder nor the remembered folder.
    if (result != QDialog::Accepted || chosen.isEmpty())
        return false;
    LastChosenFolder = chosen;
    Folder = chosen;
    return true;
}
