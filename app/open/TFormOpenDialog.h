// The program's open dialog "Открыть таблицу/рабочий набор": a folder tree, favourite folders, the
// folder's files of the chosen document type with type and date, the open mode and read-only. One
// instance, FormOpenDialog, keeps its folder, type, history and favourites for the whole run.
//
// Decisions:
// - "Удалить директорию" only ever moves a folder to the trash; when that fails the folder stays;
// - a new folder's name is one name: "/" inside it, "." and ".." are refused;
// - the favourites file is the settings file's name with ".fav" (app/open/Favourites.h).
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>

class FolderFilesModel;
class FolderTreeModel;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

class TFormOpenDialog : public QDialog {
public:
    // Roots: the tree's top folders (tests); none: those of the machine.
    explicit TFormOpenDialog(QWidget* Parent = nullptr, const QStringList& Roots = {});
    ~TFormOpenDialog() override;

    QTreeView* ShellTreeView1 = nullptr;
    QTreeWidget* TreeViewFav = nullptr;
    QLineEdit* EPath = nullptr;
    QToolButton* BTN_SHELL_UP = nullptr;
    QToolButton* BTN_SHELL_NEWDIR = nullptr;
    QToolButton* BTN_SHELL_GOTO = nullptr;
    QToolButton* BTN_SHELL_FAVADD = nullptr;
    QToolButton* BTN_REFRESH = nullptr;
    QGroupBox* GroupFiles = nullptr;
    QTreeView* ListViewFiles = nullptr;
    QComboBox* ComboBoxType = nullptr;
    QLineEdit* EditFind = nullptr;
    QComboBox* ComboBoxOpenAs = nullptr;
    QCheckBox* CheckBoxReadOnly = nullptr;
    QPushButton* BOpen = nullptr;
    QPushButton* BCancel = nullptr;
    QMenu* PopupMenuShell = nullptr;
    QMenu* PopupMenuHistory = nullptr;
    QMenu* PopupMenuFav = nullptr;

    QAction* ACT_SHELL_UP = nullptr;
    QAction* ACT_SHELL_NEWDIR = nullptr;
    QAction* ACT_SHELL_DELDIR = nullptr;
    QAction* ACT_SHELL_FAVADD = nullptr;
    QAction* ACT_SHELL_FAVDEL = nullptr;
    QAction* ACT_SHELL_GOTO = nullptr;
    QAction* ACT_REFRESH = nullptr;
    QAction* ACT_SELECT_ALL = nullptr;

    // The folder whose files are listed.
    QString FFolder;
    // The sort column of the list: 0 name, 1 type, 2 date.
    int FSortColumn = 0;
    // Set while the dialog moves the tree itself: the tree's change handler then does nothing.
    bool FBusy = false;

    // The existing folder selected in the tree; empty when none.
    QString CurrentFolder() const;
    void ShowFolder(const QString& Path);
    // Selects Path in the tree; false with the balloon "Путь не найден." when it cannot.
    bool GotoFolder(const QString& Path);
    void LoadFavourites();
    void SaveFavourites();
    // The folders of the favourites tree, in order.
    QStringList Favourites() const;
    // The chosen files: the folder + "/" + each selected name, in list order.
    QStringList SelectedFiles() const;
    // The names listed, in list order.
    QStringList ListedNames() const;
    FolderFilesModel* FilesModel() const { return Files_; }
    FolderTreeModel* TreeModel() const { return Tree_; }

    void ACT_SHELL_UPExecute();
    void ACT_SHELL_NEWDIRExecute();
    void ACT_SHELL_DELDIRExecute();
    void ACT_SHELL_FAVADDExecute();
    void ACT_SHELL_FAVDELExecute();
    void ACT_SHELL_GOTOExecute();
    void ACT_REFRESHExecute();
    void ACT_SELECT_ALLExecute();
    void BOpenClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ShellTreeChange();
    void UpdateFolderActions();
    void ComboBoxTypeChange();
    void EditFindChange(const QString& Text);
    void EPathEnter();
    void SortByColumn(int Column);
    // Selects Path in the tree without the tree's change handler; false when it is not there.
    bool MoveTree(const QString& Path);

    FolderTreeModel* Tree_ = nullptr;
    FolderFilesModel* Files_ = nullptr;
};

// The shared open dialog of the run; made by the start block (or at the first open command).
extern QPointer<TFormOpenDialog> FormOpenDialog;
// The shared dialog, made with Parent as owner when there is none yet.
TFormOpenDialog* SharedOpenDialog(QWidget* Parent);
// Shows the open dialog modally; the default runs Dialog.exec(). Tests replace it to answer.
extern std::function<int(TFormOpenDialog&)> OpenDialogExec;
