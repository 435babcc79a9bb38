/*
 * Lets the user choose a table and a search condition, then runs the condition on that table's
 * layer and makes the records found the map selection. RunQuery fills the dialog from the map's
 * layers and the stored search settings, and after mrYes it writes both values back before
 * searching. Inside the dialog the condition is held in MemoConditions alone: the expression
 * builder, the query files and the user's typing read or replace that text. Column lists are
 * matched to tables by combo box index, so both must be filled from the same list in the same
 * order.
 */
#include "documents/TFormQueryTable.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/gui/DialogControls.h"
#include "core/gui/TFormQueryBuild.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/settings/MapGlobal.h"
#include "documents/FoundSelection.h"
#include "documents/QueryFiles.h"
#include "documents/TableSearchSettings.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/condition/Variables.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A MapEngineError supplies its message through text(); other exceptions give what(), read as
// UTF-8.
QString exceptionText(const std::exception& E)
{
    if (const auto* engineError = dynamic_cast<const engine::MapEngineError*>(&E))
        return engineError->text();
    return QString::fromUtf8(E.what());
}

// Parent owns the new dialog, so the form deletes it together with its other children. The qry
// suffix is added when the user types a name without one.
QFileDialog* queryFileDialog(QWidget* Parent, const QString& Name, const QString& Title, bool Save)
{
    auto* d = new QFileDialog(Parent, Title);
    d->setObjectName(Name);
    d->setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setDefaultSuffix(QStringLiteral("qry"));
    d->setNameFilters({QStringLiteral("Файл запросов (*.qry)"), QStringLiteral("Все файлы (*)")});
    // Keeps the question before an existing file is replaced; SaveQuery itself asks nothing.
    d->setOption(QFileDialog::DontConfirmOverwrite, false);
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    return d;
}

// The first chosen file of a file dialog run through the engine's runner; empty when cancelled.
QString chosenFile(QFileDialog& Dialog)
{
    if (engine::RunDialog(Dialog) != QDialog::Accepted)
        return {};
    const QStringList files = Dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

// The path is built from AppDir on each call and the folder is not created here; BSaveClick
// creates it before saving.
QString QueryFolder()
{
    return GlobalVar.Settings.AppDir + QStringLiteral("/Запросы");
}

// Leaves the table list and FColumnLists empty; RunQuery fills them before the dialog runs.
TFormQueryTable::TFormQueryTable(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FormQueryTable"));
    setWindowTitle(QStringLiteral("Составление запроса к таблицам"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Выбрать из таблицы:"), this));
    ComboBoxTables = new QComboBox(this);
    ComboBoxTables->setObjectName(QStringLiteral("ComboBoxTables"));
    layout->addWidget(ComboBoxTables);
    layout->addWidget(new QLabel(QStringLiteral("Выражение:"), this));
    MemoConditions = new QPlainTextEdit(this);
    MemoConditions->setObjectName(QStringLiteral("MemoConditions"));
    MemoConditions->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoConditions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoConditions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(MemoConditions, 1);
    BCreateCondition = commandButton(this, "BCreateCondition", QStringLiteral("Составить"));
    BLoad = commandButton(this, "BLoad", QStringLiteral("Загрузить"));
    BSave = commandButton(this, "BSave", QStringLiteral("Сохранить"));
    BClear = commandButton(this, "BClear", QStringLiteral("Очистить"));
    BTest = commandButton(this, "BTest", QStringLiteral("Проверить"));
    BTest->hide();
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {BCreateCondition, BLoad, BSave, BClear, BTest})
        tools->addWidget(b);
    tools->addStretch();
    layout->addLayout(tools);
    // okCancelRow creates both buttons and hands them back through BOk and BCancel, so neither may
    // be used before this call.
    layout->addLayout(
        okCancelRow(this, QStringLiteral("Выполнить"), BOk, BCancel, {.CancelAutoDefault = false}));
    // An auto-default button can become the dialog's default and be pressed by Enter; switching
    // this off keeps Enter from running the query that way.
    BOk->setAutoDefault(false);
    setFixedSize(460, 340);

    OpenDialog1 =
        queryFileDialog(this, QStringLiteral("OpenDialog1"), QStringLiteral("Открыть запрос"), false);
    SaveDialog1 =
        queryFileDialog(this, QStringLiteral("SaveDialog1"), QStringLiteral("Сохранить запрос"), true);

    connect(BOk, &QPushButton::clicked, this, &TFormQueryTable::BOkClick);
    // The dialog ends with mrYes or mrCancel instead of the QDialog codes, and RunQuery tests for
    // mrYes.
    connect(BCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(BCreateCondition, &QPushButton::clicked, this, &TFormQueryTable::BCreateConditionClick);
    connect(BLoad, &QPushButton::clicked, this, &TFormQueryTable::BLoadClick);
    connect(BSave, &QPushButton::clicked, this, &TFormQueryTable::BSaveClick);
    connect(BClear, &QPushButton::clicked, this, &TFormQueryTable::BClearClick);
}

// Replaces the whole condition. The lines are joined by a line feed, the same character
// ConditionLines splits at.
void TFormQueryTable::SetConditionLines(const QStringList& Lines)
{
    MemoConditions->setPlainText(Lines.join(QLatin1Char('\n')));
}

// An empty memo gives a list with one empty string, not an empty list, because split keeps empty
// parts.
QStringList TFormQueryTable::ConditionLines() const
{
    return MemoConditions->toPlainText().split(QLatin1Char('\n'));
}

QString TFormQueryTable::ConditionText() const
{
    return MemoConditions->toPlainText();
}

// Checks the table first and stops at the first failure, so one balloon shows at a time. A
// condition of spaces or line breaks alone counts as missing. Its syntax is not looked at here; a
// search that throws is reported by RunQuery.
bool TFormQueryTable::ValidateInput()
{
    if (ComboBoxTables->currentIndex() < 0) {
        ComboBoxTables->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Таблица не указана."), 2,
                        ComboBoxTables);
        return false;
    }
    if (ConditionText().trimmed().isEmpty()) {
        MemoConditions->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Условие не создано."), 2,
                        MemoConditions);
        return false;
    }
    return true;
}

void TFormQueryTable::BOkClick()
{
    if (ValidateInput())
        done(mrYes);
}

// The table must be chosen first because its index picks the columns offered in the builder. The
// text is replaced only when the builder ends with mrYes, so cancelling leaves it as it was.
void TFormQueryTable::BCreateConditionClick()
{
    const int table = ComboBoxTables->currentIndex();
    if (table < 0) {
        ComboBoxTables->setFocus();
        ShowBalloonHint(QStringLiteral("Предупреждение"), QStringLiteral("Выберите таблицу."), 2,
                        ComboBoxTables);
        return;
    }
    TFormQueryBuild builder(this);
    builder.SetLines(ConditionLines());
    // value() gives an empty list for an index that has no entry.
    builder.SetColumns(FColumnLists.value(table));
    if (engine::RunDialog(builder) != mrYes)
        return;
    SetConditionLines(builder.Lines());
    MemoConditions->setFocus();
}

void TFormQueryTable::BLoadClick()
{
    // Set again at each click, so the dialog starts in this folder even if the user browsed
    // elsewhere last time.
    OpenDialog1->setDirectory(QueryFolder());
    const QString file = chosenFile(*OpenDialog1);
    if (!file.isEmpty())
        LoadQuery(file);
}

void TFormQueryTable::BSaveClick()
{
    // The folder may not exist before the first save; mkpath also succeeds when it is already
    // there.
    QDir().mkpath(QueryFolder());
    SaveDialog1->setDirectory(QueryFolder());
    const QString file = chosenFile(*SaveDialog1);
    if (!file.isEmpty())
        SaveQuery(file);
}

// Clears the form alone; the stored settings change only when RunQuery sees mrYes.
void TFormQueryTable::BClearClick()
{
    ComboBoxTables->setCurrentIndex(-1);
    MemoConditions->clear();
}

// The file is read into a local record first, so a failed read leaves the form untouched.
void TFormQueryTable::LoadQuery(const QString& FileName)
{
    TSavedQuery query;
    if (!ReadQueryFile(FileName, query)) {
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(QStringLiteral("Чтение запроса"), LastMessage));
        return;
    }
    // A table that this window does not list gives -1 and leaves the box without a choice. The
    // condition is loaded all the same, and ValidateInput later asks for a table.
    ComboBoxTables->setCurrentIndex(ComboBoxTables->findText(query.TableName, Qt::MatchExactly));
    SetConditionLines(query.Lines);
    MemoConditions->setFocus();
}

// Writes what the form holds without calling ValidateInput, so an unfinished query can be saved;
// with no table chosen, the table name is empty.
void TFormQueryTable::SaveQuery(const QString& FileName)
{
    TSavedQuery query;
    query.TableName = ComboBoxTables->currentText();
    query.Lines = ConditionLines();
    if (!WriteQueryFile(FileName, query))
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(QStringLiteral("Запись запроса"), LastMessage));
}

// Cancelling changes neither the settings nor the map. Once accepted, the table and condition stay
// stored even if the layer is not found or the search throws.
void RunQuery(MapWindowContext& M)
{
    engine::Map& map = M.Map();
    TFormQueryTable dialog(M.DialogParent());
    const QStringList tables = ListMapLayers(&map, M.LayerRecords(), lfNoCosmetic | lfWithData);
    for (const QString& name : tables)
        dialog.FColumnLists << ListLayerFields(FindLayerByName(M.LayerRecords(), name), true, false);
    dialog.ComboBoxTables->addItems(tables);
    // The stored table is chosen again if it is still listed. The first table is taken only when
    // no name is stored; a stored name no longer listed leaves the box empty, so the old condition
    // is not silently aimed at another table.
    int chosen = dialog.ComboBoxTables->findText(TableSearchSettings().Query.TableName, Qt::MatchExactly);
    if (chosen < 0 && TableSearchSettings().Query.TableName.isEmpty() && !tables.isEmpty())
        chosen = 0;
    dialog.ComboBoxTables->setCurrentIndex(chosen);
    dialog.MemoConditions->setPlainText(TableSearchSettings().Query.Condition);
    if (engine::RunDialog(dialog) != mrYes)
        return;
    TableSearchSettings().Query.TableName = dialog.ComboBoxTables->currentText();
    TableSearchSettings().Query.Condition = dialog.ConditionText();
    TMapXLayer* rec = FindLayerByName(M.LayerRecords(), TableSearchSettings().Query.TableName);
    if (!rec || !rec->Layer)
        return;
    engine::Layer& layer = *rec->Layer;

    engine::Features found;
    {
        platform::WaitCursor wait;
        QString failure;
        {
            // The inner block destroys the access object before the error message, so it is not
            // held while the user reads.
            TLayerAccess access(layer, 0);
            try {
                engine::Variables variables;
                // The variable is bound only when the text contains this exact spelling, upper and
                // lower case included, and the window has a selected object.
                if (TableSearchSettings().Query.Condition.contains(QStringLiteral("Selection")) &&
                    M.SelectionLayerName() != NoLayerName)
                    variables.Add(QStringLiteral("Selection"), M.SelectedFeature());
                found = layer.Search(TableSearchSettings().Query.Condition, variables);
            } catch (const std::exception& e) {
                failure = exceptionText(e);
            }
        }
        // Called by hand because ShowError below still runs inside the block where the cursor
        // object lives.
        wait.Done();
        if (!failure.isNull()) {
            ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Выполнение запроса\r") + failure);
            return;
        }
    }

    ShowInfo(QStringLiteral("Найдено записей: ") + QString::number(found.Count()));
    // An empty result also gets here: the message shows 0 and the empty set is passed on.
    ReplaceMapSelection(M, layer, found);
    OfferToShowFound(M, found, QStringLiteral("Выполнение запроса"));
}
