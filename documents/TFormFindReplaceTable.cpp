/*
 * Searches one table of a map window and selects the objects found, or replaces or cuts text in
 * their values. FindAndReplace gathers the layers with their field lists, fills the dialog from
 * the shared TableSearchSettings, runs it modally and, once it is accepted, stores the choices
 * back there. From those settings it builds a request for runOverObjects, which walks the objects,
 * collects the matches and, outside find mode, writes the changed rows in one batch. The dialog
 * changes no table data itself; it keeps the replace and delete modes apart and accepts only with
 * a table and a field chosen. The way the run ended decides whether the closing count and
 * selection follow.
 */
#include "documents/TFormFindReplaceTable.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/tables/TableFiles.h"
#include "documents/FoundSelection.h"
#include "documents/TableSearchSettings.h"
#include "documents/TextSearch.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/LayerWriteHint.h"
#include "engine/view/EngineDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Stands at index 0 of a field list, ahead of the real names. When chosen it is stored as the
// field name in TableSearchSettings, which the dialog of TFormFindText.cpp also reads, so both
// files must use the same text.
const QString AllFields = QStringLiteral("(все)");

// What the command does with the values found.
enum class TFindMode { Find, Replace, Delete };

// The command's choices, read from the dialog.
struct TFindRequest {
    TFindMode Mode = TFindMode::Find;
    QString Text;
    bool WholeWord = false;
    bool CaseSensitive = false;
    QString Replacement;
    int DeleteStart = 0;
    int DeleteLength = 0;
    QString Table;
    // Inclusive range of value numbers, counted from 1. The defaults 1 and 0 make an empty range,
    // so a request left unfilled touches no field.
    int FirstField = 1;
    int LastField = 0;
    // The table's file when the table is read-only: a read-only table opened in place is the
    // shared file itself, so no value may be written to it.
    QString ReadOnlyFile;
};

// The messages thrown in this file are built with toStdString, which yields UTF-8, so they are
// decoded the same way here.
QString exceptionText(const std::exception& E)
{
    return QString::fromUtf8(E.what());
}

// How the search over the objects ended.
enum class TRunEnd { Normal, Stopped, Failed };

// Finds, replaces or deletes over the objects of Layer; Found gets the objects that matched (every
// object when deleting). A replace or delete finds every new value first and then writes them in
// Layer's write batch, telling the table how many rows it is to write (a large share of a large
// table is written anew as a whole, a few rows in place).
TRunEnd runOverObjects(MapWindowContext& M, engine::Layer& Layer, engine::Dataset& Dataset,
                       const TFindRequest& R, engine::Features& Found)
{
    const engine::TextSearch search(R.Text, R.WholeWord, R.CaseSensitive);
    engine::Features objects = Layer.AllFeatures();
    // The matching EndLongOperation is in FindAndReplace, after its catch, so no return path here
    // has to call it.
    M.BeginLongOperation(objects.Count(), true);
    bool asked = false;
    // The objects (by index in objects) with their new values.
    std::vector<std::pair<int, engine::RowValues>> planned;
    TRunEnd end = TRunEnd::Normal;
    for (int i = 1; i <= objects.Count() && end == TRunEnd::Normal; ++i) {
        // Leaving the loop here keeps end at Normal: rows already planned are still written below,
        // and the caller still reports the count reached so far.
        if (!M.StepLongOperation())
            break;
        const engine::Feature& f = objects.Item(i);
        engine::RowValues values = Dataset.RowValues(f);
        bool written = false;
        // The second bound keeps k within the row when it holds fewer values than the request's
        // last field.
        for (int k = R.FirstField; k <= R.LastField && k <= values.Count(); ++k) {
            const QString value = values.Item(k).Value();
            if (R.Mode != TFindMode::Delete && !search.Matches(value))
                continue;
            // Added before the new value is compared with the old one, so an object that matches
            // but would not change still goes into Found.
            Found.Add(f);
            if (R.Mode == TFindMode::Find) {
                // The question is put once, at the first match. After any answer but yes, the
                // search runs on to the end without asking again.
                if (asked)
                    continue;
                asked = true;
                if (AskConfirmation(QStringLiteral("Нашлось первое совпадение. Остановиться?"), mbYesNo) !=
                    mrYes)
                    continue;
                // The early stop selects and shows the match here, because the caller skips its
                // own report and selection for Stopped.
                ReplaceMapSelection(M, Layer, Found);
                ShowFoundObjects(M, Found, false, QStringLiteral("Выполнение поиска"));
                return TRunEnd::Stopped;
            }
            // With whole word on, the replacement becomes the entire new value and the old one
            // plays no part. Otherwise the new value is derived from the old one.
            QString changed =
                R.Mode == TFindMode::Replace
                    ? (R.WholeWord ? R.Replacement : ReplaceIgnoringCase(value, R.Text, R.Replacement))
                    : DeleteCharacters(value, R.DeleteStart, R.DeleteLength);
            // An unchanged value does not mark the row as written, so a row in which nothing
            // changes never reaches the batch.
            if (changed == value)
                continue;
            // An emptied value passes through FieldTypeBlankValue with the field's type code
            // before it is set, since what counts as blank depends on the type.
            if (changed.isEmpty())
                FieldTypeBlankValue(values.Item(k).Field().TypeCode(), changed);
            try {
                values.Item(k).SetValue(changed);
            } catch (const std::exception& e) {
                ShowError(QStringLiteral("Ошибка"),
                          QStringLiteral("Операция: Выполнение замены\r") + exceptionText(e));
                // Ends the outer loop too, through its condition. Rows planned up to here are
                // still written below, but the result stays Failed, so the caller shows no count.
                end = TRunEnd::Failed;
                break;
            }
            written = true;
        }
        // The row is kept by its index in objects, so that collection must stay unchanged until
        // the write loop has used it.
        if (written)
            planned.emplace_back(i, std::move(values));
    }
    if (planned.empty())
        return end;
    try {
        // Tested only once there is something to write: a read-only table in which nothing would
        // change ends without an error. The throw lands in the catch below and is reported like a
        // failed write.
        if (!R.ReadOnlyFile.isEmpty())
            throw std::runtime_error(
                QStringLiteral("Таблица \"%1\" открыта только для чтения").arg(R.ReadOnlyFile).toStdString());
        // The table's files are written once, after the last row.
        engine::LayerWriteBatch batch(Layer);
        engine::ExpectLayerWrites(Layer, static_cast<int>(planned.size()));
        for (auto& [index, values] : planned)
            Layer.UpdateFeature(objects.Item(index), nullptr, &values);
        // Reached only when every row was updated; an exception from UpdateFeature leaves the
        // block without a commit.
        batch.Commit();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Выполнение замены\r") + exceptionText(e));
        return TRunEnd::Failed;
    }
    return end;
}

} // namespace

TFormFindReplaceTable::TFormFindReplaceTable(const QStringList& Tables, const QList<QStringList>& FieldLists,
                                             const QList<bool>& ReadOnlyTables, QWidget* Parent)
    : QDialog(Parent), FReadOnlyTables(ReadOnlyTables)
{
    // A table without fields keeps an empty list, so its field box has no current entry and
    // ValidateInput refuses it. For the others the added entry shifts the names by one: {A, B}
    // becomes {(все), A, B}, and the index of a name equals its field number counted from 1.
    for (const QStringList& fields : FieldLists)
        FFieldLists << (fields.isEmpty() ? fields : QStringList{AllFields} + fields);
    setObjectName(QStringLiteral("FormFindReplaceTable"));
    setWindowTitle(QStringLiteral("Поиск и замена"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    EditWhat = new QLineEdit(this);
    EditWhat->setObjectName(QStringLiteral("EditWhat"));
    ComboBoxTables = new QComboBox(this);
    ComboBoxTables->setObjectName(QStringLiteral("ComboBoxTables"));
    ComboBoxFields = new QComboBox(this);
    ComboBoxFields->setObjectName(QStringLiteral("ComboBoxFields"));
    grid->addWidget(new QLabel(QStringLiteral("Что:"), this), 0, 0);
    grid->addWidget(EditWhat, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("В таблице:"), this), 1, 0);
    grid->addWidget(ComboBoxTables, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("В поле:"), this), 2, 0);
    grid->addWidget(ComboBoxFields, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("* любое значение"), this), 3, 1);
    layout->addLayout(grid);
    CheckBoxHoleWord = new QCheckBox(QStringLiteral("Слово целиком"), this);
    CheckBoxHoleWord->setObjectName(QStringLiteral("CheckBoxHoleWord"));
    CheckBoxCaseSensitive = new QCheckBox(QStringLiteral("Учитывать регистр"), this);
    CheckBoxCaseSensitive->setObjectName(QStringLiteral("CheckBoxCaseSensitive"));
    layout->addWidget(CheckBoxHoleWord);
    layout->addWidget(CheckBoxCaseSensitive);

    auto* replace = new QHBoxLayout;
    CheckBoxReplase = new QCheckBox(QStringLiteral("Заменить на:"), this);
    CheckBoxReplase->setObjectName(QStringLiteral("CheckBoxReplase"));
    EditReplaceTo = new QLineEdit(this);
    EditReplaceTo->setObjectName(QStringLiteral("EditReplaceTo"));
    replace->addWidget(CheckBoxReplase);
    replace->addWidget(EditReplaceTo, 1);
    layout->addLayout(replace);
    auto* erase = new QHBoxLayout;
    CheckBoxDelete = new QCheckBox(QStringLiteral("Удалить:"), this);
    CheckBoxDelete->setObjectName(QStringLiteral("CheckBoxDelete"));
    EditDeleteStart = new QLineEdit(this);
    EditDeleteStart->setObjectName(QStringLiteral("EditDeleteStart"));
    EditDeleteLen = new QLineEdit(this);
    EditDeleteLen->setObjectName(QStringLiteral("EditDeleteLen"));
    erase->addWidget(CheckBoxDelete);
    erase->addWidget(new QLabel(QStringLiteral("с"), this));
    erase->addWidget(EditDeleteStart);
    erase->addWidget(new QLabel(QStringLiteral("по"), this));
    erase->addWidget(EditDeleteLen);
    layout->addLayout(erase);
    LabelReadonly = new QLabel(QStringLiteral("Таблица - для чтения, замена запрещена"), this);
    LabelReadonly->setObjectName(QStringLiteral("LabelReadonly"));
    LabelReadonly->hide();
    layout->addWidget(LabelReadonly);

    auto* buttons = okCancelRow(this, QStringLiteral("Найти"), BOk, BCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ComboBoxTables->addItems(Tables);
    // Filling an empty combo box makes its first entry current. Resetting to -1 before the
    // connection below means that the caller's later choice of a table, even the first, is a
    // change and runs tableChosen.
    ComboBoxTables->setCurrentIndex(-1);
    connect(ComboBoxTables, &QComboBox::currentIndexChanged, this, &TFormFindReplaceTable::tableChosen);
    // clicked is emitted for the user's clicks and not for setChecked, so the two handlers do not
    // trigger each other when they clear the other box. For the same reason code that sets the
    // boxes must call UpdateControls itself. Both boxes may be off, which means a plain search.
    connect(CheckBoxReplase, &QCheckBox::clicked, this, [this](bool On) {
        if (On)
            CheckBoxDelete->setChecked(false);
        UpdateControls();
    });
    connect(CheckBoxDelete, &QCheckBox::clicked, this, [this](bool On) {
        if (On)
            CheckBoxReplase->setChecked(false);
        UpdateControls();
    });
    connect(BOk, &QPushButton::clicked, this, &TFormFindReplaceTable::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormFindReplaceTable::tableChosen()
{
    const int table = ComboBoxTables->currentIndex();
    ComboBoxFields->clear();
    // QList::value returns an empty list for index -1, so with no table chosen the field box is
    // simply emptied.
    ComboBoxFields->addItems(FFieldLists.value(table));
    ComboBoxFields->setCurrentIndex(ComboBoxFields->count() > 0 ? 0 : -1);
    const bool readOnly = FReadOnlyTables.value(table, false);
    // Hiding the box does not clear its check mark; FindAndReplace does that after the dialog
    // closes.
    CheckBoxReplase->setVisible(!readOnly);
    EditReplaceTo->setVisible(!readOnly);
    LabelReadonly->setVisible(readOnly);
}

void TFormFindReplaceTable::UpdateControls()
{
    // Deletion does not use the search text, so the search controls are disabled along with the
    // replace box. To get back to replacing, the user first clears the delete box.
    const bool deleting = CheckBoxDelete->isChecked();
    const bool replacing = CheckBoxReplase->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{EditWhat, CheckBoxHoleWord, CheckBoxCaseSensitive, CheckBoxReplase})
        w->setEnabled(!deleting);
    EditReplaceTo->setEnabled(replacing && !deleting);
    EditDeleteStart->setEnabled(deleting);
    EditDeleteLen->setEnabled(deleting);
    BOk->setText(replacing  ? QStringLiteral("Заменить")
                 : deleting ? QStringLiteral("Удалить")
                            : QStringLiteral("Найти"));
}

bool TFormFindReplaceTable::ValidateInput()
{
    if (ComboBoxTables->currentIndex() < 0) {
        ShowWarning(QStringLiteral("Таблица не указана."));
        ComboBoxTables->setFocus();
        return false;
    }
    if (ComboBoxFields->currentIndex() < 0) {
        ShowWarning(QStringLiteral("Поле не указано."));
        ComboBoxFields->setFocus();
        return false;
    }
    return true;
}

void TFormFindReplaceTable::BOkClick()
{
    if (ValidateInput())
        accept();
}

void FindAndReplace(MapWindowContext& M)
{
    // The position of a name in this list ties together the three lists given to the dialog, so
    // each pass of the loop below must append exactly one entry to fields and to readOnly.
    const QStringList tables = ListMapLayers(&M.Map(), M.LayerRecords(), lfNoCosmetic | lfNormal);
    QList<QStringList> fields;
    QList<bool> readOnly;
    for (const QString& name : tables) {
        const TMapXLayer* rec = FindLayerByName(M.LayerRecords(), name);
        fields << ListLayerFields(rec, false, false);
        readOnly << (rec && rec->IsReadOnly());
    }
    TFormFindReplaceTable dialog(tables, fields, readOnly, M.DialogParent());
    dialog.EditWhat->setText(TableSearchSettings().Search.Text);
    dialog.CheckBoxReplase->setChecked(TableSearchSettings().Replace.ReplaceEnabled);
    dialog.EditReplaceTo->setText(TableSearchSettings().Replace.ReplaceText);
    dialog.CheckBoxHoleWord->setChecked(TableSearchSettings().Search.WholeWord);
    dialog.CheckBoxCaseSensitive->setChecked(TableSearchSettings().Search.CaseSensitive);
    int table = dialog.ComboBoxTables->findText(TableSearchSettings().Search.TableName, Qt::MatchExactly);
    // The first table is preselected only when no name was remembered. A remembered table that is
    // no longer listed leaves the box at -1, so the user has to choose one knowingly.
    if (table < 0 && TableSearchSettings().Search.TableName.isEmpty() && !tables.isEmpty())
        table = 0;
    // Must come before the field lookup: the index change runs tableChosen, which fills the field
    // box that the next lines search.
    dialog.ComboBoxTables->setCurrentIndex(table);
    int field = dialog.ComboBoxFields->findText(TableSearchSettings().Search.FieldName, Qt::MatchExactly);
    if (field < 0 && TableSearchSettings().Search.FieldName.isEmpty() && dialog.ComboBoxFields->count() > 0)
        field = 0;
    dialog.ComboBoxFields->setCurrentIndex(field);
    // If the settings hold both modes, replace wins, which keeps the two boxes exclusive although
    // no click handler runs here.
    dialog.CheckBoxDelete->setChecked(TableSearchSettings().Replace.DeleteEnabled &&
                                      !TableSearchSettings().Replace.ReplaceEnabled);
    dialog.EditDeleteStart->setText(QString::number(TableSearchSettings().Replace.DeleteStart));
    dialog.EditDeleteLen->setText(QString::number(TableSearchSettings().Replace.DeleteLength));
    dialog.UpdateControls();
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;

    // isHidden is true only for a widget hidden explicitly, as tableChosen does for a read-only
    // table. isVisible would not serve, because after the dialog closes it is false for every
    // control.
    if (dialog.CheckBoxReplase->isHidden())
        dialog.CheckBoxReplase->setChecked(false);
    // Stored before the run, so the choices are remembered even if the search fails; a cancelled
    // dialog has returned above and leaves them as they were.
    TableSearchSettings().Search.Text = dialog.EditWhat->text();
    TableSearchSettings().Search.WholeWord = dialog.CheckBoxHoleWord->isChecked();
    TableSearchSettings().Search.CaseSensitive = dialog.CheckBoxCaseSensitive->isChecked();
    TableSearchSettings().Search.TableName = dialog.ComboBoxTables->currentText();
    TableSearchSettings().Search.FieldName = dialog.ComboBoxFields->currentText();
    TableSearchSettings().Replace.ReplaceEnabled = dialog.CheckBoxReplase->isChecked();
    TableSearchSettings().Replace.ReplaceText = dialog.EditReplaceTo->text();
    TableSearchSettings().Replace.DeleteEnabled = dialog.CheckBoxDelete->isChecked();
    bool ok = false;
    // Text that is not a whole number leaves the stored value in place, and the request below then
    // uses that earlier number.
    if (const int start = dialog.EditDeleteStart->text().trimmed().toInt(&ok); ok)
        TableSearchSettings().Replace.DeleteStart = start;
    if (const int length = dialog.EditDeleteLen->text().trimmed().toInt(&ok); ok)
        TableSearchSettings().Replace.DeleteLength = length;

    TFindRequest request;
    request.Mode = TableSearchSettings().Replace.DeleteEnabled    ? TFindMode::Delete
                   : TableSearchSettings().Replace.ReplaceEnabled ? TFindMode::Replace
                                                                  : TFindMode::Find;
    request.Text = TableSearchSettings().Search.Text;
    request.WholeWord = TableSearchSettings().Search.WholeWord;
    request.CaseSensitive = TableSearchSettings().Search.CaseSensitive;
    request.Replacement = TableSearchSettings().Replace.ReplaceText;
    request.DeleteStart = TableSearchSettings().Replace.DeleteStart;
    request.DeleteLength = TableSearchSettings().Replace.DeleteLength;
    const int chosen = dialog.ComboBoxFields->currentIndex();
    // The entry "(все)" is not a field, hence the minus one. With three fields the box has four
    // entries: index 0 gives the range 1 to 3, index 2 gives 2 to 2. The box index is used
    // directly as a value number, so the listed fields must stand in the order of the row's
    // values.
    const int listed = dialog.ComboBoxFields->count() - 1;
    request.FirstField = chosen > 0 ? chosen : 1;
    request.LastField = chosen > 0 ? chosen : listed;

    // Looked up by name again after the modal dialog; if the table or its layer is not there, the
    // command ends without a message.
    TMapXLayer* rec = FindLayerByName(M.LayerRecords(), TableSearchSettings().Search.TableName);
    if (!rec || !rec->Layer)
        return;
    engine::Layer& layer = *rec->Layer;
    if (rec->IsReadOnly())
        request.ReadOnlyFile = DecodeFileName(rec->FileName);
    {
        // The bracket ends (the edited table refreshed) before the selection is read again.
        TLayersUpdateGuard bracket(M);
        engine::Features found = layer.NoFeatures();
        // Starts as Failed, so an exception before runOverObjects returns also skips the closing
        // report.
        TRunEnd end = TRunEnd::Failed;
        {
            // Held for the inner block only, so the access ends before the closing message and the
            // final selection.
            TLayerAccess access(layer, request.Mode == TFindMode::Find ? 0 : 1);
            try {
                engine::Dataset* dataset = rec->GetDataset();
                if (!dataset)
                    throw std::runtime_error(
                        QStringLiteral("Таблица \"%1\" не найдена.").arg(rec->Name).toStdString());
                end = runOverObjects(M, layer, *dataset, request, found);
            } catch (const std::exception& e) {
                ShowError(QStringLiteral("Ошибка"),
                          QStringLiteral("Операция: Выполнение поиска\r") + exceptionText(e));
            }
            // Placed after the catch so that it runs on every outcome, including a missing
            // dataset, when the operation was never begun.
            M.EndLongOperation();
        }
        // Stopped has already shown its result and Failed its error. After a replace or delete
        // only the count is shown and the map selection is left alone.
        if (end == TRunEnd::Normal) {
            ShowInfo(QStringLiteral("Найдено объектов: ") + QString::number(found.Count()));
            if (request.Mode == TFindMode::Find) {
                ReplaceMapSelection(M, layer, found);
                OfferToShowFound(M, found, QStringLiteral("Выполнение поиска"));
            }
        }
    }
    M.UpdateSelectionInfo(false);
}
