// "Создать таблицу" and "Собрать таблицы".
//
// Decisions:
// - the merge matches fields by name (without regard to case), not by position: a target field a
//   source lacks gets its blank value in every added record;
// - a record whose object or values cannot be read is skipped when the user goes on;
// - each record is added whole; the target's files are brought up to date once, at the end or on
//   "Стоп" with the records added so far; the wait marker stays beside the target while it is written.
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
#include "documents/TFormCreateTable.h"
#include "documents/TableToolSupport.h"
#include "engine/Dataset.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/RowValues.h"
#include "engine/view/EngineDialog.h"
#include "platform/WaitCursor.h"

#include <QFileInfo>
#include <QListWidget>
#include <QRadioButton>

namespace {

// The cast picks text() for engine errors; other exceptions give what(), read as UTF-8. The
// handlers here catch std::exception, so one helper serves both kinds.
QString errorText(const std::exception& e)
{
    if (const auto* m = dynamic_cast<const engine::MapEngineError*>(&e))
        return m->text();
    return QString::fromUtf8(e.what());
}

} // namespace

void NewTableExecute(MainWindowContext& Main)
{
    MapWindowContext* target = Main.ActiveMapContext();
    TFormCreateTable form(Main.DialogParent());
    if (target)
        form.ListBoxFiles->addItems(
            ListMapLayers(&target->Map(), target->LayerRecords(), lfNoCosmetic | lfWithData));
    if (engine::RunDialog(form) != QDialog::Accepted)
        return;
    // Stays nullptr when the second radio button is off, no map window is active or no list row is
    // current; the table then gets the default projection and the single starter field.
    TMapXLayer* source = nullptr;
    if (form.RadioButton2->isChecked() && target && form.ListBoxFiles->currentItem())
        source = FindLayerByName(target->LayerRecords(), form.ListBoxFiles->currentItem()->text());
    // A layer record can exist without an engine layer behind it; it has no coordinate system or
    // columns to copy, so it counts as no source.
    if (source && !source->Layer)
        source = nullptr;
    QString path = Main.NewTableName();
    if (!ExecSaveTableDialog(Main.DialogParent(), path))
        return;
    // Stored before anything is made, so the name is offered next time even when the creation
    // below is refused or fails.
    Main.NewTableName() = path;
    ClearWorkMap();
    engine::CoordSys coordSys;
    if (source)
        coordSys = source->Layer->CoordSys();
    else if (!ProjectionToCoordSys(DefaultProjection, coordSys))
        return;
    // Fields and coordinate system are both taken from the source before ReleaseTablesForRewrite,
    // which can close the very table they come from. Source must not be used for reading after
    // that call.
    engine::Fields fields;
    if (source) {
        fields = engine::Fields(source->Layer->Columns());
    } else {
        fields.AddStringField(QStringLiteral("nnn"), 50);
    }
    if (!ReleaseTablesForRewrite(Main, {path}))
        return;
    if (!CreateToolTable(Main, path, coordSys, fields, source != nullptr, QStringLiteral("Создание таблицы")))
        return;
    // OpenToolTables gives nullptr when the new table is not in the active window. The zoom is
    // applied only when the table is the window's sole data layer, so a map that already shows
    // data keeps its view.
    if (MapWindowContext* w = OpenToolTables(Main, {path}, target); w && w->CountDataLayers() == 1)
        w->ZoomToScale(5);
}

namespace {

// Skip means go on with the next record or file, Stop means end the whole run; mergeFile turns
// Stop into false.
enum class MergeAnswer { Skip, Stop };

// One merge run: the sources, the questions' ask-no-more flag and the count of added tables.
class TableMerge {
public:
    TableMerge(MainWindowContext& Main, QStringList Sources, QString Target, bool Clear)
        : Main_(Main), Sources_(std::move(Sources)), Target_(std::move(Target)), Clear_(Clear)
    {
    }
    // False when the run ended before its summary.
    bool Run();
    int Added() const { return Added_; }

private:
    MergeAnswer ask(const QString& Text);
    MergeAnswer fileQuestion(const QString& What, const QString& Source, const QString& Details);
    // False when the run is to end (Stop, or Cancel at a question).
    bool mergeFile(engine::Layer& Target, int Index);

    MainWindowContext& Main_;
    QStringList Sources_;
    QString Target_;
    bool Clear_;
    // Set by "yes to all" and never cleared within the object. Each merge command makes a new
    // TableMerge, so the questions come back on the next run.
    bool NoMoreQuestions_ = false;
    // Counts whole source tables, not records, and includes a first source that was copied to make
    // the target.
    int Added_ = 0;
};

// Record errors and file errors both come through here, so one "yes to all" silences both kinds
// for the rest of the run, and later failures are skipped without a message.
MergeAnswer TableMerge::ask(const QString& Text)
{
    if (NoMoreQuestions_)
        return MergeAnswer::Skip;
    switch (AskConfirmation(Text, mbYes | mbCancel | mbYesToAll)) {
    case mrYesToAll:
        NoMoreQuestions_ = true;
        return MergeAnswer::Skip;
    case mrYes:
        return MergeAnswer::Skip;
    // Cancel and any other result that is not a yes end the run.
    default:
        return MergeAnswer::Stop;
    }
}

MergeAnswer TableMerge::fileQuestion(const QString& What, const QString& Source, const QString& Details)
{
    return ask(QStringLiteral("Операция: Собрать таблицы\rОшибка: ") + What + QStringLiteral(" \"") + Source +
               QStringLiteral("\".\rПодробности: ") + Details +
               QStringLiteral("\r\rПродолжить (другой файл)?"));
}

bool TableMerge::mergeFile(engine::Layer& Target, int Index)
{
    const QString source = Sources_[Index];
    // The destructor ends the progress display on every way out: a normal finish, the early
    // returns and an exception.
    struct EndProgress {
        MainWindowContext& Main;
        ~EndProgress() { Main.EndProgress(); }
    } end{Main_};
    engine::Layer* src = nullptr;
    try {
        src = &OpenInWorkMap(source);
    } catch (const std::exception& e) {
        return fileQuestion(QStringLiteral("Открыть файл для копирования"), source, errorText(e)) ==
               MergeAnswer::Skip;
    }
    try {
        const engine::Fields targetFields(Target.Columns());
        // Worked out once per source, since the matching depends on the columns and not on the
        // record. Sources may therefore differ in column order or lack fields.
        const QList<int> fromColumn = ColumnsByName(targetFields, src->Columns());
        const engine::Features records = src->AllFeatures();
        Main_.BeginProgress(records.Count(), false,
                            QStringLiteral("Копирование ") + QFileInfo(source).fileName() +
                                QStringLiteral(" (") + QString::number(Index + 1) + QStringLiteral(" из ") +
                                QString::number(Sources_.size()) + QStringLiteral(") ..."));
        // Features are numbered from 1, so the loop runs up to and including Count(); the same
        // number appears in the error text as the record number.
        for (int i = 1; i <= records.Count(); ++i) {
            // A false step ends the run, not just this file. The records already added stay in the
            // target's batch and Run commits them, but this source is not counted.
            if (!Main_.StepProgress())
                return false;
            // This inner try keeps a bad record from ending the file: reading the object, reading
            // its values and adding it are one unit, and after Skip the loop takes the next
            // record.
            try {
                const engine::Feature f = records.Item(i);
                const QList<QVariant> values = src->RowData(f.FeatureKey());
                Target.AddFeature(f, ValuesByName(targetFields, fromColumn, values));
            } catch (const std::exception& e) {
                if (ask(QStringLiteral("Операция: Собрать таблицы\rОшибка: Копирование данных из \"") +
                        source + QStringLiteral("\".\rЗапись # ") + QString::number(i) +
                        QStringLiteral(".\rПодробности: ") + errorText(e) +
                        QStringLiteral("\r\rПродолжить (другая запись)?")) == MergeAnswer::Stop)
                    return false;
            }
        }
    } catch (const std::exception& e) {
        // Reached when the failure lies outside a single record, such as reading the columns or
        // the feature list. Skip returns true, so the run goes on to the next source without
        // counting this one.
        return fileQuestion(QStringLiteral("Копирование данных из"), source, errorText(e)) ==
               MergeAnswer::Skip;
    }
    // Reached once the loop has gone through the last record, so a source with some skipped
    // records still counts as added.
    ++Added_;
    return true;
}

bool TableMerge::Run()
{
    int first = 0;
    // Must be read before the copy below, which creates the file. The clearing step relies on it:
    // a target just made from the first source must not be emptied.
    const bool existed = QFileInfo(Target_).isFile();
    if (!existed) {
        // A missing target starts as a copy of the first source and takes its structure. Sources_
        // must not be empty here; the caller checks that. With three sources, number 0 is copied,
        // the loop merges 1 and 2, and Added_ ends at 3 if both succeed.
        CopyTableFiles(Sources_.first(), Target_, false, false, false);
        Added_ = 1;
        first = 1;
    }
    engine::Layer* target = nullptr;
    try {
        target = &OpenInWorkMap(Target_);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  QStringLiteral("Операция: Собрать таблицы\rОшибка: Открыть файл для редактирования \"") +
                      Target_ + QStringLiteral("\".\rПодробности: ") + errorText(e));
        return false;
    }
    // Clearing is finished, Pack included, before the write batch is opened, so the batch holds
    // only added records. A failure here ends the run before any source is read.
    if (Clear_ && existed) {
        try {
            for (const engine::Feature& f : target->AllFeatures())
                target->DeleteFeature(f);
            target->Pack(21);
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Ошибка"),
                      QStringLiteral("Операция: Собрать таблицы\rОшибка: Очищение таблицы \"") + Target_ +
                          QStringLiteral("\".\rПодробности: ") + errorText(e));
            return false;
        }
    }
    // The target's files are brought up to date once, at the end or when the run stops, not after
    // every record.
    engine::LayerWriteBatch batch(*target);
    // Used at the normal end and after a stop. It reports its own error, so callers need only the
    // result.
    const auto commit = [&] {
        try {
            batch.Commit();
            return true;
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Ошибка"),
                      QStringLiteral("Операция: Собрать таблицы\rОшибка: Запись таблицы \"") + Target_ +
                          QStringLiteral("\".\rПодробности: ") + errorText(e));
            return false;
        }
    };
    for (int i = first; i < Sources_.size(); ++i) {
        // The commit keeps what was added before the stop. Its result is not needed, because false
        // already tells the caller to leave out the summary.
        if (!mergeFile(*target, i)) {
            commit();
            return false;
        }
        // The source leaves the work map: it holds the target and the current source only.
        try {
            // A source opens at position 1 and pushes the target to 2, so item 1 is the source
            // while the count is above 1. If the source failed to open, the target is alone and
            // the check keeps it. The dataset goes first because its name is read from the layer.
            if (WorkMap && WorkMap->Layers().Count() > 1) {
                WorkMap->Datasets().Remove(WorkMap->Layers().Item(1).Name());
                WorkMap->Layers().Remove(1);
            }
        } catch (const std::exception&) {
        }
    }
    // True means the target was written, not that every source was added; skipped files show only
    // in Added().
    return commit();
}

} // namespace

void MergeTablesExecute(MainWindowContext& Main)
{
    TDocumentParams& p = DocumentParams;
    if (!FormDialog)
        return;
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Собрать таблицы"));
    FormDialog->AddField(dfOpenFile, QStringLiteral("Исходные однотипные файлы"), QStringLiteral("B0"),
                         p.MergeSourceFiles, true, true, 200);
    FormDialog->AddField(dfSaveFile, QStringLiteral("Собрать все в файле"), QStringLiteral("B1"),
                         p.MergeTargetFile, true, true, 200);
    FormDialog->AddField(dfEdit, QStringLiteral("Файл имеет текст (фильтр)"), QStringLiteral("B2"),
                         p.MergeNameFilter, false, true, 100);
    FormDialog->AddField(dfCheck, QStringLiteral("Очистить, чтобы пустая была"), QStringLiteral("B3"),
                         p.MergeClearTarget ? QStringLiteral("1") : QStringLiteral("0"), false, true, 100);
    // Several files can be picked at once; they come back as one text separated by semicolons,
    // which is split further down.
    FormDialog->OpenDialog1.MultiSelect = true;
    FormDialog->OpenDialog1.Filter = QStringLiteral("Таблицы Mapinfo (*.tab)|*.tab");
    FormDialog->SaveDialog1.Filter = QStringLiteral("Таблицы Mapinfo (*.tab)|*.tab");
    FormDialog->SaveDialog1.DefaultExt = QStringLiteral("tab");
    FormDialog->SetValueCheck(0);
    FormDialog->SetValueCheck(1);
    FormDialog->AlignFields();
    if (FormDialog->ShowModal() != mrOk)
        return;
    // The answers go into the shared DocumentParams, which also fill the fields above, so the next
    // opening of the dialog starts from them.
    FormDialog->GetFieldText(QStringLiteral("B0"), p.MergeSourceFiles);
    FormDialog->GetFieldText(QStringLiteral("B1"), p.MergeTargetFile);
    FormDialog->GetFieldText(QStringLiteral("B2"), p.MergeNameFilter);
    p.MergeClearTarget = FormDialog->FieldChecked(QStringLiteral("B3"));

    ClearWorkMap();
    const QString target = QFileInfo(p.MergeTargetFile).absoluteFilePath();
    QStringList sources;
    // Empty parts are dropped. The filter looks at the file name without its folder and respects
    // case: "road" keeps "a/road1.tab" but drops "a/Road2.tab" and "road/x.tab". An empty filter
    // keeps all files.
    for (const QString& s : p.MergeSourceFiles.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (p.MergeNameFilter.isEmpty() ||
            QFileInfo(s).fileName().contains(p.MergeNameFilter, Qt::CaseSensitive))
            sources << QFileInfo(s).absoluteFilePath();
    // The sources are released along with the target, so unsaved edits in them get the closing
    // question before their files are read.
    QStringList release = sources;
    release << target;
    if (!ReleaseTablesForRewrite(Main, release))
        return;
    if (sources.isEmpty()) {
        ShowWarning(
            QStringLiteral("Нет подходящих файлов для обработки. Возможно, но фильтру ничего не найдено."));
        return;
    }
    MapWindowContext* window = Main.ActiveMapContext();
    bool summary = false;
    int added = 0;
    {
        platform::WaitCursor cursor;
        SendTableMessage(Main, WM_MAIN_WATCH_TABLES, 0, target);
        TableMerge merge(Main, sources, target, p.MergeClearTarget);
        // The watch was turned off for the target above. This handler turns it back on and empties
        // the work map before passing the exception on.
        try {
            summary = merge.Run();
        } catch (...) {
            ClearWorkMap();
            SendTableMessage(Main, WM_MAIN_WATCH_TABLES, 1, target);
            throw;
        }
        added = merge.Added();
        ClearWorkMap();
        SendTableMessage(Main, WM_TABLE_FILE_REWRITTEN, 0, target);
        SendTableMessage(Main, WM_MAIN_WATCH_TABLES, 1, target);
    }
    if (!summary)
        return;
    // The total is the number of files left after the filter. With five chosen, four matching and
    // one skipped, it shows 4 and 3.
    ShowInfo(QStringLiteral("Всего файлов: ") + QString::number(sources.size()) +
             QStringLiteral("\rУспешно добавлено: ") + QString::number(added));
    OpenToolTables(Main, {target}, window);
}
