// "Открыть планшет": sheet numbers typed (or proposed from the map) and the folder they are looked
// for in, chosen among the sheet folders kept in the section "PLANSHET" of the settings file.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The folder chosen last in this run; -1 at start.
extern int LastSheetLocation;

class TFormOpenPlanshet : public QDialog {
    Q_OBJECT
public:
    explicit TFormOpenPlanshet(QWidget* Parent = nullptr);

    QLabel* LabelNums = nullptr;
    QLineEdit* ENums = nullptr;
    QLabel* LabelNote = nullptr;
    QLabel* LabelAlias = nullptr;
    QComboBox* CBAlias = nullptr;
    QToolButton* BDirAdd = nullptr;
    QToolButton* BDirChange = nullptr;
    QToolButton* BDirDelete = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QMenu* PopupMenu = nullptr;

    // The folders in list order.
    const QStringList& Folders() const { return FFolders; }
    // The aliases refilled and the remembered location selected.
    void RefreshLocations();
    // Numbers typed and a location chosen; else a balloon at the control and false.
    bool ValidateInput();
    void BOkClick();
    void BDirAddClick();
    void BDirChangeClick();
    void BDirDeleteClick();

private:
    QStringList FFolders;
};

// Shows the dialog with Numbers proposed; true with the typed numbers and the chosen folder after
// "Открыть".
bool AskSheetNumbers(QString& Numbers, QString& Folder);
