/*
 * Shows one map layer's records as a lazily read grid and writes edits back to the layer. Opening
 * loads the columns and the row count, then resets the model, which only reports dimensions and
 * headers. The delegate asks GetCellText for each cell it paints, and the text then stays cached
 * in FRows with a fetched flag per cell; clearing a flag and repainting is how a cell is read
 * again. SetCellValue is the common path for edits: column 0 changes the map's selection, the
 * other columns change the feature. Open must have succeeded before rows can be used, since
 * FActive guards nearly every operation.
 */
#include "documents/TMapXDataset.h"

#include "core/base/Messages.h"
#include "core/tables/TableFiles.h"
#include "core/tables/TableKinds.h"
#include "engine/Dataset.h"
#include "engine/Datasets.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <stdexcept>

namespace {

const QString DeletedMark = QStringLiteral("(удалено)");
constexpr int DefaultRowHeight = 19;
constexpr int DefaultColWidth = 11;

QString exceptionText(const std::exception& E)
{
    // An engine error carries its own text, so it is tried first; other exceptions give what(),
    // read as UTF-8.
    if (const auto* engineError = dynamic_cast<const engine::MapEngineError*>(&E))
        return engineError->text();
    return QString::fromUtf8(E.what());
}

} // namespace

// The grid's cells as a table model: model row r is grid row r + 1, the header is grid row 0.
class TMapXDatasetModel : public QAbstractTableModel {
public:
    explicit TMapXDatasetModel(TMapXDataset& Grid) : QAbstractTableModel(&Grid), Grid_(Grid) {}

    int rowCount(const QModelIndex& Parent = {}) const override
    {
        if (Parent.isValid() || !Grid_.FActive)
            return 0;
        // An active table without records still gets one row, so there is a cell to be current.
        // GetCellText returns empty text for it, because it tests FRecordCount and not the model's
        // row count.
        return std::max(Grid_.FRecordCount, 1);
    }
    int columnCount(const QModelIndex& Parent = {}) const override
    {
        return Parent.isValid() || !Grid_.FActive ? 0 : Grid_.FFieldCount;
    }
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        // The delegate reads the cells as it paints them; nothing else may fetch.
        Q_UNUSED(Index);
        // Views and helpers may call data() for cells that are not being painted. Returning values
        // here would read them from the engine and defeat the lazy loading.
        Q_UNUSED(Role);
        return {};
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Role != Qt::DisplayRole || !Grid_.FActive)
            return {};
        if (Orientation == Qt::Horizontal && Section >= 0 && Section < Grid_.FFieldCount)
            return Grid_.FFields[static_cast<size_t>(Section)].Name;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        if (!Index.isValid())
            return Qt::NoItemFlags;
        // Column 0 is enabled but not selectable, which keeps the selection on value cells; clicks
        // on its marks are handled by the grid's own mouse code.
        return Index.column() == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void cellChanged(int Col, int Row)
    {
        // Row is a grid row, so grid row 1 maps to model row 0.
        const QModelIndex i = index(Row - 1, Col);
        emit dataChanged(i, i);
    }

private:
    TMapXDataset& Grid_;
};

// Paints a cell as the grid shows it; this is where a cell is read the first time.
class TMapXDatasetDelegate : public QStyledItemDelegate {
public:
    explicit TMapXDatasetDelegate(TMapXDataset& Grid) : QStyledItemDelegate(&Grid), Grid_(Grid) {}

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // While drawing is locked nothing is painted, and so no cell is read from the engine
        // either.
        if (!Grid_.FDrawingEnabled || !Grid_.FActive)
            return;
        const int col = Index.column();
        const int row = Index.row() + 1;
        // The fixed column first: a deleted record is recognised before its values are asked for.
        if (col != 0)
            Grid_.GetCellText(0, row);
        const QString text = Grid_.GetCellText(col, row);
        const bool selected = (Option.state & QStyle::State_Selected) || Index == Grid_.currentIndex();
        const QPalette& pal = Option.palette;
        QColor brush = col == 0 ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
        QColor pen = pal.color(QPalette::WindowText);
        if (selected && col != 0) {
            brush = pal.color(QPalette::Highlight);
            pen = pal.color(QPalette::HighlightedText);
        }
        const QRect r = Option.rect;
        Painter->save();
        // A deleted record is painted as a plain grey row without its text; the current cell is
        // still shown by a dotted frame, so the user does not lose the position.
        if (Grid_.HasRecords() && Grid_.IsDeletedRow(row)) {
            Painter->fillRect(r, QColor(230, 230, 230));
            if (selected && col != 0) {
                QPen focus(pal.color(QPalette::WindowText), 1, Qt::DotLine);
                Painter->setPen(focus);
                Painter->drawRect(r.adjusted(0, 0, -1, -1));
            }
            Painter->restore();
            return;
        }
        Painter->fillRect(r, brush);
        const int type = Grid_.FFields[static_cast<size_t>(col)].Type;
        if (col == 0) {
            // Without map selection the mark text is empty, and the column stays blank instead of
            // showing an unticked box.
            if (Grid_.FMapSelectionActive && Grid_.HasRecords() && text != DeletedMark)
                drawCheck(Painter, r.adjusted(1, 1, -1, -1), text == QStringLiteral("1"), pal);
        } else if (type == 6) {
            if (Grid_.HasRecords()) {
                const QRect box(r.center().x() - 7, r.center().y() - 7, 15, 15);
                drawCheck(Painter, box, text != QStringLiteral("0"), pal);
            }
        } else {
            Painter->setPen(pen);
            Painter->drawText(r.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                              text);
        }
        Painter->restore();
    }

private:
    static void drawCheck(QPainter* Painter, const QRect& Box, bool Checked, const QPalette& Pal)
    {
        Painter->setPen(Pal.color(QPalette::WindowText));
        Painter->setBrush(Pal.color(QPalette::Base));
        Painter->drawRect(Box.adjusted(0, 0, -1, -1));
        if (Checked) {
            const QRect c = Box.adjusted(3, 3, -4, -4);
            QPen tick(Pal.color(QPalette::WindowText), 2);
            Painter->setPen(tick);
            Painter->drawLine(c.left(), c.center().y(), c.center().x(), c.bottom());
            Painter->drawLine(c.center().x(), c.bottom(), c.right(), c.top());
        }
    }

    TMapXDataset& Grid_;
};

TMapXDataset::TMapXDataset(QWidget* Parent) : QTableView(Parent)
{
    setObjectName(QStringLiteral("MapXDataset1"));
    Model_ = new TMapXDatasetModel(*this);
    setModel(Model_);
    setItemDelegate(new TMapXDatasetDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    horizontalHeader()->setDefaultSectionSize(DefaultColWidth);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    // Entry 0 stands for the selection column and exists even while the grid is closed, so column
    // i and dataset field i share the same index.
    FFields.resize(1);

    FEditor = new QLineEdit(viewport());
    FEditor->setObjectName(QStringLiteral("FEditor"));
    FEditor->setFrame(false);
    FEditor->hide();
    FEditor->installEventFilter(this);
}

TMapXDataset::~TMapXDataset()
{
    // The editor belongs to the viewport and is destroyed after this body has run. With the filter
    // removed, its last events no longer come to a grid that is being torn down.
    FEditor->removeEventFilter(this);
}

// ---- properties ----

void TMapXDataset::SetTableName(const QString& Name)
{
    // Columns, cached texts and the dataset name all belong to the old table, so they are dropped
    // before the name changes.
    if (FActive)
        Close();
    FTableName = Name;
}

void TMapXDataset::SetMap(engine::Map* Map)
{
    if (FActive)
        Close();
    FMap = Map;
}

void TMapXDataset::SetActive(bool Value)
{
    if (Value) {
        if (FActive)
            Close();
        Open();
    } else if (FActive) {
        Close();
    }
}

void TMapXDataset::SetMapSelectionActive(bool Value)
{
    FMapSelectionActive = Value;
    // Marks cached under the old setting are forgotten when the selection is switched on. When it
    // is switched off the call returns at once, and the delegate simply stops drawing the boxes.
    RefreshSelectionMarks();
}

engine::Dataset* TMapXDataset::Dataset() const
{
    // The dataset is looked up by name at each call and no pointer to it is kept. The result is
    // null on a closed grid, whose name is empty, and after the map is destroyed, since FMap is a
    // QPointer.
    if (!FMap || FDatasetName.isEmpty())
        return nullptr;
    return FMap->Datasets().Find(FDatasetName, true);
}

// ---- opening and closing ----

void TMapXDataset::Open()
{
    if (!FMap)
        throw std::runtime_error("Map in not set.");
    if (FTableName.isEmpty())
        throw std::runtime_error("Table name in not set.");
    HideEditor();
    // The order matters. LoadFields sets the dataset name and the layer that LoadRecordCount
    // needs, and both can throw, so FActive is set only after them. The model reports no rows or
    // columns until then, which is why the reset and the column widths come last.
    LoadFields();
    LoadRecordCount();
    FActive = true;
    Model_->reset();
    for (int k = 0; k < FFieldCount; ++k)
        setColumnWidth(k, ColumnWidth(k));
    // The first value cell becomes current, as column 0 is fixed. A table with no fields has only
    // that column and gets no current cell.
    if (FFieldCount > 1)
        setCurrentIndex(Model_->index(0, 1));
}

void TMapXDataset::LoadFields()
{
    engine::Layer* layer = nullptr;
    for (int i = 1; i <= FMap->Layers().Count(); ++i)
        if (FMap->Layers().Item(i).Name() == FTableName) {
            layer = &FMap->Layers().Item(i);
            break;
        }
    if (!layer)
        throw std::runtime_error(
            (QStringLiteral("Cant find layer \"") + FTableName + QStringLiteral("\" in map.")).toStdString());
    // Only a weak reference is kept, so the grid does not hold a layer alive that the map drops.
    // Users of FLayer must lock it and handle a null result.
    FLayer = layer->shared_from_this();
    engine::Dataset* dataset = FMap->Datasets().Find(FTableName, true);
    // An existing dataset of the same name is reused; a new one is added only when the lookup
    // finds none.
    if (!dataset)
        dataset = &FMap->Datasets().Add(6, *layer, FTableName);
    FDatasetName = dataset->Name();
    // The list starts with the entry for the selection column. A dataset of 3 fields therefore
    // gives FFieldCount 4, with fields 1 to 3 at indexes 1 to 3.
    FFields.assign(1, TGridField());
    const engine::Fields fields = dataset->Fields();
    for (int i = 1; i <= fields.Count(); ++i)
        FFields.push_back(GridFieldOf(fields.Item(i).Def()));
    FFieldCount = static_cast<int>(FFields.size());
}

void TMapXDataset::LoadRecordCount()
{
    // The copy of the layer's feature collection is made only where rows are its items (a server
    // table) or the table tells no row count; otherwise on first use (AllFeatures).
    FAllFeatures = engine::Features();
    FAllFeaturesLoaded = false;
    engine::Dataset* dataset = Dataset();
    // In server mode the copy must be loaded here: FetchValue, GetRowFeature and GetRowKey read
    // FAllFeatures directly and would otherwise find it empty.
    if (FServerMode)
        AllFeatures();
    FRecordCount = dataset ? dataset->RowCount() : 0;
    // A count of 0, or no dataset at all, is checked against the layer's features before the table
    // is taken as empty.
    if (FRecordCount == 0)
        FRecordCount = AllFeatures().Count();
    FRows.clear();
}

void TMapXDataset::Close()
{
    // The editor goes first and its text is discarded: a write now would reach a table that is
    // being left.
    HideEditor();
    FActive = false;
    FRows.clear();
    FRecordCount = 0;
    FFields.assign(1, TGridField());
    FFieldCount = 0;
    FLayer.reset();
    FDatasetName.clear();
    FAllFeatures = engine::Features();
    FAllFeaturesLoaded = false;
    Model_->reset();
}

int TMapXDataset::ColumnWidth(int Col) const
{
    const TGridField& f = FFields[static_cast<size_t>(Col)];
    const QFontMetrics fm(font());
    const int chars = Col == 0 ? 3 : GridColumnChars(f);
    // The wider of contents and header wins. With digits 7 pixels wide, 10 characters need 10 * 7
    // + 4 = 74; a name 90 pixels wide needs 94, so the column gets 94.
    return std::max(chars * fm.horizontalAdvance(QLatin1Char('0')) + 4, fm.horizontalAdvance(f.Name) + 4);
}

// ---- rows ----

int TMapXDataset::CurrentRow() const
{
    if (!FActive)
        return 0;
    const QModelIndex i = currentIndex();
    // 0 means the grid is closed. An active grid without a current cell answers row 1.
    return i.isValid() ? i.row() + 1 : 1;
}

int TMapXDataset::CurrentCol() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : 1;
}

void TMapXDataset::GotoRow(int Row)
{
    if (!HasRecords() || Row < 1 || Row > FRecordCount)
        return;
    // The current column is kept but raised to at least 1, so the jump does not land on the fixed
    // column. With only that column present, min(1, 0) gives 0.
    const QModelIndex i = Model_->index(Row - 1, std::max(CurrentCol(), std::min(1, FFieldCount - 1)));
    setCurrentIndex(i);
    scrollTo(i);
}

TMapXDataset::TRowCells& TMapXDataset::RowCells(int Row)
{
    TRowCells& cells = FRows[Row];
    // operator[] creates an empty entry for a row touched for the first time. The size test
    // recognises it and gives it one text and one cleared flag per column.
    if (cells.Texts.size() != static_cast<size_t>(FFieldCount)) {
        cells.Texts.assign(static_cast<size_t>(FFieldCount), QString());
        cells.Fetched.assign(static_cast<size_t>(FFieldCount), 0);
    }
    return cells;
}

const engine::Features& TMapXDataset::AllFeatures() const
{
    if (!FAllFeaturesLoaded) {
        if (const std::shared_ptr<engine::Layer> layer = FLayer.lock())
            FAllFeatures = layer->AllFeatures();
        // The flag is set even when the layer is gone, so the empty result stands until the grid
        // is reopened or closed.
        FAllFeaturesLoaded = true;
    }
    return FAllFeatures;
}

engine::Feature TMapXDataset::GetRowFeature(int Row) const
{
    if (FServerMode)
        return FAllFeatures.Item(Row);
    std::shared_ptr<engine::Layer> layer = FLayer.lock();
    if (!layer)
        throw std::runtime_error("Layer is closed.");
    // Outside server mode the grid row number itself is the feature's ID; row 17 asks for feature
    // 17.
    return layer->GetFeatureByID(Row);
}

QString TMapXDataset::GetRowKey(int Row) const
{
    if (FServerMode)
        return FAllFeatures.Item(Row).FeatureKeyText();
    return QString::number(Row);
}

int TMapXDataset::RowOfKey(const QString& Key) const
{
    if (!FServerMode) {
        bool ok = false;
        const int row = Key.toInt(&ok);
        // 0 means "no such row", which cannot clash with a record because rows start at 1. A
        // numeric key is not checked against the record count here; GotoRow does that.
        return ok ? row : 0;
    }
    for (int i = 1; i <= AllFeatures().Count(); ++i)
        if (FAllFeatures.Item(i).FeatureKeyText() == Key)
            return i;
    return 0;
}

bool TMapXDataset::IsFetched(int Col, int Row) const
{
    if (!FActive || Col < 0 || Col >= FFieldCount || Row < 0 || Row > FRecordCount)
        return false;
    // find is used instead of RowCells, so that asking about a row does not create a cache entry
    // for it.
    const auto row = FRows.find(Row);
    return row != FRows.end() && row->second.Fetched[static_cast<size_t>(Col)];
}

bool TMapXDataset::IsDeletedRow(int Row)
{
    if (!FActive || Row < 1 || Row > FRecordCount)
        return false;
    // The call runs the deletion check if column 0 has not been read yet; only then does the
    // cached mark mean anything.
    GetCellText(0, Row);
    return Cell(0, Row) == DeletedMark;
}

// ---- cells ----

QString TMapXDataset::FetchValue(int Col, int Row)
{
    engine::Dataset* dataset = Dataset();
    if (!dataset)
        return {};
    const TGridField& f = FFields[static_cast<size_t>(Col)];
    try {
        const QString value =
            FServerMode ? dataset->Value(FAllFeatures.Item(Row), f.Name) : dataset->Value(Row, f.Name);
        if (f.Type == 1)
            return GridNumericText(f, value);
        // The engine spells logical values "T" and "F"; the grid's check boxes read "1" and "0".
        if (f.Type == 6)
            return value == QStringLiteral("T")   ? QStringLiteral("1")
                   : value == QStringLiteral("F") ? QStringLiteral("0")
                                                  : value;
        return value;
    } catch (const std::exception&) {
        // Cells are read during painting, so a failure becomes an empty text and does not leave
        // the paint handler.
        return {};
    }
}

QString TMapXDataset::GetCellText(int Col, int Row)
{
    if (!FActive || Row <= 0 || FRecordCount == 0 || Col < 0 || Col >= FFieldCount || Row > FRecordCount)
        return {};
    if (!Fetched(Col, Row)) {
        if (Col == 0) {
            // CheckDeletedRow comes first because it may fill the entire row with the deleted
            // mark, which ReadSelectionMark then returns unchanged.
            CheckDeletedRow(Row);
            Cell(0, Row) = ReadSelectionMark(Row);
        } else {
            Cell(Col, Row) = FetchValue(Col, Row);
        }
        // The flag is set for empty results too, so a value that could not be read is not
        // requested again at every repaint.
        Fetched(Col, Row) = 1;
    }
    return Cell(Col, Row);
}

void TMapXDataset::CheckDeletedRow(int Row)
{
    // A row once found deleted stays so, even after RefreshSelectionMarks clears the flag of
    // column 0. In server mode rows come from the copy and are not checked.
    if (Cell(0, Row) == DeletedMark || FServerMode)
        return;
    std::shared_ptr<engine::Layer> layer = FLayer.lock();
    if (!layer || IsFeatureKeyMissing(*layer, GetRowKey(Row)))
        for (int k = 0; k < FFieldCount; ++k) {
            // All columns get the mark and count as fetched, so later paints of this row do not
            // ask the dataset for values.
            Cell(k, Row) = DeletedMark;
            Fetched(k, Row) = 1;
        }
}

QString TMapXDataset::ReadSelectionMark(int Row)
{
    if (!HasRecords())
        return {};
    if (Cell(0, Row) == DeletedMark)
        return DeletedMark;
    if (!FMapSelectionActive)
        return {};
    try {
        std::shared_ptr<engine::Layer> layer = FLayer.lock();
        if (!layer)
            return QStringLiteral("0");
        const engine::Selection& selection = layer->Selection();
        const int n = selection.Count();
        // Testing for an empty selection first avoids AllFeatures below, which may have to copy
        // the layer's features.
        if (n == 0)
            return QStringLiteral("0");
        // When the counts match, every record is taken as selected without a lookup: 500 selected
        // of 500 gives "1" for each row.
        if (n == AllFeatures().Count())
            return QStringLiteral("1");
        return selection.Contains(GetRowFeature(Row)) ? QStringLiteral("1") : QStringLiteral("0");
    } catch (const std::exception&) {
        return QStringLiteral("0");
    }
}

void TMapXDataset::SetRowSelected(int Row, const QString& Mark)
{
    if (!FMapSelectionActive)
        return;
    std::shared_ptr<engine::Layer> layer = FLayer.lock();
    if (!layer)
        return;
    // SetCellValue has already stored the new mark, so the next refresh of the marks is skipped
    // once and the cache is kept. On failure the flag is cleared, or a later real change would be
    // missed.
    FSkipSelectionRefresh = true;
    try {
        const engine::Feature f = GetRowFeature(Row);
        if (Mark == QStringLiteral("1"))
            layer->Selection().Add(f);
        else
            layer->Selection().Remove(f);
    } catch (const std::exception& e) {
        FSkipSelectionRefresh = false;
        ShowOperationError(QStringLiteral("Выделение записи"), exceptionText(e));
    }
}

void TMapXDataset::RefreshSelectionMarks()
{
    if (!HasRecords() || !FMapSelectionActive)
        return;
    if (FSkipSelectionRefresh) {
        FSkipSelectionRefresh = false;
        return;
    }
    // Only rows already in the cache have a mark to forget. The repaint then reads the visible
    // ones again, and the others wait until they are scrolled into view.
    for (auto& row : FRows)
        row.second.Fetched[0] = 0;
    viewport()->update();
}

void TMapXDataset::MapSelectionChanged()
{
    RefreshSelectionMarks();
}

void TMapXDataset::ToggleRowSelection(int Row)
{
    if (!HasRecords() || Row < 1 || Row > FRecordCount || IsDeletedRow(Row) || !FMapSelectionActive)
        return;
    // Going through SetCellValue updates cache, map selection and painting together.
    SetCellValue(0, Row,
                 GetCellText(0, Row) == QStringLiteral("1") ? QStringLiteral("0") : QStringLiteral("1"));
}

void TMapXDataset::GotoFirstSelected()
{
    try {
        std::shared_ptr<engine::Layer> layer = FLayer.lock();
        if (!layer || layer->Selection().Count() == 0)
            return;
        const engine::Feature f = layer->Selection().Item(1);
        const int row = RowOfKey(f.FeatureKeyText());
        if (row != 0)
            GotoRow(row);
    } catch (const std::exception&) {
    }
}

bool TMapXDataset::GetCurrentFeature(engine::Feature& Feature)
{
    if (!HasRecords() || IsDeletedRow(CurrentRow()))
        return false;
    try {
        // Feature is assigned only when the lookup succeeds; callers must test the result before
        // using it.
        Feature = GetRowFeature(CurrentRow());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TMapXDataset::RepaintCell(int Col, int Row)
{
    Model_->cellChanged(Col, Row);
    viewport()->update(CellRect(Col, Row));
}

QRect TMapXDataset::CellRect(int Col, int Row) const
{
    return visualRect(Model_->index(Row - 1, Col));
}

bool TMapXDataset::SetCellValue(int Col, int Row, const QString& Value)
{
    // True means the caller may close the editor, not that something was written: it is also
    // returned for a bad position, an unchanged value, a read-only grid and an engine error. False
    // is kept for a value that fails the check.
    if (!HasRecords() || Col < 0 || Col >= FFieldCount || Row < 1 || Row > FRecordCount)
        return true;
    // This branch stands before the FReadOnly test, so records can be selected in a read-only
    // grid. The mark is stored before SetRowSelected, whose refresh is skipped.
    if (Col == 0) {
        if (Value != GetCellText(0, Row)) {
            Cell(0, Row) = Value;
            SetRowSelected(Row, Value);
            RepaintCell(0, Row);
        }
        return true;
    }
    if (FReadOnly || Value == GetCellText(Col, Row))
        return true;
    const TGridField& field = FFields[static_cast<size_t>(Col)];
    QString text = Value;
    // Empty input does not go through CheckGridValue; it becomes the blank value of the field's
    // type.
    if (text.isEmpty()) {
        FieldTypeBlankValue(field.Type, text);
        // The engine keeps an empty date as no value; "00000000" is how a blank date is spelt.
        if (field.Type == 2)
            text.clear();
    } else {
        QString written, message;
        if (!CheckGridValue(field, Value, written, message)) {
            // The editor is opened with the refused text before the balloon is shown. BeginEdit
            // closes an open editor along with any balloon, so the reverse order could remove the
            // warning. Logical cells have no editor.
            if (field.Type != 6)
                BeginEdit(Col, Row, 1, Value);
            ShowBalloonHint(QStringLiteral("Предупреждение"), message, 2,
                            FEditor->isVisible() ? static_cast<QWidget*>(FEditor) : this);
            return false;
        }
        text = written;
    }
    try {
        std::shared_ptr<engine::Layer> layer = FLayer.lock();
        if (!layer)
            throw std::runtime_error("Layer is closed.");
        engine::Feature f = GetRowFeature(Row);
        const QString keyField = layer->KeyField();
        // The value is written through the feature's key: with the edited field as the layer's key
        // field, SetKeyValue addresses that column.
        layer->SetKeyField(field.Name);
        f.SetKeyValue(text);
        try {
            f.Update();
        } catch (...) {
            if (!keyField.isEmpty())
                layer->SetKeyField(keyField);
            throw;
        }
        // The layer's key field serves labels and searches too: it is put back.
        if (!keyField.isEmpty())
            layer->SetKeyField(keyField);
        FEditedHere = true;
        if (engine::Dataset* dataset = Dataset())
            dataset->Refresh();
    } catch (const std::exception& e) {
        ShowOperationError(QStringLiteral("Запись значения"), exceptionText(e));
        // The cached text has not been touched, so the cell still shows its old value, and true
        // lets CommitEdit close the editor.
        return true;
    }
    // The typed text is not cached. Clearing the flag makes the repaint read the cell back, so it
    // shows what the engine stored, in the grid's format.
    Fetched(Col, Row) = 0;
    RepaintCell(Col, Row);
    if (OnEditValue)
        OnEditValue(this);
    return true;
}
