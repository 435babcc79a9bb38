// Shapefile and MIF import and export: the dialogs, the batch over shapefiles with the optional
// merge into the alphabetically first table, the result texts, and handing the tables to windows.
// The conversion itself is the engine's (ConvertVectorFile).
//
// Decisions:
// - an import target that exists asks before it is replaced (Yes / No / Cancel: No skips that file,
//   Cancel ends the command before anything more is written); targets open with unsaved edits get
//   the closing question first;
// - every failed conversion is reported (or listed in the quiet shapefile import);
// - a missing GDAL driver is reported as the missing library was;
// - each target carries the wait marker while it is written.
#include "documents/TableTools.h"

#include "app/commands/WindowMessages.h"
#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "documents/DocumentSettings.h"
#include "documents/TFormGetTables.h"
#include "documents/TableToolSupport.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/coords/Units.h"
#include "engine/storage/VectorConversion.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>

#include <algorithm>

namespace {

const QString ShapeImport = QStringLiteral("Импорт ESRI Shape");
const QString MifImport = QStringLiteral("Импорт Mapinfo MIF");

// Names the step that failed, for the error texts. An empty result makes ImportShapeExecute ask
// nothing about that code and go on to the next file.
QString shapeResultText(int Code)
{
    switch (Code) {
    case 1:
        return QStringLiteral("Открыть исходный файл.");
    case 2:
        return QStringLiteral("Получить драйвер формата.");
    case 3:
        return QStringLiteral("Создать конечный файл.");
    case 4:
        return QStringLiteral("Конвертировать слой.");
    case 5:
        return QStringLiteral("Общая ошибка создания объектов и сохранения слоя.");
    case 99:
        return QStringLiteral("Неизвестная ошибка преобразования файлов.");
    default:
        return {};
    }
}

// The numbering differs from shapeResultText: a target that cannot be created is 2 here and 3
// there, so a code must be looked up in the table of its own format.
QString mifResultText(int Code)
{
    switch (Code) {
    case 1:
        return QStringLiteral("Открыть исходный файл.");
    case 2:
        return QStringLiteral("Создать конечный файл.");
    case 3:
        return QStringLiteral("Общая ошибка создания объектов и сохранения слоя.");
    default:
        return {};
    }
}

// False (with the error box) when this GDAL cannot write the format.
bool driverPresent(const QString& Operation, const QString& Source, const QString& Target)
{
    // Callers pass sample names such as "a.shp" and "a.tab", which lets the check run before a
    // real target is touched.
    if (engine::VectorConversionDriverPresent(Source, Target))
        return true;
    ShowError(QStringLiteral("Ошибка"),
              OperationErrorText(Operation, QStringLiteral("Отсутствует драйвер GDAL \"") +
                                                engine::VectorConversionDriver(Source, Target) +
                                                QStringLiteral("\".\rОбратитесь к поставщику программы с "
                                                               "вопросом ее установки.")));
    return false;
}

// A metre-based plan system without an earth projection, bounded by the default plan bounds. The
// imports hand it to the converter through convertUnderMarker; exportTable passes no system.
engine::CoordSys planSystem()
{
    return engine::CoordSys::NonEarth(engine::unit::Meter,
                                      engine::Rectangle(DefaultPlanBounds.XMin, DefaultPlanBounds.YMin,
                                                        DefaultPlanBounds.XMax, DefaultPlanBounds.YMax));
}

// One conversion under the target's wait marker; the result code (99 for an exception).
int convertUnderMarker(MainWindowContext& Main, const QString& Source, const QString& Target)
{
    // 0 opens the marker and 1 closes it, with the same target name both times. The catch below
    // swallows standard exceptions so that the closing message still goes out after a failed
    // conversion.
    SendTableMessage(Main, WM_MAIN_WATCH_TABLES, 0, Target);
    int code = 99;
    try {
        const engine::CoordSys plan = planSystem();
        code = engine::ConvertVectorFile(Source, Target, nullptr, &plan);
    } catch (const std::exception&) {
        code = 99;
    }
    SendTableMessage(Main, WM_MAIN_WATCH_TABLES, 1, Target);
    return code;
}

QString errorText(const std::exception& e)
{
    // The engine's own exceptions carry their message in text(); for other exceptions the bytes of
    // what() are read as UTF-8.
    if (const auto* m = dynamic_cast<const engine::MapEngineError*>(&e))
        return m->text();
    return QString::fromUtf8(e.what());
}

QString targetOf(const QString& Source, const QString& Ext)
{
    // Only the last suffix is replaced, and the folder becomes absolute: "/plans/a.b.shp" with
    // ".tab" gives "/plans/a.b.tab".
    const QFileInfo info(Source);
    return info.absoluteDir().filePath(info.completeBaseName() + Ext);
}

enum class Step { Go, Skip, End };

// The merge of the converted shapefile tables into the first; false when the main table cannot
// be opened (the command then ends without its summary).
bool mergeImported(const QStringList& Tables, bool Quiet, QStringList& Failed)
{
    // Tables must not be empty. The caller has sorted it, so the first entry is the table that
    // receives the rows of the others.
    const QString& main = Tables.first();
    engine::Layer* target = nullptr;
    try {
        target = &OpenInWorkMap(main);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Импорт ESRI Shape \"") + main +
                      QStringLiteral("\"\rОшибка: Открыть файл для редактирования \"") + main +
                      QStringLiteral("\".\rВозможно, файл сконвектирован неправильно.\rПодробности: ") +
                      errorText(e));
        return false;
    }
    // The main table's columns decide the shape of every added row: ColumnsByName pairs them with
    // a source's columns once per table, and ValuesByName uses that pairing for each row.
    const engine::Fields targetFields(target->Columns());
    // The main table's files are brought up to date once, when the merge ends.
    engine::LayerWriteBatch batch(*target);
    // Starts at 1 because entry 0 is the target itself.
    for (int i = 1; i < Tables.size(); ++i) {
        const QString& table = Tables[i];
        engine::Layer* source = nullptr;
        try {
            source = &OpenInWorkMap(table);
        } catch (const std::exception& e) {
            if (Quiet) {
                // The caller counts the names in Failed in its summary and deletes their files.
                Failed << table;
                continue;
            }
            // Cancel ends the merge but returns true, since false would make the caller drop the
            // summary and open no table.
            if (AskConfirmation(
                    QStringLiteral("Операция: Импорт ESRI Shape \"") + table +
                        QStringLiteral("\"\rОшибка: Открыть файл для редактирования \"") + table +
                        QStringLiteral("\".\rВозможно, файл сконвектирован неправильно.\rПодробности: ") +
                        errorText(e) + QStringLiteral("\r\rПродолжить?"),
                    mbOKCancel) != mrOk)
                return true;
            continue;
        }
        // One try covers the whole table: the first row that fails ends the copying of this table,
        // and after OK, or in quiet mode, the loop still takes it off the work map below and goes
        // on with the next one.
        try {
            const QList<int> columns = ColumnsByName(targetFields, source->Columns());
            for (const engine::Feature& f : source->AllFeatures())
                target->AddFeature(f, ValuesByName(targetFields, columns, source->RowData(f.FeatureKey())));
        } catch (const std::exception& e) {
            if (Quiet) {
                Failed << table;
            } else if (AskConfirmation(
                           QStringLiteral("Операция: Импорт ESRI Shape \"") + table +
                               QStringLiteral("\"\rОшибка: Копирование данных в основную талицу.\r"
                                              "Возможно, файл сконвектирован неправильно или "
                                              "несовпадение типов данных.\rПодробности: ") +
                               errorText(e) + QStringLiteral("\r\rПродолжить?"),
                           mbOKCancel) != mrOk) {
                return true;
            }
        }
        // The source has served its purpose and leaves the work map before the next one is opened;
        // the pointer must not be used after this. An exception is ignored because
        // ImportShapeExecute clears the whole work map after the merge.
        try {
            WorkMap->Datasets().Remove(source->Name());
            WorkMap->Layers().Remove(source->Name());
        } catch (const std::exception&) {
        }
    }
    // Committing explicitly lets a write failure be shown here and turned into false.
    try {
        batch.Commit();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Операция: Импорт ESRI Shape \"") + main +
                                                QStringLiteral("\"\rОшибка: Запись таблицы.\rПодробности: ") +
                                                errorText(e));
        return false;
    }
    return true;
}

} // namespace

// Runs in a fixed order: dialog, questions about existing targets, release of open tables,
// conversion, optional merge, cleanup, opening of the results. The steps through which the user
// can call off the whole command come before the first write, so leaving early there needs no
// cleanup of files.
void ImportShapeExecute(MainWindowContext& Main)
{
    // A reference to the shared parameters: the values read back after OK are what the dialog
    // offers next time, while a cancelled dialog leaves them unchanged.
    TDocumentParams& p = DocumentParams;
    if (!FormDialog)
        return;
    // The form is shared between commands, so fields of an earlier one must go before new ones are
    // added.
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Импорт ESRI Shape (*.shp)"));
    FormDialog->AddField(dfOpenFile, QStringLiteral("Исходные файлы"), QStringLiteral("B0"), p.ShpImportFiles,
                         true, true, 200);
    FormDialog->AddField(dfCheck, QStringLiteral("Все собрать в один файл"), QStringLiteral("B1"),
                         p.ShpImportMerge ? QStringLiteral("1") : QStringLiteral("0"), false, true, 200);
    FormDialog->AddField(dfCheck, QStringLiteral("Не предупреждать об ошибках"), QStringLiteral("B2"),
                         p.ShpImportQuiet ? QStringLiteral("1") : QStringLiteral("0"), false, true, 200);
    // With several files picked, field B0 holds their names joined by ";", which is how they are
    // split further down.
    FormDialog->OpenDialog1.MultiSelect = true;
    FormDialog->OpenDialog1.Filter = QStringLiteral("ESRI Shape (*.shp)|*.shp");
    FormDialog->SetValueCheck(0);
    FormDialog->AlignFields();
    if (FormDialog->ShowModal() != mrOk)
        return;
    FormDialog->GetFieldText(QStringLiteral("B0"), p.ShpImportFiles);
    p.ShpImportMerge = FormDialog->FieldChecked(QStringLiteral("B1"));
    p.ShpImportQuiet = FormDialog->FieldChecked(QStringLiteral("B2"));

    // The work map is emptied before the tables are rewritten and once more in the cleanup.
    ClearWorkMap();
    if (!driverPresent(ShapeImport, QStringLiteral("a.shp"), QStringLiteral("a.tab")))
        return;
    const QStringList sources = p.ShpImportFiles.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // The existing targets are asked about before anything is written.
    QStringList chosen;
    for (const QString& source : sources) {
        const QString target = targetOf(source, QStringLiteral(".tab"));
        if (QFileInfo(FindTableFile(target, QStringLiteral(".tab"))).isFile()) {
            const int answer = AskConfirmation(QStringLiteral("Файл существует: \"") + target +
                                                   QStringLiteral("\"\rПерезаписать его?"),
                                               mbYesNoCancel);
            if (answer == mrNo)
                continue;
            // Any answer but Yes or No counts as Cancel.
            if (answer != mrYes)
                return;
        }
        chosen << source;
    }
    // All targets are released in one call, so a refusal for one of them stops the command while
    // no file has been converted yet.
    QStringList targets;
    for (const QString& source : chosen)
        targets << targetOf(source, QStringLiteral(".tab"));
    if (!ReleaseTablesForRewrite(Main, targets))
        return;
    // Taken before the conversion: this is the window OpenToolTables receives at the end,
    // whichever one is active by then.
    MapWindowContext* window = Main.ActiveMapContext();
    QStringList converted, failed;
    bool summary = false;
    bool merged = false;
    {
        platform::WaitCursor cursor;
        bool stop = false;
        for (const QString& source : chosen) {
            const QString target = targetOf(source, QStringLiteral(".tab"));
            const int code = convertUnderMarker(Main, source, target);
            // 0 is success and -1 a conversion that is not implemented; other codes go through
            // shapeResultText. Quiet mode is tested before -1, so there even that code is only
            // listed and the loop goes on.
            if (code == 0) {
                converted << target;
            } else if (p.ShpImportQuiet) {
                failed << target;
            } else if (code == -1) {
                ShowWarning(QStringLiteral("Не реализовано."));
                stop = true;
            } else if (!shapeResultText(code).isEmpty()) {
                if (AskConfirmation(QStringLiteral("Операция: Импорт ESRI Shape \"") + target +
                                        QStringLiteral("\"\rОшибка: ") + shapeResultText(code) +
                                        QStringLiteral("\r\rПродолжить?"),
                                    mbOKCancel) != mrOk)
                    stop = true;
            }
            if (stop)
                break;
        }
        // After a stop, summary keeps its initial false, so neither the merge nor the result box
        // nor the opening of tables takes place; only the cleanup below still runs.
        if (!stop) {
            summary = true;
            // A single converted table has nothing to be merged with and is opened as it is.
            if (p.ShpImportMerge && converted.size() >= 2) {
                // Decides which table becomes the main one. Case is ignored, so of "b.tab" and
                // "A.tab" in one folder "A.tab" comes first; a plain comparison would also put
                // "B.tab" before "a.tab".
                std::sort(converted.begin(), converted.end(), [](const QString& a, const QString& b) {
                    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
                });
                merged = true;
                // The conversion has already closed this table's marker, and the merge writes the
                // table again, so it needs a second pair of messages.
                SendTableMessage(Main, WM_MAIN_WATCH_TABLES, 0, converted.first());
                // mergeImported handles the standard exceptions of its guarded steps itself.
                // Whatever else escapes must still close the marker before it travels on, or the
                // main table would stay marked.
                try {
                    summary = mergeImported(converted, p.ShpImportQuiet, failed);
                } catch (...) {
                    SendTableMessage(Main, WM_MAIN_WATCH_TABLES, 1, converted.first());
                    throw;
                }
                SendTableMessage(Main, WM_MAIN_WATCH_TABLES, 1, converted.first());
            }
        }
        // failed is filled in quiet mode alone; in the other mode failures are put to the user as
        // they occur and the list of names stays empty.
        if (summary) {
            QString text = QStringLiteral("Всего файлов обработано: ") + QString::number(sources.size()) +
                           QStringLiteral("\rИз них с ошибками: ") + QString::number(failed.size()) +
                           QStringLiteral("\r");
            for (const QString& f : failed)
                text += f + QStringLiteral("\r");
            ShowInfo(text);
        }
        // Cleanup on every way out: the merged tables and the failed ones go.
        ClearWorkMap();
        // Taking from the end spares the main table: from a, b and c, first c and then b are
        // deleted, and a is left to be opened. The work map has been cleared just before, so it no
        // longer holds these tables when their files go.
        if (p.ShpImportMerge)
            while (converted.size() > 1)
                DeleteTableFiles(converted.takeLast(), false);
        // A table that failed in the merge is in both lists, so its files may already be gone when
        // this loop reaches it.
        for (const QString& f : failed)
            DeleteTableFiles(f, false);
        Q_UNUSED(merged);
    }
    // Stands outside the block so that the wait cursor has ended. After a merge converted holds
    // just the main table, otherwise every table that was converted.
    if (summary)
        OpenToolTables(Main, converted, window);
}

// Converts one file to a target chosen in the dialog. Unlike the shapefile import it asks no
// question of its own about an existing target and has no merge.
void ImportMifExecute(MainWindowContext& Main)
{
    TDocumentParams& p = DocumentParams;
    if (!FormDialog)
        return;
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Импорт Mapinfo exchange format (*.mif)"));
    FormDialog->AddField(dfOpenFile, QStringLiteral("Исходный файл"), QStringLiteral("B0"), p.MifImportSource,
                         true, true, 200);
    FormDialog->AddField(dfSaveFile, QStringLiteral("Сохранить таблицу в"), QStringLiteral("B1"),
                         p.MifImportTarget, true, true, 200);
    FormDialog->OpenDialog1.Filter = QStringLiteral("Mapinfo exchange format (*.mif)|*.mif");
    FormDialog->SaveDialog1.Filter = QStringLiteral("Таблицы Mapinfo (*.tab)|*.tab");
    FormDialog->SaveDialog1.DefaultExt = QStringLiteral("tab");
    // Fields are addressed by the order in which they were added: 0 is the source, 1 the target.
    FormDialog->SetValueCheck(0);
    FormDialog->SetValueCheck(1);
    FormDialog->LinkSaveField(0, 1);
    FormDialog->AlignFields();
    if (FormDialog->ShowModal() != mrOk)
        return;
    FormDialog->GetFieldText(QStringLiteral("B0"), p.MifImportSource);
    FormDialog->GetFieldText(QStringLiteral("B1"), p.MifImportTarget);

    ClearWorkMap();
    if (!driverPresent(MifImport, QStringLiteral("a.mif"), QStringLiteral("a.tab")))
        return;
    // The release, both marker messages and the opening all use this one absolute name, so a
    // relative entry cannot make them refer to different files.
    const QString target = QFileInfo(p.MifImportTarget).absoluteFilePath();
    if (!ReleaseTablesForRewrite(Main, {target}))
        return;
    MapWindowContext* window = Main.ActiveMapContext();
    int code = 0;
    {
        // The block ends the wait cursor before a message box or a table window appears.
        platform::WaitCursor cursor;
        code = convertUnderMarker(Main, p.MifImportSource, target);
    }
    if (code == 0) {
        // Sent only after success, when the marker is already closed, and before the new table is
        // opened.
        SendTableMessage(Main, WM_TABLE_FILE_REWRITTEN, 0, target);
        OpenToolTables(Main, {target}, window);
    } else if (code == -1) {
        ShowWarning(QStringLiteral("Не реализовано."));
    } else {
        ShowError(QStringLiteral("Ошибка"), OperationErrorText(MifImport, mifResultText(code)));
    }
}

namespace {

// Shared body of both exports; Shape selects the texts, the extension and the table of result
// codes. Cancelling either dialog leaves without writing anything.
void exportTable(MapWindowContext& Window, bool Shape)
{
    const QString operation =
        Shape ? QStringLiteral("Экспорт ESRI Shape") : QStringLiteral("Экспорт Mapinfo exchange format");
    TFormGetTables pick(Window.DialogParent());
    pick.SetMultiSelect(false);
    pick.ListBoxFiles->addItems(ListMapLayers(&Window.Map(), Window.LayerRecords(), lfTabFile));
    if (engine::RunDialog(pick) != QDialog::Accepted || pick.SelectedNames().isEmpty())
        return;
    TMapXLayer* layer = FindLayerByName(Window.LayerRecords(), pick.SelectedNames().first());
    // The picked name is looked up again among the layer records, so a layer that cannot be found
    // ends the command quietly.
    if (!layer)
        return;
    // The data come from the layer's work file when it has one, while the proposed name below is
    // built from FileName, so the user sees the table's own name and folder.
    const QString source = layer->WorkFile.isEmpty() ? layer->FileName : layer->WorkFile;
    const QString ext = Shape ? QStringLiteral("shp") : QStringLiteral("mif");
    QFileDialog dialog(Window.DialogParent());
    dialog.setObjectName(QStringLiteral("SaveDialogExport"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(ext);
    dialog.setNameFilter(Shape ? QStringLiteral("Файлы ESRI Shape (*.shp)")
                               : QStringLiteral("Файлы Mapinfo exchange format (*.mif)"));
    // For "/plans/plots.tab" the dialog proposes "/plans/plots.shp" or "/plans/plots.mif".
    dialog.selectFile(targetOf(layer->FileName, QLatin1Char('.') + ext));
    if (engine::RunDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
    // Only a name without any suffix is completed; one typed with a different suffix is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + ext;
    if (!driverPresent(operation, QStringLiteral("a.tab"), QStringLiteral("a.") + ext))
        return;
    // May be null. The conversion then still runs, just without messages to the main window, which
    // is why each send below is guarded; convertUnderMarker needs a main window and cannot be used
    // here.
    MainWindowContext* main = Window.MainContext();
    int code = 0;
    QString detail;
    {
        platform::WaitCursor cursor;
        if (main)
            SendTableMessage(*main, WM_MAIN_WATCH_TABLES, 0, path);
        try {
            code = engine::ConvertVectorFile(source, path, &detail);
        } catch (const std::exception&) {
            // The general code differs between the formats, and the wrong one would be looked up
            // in the other format's table.
            code = Shape ? engine::vcShapeGeneral : engine::vcMifGeneral;
        }
        // The rewritten message goes out while the marker is still open; the closing message
        // follows on success and failure alike.
        if (code == 0 && main)
            SendTableMessage(*main, WM_TABLE_FILE_REWRITTEN, 0, path);
        if (main)
            SendTableMessage(*main, WM_MAIN_WATCH_TABLES, 1, path);
    }
    // The result is shown only after the block above has ended the wait cursor.
    if (code == 0)
        ShowInfo(QStringLiteral("Файл \"") + path + QStringLiteral("\" успешно создан."));
    else if (code == -1)
        ShowWarning(QStringLiteral("Не реализовано."));
    else
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(operation, Shape ? shapeResultText(code) : mifResultText(code)));
}

} // namespace

void ExportShape(MapWindowContext& Window)
{
    exportTable(Window, true);
}

void ExportMif(MapWindowContext& Window)
{
    exportTable(Window, false);
}
