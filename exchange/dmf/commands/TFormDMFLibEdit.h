// "Редактор библиотеки DMF": per catalogue layer the style in which the DMF import draws its
// objects and its symbol-fill settings, edited on a working copy of a library and saved to
// "dmflib.dat" with "Сохранить". Opened for a map window with a DMF catalogue, the list also shows
// which catalogue layers the window has open and opens or closes one when its mark is changed.
//
// Decisions:
// - The marks are the list's own (the rows are not user-checkable): a left click in the first 25
//   pixels or Space toggles the layer in the window, and the mark then shows whether it is open.
// - Edits reach the source library only with "Сохранить"; "Закрыть" drops them.
#pragma once

#include "engine/Style.h"
#include "exchange/dmf/library/TDMFFillFlags.h"

#include <QDialog>
#include <QPixmap>
#include <memory>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QToolButton;
class QTreeView;
class TDMFLibrary;
class MainWindowContext;
class MapWindowContext;

// The sort column and the selected row of the editor, kept from one opening to the next in a run.
extern int DmfEditorSortColumn; // 1 at start
extern int DmfEditorLastIndex;  // -1 at start

class TFormDMFLibEdit : public QDialog {
    Q_OBJECT
public:
    TFormDMFLibEdit(TDMFLibrary& Source, MapWindowContext* MapForm, QWidget* Parent = nullptr);
    ~TFormDMFLibEdit() override;

    QTreeView* ListLayers = nullptr;
    QLineEdit* ESearchText = nullptr;
    QPushButton* BSearch = nullptr;
    QLabel* LabelStyle = nullptr;
    QLabel* LabelSymbol = nullptr;
    QLabel* LabelRegion = nullptr;
    QToolButton* BPickStyleSymbol = nullptr;
    QToolButton* BPickStyleRegion = nullptr;
    QGroupBox* GroupBoxFill = nullptr;
    QCheckBox* CheckBoxUseFill = nullptr;
    QLineEdit* EditFillX = nullptr;
    QLineEdit* EditFillY = nullptr;
    QCheckBox* CheckBoxCross = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBoxNode = nullptr;
    QPushButton* BApply = nullptr;
    QPushButton* BCancel = nullptr;

    // The working copy, its rows and the selection's style and fill settings.
    TDMFLibrary& EditLibrary() const { return *EditLibrary_; }
    QStandardItemModel* Model() const { return Model_; }
    std::optional<engine::Style> SelectedStyle;
    TDMFFillFlags SelectedFlags;

    // Sorts the rows by a column (0 the code, 1 the catalogue index).
    void SortList(int Column);
    // The selected row (-1 for none) and selecting one.
    int SelectedRow() const;
    void SelectRow(int Row);

    void ListLayersChange();
    void ListLayersColumnClick(int Column);
    void BPickStyleSymbolClick();
    void BPickStyleRegionClick();
    void EditFillChange(QLineEdit* Edit);
    void CheckBoxUseFillClick();
    void CheckBoxCrossClick();
    void CheckBoxNodeClick();
    void BSearchClick();
    void BApplyClick();
    void BCancelClick();
    void ShowStyle();
    void StoreStyle();
    void StoreFillFlags();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void build();
    void markCatalogueLayers();
    bool isGroupRow(int Row) const;
    int catalogueIndex(int Row) const;
    // The row's mark set to whether its layer is open in the window after asking for Show.
    void toggleRow(int Row, bool Show);

    TDMFLibrary& SourceLibrary_;
    std::unique_ptr<TDMFLibrary> EditLibrary_;
    MapWindowContext* MapForm_;
    QStandardItemModel* Model_ = nullptr;
    QPixmap GlyphSymbol_, GlyphRegion_;
    bool Updating_ = false;
    bool SearchStarted_ = false;
};

// Shows the editor modally on Library (a window's or the program's) over Main (the active window
// without one); MapForm nullptr: no marks.
void EditDmfLibrary(TDMFLibrary& Library, MainWindowContext* Main, MapWindowContext* MapForm);
// The command: the window's library when it has a catalogue, else the program's.
void EditDmfLibraryOf(MainWindowContext* Main, MapWindowContext* Window);
