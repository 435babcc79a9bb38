/*
 * Asks which field of which table to fill and from what, then has the column updated. UpdateColumn
 * gathers the tables with their field lists, puts the last settings in through Preset, runs the
 * dialog, and on OK stores the result of Values as the new last settings before the work starts.
 * The row chosen in the function list is the pivot: cast to TUpdateFunction and looked up in
 * needsOf, it decides both which controls are shown and which are checked. Field lists are tied to
 * tables by position in FFieldLists.
 */
#include "documents/TFormUpdateTable.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "documents/TableSearchSettings.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The position of a caption is the number of its TUpdateFunction: the list index is cast to the
// enumeration and back. A caption added, removed or moved here needs the same change there.
const QStringList FunctionCaptions = {
    QStringLiteral("Поле таблицы"),
    QStringLiteral("Нумерация по порядку"),
    QStringLiteral("Центр объекта X"),
    QStringLiteral("Центр объекта Y"),
    QStringLiteral("Площадь объекта (кв.м)"),
    QStringLiteral("Площадь объекта (га)"),
    QStringLiteral("Периметр объекта (м)"),
    QStringLiteral("Кол-во пересечений объектов"),
    QStringLiteral("Значение"),
    QStringLiteral("Извлечь коатуу:зона:квартал"),
    QStringLiteral("Отображаемый текст"),
    QStringLiteral("Через наложения"),
};

// Which controls a function needs.
struct TFunctionNeeds {
    // needsOf fills these by position, so their order must match its braces: {true, true, false,
    // false} means a precision and a source table.
    bool Precision = false;
    bool SourceTable = false;
    bool SourceField = false;
    bool Value = false;
};

// Serves both showing and checking, so a control hidden from the user is not demanded of him. An
// index of -1, when nothing is chosen, falls to the default and needs nothing.
TFunctionNeeds needsOf(int Function)
{
    switch (static_cast<TUpdateFunction>(Function)) {
    case TUpdateFunction::SourceField:
    case TUpdateFunction::Overlaps:
        return {false, true, true, false};
    case TUpdateFunction::CentreX:
    case TUpdateFunction::CentreY:
    case TUpdateFunction::AreaSquareM:
    case TUpdateFunction::AreaHectare:
    case TUpdateFunction::Perimeter:
        return {true, true, false, false};
    case TUpdateFunction::Intersections:
        return {false, true, false, false};
    case TUpdateFunction::Value:
        return {false, false, false, true};
    default:
        return {};
    }
}

// The entry of Name; the first entry when Name is empty and not listed; else none.
int entryOf(const QComboBox* List, const QString& Name)
{
    // A stored name that is no longer listed gives -1 instead of silently moving to another table.
    const int found = List->findText(Name, Qt::MatchExactly);
    if (found < 0 && Name.isEmpty() && List->count() > 0)
        return 0;
    return found;
}

} // namespace

TFormUpdateTable::TFormUpdateTable(const QStringList& Tables, const QList<QStringList>& FieldLists,
                                   QWidget* Parent)
    : QDialog(Parent), FFieldLists(FieldLists)
{
    setObjectName(QStringLiteral("FormUpdateTable"));
    setWindowTitle(QStringLiteral("Обновить колонку таблицы"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    ComboBoxTables = listBox(this, "ComboBoxTables");
    ComboBoxFields = listBox(this, "ComboBoxFields");
    ComboBoxCondition = listBox(this, "ComboBoxCondition");
    ComboBoxCondition->addItems(FunctionCaptions);
    grid->addWidget(new QLabel(QStringLiteral("В таблице:"), this), 0, 0);
    grid->addWidget(ComboBoxTables, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("В поле:"), this), 1, 0);
    grid->addWidget(ComboBoxFields, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Функция:"), this), 2, 0);
    grid->addWidget(ComboBoxCondition, 2, 1);
    layout->addLayout(grid);

    auto* from = new QGroupBox(QStringLiteral("Извлечь значения из:"), this);
    auto* fromGrid = new QGridLayout(from);
    ComboBoxTablesFrom = listBox(from, "ComboBoxTablesFrom");
    ComboBoxFieldsFrom = listBox(from, "ComboBoxFieldsFrom");
    LabelTablesFrom = new QLabel(QStringLiteral("Таблица:"), from);
    LabelFieldsFrom = new QLabel(QStringLiteral("Поле:"), from);
    fromGrid->addWidget(LabelTablesFrom, 0, 0);
    fromGrid->addWidget(ComboBoxTablesFrom, 0, 1);
    fromGrid->addWidget(LabelFieldsFrom, 1, 0);
    fromGrid->addWidget(ComboBoxFieldsFrom, 1, 1);
    layout->addWidget(from);

    auto* rest = new QGridLayout;
    LabelConditionRound = new QLabel(QStringLiteral("Точность, знаков"), this);
    ComboBoxConditionRound = listBox(this, "ComboBoxConditionRound");
    // Rows 0 to 4 equal the number of digits; row 5, "как есть", comes after them. Values hands
    // the row itself on as Precision.
    ComboBoxConditionRound->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                      QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("как есть")});
    LabelValue = new QLabel(QStringLiteral("Значение:"), this);
    EditValue = new QLineEdit(this);
    EditValue->setObjectName(QStringLiteral("EditValue"));
    rest->addWidget(LabelConditionRound, 0, 0);
    rest->addWidget(ComboBoxConditionRound, 0, 1);
    rest->addWidget(LabelValue, 1, 0);
    rest->addWidget(EditValue, 1, 1);
    layout->addLayout(rest);

    CheckBoxOnlySelected = new QCheckBox(QStringLiteral("Только выделенные"), this);
    CheckBoxOnlySelected->setObjectName(QStringLiteral("CheckBoxOnlySelected"));
    CheckBoxAddValue = new QCheckBox(QStringLiteral("Добавить значение"), this);
    CheckBoxAddValue->setObjectName(QStringLiteral("CheckBoxAddValue"));
    layout->addWidget(CheckBoxOnlySelected);
    layout->addWidget(CheckBoxAddValue);
    auto* note = new QLabel(
        QStringLiteral("Значение полей автоматически преобразовываются в соответствии с типами данных."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = okCancelRow(this, QStringLiteral("Обновить"), BOk, BCancel);
    layout->addLayout(buttons);
    // Ties the window to the size its layout asks for, so it shrinks and grows as UpdateVisibility
    // hides and shows controls.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Filled before the signals are connected, so the field lists are still empty at the end of
    // the constructor; Preset fills them, or a later change of table.
    ComboBoxTables->addItems(Tables);
    ComboBoxTablesFrom->addItems(Tables);
    connect(ComboBoxTables, &QComboBox::currentIndexChanged, this,
            [this] { fillFields(ComboBoxTables, ComboBoxFields); });
    connect(ComboBoxTablesFrom, &QComboBox::currentIndexChanged, this,
            [this] { fillFields(ComboBoxTablesFrom, ComboBoxFieldsFrom); });
    connect(ComboBoxCondition, &QComboBox::currentIndexChanged, this, &TFormUpdateTable::UpdateVisibility);
    connect(BOk, &QPushButton::clicked, this, &TFormUpdateTable::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateVisibility();
}

void TFormUpdateTable::fillFields(QComboBox* Tables, QComboBox* Fields)
{
    Fields->clear();
    // QList::value gives an empty list for an index out of range, -1 included, so with no table
    // the fields are empty and their index becomes -1.
    Fields->addItems(FFieldLists.value(Tables->currentIndex()));
    Fields->setCurrentIndex(Fields->count() > 0 ? 0 : -1);
}

void TFormUpdateTable::UpdateVisibility()
{
    // Hiding leaves the contents alone: a source table or value set for one function is still
    // there when the user returns to it, and Values reads it even while hidden.
    const TFunctionNeeds needs = needsOf(ComboBoxCondition->currentIndex());
    LabelConditionRound->setVisible(needs.Precision);
    ComboBoxConditionRound->setVisible(needs.Precision);
    LabelTablesFrom->setVisible(needs.SourceTable);
    ComboBoxTablesFrom->setVisible(needs.SourceTable);
    LabelFieldsFrom->setVisible(needs.SourceField);
    ComboBoxFieldsFrom->setVisible(needs.SourceField);
    LabelValue->setVisible(needs.Value);
    EditValue->setVisible(needs.Value);
}

bool TFormUpdateTable::fail(QWidget* Control, const QString& Text)
{
    Control->setFocus();
    ShowBalloonHint(QStringLiteral("Предупреждение"), Text, 2, Control);
    return false;
}

// Target table, field and function come first, then what needsOf asks for. The first failure ends
// the check, so one balloon is shown at a time.
bool TFormUpdateTable::ValidateInput()
{
    const QString noTable = QStringLiteral("Таблица не указана.");
    const QString noField = QStringLiteral("Поле не указано.");
    if (ComboBoxTables->currentIndex() < 0)
        return fail(ComboBoxTables, noTable);
    if (ComboBoxFields->currentIndex() < 0)
        return fail(ComboBoxFields, noField);
    if (ComboBoxCondition->currentIndex() < 0)
        return fail(ComboBoxCondition, QStringLiteral("Функция не указана."));
    const auto function = static_cast<TUpdateFunction>(ComboBoxCondition->currentIndex());
    const TFunctionNeeds needs = needsOf(ComboBoxCondition->currentIndex());
    if (needs.SourceTable && ComboBoxTablesFrom->currentIndex() < 0)
        return fail(ComboBoxTablesFrom, noTable);
    if (needs.SourceField && ComboBoxFieldsFrom->currentIndex() < 0)
        return fail(ComboBoxFieldsFrom, noField);
    // Matters just for the two functions tested below. Copying a field onto itself is refused, yet
    // another field of the same table is accepted; for overlaps the same table is refused whatever
    // the field.
    const bool sameTable = ComboBoxTablesFrom->currentText() == ComboBoxTables->currentText();
    if (function == TUpdateFunction::SourceField && sameTable &&
        ComboBoxFieldsFrom->currentText() == ComboBoxFields->currentText())
        return fail(ComboBoxFieldsFrom, QStringLiteral("Совпадение исходной и обновляемой колонок."));
    if (needs.Precision && ComboBoxConditionRound->currentIndex() < 0)
        return fail(ComboBoxConditionRound, QStringLiteral("Точность не указана."));
    if (function == TUpdateFunction::Overlaps && sameTable)
        return fail(ComboBoxTablesFrom, QStringLiteral("Совпадение таблиц."));
    return true;
}

void TFormUpdateTable::BOkClick()
{
    if (ValidateInput())
        accept();
}

// The order matters: each table goes before its field, because filling a field list resets the
// field to the first row.
void TFormUpdateTable::Preset(const TColumnUpdate& Update)
{
    ComboBoxTables->setCurrentIndex(entryOf(ComboBoxTables, Update.TableName));
    // Called directly because setCurrentIndex signals nothing when the index stays the same: with
    // row 0 current and row 0 asked for, the connected fillFields would not run and the list would
    // stay empty.
    fillFields(ComboBoxTables, ComboBoxFields);
    // A field that the table does not have gives -1, which undoes the first row chosen by
    // fillFields and leaves the choice to the user, as ValidateInput insists on one.
    ComboBoxFields->setCurrentIndex(ComboBoxFields->findText(Update.FieldName, Qt::MatchExactly));
    CheckBoxOnlySelected->setChecked(Update.OnlySelected);
    CheckBoxAddValue->setChecked(Update.AddValue);
    ComboBoxCondition->setCurrentIndex(static_cast<int>(Update.Function));
    ComboBoxTablesFrom->setCurrentIndex(entryOf(ComboBoxTablesFrom, Update.SourceTable));
    fillFields(ComboBoxTablesFrom, ComboBoxFieldsFrom);
    ComboBoxFieldsFrom->setCurrentIndex(ComboBoxFieldsFrom->findText(Update.SourceField, Qt::MatchExactly));
    ComboBoxConditionRound->setCurrentIndex(Update.Precision);
    EditValue->setText(Update.Value);
    // Needed for the same reason as the direct fillFields calls: an unchanged function row sends
    // no signal.
    UpdateVisibility();
}

// Meant for use after ValidateInput: before it the function row can be -1, which is cast as it is.
// Precision can still be -1 for a function that does not use it.
TColumnUpdate TFormUpdateTable::Values() const
{
    TColumnUpdate u;
    u.TableName = ComboBoxTables->currentText();
    u.FieldName = ComboBoxFields->currentText();
    u.OnlySelected = CheckBoxOnlySelected->isChecked();
    u.Function = static_cast<TUpdateFunction>(ComboBoxCondition->currentIndex());
    u.SourceTable = ComboBoxTablesFrom->currentText();
    u.SourceField = ComboBoxFieldsFrom->currentText();
    u.Precision = ComboBoxConditionRound->currentIndex();
    u.Value = EditValue->text();
    u.AddValue = CheckBoxAddValue->isChecked();
    return u;
}

// Counterpart of StoreColumnUpdate over the same nine fields; a field added to TColumnUpdate has
// to go into both, and into Preset and Values, to be remembered.
TColumnUpdate LastColumnUpdate()
{
    TColumnUpdate u;
    u.TableName = TableSearchSettings().Update.TableName;
    u.FieldName = TableSearchSettings().Update.FieldName;
    u.OnlySelected = TableSearchSettings().Update.OnlySelected;
    u.Function = static_cast<TUpdateFunction>(TableSearchSettings().Update.Function);
    u.SourceTable = TableSearchSettings().Update.SourceTable;
    u.SourceField = TableSearchSettings().Update.SourceField;
    u.Precision = TableSearchSettings().Update.Precision;
    u.Value = TableSearchSettings().Update.Value;
    u.AddValue = TableSearchSettings().Update.AddValue;
    return u;
}

void StoreColumnUpdate(const TColumnUpdate& Update)
{
    TableSearchSettings().Update.TableName = Update.TableName;
    TableSearchSettings().Update.FieldName = Update.FieldName;
    TableSearchSettings().Update.OnlySelected = Update.OnlySelected;
    // The settings hold the function as a plain int, so it is cast here and back in
    // LastColumnUpdate.
    TableSearchSettings().Update.Function = static_cast<int>(Update.Function);
    TableSearchSettings().Update.SourceTable = Update.SourceTable;
    TableSearchSettings().Update.SourceField = Update.SourceField;
    TableSearchSettings().Update.Precision = Update.Precision;
    TableSearchSettings().Update.Value = Update.Value;
    TableSearchSettings().Update.AddValue = Update.AddValue;
}

void UpdateColumn(MapWindowContext& M)
{
    const QStringList tables =
        ListMapLayers(&M.Map(), M.LayerRecords(), lfNoCosmetic | lfEditable | lfNormal);
    QList<QStringList> fields;
    // One list per table, in the order of tables, since fillFields finds the fields by the table's
    // row.
    for (const QString& name : tables)
        fields << ListLayerFields(FindLayerByName(M.LayerRecords(), name), false, false);
    TFormUpdateTable dialog(tables, fields, M.DialogParent());
    dialog.Preset(LastColumnUpdate());
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    const TColumnUpdate update = dialog.Values();
    // Stored before the update runs, so the choices are offered again even if the update does not
    // go through; after a Cancel the earlier ones stay.
    StoreColumnUpdate(update);
    MapLayersHost& layers = M;
    UpdateColumnValues(layers, update);
}
