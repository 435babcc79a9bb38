// "Настройка планшетов": the list of sheet sets of "WndPlanshet.ini" (a name, the grid table of the
// sheet outlines, the folder of the sheet tables, the grid shown or not), edited and saved whole.
#pragma once

#include "webmaps/sheets/SheetSets.h"

#include <QDialog>

class QCheckBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class MainWindowContext;

class TFormOpenPlanshetSettings : public QDialog {
    Q_OBJECT
public:
    explicit TFormOpenPlanshetSettings(QWidget* Parent = nullptr);

    QTreeWidget* TreeViewLayers = nullptr;
    QToolButton* BAddFile = nullptr;
    QToolButton* BDel = nullptr;
    QToolButton* BMoveUp = nullptr;
    QToolButton* BMoveDown = nullptr;
    QGroupBox* GroupBoxParams = nullptr;
    QLineEdit* EditDesc = nullptr;
    QLineEdit* EditSetkaFileName = nullptr;
    QToolButton* BBrowseFile = nullptr;
    QLineEdit* EditPlanshetPath = nullptr;
    QToolButton* BBrowsePath = nullptr;
    QCheckBox* EditShowGrid = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    QWidget* Panel1 = nullptr;

    // The sets of File into the list, the last one selected; 0 when the file does not exist, else 1.
    int LoadSheetSets(const QString& File);
    // The list written as sets 0, 1, … to the file it was loaded from (one write); false with
    // LastMessage when that failed.
    bool SaveSheetSets();
    void UpdateControls();
    // The sets in list order.
    QList<TPrePlanshetInfo> Sets() const;
    bool Modified() const { return FModified; }

    void BAddFileClick();
    void BDelClick();
    void BMoveUpClick();
    void BMoveDownClick();
    void BBrowseFileClick();
    void BBrowsePathClick();
    void BOkClick();

    // The table chooser "Открыть таблицу" starting at Start; an empty answer when cancelled.
    static QString ChooseTable(QWidget* Parent, const QString& Start);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QTreeWidgetItem* addSet(const TPrePlanshetInfo& Set);
    QTreeWidgetItem* selected() const;
    TPrePlanshetInfo setOf(const QTreeWidgetItem* Item) const;
    void storeSet(QTreeWidgetItem* Item, const TPrePlanshetInfo& Set);
    void treeChanged();
    void editChanged(bool ShowGrid);
    void changed();

    QString FFile;
    bool FModified = false;
    bool FUpdating = false;
};

// "Настроить" of the sheet-set menu: the dialog with the sets of "WndPlanshet.ini".
void EditSheetSettings(MainWindowContext& Main);
