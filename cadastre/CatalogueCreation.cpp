/*
 * Creates sets of empty tables so that a folder ends up with either the old set or the new one,
 * and runs the command that makes a catalogue this way. CreateTableSet builds the tables in a
 * staging folder, moves them into place with one commit and then tells the main window.
 * CreateCatalogueTables feeds it the catalogue's tables and refreshes the layers that show the
 * main one. The command adds the dialog, the overwrite question and the opening of the result.
 * Failures are shown where they occur, so callers of the two creation functions just stop on
 * false.
 */
#include "cadastre/CatalogueCreation.h"

#include "app/commands/WindowMessages.h"
#include "app/mainwindow/MainWindowContext.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/MapWindowHost.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueSchema.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "core/tables/TableKinds.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/coords/CoordSys.h"
#include "engine/storage/TableReplacement.h"
#include "platform/WaitCursor.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>

// Called with the table's index in CatalogueTables after that table is staged and before anything
// is committed. Null means no call.
void (*CatalogueTableStagedHook)(int Index) = nullptr;

namespace {

const QString CreateOperation = QStringLiteral("Создание каталога, создание таблицы");

} // namespace

// Gives one spelling for paths to the same file, so that they can be compared as text. Qt returns
// an empty canonical path for a file that does not exist, hence the absolute path as a fallback;
// links and ".." are resolved in the canonical form.
QString CanonicalOrAbsolute(const QString& Path)
{
    const QFileInfo fi(Path);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

namespace {

// Sends Msg about Table to the main window.
void Announce(QWidget* Main, unsigned Msg, const QString& Table, int Stage)
{
    if (!Main)
        return;
    // The table's name travels in this shared variable, not in the message, so it has to be set
    // immediately before the send. Without a main window nothing is sent and the variable stays
    // untouched.
    MessageTextArg = Table;
    SendWindowMessage(Main, Msg, 0, Stage);
}

// Resumes the watch of every table announced, whatever way the creation ends.
class Announcements {
public:
    explicit Announcements(QWidget* Main) : Main_(Main) {}
    ~Announcements() { ReleaseAll(); }
    void ReleaseAll()
    {
        for (const QString& table : std::as_const(Tables_))
            Announce(Main_, WM_MAIN_WATCH_TABLES, table, 1);
        // Emptied so that the destructor, which also calls this, does not announce the same tables
        // a second time.
        Tables_.clear();
    }
    // A copy would hold the same names and resume their watch again from its own destructor.
    Announcements(const Announcements&) = delete;
    Announcements& operator=(const Announcements&) = delete;
    void Begin(const QString& Table)
    {
        // Noted before the announcement, so the watch is resumed even if sending throws.
        Tables_ << Table;
        Announce(Main_, WM_MAIN_WATCH_TABLES, Table, 0);
    }

private:
    QWidget* Main_;
    QStringList Tables_;
};

// The files of the table Title in Folder that a replacement moves (lock files of other programs
// stay where they are).
QStringList MovedFiles(const QString& Folder, const QString& Title)
{
    QStringList files = TableSetFiles(Folder + QLatin1Char('/') + Title + QStringLiteral(".tab"));
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QString& f) {
                                   // The suffix is the part after the last dot, so
                                   // "cadastre.tab.lock" and "cadastre.LOCK" are both left out.
                                   return QFileInfo(f).suffix().startsWith(QStringLiteral("lock"),
                                                                           Qt::CaseInsensitive);
                               }),
                files.end());
    return files;
}

QString CannotWrite(const QString& Path)
{
    return QStringLiteral("Не удается записать файл \"%1\"").arg(Path);
}

// The message of a replacement that failed, in the words of a rename that failed.
QString ReplacementFailure(const engine::TableReplacement& Stage)
{
    const auto notRenamed = [](const QString& From, const QString& To) {
        return QStringLiteral("Файл \"") + From + QStringLiteral("\" не переименован в \"") + To +
               QLatin1Char('"');
    };
    // The failed path is the one in the target folder; its counterpart has the same file name in
    // the staging folder, or under ".old/" there for a table being moved away. The two cases
    // therefore name source and destination in opposite order.
    const QString name = QFileInfo(Stage.FailedPath()).fileName();
    switch (Stage.FailedStep()) {
    case engine::TableReplacement::Failure::NewFile:
        return notRenamed(Stage.FilePath(name), Stage.FailedPath());
    case engine::TableReplacement::Failure::OldFile:
        return notRenamed(Stage.FailedPath(), Stage.FilePath(QStringLiteral(".old/") + name));
    default:
        return CannotWrite(Stage.FailedPath());
    }
}

// The in-place cadastre layers of the program's windows on Table show its new state.
void RereadCounterLayers(const QString& Table)
{
    const QString wanted = CanonicalOrAbsolute(Table);
    for (MapWindowContext* window : AllMapContexts()) {
        for (TMapXLayer* record : window->LayerRecords()) {
            // A record with a WorkFile is passed over, since its layer is not the in-place one.
            if (!record || !record->Layer || !record->WorkFile.isEmpty())
                continue;
            if (CanonicalOrAbsolute(record->Layer->FileSpec()) == wanted)
                RefreshLayer(*record->Layer, false);
        }
    }
}

// The existing table of the catalogue in Folder to name in the overwrite question: cadastre.tab,
// else the first of the nine that exists; empty when there is none.
QString ExistingCatalogueTable(const QString& Folder)
{
    for (const TCatalogueTable& table : CatalogueTables()) {
        const QString file = FindTableFile(table.FilePath(Folder), QStringLiteral(".tab"));
        if (FileExistsQuiet(file))
            return file;
    }
    return {};
}

} // namespace

bool CreateTableSet(QWidget* Main, const QString& Folder, const mxProjection& Projection,
                    const QList<TNewTableSpec>& Tables, const QString& Operation,
                    const std::function<void(int)>& Staged)
{
    LastMessage.clear();
    // Declared before the staging object and so destroyed after it: on each early return the
    // staging is gone before the watch resumes.
    Announcements announcements(Main);
    const auto filePath = [](const QString& Dir, const TNewTableSpec& Table) {
        return Dir + QLatin1Char('/') + Table.Name + QStringLiteral(".tab");
    };
    // One replacement of all the tables: its journal names each, so that after a kill or a power
    // loss the next open of any of them leaves every table old or every table new.
    QStringList targets;
    for (const TNewTableSpec& table : Tables)
        targets << filePath(Folder, table);
    engine::TableReplacement staging(targets);
    if (!staging.Valid()) {
        ShowOperationError(Operation,
                           staging.StagingError().isEmpty() ? CannotWrite(Folder) : staging.StagingError());
        return false;
    }
    for (int i = 0; i < Tables.size(); ++i) {
        const TNewTableSpec& table = Tables[i];
        // Names the final path although the file is written in the staging folder, because the
        // final path is the one the windows watch.
        announcements.Begin(filePath(Folder, table));
        try {
            if (!CreateTabFile(filePath(staging.Folder(), table), Projection, table.Fields, false)) {
                // CreateTabFile reports failure through LastMessage, which was cleared at the
                // start so that no older text shows here.
                ShowError(QString(), LastMessage);
                return false;
            }
            // Inside the try, so an exception from the callback ends the creation like a failed
            // table, with nothing committed.
            if (Staged)
                Staged(i);
        } catch (const std::exception& e) {
            LastMessage = QString::fromUtf8(e.what());
            ShowOperationError(Operation, LastMessage);
            return false;
        }
    }

    // Listed after the last table is staged, when the new files are complete. The old list is read
    // from the folder itself, so an old file with no new counterpart is moved away too and does
    // not stay beside a table it no longer fits.
    QStringList made, old;
    for (const TNewTableSpec& table : Tables) {
        made << MovedFiles(staging.Folder(), table.Name);
        old << MovedFiles(Folder, table.Name);
    }
    if (!staging.Commit(made, old)) {
        LastMessage = ReplacementFailure(staging);
        ShowOperationError(Operation, LastMessage);
        return false;
    }
    // The windows take the new tables once the markers are gone (a marker means a write in progress).
    announcements.ReleaseAll();
    for (const TNewTableSpec& table : Tables)
        Announce(Main, WM_TABLE_FILE_REWRITTEN, filePath(Folder, table), 0);
    return true;
}

bool CreateCatalogueTables(QWidget* Main, const QString& Folder, const mxProjection& Projection)
{
    QList<TNewTableSpec> tables;
    for (const TCatalogueTable& table : CatalogueTables())
        tables.append({table.Name, CatalogueFields(table)});
    // The hook is tested at each call, so one set after start-up still takes effect.
    if (!CreateTableSet(Main, Folder, Projection, tables, CreateOperation, [](int Index) {
            if (CatalogueTableStagedHook)
                CatalogueTableStagedHook(Index);
        }))
        return false;
    // The first catalogue table is the one whose open layers are refreshed, and this waits for the
    // commit so that they read the new file.
    RereadCounterLayers(CatalogueTables().first().FilePath(Folder));
    return true;
}

void ACT_CAD_CATALOG_CREATEExecute(MainWindowContext& Main)
{
    if (!FormDialog)
        return;
    // Null when no map window is active or the active context is not a MapWindowHost; the tables
    // are then opened without a target window.
    MapWindowHost* target = dynamic_cast<MapWindowHost*>(Main.ActiveMapContext());
    // The dialog works on this local. CadastreParams takes it back after OK, so Cancel keeps the
    // remembered projection.
    mxProjection projection = CadastreParams.CatalogueProjection;
    FormDialog->Clear();
    FormDialog->SetCaption(QStringLiteral("Создание кадастрового каталога"));
    FormDialog->AddField(dfSaveFile, QStringLiteral("Сохранить каталог в"), QStringLiteral("B0"),
                         CadastreParams.CatalogueTableName, true, true, 200);
    FormDialog->SaveDialog1.Filter = QStringLiteral("Таблицы Mapinfo (cadastre.tab)|cadastre.tab");
    FormDialog->SaveDialog1.FilterIndex = 1;
    FormDialog->SaveDialog1.DefaultExt = QStringLiteral("tab");
    FormDialog->SetValueCheck(0);
    FormDialog->AddField(dfProjection, QStringLiteral("Проекция"), QStringLiteral("B1"), projection, true,
                         true, 200);
    FormDialog->AlignFields();
    if (FormDialog->ShowModal() != mrOk)
        return;
    QString chosen;
    FormDialog->GetFieldText(QStringLiteral("B0"), chosen);
    CadastreParams.CatalogueTableName = chosen;
    CadastreParams.CatalogueProjection = projection;
    // Only the folder counts: the tables have names of their own.
    const QString folder = RemoveTrailingBackslash(
        QFileInfo(QString(chosen).replace(QLatin1Char('\\'), QLatin1Char('/'))).absolutePath());

    // Converted just to test the projection: the result is not used, but a projection that cannot
    // be converted stops the command before a file is touched.
    engine::CoordSys coordSys;
    if (!ProjectionToCoordSys(projection, coordSys))
        return;

    const QString existing = ExistingCatalogueTable(folder);
    // The save dialog is taken to have asked already when the chosen file exists and is the very
    // table found. If cadastre.tab was chosen but is absent while another catalogue table exists,
    // the question is still put here, naming that other table.
    const bool dialogAsked =
        FileExistsQuiet(chosen) && CanonicalOrAbsolute(chosen) == CanonicalOrAbsolute(existing);
    if (!existing.isEmpty() && !dialogAsked &&
        AskConfirmation(QStringLiteral("Файл: \"%1\" существует. Перезаписать?").arg(existing),
                        mbYes | mbCancel) != mrYes)
        return;

    // Set after the last question, so the dialogs above keep the normal cursor; it lasts to the
    // end of the command.
    platform::WaitCursor cursor;
    if (!CreateCatalogueTables(Main.DialogParent(), folder, projection))
        return;
    const QString cadastre = CatalogueTables().first().FilePath(folder);
    Main.OpenFiles({cadastre}, target, 0, false);
    // A map window that was already in use keeps its view; zooming is for the window opened for
    // the new catalogue.
    if (target)
        return;
    // The active window is checked for the new table first, since opening may have failed and left
    // no window or a different one active.
    if (MapWindowContext* opened = Main.ActiveMapContext();
        opened && FindLayerByFile(opened->LayerRecords(), cadastre))
        opened->ZoomToScale(5);
}
