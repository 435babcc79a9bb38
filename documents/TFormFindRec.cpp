/*
 * Selects the records of one table whose numbers lie in a range typed by the user. The last table
 * and bounds live in TableSearchSettings, which fills the dialog, takes the accepted input and is
 * then read by the search itself. The search collects the records in a feature set and makes it
 * the map selection, or warns when the set is empty. Drawing is held by a guard while this
 * happens.
 */
#include "documents/TFormFindRec.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "documents/FoundSelection.h"
#include "documents/TableSearchSettings.h"
#include "engine/Layer.h"
#include "engine/view/EngineDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

TFormFindRec::TFormFindRec(const QStringList& Tables, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormFindRec"));
    setWindowTitle(QStringLiteral("Поиск записей"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    ComboBoxTables = new QComboBox(this);
    ComboBoxTables->setObjectName(QStringLiteral("ComboBoxTables"));
    ComboBoxTables->addItems(Tables);
    // Adding items to an empty combo box selects the first one; this clears that choice, and
    // FindRecords makes its own.
    ComboBoxTables->setCurrentIndex(-1);
    EditRecStart = digitsEdit(this, "EditRecStart");
    EditRecEnd = digitsEdit(this, "EditRecEnd");
    grid->addWidget(new QLabel(QStringLiteral("В таблице:"), this), 0, 0, 1, 1);
    grid->addWidget(ComboBoxTables, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("С:"), this), 1, 0);
    grid->addWidget(EditRecStart, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("По:"), this), 1, 2);
    grid->addWidget(EditRecEnd, 1, 3);
    layout->addLayout(grid);
    auto* buttons = okCancelRow(this, QStringLiteral("Выделить"), BOk, BCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BOk, &QPushButton::clicked, this, &TFormFindRec::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormFindRec::ValidateInput()
{
    // A blank bound becomes 0, which the search treats as no range, so it ends in the warning and
    // not in a selection.
    for (QLineEdit* edit : {EditRecStart, EditRecEnd})
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
    return true;
}

void TFormFindRec::BOkClick()
{
    if (ValidateInput())
        accept();
}

void FindRecords(MapWindowContext& M)
{
    const QStringList tables = ListMapLayers(&M.Map(), M.LayerRecords(), lfNormal);
    TFormFindRec dialog(tables, M.DialogParent());
    int table = dialog.ComboBoxTables->findText(TableSearchSettings().RecordRange.Table, Qt::MatchExactly);
    // The first entry is the cosmetic layer as a rule: the second is the first table of data.
    if (table < 0 && TableSearchSettings().RecordRange.Table.isEmpty() && !tables.isEmpty())
        table = tables.size() > 1 ? 1 : 0;
    dialog.ComboBoxTables->setCurrentIndex(table);
    dialog.EditRecStart->setText(QString::number(TableSearchSettings().RecordRange.Start));
    dialog.EditRecEnd->setText(QString::number(TableSearchSettings().RecordRange.End));
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    TableSearchSettings().RecordRange.Table = dialog.ComboBoxTables->currentText();
    bool ok = false;
    // toInt fails on a number too large for int, such as 99999999999, and the stored bound then
    // keeps its previous value.
    if (const int start = dialog.EditRecStart->text().toInt(&ok); ok)
        TableSearchSettings().RecordRange.Start = start;
    if (const int end = dialog.EditRecEnd->text().toInt(&ok); ok)
        TableSearchSettings().RecordRange.End = end;
    TMapXLayer* rec = FindLayerByName(M.LayerRecords(), TableSearchSettings().RecordRange.Table);
    if (!rec || !rec->Layer)
        return;
    engine::Layer& layer = *rec->Layer;
    {
        TLayersUpdateGuard bracket(M);
        try {
            const engine::Features all = layer.AllFeatures();
            // Starts as an empty set belonging to this layer, to be filled record by record.
            engine::Features found = layer.NoFeatures();
            const int start = TableSearchSettings().RecordRange.Start;
            if (start > 0 && TableSearchSettings().RecordRange.End > 0) {
                // Limits the end to the table's size: 90 to 500 in a table of 100 records selects
                // 90 to 100, which is 11 records. The lowered end is written to the settings, so
                // the dialog shows 100 next time.
                if (all.Count() < TableSearchSettings().RecordRange.End)
                    TableSearchSettings().RecordRange.End = all.Count();
                // Items are counted from 1, which is why both bounds must be above 0. If the start
                // lies past the end, as with 200 in a table of 100 records, the loop does not run
                // and the set stays empty.
                for (int i = start; i <= TableSearchSettings().RecordRange.End; ++i)
                    found.Add(all.Item(i));
            }
            if (!found.IsEmpty())
                ReplaceMapSelection(M, layer, found);
            else
                ShowWarning(QStringLiteral("Записей в заданном диапазоне нет."));
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Ошибка"),
                      QStringLiteral("Операция: Выполнение поиска\r") + QString::fromUtf8(e.what()));
        }
        // Reached after a failure too, because the handler above shows the message and does not
        // rethrow.
        M.EndLongOperation();
    }
    // Called after the inner block has closed, so the drawing guard is already released when the
    // selection information is refreshed.
    M.UpdateSelectionInfo(false);
}
