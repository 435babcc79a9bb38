/*
 * Shows one map layer as a grid in a window and routes the window's commands. Create makes the
 * window, and OpenTable gives the grid its map, flags and table name before activating it.
 * Commands on the layer start from Record, which tests that the map window still holds it, and
 * most are then passed to FMapWindow. The search and the export work here on the grid's dataset,
 * each under a TLayerAccess. FSearchFromCurrentRow links the show, mouse and search code: it
 * decides where the next search begins.
 */
#include "documents/TFormMainTable.h"

#include "app/commands/WindowMessages.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/gui/OfficeJobs.h"
#include "core/gui/TFormWait.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/LayerLists.h"
#include "core/layers/MapViewRoutines.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/layers/WindowCaptions.h"
#include "core/settings/MapGlobal.h"
#include "documents/TFormFindText.h"
#include "documents/TableSearchSettings.h"
#include "documents/TextSearch.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"
#include "platform/office/OOCalc.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QVBoxLayout>

QPointer<TFormMainTable> FormMainTable;

namespace {

QString exceptionText(const std::exception& E)
{
    // Engine errors carry their message in text(); for other exceptions what() is read as UTF-8.
    if (const auto* engineError = dynamic_cast<const engine::MapEngineError*>(&E))
        return engineError->text();
    return QString::fromUtf8(E.what());
}

// The main window's periodic timers (the file watch among them, which may reload a layer) stay
// off while a job reads the layer from its worker.
class MainTimersSuspended {
public:
    // Global_ records which way the timers were stopped, and the destructor resumes them the same
    // way. It is initialised from Main_, so Main_ must stay declared before it.
    explicit MainTimersSuspended(QWidget* MainForm)
        : Main_(qobject_cast<TFormMain*>(MainForm)), Global_(Main_.isNull())
    {
        if (Global_)
            SuspendMainTimers();
        else
            Main_->SuspendTimers();
    }
    ~MainTimersSuspended()
    {
        // If the main window was destroyed in the meantime, Main_ is null while Global_ is still
        // false, and nothing is resumed.
        if (Global_)
            ResumeMainTimers();
        else if (Main_)
            Main_->ResumeTimers();
    }
    MainTimersSuspended(const MainTimersSuspended&) = delete;
    MainTimersSuspended& operator=(const MainTimersSuspended&) = delete;

private:
    QPointer<TFormMain> Main_;
    bool Global_;
};

} // namespace

TFormMainTable::TFormMainTable(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("FormMainTable"));
    setWindowTitle(QStringLiteral("Таблица"));
    setMinimumSize(50, 50);
    resize(600, 400);
    SetWindowKind(this, wkTable);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MapXDataset1 = new TMapXDataset(this);
    layout->addWidget(MapXDataset1);
    // A press in the grid matters to the text search: it makes the next search begin at the
    // current row itself.
    connect(MapXDataset1, &QAbstractItemView::pressed, this,
            [this](const QModelIndex&) { MapXDataset1Click(); });
    MapXDataset1->OnEditValue = [this](TMapXDataset*) { MapXDataset1EditValue(); };
}

TFormMainTable* TFormMainTable::Create(QWidget* MainForm, TFormMainMap* Map, TMapXLayer* Layer,
                                       bool ShowErrors)
{
    auto* window = new TFormMainTable;
    try {
        window->OpenTable(MainForm, Map, Layer);
    } catch (const std::exception& e) {
        // The window has no parent yet, so it must be deleted here on both error paths. With
        // ShowErrors false the same exception goes on to the caller.
        delete window;
        if (!ShowErrors)
            throw;
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(QStringLiteral("Загрузка данных в таблицу"), exceptionText(e)));
        return nullptr;
    }
    // Set only after a successful load, so a failed attempt leaves the previously made window in
    // place.
    FormMainTable = window;
    return window;
}

void TFormMainTable::OpenTable(QWidget* MainForm, TFormMainMap* Map, TMapXLayer* Layer)
{
    FMainForm = MainForm;
    FMapWindow = Map;
    FLayerRecord = Layer;
    // The members are already set at this point, but a window without a map or layer is refused by
    // an exception, which Create handles like a load error.
    if (!Map || !Layer)
        throw std::runtime_error("Map in not set.");
    MapXDataset1->SetMap(&Map->Map());
    MapXDataset1->FServerMode = Layer->IsServer;
    setWindowTitle(TableWindowCaption(*Layer));
    MapXDataset1->SetTableName(Layer->Name);
    MapXDataset1->SetReadOnly(Layer->IsReadOnly());
    // Activation comes last, when the map, the server flag, the table name and the read-only state
    // are all in place.
    MapXDataset1->SetActive(true);
}

TMapXLayer* TFormMainTable::Record() const
{
    // FLayerRecord is a plain pointer and may outlive its record, so it is only compared with the
    // entries of FLayers and not dereferenced. FMapWindow is a QPointer and turns null when the
    // map window is destroyed.
    if (!FMapWindow || !FLayerRecord || !FMapWindow->FLayers.contains(FLayerRecord))
        return nullptr;
    return FLayerRecord;
}

MapWindowHost* TFormMainTable::MapWindow()
{
    return FMapWindow.data();
}

// ---- events ----

void TFormMainTable::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    FSearchFromCurrentRow = true;
    // The MDI frame is the parent widget, which does not exist in the constructor, so the
    // connection waits for a show event. The flag prevents a second connection when the window is
    // shown again.
    if (!FFrameConnected)
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            connect(frame, &QMdiSubWindow::windowStateChanged, this, &TFormMainTable::frameStateChanged);
            FFrameConnected = true;
        }
}

void TFormMainTable::frameStateChanged(Qt::WindowStates Old, Qt::WindowStates New)
{
    // Leaving the window closes an open editor without writing.
    if ((Old & Qt::WindowActive) && !(New & Qt::WindowActive))
        MapXDataset1->CancelEdit();
}

void TFormMainTable::MapXDataset1Click()
{
    FSearchFromCurrentRow = true;
}

void TFormMainTable::MapXDataset1EditValue()
{
    if (FMainForm)
        SendWindowMessage(FMainForm, WM_TABLE_VALUE_EDITED, MessageParam(this), 0);
}

// ---- the main window's queries ----

QString TFormMainTable::RowPositionText()
{
    return QString::number(MapXDataset1->CurrentRow()) + QStringLiteral(" из ") +
           QString::number(MapXDataset1->RecordCount());
}

QString TFormMainTable::SelectionLayerName()
{
    TMapXLayer* rec = Record();
    if (rec && rec->Layer && rec->Layer->Selection().Count() > 0)
        return rec->Name;
    return NoLayerName;
}

bool TFormMainTable::HasCurrentRecord()
{
    // The order matters: the current row is tested for deletion only when the grid is active and
    // has rows.
    return MapXDataset1->Active() && MapXDataset1->RecordCount() > 0 &&
           !MapXDataset1->IsDeletedRow(MapXDataset1->CurrentRow());
}

QString TFormMainTable::GetModifiedLayerName()
{
    return FMapWindow ? FMapWindow->GetModifiedLayerName() : NoLayerName;
}

bool TFormMainTable::TakeSkipOnce()
{
    // Reading the flag also clears it, so one edit made in this grid yields true for a single
    // call.
    const bool skip = MapXDataset1->FEditedHere;
    MapXDataset1->FEditedHere = false;
    return skip;
}

void TFormMainTable::ReopenDataset()
{
    try {
        MapXDataset1->SetActive(true);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(QStringLiteral("Загрузка данных в таблицу"), exceptionText(e)));
    }
}

void TFormMainTable::CloseWindow()
{
    // The open editor is cancelled first, so its unsaved text is dropped. The frame is closed when
    // there is one, otherwise the window itself.
    MapXDataset1->CancelEdit();
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

// ---- commands carried out by the map window ----

void TFormMainTable::CloseTable()
{
    // With the map window gone or the layer no longer in it, Record gives nullptr and the command
    // does nothing; the other layer commands follow the same rule.
    if (TMapXLayer* rec = Record())
        FMapWindow->CloseTables(rec);
}

void TFormMainTable::CloseAllTables()
{
    if (FMapWindow)
        FMapWindow->CloseAllTables();
}

void TFormMainTable::SaveTable()
{
    if (TMapXLayer* rec = Record())
        FMapWindow->SaveTables(rec);
}

void TFormMainTable::RevertTable()
{
    if (TMapXLayer* rec = Record())
        FMapWindow->RevertTables(rec);
}

void TFormMainTable::ClipboardCommand(int Command)
{
    TMapXLayer* rec = Record();
    if (rec)
        FMapWindow->ClipboardCommand(Command, rec);
}

void TFormMainTable::SelectionCommand(int Command)
{
    TMapXLayer* rec = Record();
    if (!rec || !rec->Layer)
        return;
    engine::Layer& layer = *rec->Layer;
    try {
        switch (Command) {
        case 1:
            layer.Selection().SelectAll();
            break;
        case 2:
            layer.Selection().ClearSelection();
            break;
        case 3: {
            // Inverts by subtraction: with features 1 to 5 and 2 and 4 selected, taking the
            // selection from all features leaves 1, 3 and 5, which then replace it.
            engine::Features inverted = layer.AllFeatures();
            inverted.Remove(layer.Selection().Clone());
            layer.Selection().Replace(inverted);
            break;
        }
        case 4:
            if (layer.Selection().Count() > 0) {
                // The current view is stored before the zoom changes it. An empty selection has no
                // bounds to show, so the map then stays put, while the grid call below runs either
                // way.
                FMapWindow->SavePreviousView();
                ZoomToRect(FMapWindow->Map(), layer.Selection().Bounds());
            }
            MapXDataset1->GotoFirstSelected();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(QStringLiteral("Выделение"), exceptionText(e)));
    }
}

void TFormMainTable::ShowNextSelected()
{
    if (FMapWindow)
        FMapWindow->ShowNextSelected();
}

void TFormMainTable::ShowCurrentFeature()
{
    engine::Feature f;
    // GetCurrentFeature fills f and must succeed before the hook is called; the hook itself may be
    // unset.
    if (FMapWindow && MapXDataset1->GetCurrentFeature(f) && MapWindowHooks().ShowFeatureProperties)
        MapWindowHooks().ShowFeatureProperties(*FMapWindow, &f, false, false);
}

// ---- text search ----

void TFormMainTable::FindText()
{
    TMapXLayer* rec = Record();
    if (!rec)
        return;
    const QStringList fields = ListLayerFields(rec, false, false);
    TFormFindText dialog({rec->Name}, fields, this);
    if (engine::RunDialog(dialog) != QDialog::Accepted)
        return;
    dialog.StoreSettings();
    const engine::TextSearch search(TableSearchSettings().Search.Text, TableSearchSettings().Search.WholeWord,
                                    TableSearchSettings().Search.CaseSensitive);
    // Field numbers count from 1. An index of 0 or less in the combo box keeps the full range,
    // while index 3 narrows it to first = last = 3.
    int first = 1, last = static_cast<int>(fields.size());
    if (const int k = dialog.ComboBoxFields->currentIndex(); k > 0)
        first = last = k;

    TMapXDataset& grid = *MapXDataset1;
    bool found = false;
    try {
        platform::WaitCursor wait;
        // After a click or a show the current row itself is searched; a repeated search starts one
        // row further. A match at row 7 makes the next search begin at 8, so the same row is not
        // found again.
        int row = grid.CurrentRow();
        if (!FSearchFromCurrentRow)
            ++row;
        FSearchFromCurrentRow = false;
        TLayerAccess access(rec->Layer.get(), 0);
        engine::Dataset* dataset = grid.Dataset();
        const std::shared_ptr<engine::Layer> layer = grid.Layer();
        if (dataset && layer && !grid.FServerMode && row >= 1) {
            // A table's rows are its keys: the table searches its own values (deleted rows
            // passed over), the text ones on the bytes it keeps.
            std::vector<int> searched;
            // The layer wants field indexes from 0, hence k - 1: field 3 becomes 2. The second
            // bound guards against a dialog list longer than the dataset's fields.
            for (int k = first; k <= last && k <= dataset->Fields().Count(); ++k)
                searched.push_back(k - 1);
            if (const int key = layer->FindText(row, grid.RecordCount(), searched, search); key > 0) {
                grid.GotoRow(key);
                found = true;
            }
        }
        // A server table's row is read through its feature.
        for (; grid.FServerMode && dataset && layer && row >= 1 && row <= grid.RecordCount() && !found;
             ++row) {
            engine::RowValues values;
            try {
                // Deleted rows and rows whose values cannot be read are skipped; continue still
                // runs the loop's ++row, so the search moves on.
                if (grid.IsDeletedRow(row))
                    continue;
                values = dataset->RowValues(grid.GetRowFeature(row));
            } catch (const std::exception&) {
                continue;
            }
            for (int k = first; k <= last && k <= values.Count(); ++k) {
                if (search.Matches(values.Item(k).Value())) {
                    // The grid moves to the first matching row. The break leaves only the field
                    // loop; the outer loop ends through !found.
                    grid.GotoRow(row);
                    found = true;
                    break;
                }
            }
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Выполнение поиска\r") + exceptionText(e));
        // Returning here keeps a failed search from also being reported as "not found".
        return;
    }
    if (!found)
        ShowInfo(QStringLiteral("Не найдено."));
}

// ---- export to a spreadsheet ----

void TFormMainTable::ExportToWorkbook()
{
    if (!MapXDataset1->Active())
        return;
    // Closes an open editor before the job starts reading the grid.
    MapXDataset1->CancelEdit();
    // A local object, so the timers stay suspended until StartWorkbookJob returns or throws.
    MainTimersSuspended timers(FMainForm);
    QPointer<TFormMainTable> self(this);
    StartWorkbookJob(
        {},
        [self](TOOCalc* Calc, TMessages& Msgs) {
            // The job holds a guarded pointer, so it does nothing if the window has been destroyed
            // before it runs.
            if (self)
                self->ExportTableJob(Calc, Msgs);
        },
        QStringLiteral("Выполнено."));
}

void TFormMainTable::ExportTableJob(TOOCalc* Calc, TMessages& Msgs)
{
    // FormWait must already exist, as it is dereferenced without a test.
    TFormWait& wait = *FormWait;
    wait.SetInfo(QStringLiteral("Подготовка данных..."));
    wait.ShowCounter(false);
    wait.EnableStop(true);
    TOOCalcSheet* sheet = nullptr;
    try {
        // Throwing here sends a null Calc through the same error report as a sheet that cannot be
        // obtained.
        if (!Calc)
            throw std::runtime_error("No spreadsheet.");
        sheet = &Calc->GetSheets().GetSheet(0);
    } catch (const std::exception& e) {
        Msgs.Error = QStringLiteral("Ошибка получения листа.");
        Msgs.Details = exceptionText(e);
        return;
    }
    TMapXDataset& grid = *MapXDataset1;
    wait.SetInfo(QStringLiteral("Экспортирование данных..."));
    wait.SetRange(grid.RecordCount(), 0);
    wait.ShowCounter(true);
    const engine::Features features = grid.AllFeatures();
    engine::Dataset* dataset = grid.Dataset();
    const int n = features.Count();
    const int m = dataset ? dataset->Fields().Count() : 0;
    std::shared_ptr<engine::Layer> layer = grid.Layer();
    bool stopped = false;
    {
        TLayerAccess access(layer.get(), 0);
        // The sheet row is counted apart from the feature index, so an unreadable feature leaves
        // no gap: if feature 3 fails, feature 4 is written to row 3.
        int r = 1;
        for (int i = 1; i <= n && !stopped; ++i) {
            engine::RowValues values;
            try {
                values = dataset->RowValues(features.Item(i));
            } catch (const std::exception&) {
                continue;
            }
            try {
                for (int c = 1; c <= m; ++c) {
                    sheet->GetCell(r, c).SetText(values.Item(c).Value());
                    // Stop is polled after each cell, so a stopped export may end with a partly
                    // filled row. The break leaves the column loop, and the stopped flag ends the
                    // outer one.
                    if (wait.Stop) {
                        stopped = true;
                        break;
                    }
                }
            } catch (const std::exception& e) {
                Msgs.Error = QStringLiteral("Ошибка заполнения данных.");
                Msgs.Details = exceptionText(e);
                break;
            }
            wait.StepIt();
            ++r;
        }
        // Flush is skipped after a fill error, so the first error stays the one reported. A stop
        // by the user is not an error, so the cells set up to then are still flushed.
        if (Msgs.Error.isEmpty())
            try {
                sheet->Flush();
            } catch (const std::exception& e) {
                Msgs.Error = QStringLiteral("Ошибка заполнения данных.");
                Msgs.Details = exceptionText(e);
            }
    }
    wait.ShowCounter(false);
    if (stopped)
        Msgs.Warning = QStringLiteral("Прервано пользователем.");
}
