// "Админстративное управление": the navigator of administrative units. The user chooses a division
// set (region); its tables open read-only in a new map window of the main window, each level gets
// its layer style, and the units appear as a tree nested by KOATUU code. Selecting a unit lists its
// fields and zooms the map window to it; units are searched by text, and a unit's name or code is
// copied. The sets are kept in "division.ini" (DivisionSets.h), read once per window.
//
// Decisions:
// - Choosing another region closes the earlier map window without questions (its tables were opened
//   for viewing only).
// - When the map window closes, the navigator lets go of it, chooses no region and empties its tree.
// - Levels left without a table are not passed to the main window for opening.
// - A new set is refused while the list holds MaxDivisionSets sets: a further one would be saved but
//   never read back.
#pragma once

#include "webmaps/division/DivisionSets.h"
#include "webmaps/division/DivisionTree.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormMain;
class TFormMainMap;

class TFormAdminDivision : public QWidget {
    Q_OBJECT
public:
    // A tool window of Main that stays on top, 300 x 500 at the left edge of the screen.
    explicit TFormAdminDivision(TFormMain& Main);
    ~TFormAdminDivision() override;

    QComboBox* ComboBoxRegion = nullptr;
    QToolButton* BAdd = nullptr;
    QToolButton* BEdit = nullptr;
    QToolButton* BDel = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* ESearch = nullptr;
    QPushButton* BSearch = nullptr;
    QTableWidget* ValueListEditor1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* POPUP_COPY_CAPTION = nullptr;
    QAction* POPUP_COPY_COATUU = nullptr;
    QTimer* Timer1 = nullptr;

    bool FLoaded = false;
    QPointer<TFormMainMap> FMapWindow;
    QStringList FFiles;
    bool FSearchFromSelected = true;
    // The sets in the order of ComboBoxRegion's entries.
    QList<TDivisionItem> FSets;

    // Reads "division.ini" into the region list, once per window.
    void LoadDivisions();
    // Writes the region list to "division.ini"; a failure is shown.
    bool SaveDivisions();
    // Opens the chosen set and builds the tree (with no region chosen, only empties it).
    void BuildTree();
    void UpdateButtons();
    // The main window tells that MapWindow closes: when it is this navigator's, no region is chosen
    // any more and the tree empties.
    void ResetMapWindow(QWidget* MapWindow);

    void ComboBoxRegionChange();
    void Timer1Timer();
    // New and edited sets through "Настройка" (TFormAdminDivisionEdit), saved at once.
    void BAddClick();
    void BEditClick();
    void BDelClick();
    void TreeView1Change();
    void BSearchClick();
    void PopupMenu1Popup();
    void POPUP_COPY_CAPTIONClick();
    void POPUP_COPY_COATUUClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void addNodes(const QList<TDivisionNode>& Nodes, QTreeWidgetItem* Parent);
    // Every node in the tree's full order (parents before children).
    QList<QTreeWidgetItem*> allNodes() const;
    void showUnit(QTreeWidgetItem* Node);
    void copyNodePart(bool Code);
    // Makes Index the chosen entry without the change event, then runs the change once.
    void chooseRegion(int Index);
    QStringList captions() const;

    TFormMain& Main_;
};

// The main window's entries (MainWindowHooks): the navigator made as a tool window of Main, its sets
// read, and a closing map window let go of by the navigator of its main window.
QWidget* CreateAdminDivision(TFormMain& Main);
void LoadDivisions(QWidget* Navigator);
void ResetAdminDivision(QWidget* MapWindow);
