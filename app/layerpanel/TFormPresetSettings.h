// The settings dialogs of the preset layers ("Предустановленные слои") and preset sets
// ("Наборы"): a list of items with their file, description, button and picture, edited on copies
// that the main window takes back unless the dialog is cancelled.
//
// Decisions:
// - Remote tables come from the shared remote-connection dialog through PickRemoteTables; while
//   nothing installs it, "Добавить удаленную таблицу" says that remote connections are unavailable.
// - A picture added to PreLayersIcons is copied under a temporary name and renamed to its number,
//   so a failed copy leaves no half-written picture under a number; a number is free when no file
//   of the folder has it as its name, whatever the extension.
#pragma once

#include "app/layerpanel/PresetLayers.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormMain;

// What both dialogs share: the list, its buttons and the common parameters of an item.
class TFormPresetSettings : public QDialog {
    Q_OBJECT
public:
    TFormPresetSettings(TFormMain* Main, QWidget* Parent);
    ~TFormPresetSettings() override;

    QTreeWidget* TreeViewLayers = nullptr;
    QPushButton* BDel = nullptr;
    QPushButton* BMoveUp = nullptr;
    QPushButton* BMoveDown = nullptr;
    QGroupBox* GroupBoxParams = nullptr;
    QLineEdit* EditDesc = nullptr;
    QLineEdit* EditFileName = nullptr;
    QPushButton* BBrowseFile = nullptr;
    QCheckBox* CheckBoxIconOnToolbar = nullptr;
    QComboBox* ComboBoxIcons = nullptr;
    QPushButton* BAddIcon = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BCancel = nullptr;
    bool FModified = false;

    int NodeCount() const;
    // The record of the selected node (nullptr without a selection).
    TPreSetInfo* Selected() const;
    // The record of a node.
    TPreSetInfo* Record(QTreeWidgetItem* Node) const;
    // Adds a node for Item (text: its name) at the end.
    QTreeWidgetItem* AddNode(std::unique_ptr<TPreSetInfo> Item, bool Select);

    void SetModified();
    void BDelClick();
    void BMoveUpClick();
    void BMoveDownClick();
    void BAddIconClick();
    virtual void BBrowseFileClick() = 0;
    // Fills ComboBoxIcons with "0" to count - 1 of the main window's pictures, keeping the choice.
    void FillIconBox();

protected:
    void showEvent(QShowEvent* Event) override;
    // The warning balloon at Control when the list is full; true then.
    bool ListIsFull(QWidget* Control);
    // Fills the parameters from the selected item (or empties them).
    void SelectionChanged();
    virtual void FillExtra(const TPreSetInfo* Item) { (void)Item; }
    void RefreshSelectedNode();

    TFormMain* Main_;
    QHBoxLayout* AddButtons_ = nullptr;
    QGridLayout* Params_ = nullptr;
    bool Filling_ = false;
    std::map<QTreeWidgetItem*, std::unique_ptr<TPreSetInfo>> Records_;
    // The widgets of the group that follow the selection.
    QList<QWidget*> SelectionWidgets_;
};

class TFormMapPreLayersSettings : public TFormPresetSettings {
    Q_OBJECT
public:
    explicit TFormMapPreLayersSettings(TFormMain* Main, QWidget* Parent = nullptr);

    QPushButton* BAddLocal = nullptr;
    QPushButton* BAddRemote = nullptr;
    QCheckBox* CheckBoxReadOnly = nullptr;
    QCheckBox* CheckBoxLabel = nullptr;
    QPushButton* BPickLabel = nullptr;

    void AddItem(const TPreLayerInfo& Item);
    // The records in node order.
    QList<TPreLayerInfo> PreLayers() const;
    TPreLayerInfo* SelectedLayer() const;

    // Adds one item per file (a file already listed is added again) and selects the last.
    void AddFiles(const QStringList& Files, bool ReadOnly);
    void BAddLocalClick();
    void BAddRemoteClick();
    void BBrowseFileClick() override;
    void BPickLabelClick();

    // The shared remote-connection dialog: with ReadOnly as the start of its read-only box, true
    // with the chosen tables' pseudo names (without password) and the box's value.
    static inline std::function<bool(QWidget* Parent, bool Multiple, QStringList& FileNames, bool& ReadOnly)>
        PickRemoteTables;

    // The field names of a MapInfo table's header: the first word of each line that holds " ;".
    static QStringList TableHeaderFields(const QString& TabFile);

protected:
    void FillExtra(const TPreSetInfo* Item) override;
};

class TFormMapPreSetsSettings : public TFormPresetSettings {
    Q_OBJECT
public:
    explicit TFormMapPreSetsSettings(TFormMain* Main, QWidget* Parent = nullptr);

    QPushButton* BAddFile = nullptr;
    QPushButton* BAddCurr = nullptr;

    void AddItem(const TPreSetInfo& Item);
    QList<TPreSetInfo> PreSets() const;

    void AddFiles(const QStringList& Files);
    void BAddFileClick();
    // "Добавить рабочий набор текущего вида": every map window into "Рабочий набор.gwp" (or the
    // next free "_N" name) in PreSetsGWP of the program folder, which is then added.
    void BAddCurrClick();
    void BBrowseFileClick() override;
};

// Copies each picture into Folder under the first free number "001" to "999" plus its lower-case
// extension, going on from the number the previous picture took; the names written, in order.
QStringList CopyPresetIcons(const QStringList& Files, const QString& Folder);
