/*
 * Shows the numbered points of one object in a grid and writes the corrected texts back to their
 * rows. LoadPoints fills the grid and keeps the feature for the information button; BOkClick
 * closes with mrOk only once ValidatePoints passes. Saving is a separate call: SavePoints reads
 * the grid as it stands and pairs grid rows with table rows purely by position, so it needs the
 * rows in the order LoadPoints received them.
 */
#include "cadastre/TFormCadEditNum.h"

#include "cadastre/NumberedPoints.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/gui/DialogControls.h"
#include "core/gui/EditFilters.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/WorkLayers.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/view/EngineDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

namespace np = numbered_points;

// The fields behind the editable columns, in column order from "Вид:".
const QString* const RowFields[] = {&np::Vis, &np::Name, &np::X, &np::Y};

// The new item has no owner until setItem hands it to the table, which then deletes it. Editable
// is the default of an item, so only the read-only case changes a flag.
QTableWidgetItem* Cell(const QString& Text, bool Editable)
{
    auto* item = new QTableWidgetItem(Text);
    if (!Editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

TFormCadEditNum::TFormCadEditNum(QWidget* Owner) : QDialog(Owner ? Owner : QApplication::activeWindow())
{
    setObjectName(QStringLiteral("TFormCadEditNum"));
    setWindowTitle(QStringLiteral(":: Нумерация"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(450, 400);
    auto* box = new QVBoxLayout(this);

    auto* top = new QHBoxLayout();
    top->addWidget(new QLabel(QStringLiteral("id связанного объекта:"), this));
    EditParentID = new QLineEdit(this);
    EditParentID->setObjectName(QStringLiteral("EditParentID"));
    EditParentID->setReadOnly(true);
    top->addWidget(EditParentID, 1);
    BShowParentInfo = new QToolButton(this);
    BShowParentInfo->setObjectName(QStringLiteral("BShowParentInfo"));
    BShowParentInfo->setAutoRaise(true);
    BShowParentInfo->setText(QStringLiteral("?"));
    BShowParentInfo->setToolTip(QStringLiteral("Показать информацию"));
    top->addWidget(BShowParentInfo);
    box->addLayout(top);

    box->addWidget(new QLabel(QStringLiteral("Нумерация:"), this));
    ListXY = new QTableWidget(0, ColumnCount, this);
    ListXY->setObjectName(QStringLiteral("ListXY"));
    ListXY->setHorizontalHeaderLabels({QStringLiteral("Узел:"), QStringLiteral("Вид:"),
                                       QStringLiteral("Имя точки:"), QStringLiteral("X:"),
                                       QStringLiteral("Y:")});
    ListXY->verticalHeader()->hide();
    ListXY->horizontalHeader()->setHighlightSections(false);
    ListXY->setSelectionMode(QAbstractItemView::SingleSelection);
    // 450 - 18 = 432, which leaves the name column 432 - 225 = 207. With the other four (40 + 25 +
    // 60 + 60 = 185) the columns take 392, 40 pixels less than gridWidth.
    const int gridWidth = 450 - 2 * 9;
    ListXY->setColumnWidth(ColNode, 40);
    ListXY->setColumnWidth(ColVis, 25);
    ListXY->setColumnWidth(ColName, gridWidth - 225);
    ListXY->setColumnWidth(ColX, 60);
    ListXY->setColumnWidth(ColY, 60);
    // Lets eventFilter see the keys of the grid before the grid handles them; Escape depends on
    // it.
    ListXY->installEventFilter(this);
    box->addWidget(ListXY, 1);
    box->addWidget(new QLabel(QStringLiteral("Видимость : '1' есть, '0' нет."), this));

    auto* row = okCancelRow(this, QStringLiteral("Сохранить"), BOk, BCancel, {.CancelAutoDefault = false});
    box->addLayout(row);
    connect(BOk, &QPushButton::clicked, this, &TFormCadEditNum::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TFormCadEditNum::BCancelClick);
    connect(BShowParentInfo, &QToolButton::clicked, this, &TFormCadEditNum::BShowParentInfoClick);
}

void TFormCadEditNum::LoadPoints(const engine::Feature& Feature, const QString& ObjId,
                                 const engine::Features& Rows, const engine::Dataset& Dataset)
{
    // Kept for BShowParentInfoClick, which may run at any time while the dialog is open.
    feature_ = Feature;
    EditParentID->setText(ObjId);
    // Declared outside the if so that the access object lives until the method returns and spans
    // every row read below. A feature without a layer simply goes without it.
    std::optional<TLayerAccess> access;
    if (engine::Layer* layer = Feature.Layer())
        access.emplace(*layer, 0);
    ListXY->setRowCount(Rows.Count());
    // Grid rows count from 0 and engine items from 1: grid row 0 shows Item(1). SavePoints uses
    // the same shift.
    for (int i = 0; i < Rows.Count(); ++i) {
        const TNumberedPointRow row = ReadNumberedPointRow(Dataset, Rows.Item(i + 1));
        ListXY->setItem(i, ColNode, Cell(row.ParentNode, false));
        ListXY->setItem(i, ColVis, Cell(row.Visible ? QStringLiteral("1") : QStringLiteral("0"), true));
        ListXY->setItem(i, ColName, Cell(row.Name, true));
        ListXY->setItem(i, ColX, Cell(row.X, true));
        ListXY->setItem(i, ColY, Cell(row.Y, true));
    }
}

// Writes the four editable columns of each row; the node column is left out. Rows updated before
// an exception are not rolled back here, so false can mean that part of the grid is already
// written.
bool TFormCadEditNum::SavePoints(const QString& /*ObjId*/, const engine::Dataset& Dataset,
                                 const engine::Features& Rows)
{
    try {
        const engine::Fields fields = Dataset.Fields();
        // With unequal counts only the common part is written: 5 table rows against 4 grid rows
        // update the first 4.
        const int count = std::min(Rows.Count(), ListXY->rowCount());
        for (int i = 0; i < count; ++i) {
            engine::Feature row = Rows.Item(i + 1);
            engine::RowValues values = Dataset.RowValues(row);
            for (int c = ColVis; c < ColumnCount; ++c) {
                // RowFields starts at the flag column, hence the shift: ColX is 3 and ColVis is 1,
                // so index 2 gives np::X. A new editable column needs its entry in RowFields at
                // the same place.
                const QString& field = *RowFields[c - ColVis];
                const QTableWidgetItem* item = ListXY->item(i, c);
                QString text = item ? item->text() : QString();
                // A coordinate typed with a decimal comma is written with the point.
                if (double typed = 0; (c == ColX || c == ColY) && ReadTypedNumber(text, typed))
                    text = text.trimmed().replace(QChar(','), QChar('.'));
                if (text.isEmpty())
                    FieldTypeBlankValue(fields.Item(fields.IndexOf(field)).TypeCode(), text);
                values.Item(field).SetValue(text);
            }
            // One update per row, after all four values are set.
            row.Update(values);
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Изменение объекта\""), QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// The else-if chain reports one fault per call, the leftmost in the topmost bad row, because the
// method returns at once. An empty grid passes.
bool TFormCadEditNum::ValidatePoints()
{
    for (int i = 0; i < ListXY->rowCount(); ++i) {
        // A cell without an item reads as empty text, so it fails the check of its column instead
        // of dereferencing null.
        auto text = [&](int Column) {
            const QTableWidgetItem* item = ListXY->item(i, Column);
            return item ? item->text() : QString();
        };
        QString fault;
        int column = ColVis;
        const QString vis = text(ColVis);
        if (vis != QStringLiteral("0") && vis != QStringLiteral("1")) {
            fault = QStringLiteral("Значение \"Видимости\" должно быть 0 или 1.");
        } else if (text(ColName).isEmpty()) {
            fault = QStringLiteral("Значение \"Имя\" не должно быть пустым.");
            column = ColName;
        } else if (double x = 0; !ReadTypedNumber(text(ColX), x)) {
            fault = QStringLiteral("Значение \"Координаты X\" должно быть вещественным числом.");
            column = ColX;
        } else if (double y = 0; !ReadTypedNumber(text(ColY), y)) {
            fault = QStringLiteral("Значение \"Координаты Y\" должно быть вещественным числом.");
            column = ColY;
        }
        if (fault.isEmpty())
            continue;
        // The faulty cell is made current before the balloon appears, so the user can correct it
        // straight away.
        ListXY->setCurrentCell(i, column);
        ListXY->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), fault, 2, ListXY);
        return false;
    }
    return true;
}

// Works in both directions, so one dialog can be switched back to editing. The normal background
// comes from the dialog's palette, since the grid's own Base colour may already be the grey set by
// an earlier call.
void TFormCadEditNum::SetReadOnlyLook(bool ReadOnly)
{
    ListXY->setEditTriggers(ReadOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed);
    QPalette palette = ListXY->palette();
    palette.setColor(QPalette::Base,
                     ReadOnly ? palette.color(QPalette::Button) : QDialog::palette().color(QPalette::Base));
    ListXY->setPalette(palette);
    BOk->setVisible(!ReadOnly);
    BCancel->setText(ReadOnly ? QStringLiteral("Закрыть") : QStringLiteral("Отменить"));
}

// Narrows the outcome to two values: anything other than mrOk counts as cancelled.
int TFormCadEditNum::ShowModal()
{
    return engine::RunDialog(*this) == mrOk ? mrOk : mrCancel;
}

// On a fault the dialog stays open with the user's texts intact. Nothing is written to the table
// here.
void TFormCadEditNum::BOkClick()
{
    if (ValidatePoints())
        done(mrOk);
}

void TFormCadEditNum::BCancelClick()
{
    done(mrCancel);
}

void TFormCadEditNum::BShowParentInfoClick()
{
    QString text;
    CadastreFeatureInfo(feature_, text);
    ShowBalloonHint(QStringLiteral("Информация"), text, 0, nullptr);
}

// QDialog sends Escape and the close box through reject, so they end with the same mrCancel as the
// button.
void TFormCadEditNum::reject()
{
    BCancelClick();
}

bool TFormCadEditNum::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ListXY && Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
        // An open cell editor takes its own Escape; this is Escape on the grid itself.
        BCancelClick();
        // The event is consumed, otherwise the same Escape would go on to the grid after the
        // dialog was already closed.
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
