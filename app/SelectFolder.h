// The modal folder chooser "Выбрать директорию" and SelectFolder, which starts it at a given folder
// or at the folder chosen last in this run.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

// A folder tree with an optional explanation above it; OK is enabled while a folder is current.
class TFormSelectFolder : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectFolder(const QString& Info, QWidget* Parent = nullptr);

    QLabel* LabelInfo = nullptr; // hidden when the explanation is empty
    QTreeView* TreeFolders = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;

    // The current folder (absolute, without a trailing separator except for the root); empty when none.
    QString Folder() const;
    // Makes Path current, or its nearest existing parent folder when Path does not exist; false when
    // nothing could be made current.
    bool SetFolder(const QString& Path);

private:
    void UpdateOkState();

    QFileSystemModel* Model_ = nullptr;
};

// Shows the chooser modally; the default runs Dialog.exec(). Tests replace it to answer without a
// modal loop (SetFolder, then BOk->click(), then return Dialog.result()).
extern std::function<int(TFormSelectFolder&)> SelectFolderExec;

// Lets the user choose a folder, starting at Folder or, when Folder is empty, at the folder chosen
// last in this run; Info is shown above the tree when not empty. True with Folder set to the choice;
// false (Folder unchanged) when cancelled.
bool SelectFolder(QString& Folder, const QString& Info);
