// The table grid: the records of one layer of a map as a spreadsheet. The header holds the field
// names, column 0 each record's selection mark ("1", "0" or "(удалено)"), the other cells the values.
// A cell is read from the engine the first time it is painted and kept until a write, a selection
// change (column 0) or a reload clears it. Values are edited in place, checked by the field's type
// (GridCellValues.h) and written back to the layer; the selection column follows and changes the
// map's selection. The grid knows the map and the layer's name, nothing of the windows.
//
// Rows are counted from 1 (row 0 is the header), columns from 0 (the selection column).
// Decisions:
// - Every field of the dataset gets a column: the engine keeps no hidden fields.
// - Logical values show as "1" and "0" (the engine spells them "T" and "F").
// - A write the engine refuses (a locked or vanished table) shows the error box "Операция: Запись
//   значения" with the engine's text, and the cell keeps its value; a value that cannot be read
//   shows empty. Neither may leave an event handler as an exception.
// - The selection column cannot become the current cell: it is the grid's fixed column.
#pragma once

#include "documents/GridCellValues.h"
#include "engine/Features.h"
#include "engine/Map.h"

#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QLineEdit;

namespace engine {
class Dataset;
class Layer;
} // namespace engine

class TMapXDatasetModel;

class TMapXDataset : public QTableView {
    Q_OBJECT
public:
    explicit TMapXDataset(QWidget* Parent = nullptr);
    ~TMapXDataset() override;

    // ---- published ----
    QString TableName() const { return FTableName; }
    // Closes an active grid first; does not reopen.
    void SetTableName(const QString& Name);
    bool Active() const { return FActive; }
    // True opens (closing first, so writing True again reloads everything); throws with the
    // texts "Map in not set.", "Table name in not set.", "Cant find layer "<name>" in map." or the
    // engine's, leaving the grid inactive. False closes.
    void SetActive(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    engine::Map* Map() const { return FMap; }
    // Closes an active grid first; does not reopen.
    void SetMap(engine::Map* Map);
    bool MapSelectionActive() const { return FMapSelectionActive; }
    void SetMapSelectionActive(bool Value);
    // After a value was written to the layer.
    std::function<void(TMapXDataset*)> OnEditValue;
    // Set by the opener before Active: rows are the items of the feature copy, not row keys.
    bool FServerMode = false;
    // Set by every write of a value; the main window's data-changed handler clears it and leaves
    // this grid unreloaded that once.
    bool FEditedHere = false;

    // ---- operations ----
    int CurrentRow() const;
    int CurrentCol() const;
    void GotoRow(int Row);
    void LockDrawing();
    void UnlockDrawing();
    bool DrawingEnabled() const { return FDrawingEnabled; }
    void MapSelectionChanged();
    void GotoFirstSelected();
    void CancelEdit();
    bool IsDeletedRow(int Row);
    bool GetCurrentFeature(engine::Feature& Feature);
    QString GetCellText(int Col, int Row);
    // False when the value was refused (the warning balloon is shown, the editor reopened).
    bool SetCellValue(int Col, int Row, const QString& Value);
    void ToggleRowSelection(int Row);
    void EditCurrentCell();

    // ---- read access for the table window and its export ----
    int RecordCount() const { return FRecordCount; }
    int FieldCount() const { return FFieldCount; }
    const TGridField& Field(int Col) const { return FFields[static_cast<size_t>(Col)]; }
    engine::Dataset* Dataset() const;
    std::shared_ptr<engine::Layer> Layer() const { return FLayer.lock(); }
    // The layer's features as the grid was opened (copied on first use).
    const engine::Features& AllFeatures() const;
    // The row's feature as the grid addresses it (throws for a missing record).
    engine::Feature GetRowFeature(int Row) const;
    QString GetRowKey(int Row) const;
    int RowOfKey(const QString& Key) const;
    bool IsFetched(int Col, int Row) const;

    QLineEdit* FEditor = nullptr;
    // The cell's rectangle in the viewport (for the editor and for input in tests).
    QRect CellRect(int Col, int Row) const;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;

private:
    friend class TMapXDatasetModel;
    friend class TMapXDatasetDelegate;

    void Open();
    void Close();
    void LoadFields();
    void LoadRecordCount();
    int ColumnWidth(int Col) const;
    void CheckDeletedRow(int Row);
    QString ReadSelectionMark(int Row);
    void SetRowSelected(int Row, const QString& Mark);
    void RefreshSelectionMarks();
    void BeginEdit(int Col, int Row, int Mode, const QString& Text);
    void CommitEdit();
    void HideEditor();
    void RepaintCell(int Col, int Row);
    bool HasRecords() const { return FActive && FRecordCount > 0; }
    // The cached texts of the rows read so far (a row gets its entry when first touched: opening a
    // table of a million rows allocates nothing per row).
    struct TRowCells {
        std::vector<QString> Texts;
        std::vector<char> Fetched;
    };
    TRowCells& RowCells(int Row);
    QString& Cell(int Col, int Row) { return RowCells(Row).Texts[static_cast<size_t>(Col)]; }
    char& Fetched(int Col, int Row) { return RowCells(Row).Fetched[static_cast<size_t>(Col)]; }
    QString FetchValue(int Col, int Row);

    QString FTableName;
    bool FActive = false;
    int FRecordCount = 0;
    bool FReadOnly = false;
    QPointer<engine::Map> FMap;
    std::vector<TGridField> FFields;
    int FFieldCount = 0;
    std::weak_ptr<engine::Layer> FLayer;
    QString FDatasetName;
    mutable engine::Features FAllFeatures;
    mutable bool FAllFeaturesLoaded = false;
    std::unordered_map<int, TRowCells> FRows;
    int FDownCol = -1;
    int FDownRow = -1;
    Qt::MouseButton FDownButton = Qt::NoButton;
    bool FDrawingEnabled = true;
    bool FSkipSelectionRefresh = false;
    bool FMapSelectionActive = true;
    bool FCommitting = false;
    // The cell the editor was opened on: its value goes there whatever became current meanwhile.
    int FEditCol = -1;
    int FEditRow = -1;
    TMapXDatasetModel* Model_ = nullptr;
};
