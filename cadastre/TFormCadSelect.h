// The plot chooser "Выбрать участки": a checkable list of the catalogue's plots that the caller
// fills, with find, tick by search, sorting, showing a plot on the map and the catalogue layers.
//
// Decisions:
// - Search text, search column, size and sort column are remembered for the run by all instances;
//   a sort column chosen in the run sorts the next chooser's rows when it opens (column 0, the
//   start value, keeps the caller's order).
// - Sorting compares the column texts with Latin letters folded to lower case, nothing else: ids
//   sort as text ("10" before "9"); equal texts keep their order.
// - Find starts at the selected row, which is tested first; an empty search text matches no row.
// - Results: mrYes ("Выбрать", "Очистить"), mrNo ("Показать" with a row selected), mrCancel.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class MapWindowContext;
class TMapXLayer;

namespace engine {
class Map;
}

class TFormCadSelect : public QDialog {
public:
    explicit TFormCadSelect(QWidget* Owner = nullptr);
    ~TFormCadSelect() override;

    // Columns of ListView1: "FKey" (the row's feature key, the item caption), then obj_id, fio,
    // address, code_shifr, code_ci, cadnum, parent_id.
    enum TColumn { colKey, colId, colFio, colAddress, colShifr, colCi, colCadnum, colParentId, colCount };

    QTreeWidget* ListView1 = nullptr;
    QLineEdit* EFindWhat = nullptr;
    QComboBox* CBFindColumn = nullptr;
    QPushButton* BFind = nullptr;
    QPushButton* BSelect = nullptr;
    QPushButton* BCadastreVis = nullptr;
    QPushButton* BSelectDil = nullptr;
    QPushButton* BCheckNone = nullptr;
    QPushButton* BCheckAll = nullptr;
    QPushButton* BOk = nullptr;
    QPushButton* BOk2 = nullptr;
    QPushButton* BOk3 = nullptr;
    QPushButton* BCancel = nullptr;

    // Set by the caller before showing.
    engine::Map* FMap = nullptr;
    TMapXLayer* FLayer = nullptr;
    MapWindowContext* FMapWindow = nullptr;

    // A row: Key as caption, Texts the seven columns after it.
    QTreeWidgetItem* AddRow(const QString& Key, const QStringList& Texts, bool Checked);
    bool IsChecked(const QTreeWidgetItem* Item) const;
    // The ticked rows in list order.
    QList<QTreeWidgetItem*> CheckedRows() const;

    int ShowModal();

    void BFindClick();
    void BSelectClick();
    void BCheckAllClick();
    void BCheckNoneClick();
    void ListView1ColumnClick(int Column);
    void BSelectDilClick();
    void BCadastreVisClick();
    void BOkClick();
    void BOk2Click();
    void BOk3Click();
    void BCancelClick();
    void reject() override;

    // Remembered for the run.
    static QString RememberedFindText;
    static int RememberedFindColumn;
    static int RememberedWidth;
    static int RememberedHeight;
    static int RememberedSortColumn;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SortBy(int Column);
    void SetChecked(QTreeWidgetItem* Item, bool Checked);
    void ItemChanged(QTreeWidgetItem* Item);
    // The row's text in the search column.
    QString FindText(const QTreeWidgetItem* Item) const;
    void MakeCurrent(QTreeWidgetItem* Item);
    // Shows the selected row's plot (the first ticked row when none is selected); False when no
    // row could be taken.
    bool ShowSelectedPlot();

    bool FShown = false;
};
