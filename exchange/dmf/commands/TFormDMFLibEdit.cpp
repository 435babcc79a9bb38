/*
 * Lists the layers of a DMF library and edits the drawing style and fill settings of the selected
 * one. Selecting a row loads SelectedStyle and SelectedFlags from EditLibrary_, a working copy;
 * the controls change these two values, and StoreStyle or StoreFillFlags writes them back to the
 * copy. Only the save button carries the copy into the source library. Sorting moves the rows, so
 * edits find their entry through a hidden index column and not by row number. EditDmfLibrary opens
 * the dialog with the last sort column and row.
 */
#include "exchange/dmf/commands/TFormDMFLibEdit.h"

#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/gui/TFormSymbolPick.h"
#include "core/layers/MapXLayer.h"
#include "engine/view/EngineDialog.h"
#include "engine/view/StyleDialogs.h"
#include "engine/view/StyleSamples.h"
#include "exchange/dmf/commands/DmfCatalogueFolder.h"
#include "exchange/dmf/commands/DmfRunValues.h"
#include "exchange/dmf/library/TDMFLibrary.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

int DmfEditorSortColumn = 1;
int DmfEditorLastIndex = -1;

namespace {

// These are the columns of the model. The group column holds "*" in a group heading, and the index
// column holds the entry's position in the library as text; both are hidden in the list.
constexpr int ColumnCode = 0;
constexpr int ColumnName = 1;
constexpr int ColumnGroup = 2;
constexpr int ColumnIndex = 3;
// The text a column sorts by: the item's text without regard to case.
constexpr int SortRole = Qt::UserRole + 1;
// The first pixels of a row: the check box area.
constexpr int CheckBoxArea = 25;

// A blank glyph in the button colour. The samples are painted over it, so the pixels they leave
// untouched blend with the tool button.
QPixmap emptyGlyph(const QWidget& Owner)
{
    QPixmap glyph(30, 30);
    glyph.fill(Owner.palette().color(QPalette::Button));
    return glyph;
}

} // namespace

TFormDMFLibEdit::TFormDMFLibEdit(TDMFLibrary& Source, MapWindowContext* MapForm, QWidget* Parent)
    : QDialog(Parent), SourceLibrary_(Source), EditLibrary_(std::make_unique<TDMFLibrary>()),
      MapForm_(MapForm)
{
    setObjectName(QStringLiteral("TFormDMFLibEdit"));
    setWindowTitle(QStringLiteral("Редактор библиотеки DMF"));
    // The controls have to exist before the lines below use them. The save button then starts
    // disabled, as the copy has no edits yet.
    build();
    GlyphSymbol_ = emptyGlyph(*this);
    GlyphRegion_ = emptyGlyph(*this);
    BApply->setEnabled(false);

    // The copy is made before the rows, because the list is filled from the copy and its index
    // column refers to it.
    EditLibrary_->CopyStylesFrom(SourceLibrary_.Items);
    Model_ = new QStandardItemModel(this);
    EditLibrary_->FillListView(*Model_);
    Model_->setHorizontalHeaderLabels(
        {QStringLiteral("id"), QStringLiteral("Название"), QStringLiteral("*"), QStringLiteral("№")});
    Model_->setSortRole(SortRole);
    for (int row = 0; row < Model_->rowCount(); ++row) {
        const bool group = isGroupRow(row);
        for (int column = 0; column < Model_->columnCount(); ++column) {
            QStandardItem* item = Model_->item(row, column);
            item->setEditable(false);
            // Each column is compared as text, where "10" comes before "9". Numbers therefore keep
            // their order only when their texts are padded to one width.
            item->setData(item->text().toCaseFolded(), SortRole);
            if (group && column > 0) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
        }
    }
    ListLayers->setModel(Model_);
    ListLayers->hideColumn(ColumnGroup);
    ListLayers->hideColumn(ColumnIndex);
    ListLayers->setColumnWidth(ColumnCode, 100);
    // setModel gives the view a new selection model, so this connection can only be made after it.
    connect(ListLayers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ListLayersChange(); });
    // This has to happen before the caller sorts the list, because the marks are placed by row
    // number.
    if (MapForm_)
        markCatalogueLayers();
}

TFormDMFLibEdit::~TFormDMFLibEdit()
{
    // The row's position is kept, not its library index, so it leads back to the same layer only
    // while the sorting and the entries are the same. The list can still be asked here, since Qt
    // deletes the child widgets in a base destructor, after this body.
    DmfEditorLastIndex = SelectedRow();
}

void TFormDMFLibEdit::build()
{
    auto* body = new QVBoxLayout;
    body->addWidget(new QLabel(QStringLiteral("Выберите слой:"), this));
    ListLayers = Named(new QTreeView(this), "ListLayers");
    ListLayers->setRootIsDecorated(false);
    ListLayers->setUniformRowHeights(true);
    ListLayers->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListLayers->setSelectionMode(QAbstractItemView::SingleSelection);
    ListLayers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListLayers->setAllColumnsShowFocus(true);
    ListLayers->header()->setStretchLastSection(true);
    ListLayers->header()->setSectionsClickable(true);
    ListLayers->setMinimumSize(420, 360);
    // Both objects are watched because mouse events go to the viewport and key presses to the list
    // itself.
    ListLayers->viewport()->installEventFilter(this);
    ListLayers->installEventFilter(this);
    connect(ListLayers->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { ListLayersColumnClick(c); });
    body->addWidget(ListLayers, 1);
    auto* search = new QHBoxLayout;
    ESearchText = lineEdit(this, "ESearchText");
    BSearch = Named(new QPushButton(QStringLiteral("Найти"), this), "BSearch");
    // None of the dialog's push buttons may be an auto-default one. Qt presses such a button on
    // Enter, so Enter in the search box would trigger it in addition to the search connected
    // below.
    BSearch->setAutoDefault(false);
    search->addWidget(ESearchText, 1);
    search->addWidget(BSearch);
    body->addLayout(search);
    connect(BSearch, &QPushButton::clicked, this, [this] { BSearchClick(); });
    connect(ESearchText, &QLineEdit::returnPressed, BSearch, &QPushButton::click);

    auto* side = new QVBoxLayout;
    LabelStyle = new QLabel(QStringLiteral("Установить стиль:"), this);
    side->addWidget(LabelStyle);
    // Button and Label are references to the member pointers, so one helper both builds a row and
    // sets the members that ShowStyle uses later.
    const auto styleButton = [this, side](QToolButton*& Button, QLabel*& Label, const char* Name,
                                          const QString& Caption) {
        auto* row = new QHBoxLayout;
        Label = new QLabel(Caption, this);
        Button = Named(new QToolButton(this), Name);
        Button->setIconSize(QSize(30, 30));
        Button->setFixedSize(38, 38);
        row->addWidget(Label);
        row->addStretch();
        row->addWidget(Button);
        side->addLayout(row);
    };
    styleButton(BPickStyleSymbol, LabelSymbol, "BPickStyleSymbol", QStringLiteral("символ:"));
    styleButton(BPickStyleRegion, LabelRegion, "BPickStyleRegion", QStringLiteral("фигура:"));
    connect(BPickStyleSymbol, &QToolButton::clicked, this, [this] { BPickStyleSymbolClick(); });
    connect(BPickStyleRegion, &QToolButton::clicked, this, [this] { BPickStyleRegionClick(); });

    GroupBoxFill = Named(new QGroupBox(this), "GroupBoxFill");
    auto* fill = new QVBoxLayout(GroupBoxFill);
    CheckBoxUseFill = checkBox(GroupBoxFill, "CheckBoxUseFill", "залить топознаками");
    fill->addWidget(CheckBoxUseFill);
    fill->addWidget(new QLabel(QStringLiteral("Размер сетки:"), GroupBoxFill));
    const auto gridEdit = [this, fill](QLineEdit*& Edit, const char* Name, const QString& Caption) {
        auto* row = new QHBoxLayout;
        Edit = lineEdit(GroupBoxFill, Name);
        row->addWidget(new QLabel(Caption, GroupBoxFill));
        row->addWidget(Edit);
        fill->addLayout(row);
        // The connection outlives this call, so it captures the pointer itself and does not depend
        // on the reference parameter.
        QLineEdit* edit = Edit;
        connect(Edit, &QLineEdit::textChanged, this, [this, edit] { EditFillChange(edit); });
    };
    gridEdit(EditFillX, "EditFillX", QStringLiteral("по X"));
    gridEdit(EditFillY, "EditFillY", QStringLiteral("по Y"));
    fill->addWidget(new QLabel(QStringLiteral("(в мм плана 1:500)"), GroupBoxFill));
    CheckBoxCross = checkBox(GroupBoxFill, "CheckBoxCross", "в шахматном");
    CheckBox1 = checkBox(GroupBoxFill, "CheckBox1", "повороты");
    CheckBoxNode = checkBox(GroupBoxFill, "CheckBoxNode", "Узлы");
    fill->addWidget(CheckBoxCross);
    fill->addWidget(CheckBox1);
    fill->addWidget(CheckBoxNode);
    side->addWidget(GroupBoxFill);
    connect(CheckBoxUseFill, &QCheckBox::clicked, this, [this] { CheckBoxUseFillClick(); });
    // "повороты" has no setting of its own: it stores "в шахматном" again, as it always has.
    connect(CheckBoxCross, &QCheckBox::clicked, this, [this] { CheckBoxCrossClick(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBoxCrossClick(); });
    connect(CheckBoxNode, &QCheckBox::clicked, this, [this] { CheckBoxNodeClick(); });
    side->addStretch();
    BApply = Named(new QPushButton(QStringLiteral("Сохранить"), this), "BApply");
    BApply->setAutoDefault(false);
    BCancel = Named(new QPushButton(QStringLiteral("Закрыть"), this), "BCancel");
    BCancel->setAutoDefault(false);
    side->addWidget(BApply);
    side->addWidget(BCancel);
    connect(BApply, &QPushButton::clicked, this, [this] { BApplyClick(); });
    connect(BCancel, &QPushButton::clicked, this, [this] { BCancelClick(); });

    auto* all = new QHBoxLayout(this);
    all->addLayout(body, 1);
    all->addLayout(side);
}

void TFormDMFLibEdit::markCatalogueLayers()
{
    // Qt draws a check box only for an item that has a check state, so each row gets one first,
    // group headings included.
    for (int row = 0; row < Model_->rowCount(); ++row)
        Model_->item(row, ColumnCode)->setData(Qt::Unchecked, Qt::CheckStateRole);
    // The rows are still in catalogue order: a row is its entry.
    for (const TMapXLayer* rec : MapForm_->LayerRecords()) {
        if (!rec)
            continue;
        // A layer is looked up by the lower-case title of its file; one without an entry in the
        // library marks nothing. The index comes from the source library but is used on rows made
        // from the copy, so both must have the same order.
        const int index = SourceLibrary_.IndexOfName(ExtractFileTitle(rec->FileName, false).toLower());
        if (index >= 0 && index < Model_->rowCount())
            Model_->item(index, ColumnCode)->setData(Qt::Checked, Qt::CheckStateRole);
    }
}

bool TFormDMFLibEdit::isGroupRow(int Row) const
{
    const QStandardItem* item = Model_->item(Row, ColumnGroup);
    return item && item->text() == QStringLiteral("*");
}

// Reads the library index from the row's hidden text, which moves with the row when the list is
// sorted. A missing cell, a text that is not a number and a number outside the library all give
// -1, which the callers take as nothing to edit.
int TFormDMFLibEdit::catalogueIndex(int Row) const
{
    const QStandardItem* item = Model_->item(Row, ColumnIndex);
    bool ok = false;
    const int index = item ? item->text().toInt(&ok) : -1;
    return ok && index >= 0 && index < EditLibrary_->Count() ? index : -1;
}

void TFormDMFLibEdit::SortList(int Column)
{
    // The name column 1 is replaced by the hidden index column 3, so a click on its header does
    // not sort the names alphabetically. The order is ascending each time; a second click does not
    // reverse it.
    Model_->sort(Column == ColumnCode ? ColumnCode : Column == ColumnName ? ColumnIndex : Column);
}

int TFormDMFLibEdit::SelectedRow() const
{
    const QModelIndexList rows = ListLayers->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// A newly selected row takes the same path as one clicked by the user: the selection signal runs
// ListLayersChange, which loads its style. Row must exist; the callers take it from the model or
// check it against the row count.
void TFormDMFLibEdit::SelectRow(int Row)
{
    const QModelIndex index = Model_->index(Row, ColumnCode);
    ListLayers->setCurrentIndex(index);
    ListLayers->selectionModel()->select(index,
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListLayers->scrollTo(index);
}

void TFormDMFLibEdit::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // When no row is selected at opening, no selection signal has arrived yet. Without this call
    // the style controls would then be visible with nothing to edit.
    ShowStyle();
}

void TFormDMFLibEdit::ListLayersChange()
{
    const int row = SelectedRow();
    // A group heading counts as no selection, just like an unusable index. SelectedFlags keeps its
    // old values then, but the controls that show them are hidden.
    const int index = row >= 0 && !isGroupRow(row) ? catalogueIndex(row) : -1;
    if (index < 0) {
        SelectedStyle.reset();
    } else {
        engine::Style style;
        // Reading from the working copy brings back edits that are not saved yet when the user
        // returns to a layer.
        EditLibrary_->GetStyle(index, style);
        SelectedStyle = style;
        EditLibrary_->GetFillFlags(index, SelectedFlags);
    }
    ShowStyle();
}

void TFormDMFLibEdit::ListLayersColumnClick(int Column)
{
    DmfEditorSortColumn = Column;
    SortList(Column);
}

void TFormDMFLibEdit::ShowStyle()
{
    const bool shown = SelectedStyle.has_value();
    for (QWidget* w : {static_cast<QWidget*>(BPickStyleSymbol), static_cast<QWidget*>(BPickStyleRegion),
                       static_cast<QWidget*>(LabelSymbol), static_cast<QWidget*>(LabelRegion),
                       static_cast<QWidget*>(GroupBoxFill)})
        w->setVisible(shown);
    if (!shown)
        return;
    // setText emits textChanged, which would run EditFillChange in the middle of the update.
    // Filling EditFillX would then read the previous layer's text from EditFillY and store it for
    // this layer. The check boxes are connected to clicked, which setChecked does not emit.
    Updating_ = true;
    GlyphSymbol_ = emptyGlyph(*this);
    GlyphRegion_ = emptyGlyph(*this);
    {
        // The painters have a block of their own so that they are finished before the glyphs are
        // copied into icons. The rectangle from (1, 1) to (28, 28) leaves a margin inside the 30
        // by 30 pixmap.
        QPainter symbol(&GlyphSymbol_);
        engine::DrawSymbolSample(*SelectedStyle, symbol, QRectF(QPointF(1, 1), QPointF(28, 28)));
        QPainter region(&GlyphRegion_);
        engine::DrawRegionSample(*SelectedStyle, region, QRectF(QPointF(1, 1), QPointF(28, 28)));
    }
    BPickStyleSymbol->setIcon(QIcon(GlyphSymbol_));
    BPickStyleRegion->setIcon(QIcon(GlyphRegion_));
    CheckBoxUseFill->setChecked(SelectedFlags.Fill);
    CheckBoxCross->setChecked(SelectedFlags.Chess);
    CheckBoxNode->setChecked(SelectedFlags.Nodes);
    EditFillX->setText(QString::number(SelectedFlags.GridX));
    EditFillY->setText(QString::number(SelectedFlags.GridY));
    Updating_ = false;
}

void TFormDMFLibEdit::BPickStyleSymbolClick()
{
    if (!SelectedStyle)
        return;
    // The picker works on a local copy, so cancelling leaves SelectedStyle as it was.
    engine::Style style = *SelectedStyle;
    if (!PickSymbolStyle(style, this))
        return;
    SelectedStyle = style;
    StoreStyle();
}

void TFormDMFLibEdit::BPickStyleRegionClick()
{
    if (!SelectedStyle)
        return;
    engine::Style style = *SelectedStyle;
    // The picker and the line setters work on the local style. When one of them throws, the error
    // is shown and neither SelectedStyle nor the library has changed.
    try {
        if (!engine::PickRegion(style, this))
            return;
        // The region's border is the layer's line as well.
        style.SetLineColor(style.RegionBorderColor());
        style.SetLineStyle(style.RegionBorderStyle());
        style.SetLineWidthUnit(style.RegionBorderWidthUnit());
        style.SetLineWidth(style.RegionBorderWidth());
    } catch (const std::exception& e) {
        ShowError(QString(), QString::fromStdString(e.what()));
        return;
    }
    SelectedStyle = style;
    StoreStyle();
}

void TFormDMFLibEdit::StoreStyle()
{
    // The target is taken from the current selection and not from a remembered index, so the row
    // from which SelectedStyle was loaded must still be selected.
    const int row = SelectedRow();
    const int index = row >= 0 ? catalogueIndex(row) : -1;
    if (index < 0 || !SelectedStyle)
        return;
    EditLibrary_->SetStyle(index, *SelectedStyle);
    ShowStyle();
    BApply->setEnabled(true);
}

void TFormDMFLibEdit::EditFillChange(QLineEdit* Edit)
{
    if (Updating_)
        return;
    // Other characters are filtered out before the numbers are read. Both boxes are read whichever
    // one changed, and an empty text, or a number too large for int, gives 0.
    FilterEditChars(Edit, QStringLiteral("0123456789"));
    SelectedFlags.GridX = EditFillX->text().toInt();
    SelectedFlags.GridY = EditFillY->text().toInt();
    StoreFillFlags();
}

void TFormDMFLibEdit::CheckBoxUseFillClick()
{
    if (Updating_)
        return;
    SelectedFlags.Fill = CheckBoxUseFill->isChecked();
    StoreFillFlags();
}

void TFormDMFLibEdit::CheckBoxCrossClick()
{
    if (Updating_)
        return;
    SelectedFlags.Chess = CheckBoxCross->isChecked();
    StoreFillFlags();
}

void TFormDMFLibEdit::CheckBoxNodeClick()
{
    if (Updating_)
        return;
    SelectedFlags.Nodes = CheckBoxNode->isChecked();
    StoreFillFlags();
}

void TFormDMFLibEdit::StoreFillFlags()
{
    const int row = SelectedRow();
    const int index = row >= 0 ? catalogueIndex(row) : -1;
    if (index < 0)
        return;
    // The whole record is written, so SelectedFlags has to hold the layer's unchanged settings as
    // well as the changed one.
    EditLibrary_->SetFillFlags(index, SelectedFlags);
    BApply->setEnabled(true);
}

// Selects the next row whose name begins with the search text, regardless of case, going down the
// list in its present order.
void TFormDMFLibEdit::BSearchClick()
{
    const QString text = ESearchText->text().toLower();
    if (text.isEmpty())
        return;
    // The selected row itself is tested until a search has succeeded and is skipped from then on,
    // so that pressing the button again moves forward. With row 4 selected, the first search
    // starts at row 4 and the following one at row 5.
    int start = SelectedRow();
    if (start < 0)
        start = 0;
    else if (SearchStarted_)
        ++start;
    // A pass without a match asks whether to go on from row 0. When no name matches, the question
    // comes back after each full pass until the user declines.
    for (;;) {
        for (int row = start; row < Model_->rowCount(); ++row)
            if (Model_->item(row, ColumnName)->text().toLower().startsWith(text)) {
                SelectRow(row);
                SearchStarted_ = true;
                return;
            }
        if (AskConfirmation(QStringLiteral("Далее не найдено.\rПродолжить с начала списка?"), mbOKCancel) !=
            mrOk)
            return;
        start = 0;
    }
}

void TFormDMFLibEdit::BApplyClick()
{
    // The source library takes over the edits before the file is written. When writing fails it
    // keeps them in memory, and the save button stays enabled for another try.
    SourceLibrary_.CopyStylesFrom(EditLibrary_->Items);
    if (!EditLibrary_->SaveStyles()) {
        ShowError(QString(), LastMessage);
        return;
    }
    BApply->setEnabled(false);
}

void TFormDMFLibEdit::BCancelClick()
{
    reject();
}

// MapForm_ is dereferenced here, so both callers check it first; they also leave out group
// headings, which are not layers.
void TFormDMFLibEdit::toggleRow(int Row, bool Show)
{
    QStandardItem* item = Model_->item(Row, ColumnCode);
    const bool open = ToggleCatalogueLayer(*MapForm_, Model_->item(Row, ColumnName)->text(), Show);
    item->setData(open ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

bool TFormDMFLibEdit::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ListLayers->viewport() && Event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(Event);
        const QPoint at = mouse->position().toPoint();
        // The position is relative to the viewport, so the area stays at its left edge even when
        // the list is scrolled sideways. The limit is inclusive: x = 25 still toggles, x = 26 does
        // not.
        if (mouse->button() == Qt::LeftButton && at.x() <= CheckBoxArea) {
            const QModelIndex index = ListLayers->indexAt(at);
            if (index.isValid()) {
                SelectRow(index.row());
                if (MapForm_ && !isGroupRow(index.row())) {
                    const bool checked =
                        Model_->item(index.row(), ColumnCode)->data(Qt::CheckStateRole).toInt() ==
                        Qt::Checked;
                    toggleRow(index.row(), !checked);
                }
            }
        }
    } else if (Watched == ListLayers && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Space) {
            const int row = SelectedRow();
            if (row >= 0 && MapForm_ && !isGroupRow(row)) {
                const bool checked =
                    Model_->item(row, ColumnCode)->data(Qt::CheckStateRole).toInt() == Qt::Checked;
                toggleRow(row, !checked);
            }
            // Space is consumed even when nothing was toggled, so the list does not react to it in
            // its own way. Mouse releases are passed on after the toggle.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void EditDmfLibrary(TDMFLibrary& Library, MainWindowContext* Main, MapWindowContext* MapForm)
{
    // A missing link is only a warning; the editor opens all the same.
    if (!Library.Linked)
        ShowWarning(QStringLiteral("Не найден связанный DMF файл"));
    QWidget* parent = Main ? Main->DialogParent() : QApplication::activeWindow();
    TFormDMFLibEdit dialog(Library, MapForm, parent);
    // Sorting comes before selecting, because DmfEditorLastIndex is a position in the sorted list.
    // The range check is needed since this library may have fewer rows than the one edited last.
    dialog.SortList(DmfEditorSortColumn);
    if (DmfEditorLastIndex >= 0 && DmfEditorLastIndex < dialog.Model()->rowCount())
        dialog.SelectRow(DmfEditorLastIndex);
    engine::RunDialog(dialog);
}

void EditDmfLibraryOf(MainWindowContext* Main, MapWindowContext* Window)
{
    // A window that has a catalogue but no linked library edits the program's library and still
    // gets its marks. A window without a catalogue is replaced by nullptr, as it has no catalogue
    // layers to open or close.
    if (TDMFLibrary* linked = Window ? WindowDmfLibrary(*Window) : nullptr)
        EditDmfLibrary(*linked, Main, Window);
    else
        EditDmfLibrary(GlobalDmfLibrary(), Main,
                       Window && !Window->DmfCatalogue().isEmpty() ? Window : nullptr);
}
