// The folder chooser "Выбрать директорию" and SelectFolder, through which other commands ask for a
// folder (where files are saved, where map sheets lie).
//
// Decisions:
// - it starts at the folder given when that exists, else at the folder chosen last when that
//   exists, else at the first node of the tree (the home folder);
// - LastChosenFolder is the folder selected whenever the chooser closes, Cancel included;
// - "Новая папка" takes one name: "/" inside it, "." and ".." are refused.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class FolderTreeModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QWidget;

// The folder selected when a folder chooser last closed; empty at start.
extern QString LastChosenFolder;

class TFormOpenDir : public QDialog {
public:
    // Roots: the tree's top folders (tests); none: those of the machine.
    explicit TFormOpenDir(QWidget* Parent = nullptr, const QStringList& Roots = {});

    QTreeView* ShellTreeView1 = nullptr;
    QLineEdit* EditPath = nullptr;
    QWidget* PanelInfo = nullptr; // shown only with an explanation
    QLabel* LabelInfo = nullptr;
    QPushButton* BDir = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    // Set while the chooser moves the tree or writes EditPath itself.
    bool FBusy = false;

    // The selected folder (absolute, no trailing "/" except for "/"); empty when none.
    QString Folder() const;
    // Selects Path in the tree; false when it is not an existing folder.
    bool SetFolder(const QString& Path);
    // Selects the first node of the tree.
    void SelectFirstNode();
    FolderTreeModel* TreeModel() const { return Tree_; }

    void BDirClick();
    void Refresh();

private:
    void ShellTreeChange();
    void EditPathChange(const QString& Text);

    FolderTreeModel* Tree_ = nullptr;
};

// Shows the chooser modally; the default runs Dialog.exec(). Tests replace it to answer without a
// modal loop (SetFolder, then BOk->click(), then return Dialog.result()).
extern std::function<int(TFormOpenDir&)> SelectFolderExec;

// Lets the user choose a folder; Info is shown above the tree when not empty. True with Folder set
// to the choice; false (Folder unchanged) when cancelled.
bool SelectFolder(QString& Folder, const QString& Info);
