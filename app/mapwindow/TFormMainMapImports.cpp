// Documents that reach a map window as a table made for them: survey pickets (".csv", ".txt") get a
// point table beside the source that the picket construction fills; cadastral XML and JSON files an
// import table in the run's cache folder that the exchange importers fill. Query layers named by
// workspaces are made here too.
#include "app/commands/WindowMessages.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/coords/Projections.h"
#include "core/gui/TFormDialog.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/ExchangeExtents.h"
#include "core/tables/ExchangeImportTable.h"
#include "core/tables/TableFiles.h"
#include "engine/Datasets.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The plan system in metres that holds the file's coordinates on a round grid.
mxProjection PlanProjectionOf(const QString& File)
{
    // The parameter text comes first and CoordSys is parsed from it, so both members of the result
    // describe the same system.
    mxProjection p;
    PlanCoordSysOfExchangeFile(File, p.Params);
    ParseProjectionParams(p.Params, p.CoordSys);
    return p;
}

// Throws instead of returning false. Inside openImportList the exception stops the whole list with
// a message; callers of the single-file openers have to catch it themselves.
void RequireFile(const QString& FileName)
{
    if (!QFileInfo(FileName).isFile())
        throw engine::MapEngineError(QStringLiteral("Файл не найден: \"") + FileName + QLatin1Char('"'));
}

// Only StoredName is decoded, so Path has to be a plain path already. Both are made absolute and
// compared without regard to case, so a relative and a full spelling of one file match.
bool SameTableFile(const QString& StoredName, const QString& Path)
{
    return QFileInfo(DecodeFileName(StoredName))
               .absoluteFilePath()
               .compare(QFileInfo(Path).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

void AddSelectableDataset(engine::Map& Map, TMapXLayer& Record)
{
    if (!Record.Layer)
        return;
    // A dataset that cannot be added is tolerated: the layer stays on the map without one, and the
    // import goes on.
    try {
        Record.Layer->SetSelectable(true);
        Map.Datasets().Add(6, *Record.Layer, Record.Name);
    } catch (const std::exception&) {
    }
}

} // namespace

// ---- Replacing a table that windows may show ----

bool TFormMainMap::ReleaseTableForRewrite(const QString& Path)
{
    // Comes before anything is closed: when this step answers false, no window has lost the table
    // and the caller must not write the files.
    if (!CloseUnsavedTable(QFileInfo(Path).absoluteFilePath()))
        return false;
    // Closed everywhere (edits were saved or given up above), so that the files can be replaced.
    QStringList shownAs;
    // This window is put in front of its siblings because it may show the table too.
    QList<TFormMainMap*> windows = SiblingWindows();
    windows.prepend(this);
    // Collects the names exactly as the records store them, not Path. Two windows may hold one
    // file under different spellings; each spelling goes into the list once.
    for (const TFormMainMap* w : windows)
        for (const TMapXLayer* rec : w->FLayers)
            if (rec && SameTableFile(rec->FileName, Path) && !shownAs.contains(rec->FileName))
                shownAs << rec->FileName;
    if (!shownAs.isEmpty()) {
        // The names travel in the shared MessageTextArg, joined with semicolons, so it has to be
        // set right before the message is sent.
        MessageTextArg = shownAs.join(QLatin1Char(';'));
        SendToMain(WM_CLOSE_TABLE_FILES, 0);
    }
    return true;
}

// ---- Survey pickets ----

bool TFormMainMap::OpenPicketsCsv(const QStringList& Files)
{
    return openPicketList(Files, TPicketFileKind::Csv);
}

bool TFormMainMap::OpenPicketsTxt(const QStringList& Files)
{
    return openPicketList(Files, TPicketFileKind::Txt);
}

// The run is local and dropped on return: this entry makes and opens the empty table but does not
// start ImportPickets. Only the list openers do that.
bool TFormMainMap::OpenPicketsCsvFile(const QString& FileName, TMapXLayer*& Layer)
{
    TPicketImportRun run;
    return openPicketsFile(FileName, TPicketFileKind::Csv, Layer, run);
}

bool TFormMainMap::OpenPicketsTxtFile(const QString& FileName, TMapXLayer*& Layer)
{
    TPicketImportRun run;
    return openPicketsFile(FileName, TPicketFileKind::Txt, Layer, run);
}

bool TFormMainMap::openPicketList(const QStringList& Files, TPicketFileKind Kind)
{
    // The import takes the table made last: a list is one survey split into files of one kind.
    TPicketImportRun run;
    // One run serves the whole list, and each file overwrites its fields. ImportPickets therefore
    // starts once, after the last file, and only if the list was opened.
    const bool opened =
        openImportList(Files, QStringLiteral("Открыть пикеты"), [&](const QString& File, TMapXLayer*& Layer) {
            openPicketsFile(File, Kind, Layer, run);
        });
    if (opened && !run.SourceFile.isEmpty())
        ImportPickets(run);
    return opened;
}

// Shared loop of the picket and exchange lists. Only an exception counts as a failure here;
// OpenOne gives no result, so a file the user declined does not stop the files after it. Layers
// opened before a failure stay in the window.
bool TFormMainMap::openImportList(const QStringList& Files, const QString& ErrorCaption,
                                  const std::function<void(const QString&, TMapXLayer*&)>& OpenOne)
{
    // The first file that fails stops the list: the files after it are usually of the same kind.
    BeginUpdate();
    for (const QString& file : Files) {
        if (file.trimmed().isEmpty())
            continue;
        // A fresh pointer for each file, so no opener sees the record of the file before it.
        TMapXLayer* layer = nullptr;
        try {
            OpenOne(file, layer);
        } catch (const std::exception& e) {
            ShowOperationError(ErrorCaption, QString::fromUtf8(e.what()));
            EndUpdate();
            return false;
        }
    }
    // Counts all layers of the map, not just the new ones: a window that already showed something
    // stays open even if no file gave a layer. An empty window is closed, after its update has
    // been ended.
    if (Map().Layers().Count() == 0) {
        EndUpdate();
        CloseForm();
        return false;
    }
    completeOpening(false);
    return true;
}

// Makes the point table for one picket file and opens it without filling it. All questions to the
// user come first, then the old table is released, then the new one is written and opened. A false
// result means that no layer was opened.
bool TFormMainMap::openPicketsFile(const QString& FileName, TPicketFileKind Kind, TMapXLayer*& Layer,
                                   TPicketImportRun& Run)
{
    Layer = nullptr;
    const QString path = DecodeFileName(FileName);
    RequireFile(path);
    const QFileInfo source(path);
    // Only the last extension is replaced: "points.v2.csv" has the complete base name "points.v2"
    // and gives "points.v2.tab" in the same folder.
    const QString table = source.dir().filePath(source.completeBaseName() + QStringLiteral(".tab"));
    Run.Kind = Kind;
    Run.SourceFile = path;
    Run.TableFile = table;
    Run.Style =
        Kind == TPicketFileKind::Csv ? RememberedParams.PicketsCsvStyle : RememberedParams.PicketsTxtStyle;
    mxProjection projection = PlanProjectionOf(path);

    // A table beside the source may be somebody's work: it is replaced only when the user agrees.
    if (QFileInfo(FindTableFile(table, QStringLiteral(".tab"))).isFile() &&
        AskConfirmation(QStringLiteral("Файл существует: \"") + table +
                            QStringLiteral("\"\rПерезаписать его?"),
                        mbYesNoCancel) != mrYes)
        return false;

    // Tests the projection against the first picket of the file. The loop ends when that point
    // lies within the bounds, when there is no point to test or when the user keeps the
    // projection; a newly chosen projection is tested again from the top.
    engine::CoordSys coordSys;
    for (;;) {
        if (!ProjectionToCoordSys(projection, coordSys))
            return false;
        double x = 0, y = 0;
        // A first line that cannot be read as a picket gives nothing to compare, so the projection
        // is accepted as it is.
        if (!ParsePicketLine(ReadPicketFirstLine(path), Kind, x, y))
            break;
        if (coordSys.Bounds().Contains(engine::Point(x, y)))
            break;
        // Cancel here does not give up the import: it keeps the projection although the point lies
        // outside. Cancel in the projection dialog below does give it up.
        if (AskConfirmation(QStringLiteral("Координата точки выходит за диапазон координат в указанной "
                                           "проекции.\rВыберите другую проекцию?"),
                            mbOKCancel) != mrOk)
            break;
        if (!FormDialog)
            return false;
        // The dialog edits a copy, which becomes the projection only after OK.
        mxProjection chosen = projection;
        FormDialog->Clear();
        FormDialog->SetCaption(QStringLiteral("Построение пикетов"));
        FormDialog->AddField(dfProjection, QStringLiteral("Проекция"), QStringLiteral("B3"), chosen, false,
                             true, 200);
        if (FormDialog->ShowModal() != mrOk)
            return false;
        projection = chosen;
    }

    // Left until all questions are answered, so that a cancel above leaves the old table open in
    // the windows that show it.
    if (!ReleaseTableForRewrite(table))
        return false;
    // Message value 0 is sent before the files are written and value 1 afterwards, on the refusal
    // and exception paths as well as on success. A new way out of this stretch must send the 1
    // too. MessageTextArg is set again before each message, so nothing that runs in between can
    // change the argument.
    MessageTextArg = table;
    SendToMain(WM_MAIN_WATCH_TABLES, 0);
    try {
        if (!CreateTabFile(table, projection, PicketTableFields(Kind), false)) {
            MessageTextArg = table;
            SendToMain(WM_MAIN_WATCH_TABLES, 1);
            ShowError(QStringLiteral("Ошибка"), LastMessage);
            return false;
        }
        MessageTextArg = table;
        SendToMain(WM_TABLE_FILE_REWRITTEN, 0);
        // Opened in place and read-only: the construction fills it, nobody edits it.
        IniWriteString(FindTableFile(table, QStringLiteral(".aaa")), QStringLiteral("PROPERTY"),
                       QStringLiteral("TableReadOnly"), QStringLiteral("1"));
    } catch (const std::exception& e) {
        // The exception ends here with a message and a false result, so unlike a missing source
        // file it does not stop a list.
        ShowOperationError(QStringLiteral("Построение пикетов, создание таблицы"),
                           QString::fromUtf8(e.what()));
        MessageTextArg = table;
        SendToMain(WM_MAIN_WATCH_TABLES, 1);
        return false;
    }
    MessageTextArg = table;
    SendToMain(WM_MAIN_WATCH_TABLES, 1);
    return OpenTableLayer(table, false, Layer, false);
}

// ---- Exchange files ----

bool TFormMainMap::OpenCadastralXml(const QStringList& Files)
{
    return openExchangeList(Files, false);
}

bool TFormMainMap::OpenJsonFiles(const QStringList& Files)
{
    return openExchangeList(Files, true);
}

bool TFormMainMap::OpenCadastralXmlFile(const QString& FileName, TMapXLayer*& Layer)
{
    return openExchangeFile(FileName, false, Layer);
}

bool TFormMainMap::OpenJsonFile(const QString& FileName, TMapXLayer*& Layer)
{
    return openExchangeFile(FileName, true, Layer);
}

bool TFormMainMap::openExchangeList(const QStringList& Files, bool Json)
{
    // The two kinds share the loop and differ in the error caption and the importer that
    // openExchangeFile picks.
    return openImportList(
        Files, Json ? QStringLiteral("Открыть файл JSON") : QStringLiteral("Открыть обменный файл XML"),
        [&](const QString& File, TMapXLayer*& Layer) { openExchangeFile(File, Json, Layer); });
}

// Makes an import table in the cache folder, opens it as a temporary layer and hands it to the
// importer for its kind. Unlike the pickets, each file is imported at once, not after the whole
// list.
bool TFormMainMap::openExchangeFile(const QString& FileName, bool Json, TMapXLayer*& Layer)
{
    Layer = nullptr;
    const QString path = DecodeFileName(FileName);
    RequireFile(path);
    // A table another window of this run shows keeps its rows: the new one gets a name of its own.
    QStringList inUse;
    // Gathers the decoded table names of this window and its siblings, so that the path chosen
    // below can avoid them all.
    QList<TFormMainMap*> windows = SiblingWindows();
    windows.prepend(this);
    for (const TFormMainMap* w : windows)
        for (const TMapXLayer* rec : w->FLayers)
            if (rec)
                inUse << DecodeFileName(rec->FileName);
    const QString table = ExchangeImportTablePath(GlobalVar.Settings.CacheDir, path, inUse);
    QDir().mkpath(GlobalVar.Settings.CacheDir);
    // coordSys serves only as a test that the projection can be used; the table is created from
    // the projection itself. A projection that fails leaves no file behind.
    const mxProjection projection = PlanProjectionOf(path);
    engine::CoordSys coordSys;
    if (!ProjectionToCoordSys(projection, coordSys))
        return false;

    // The same pair as for the picket table: 0 before the files are written, 1 on each way out of
    // the creation.
    MessageTextArg = table;
    SendToMain(WM_MAIN_WATCH_TABLES, 0);
    try {
        if (!CreateTabFile(table, projection, ExchangeImportFields(), false)) {
            MessageTextArg = table;
            SendToMain(WM_MAIN_WATCH_TABLES, 1);
            ShowError(QStringLiteral("Ошибка"), LastMessage);
            return false;
        }
        MessageTextArg = table;
        SendToMain(WM_TABLE_FILE_REWRITTEN, 0);
    } catch (const std::exception& e) {
        ShowOperationError(QStringLiteral("Открывание ХМЛ, создание таблицы"), QString::fromUtf8(e.what()));
        MessageTextArg = table;
        SendToMain(WM_MAIN_WATCH_TABLES, 1);
        return false;
    }
    MessageTextArg = table;
    SendToMain(WM_MAIN_WATCH_TABLES, 1);

    engine::Map& map = Map();
    std::shared_ptr<engine::Layer> layer;
    ::OpenTableLayer(map, FLayers, table, 1, layer);
    // The record belongs to no list until it is appended to FLayers below, so its fields are
    // filled in between. FileName is what later imports find when they collect the names in use,
    // and OriginalFile is the source shown in the layer's information lines.
    Layer = new TMapXLayer(layer);
    Layer->Form = this;
    Layer->Map = &map;
    Layer->ReadOnly = false;
    Layer->PreferredKind = 0;
    Layer->FileName = table;
    Layer->OriginalFile = path;
    Layer->Temporary = true;
    FLayers.append(Layer);
    Layer->SaveFileAges();
    AddSelectableDataset(map, *Layer);

    // A document gives plots, land uses and restrictions, never zones or adjoining owners.
    TExchangeImportTarget target;
    target.Table = table;
    target.Kinds.Zones = false;
    target.Kinds.Plots = true;
    target.Kinds.LandUses = true;
    target.Kinds.Adjoiners = false;
    target.Kinds.Restrictions = true;
    // JSON takes only the table name; the choice of kinds in target matters for XML alone. The
    // method returns true once the layer is open, whatever the importer answers.
    if (Json)
        ImportJsonCoordinates(path, table);
    else
        ImportCadastralXml(path, target, false);
    return true;
}

// The importer itself is installed in the window hooks; without one, the missing entry is reported
// and its result returned.
bool TFormMainMap::ImportCadastralXml(const QString& FileName, const TExchangeImportTarget& Target,
                                      bool NoZoom)
{
    if (const auto& import = MapWindowHooks().ImportCadastralXml)
        return import(*this, FileName, Target, NoZoom);
    return ReportMissingEntry("ImportCadastralXml");
}

bool TFormMainMap::ImportJsonCoordinates(const QString& FileName, const QString& Table)
{
    if (const auto& import = MapWindowHooks().ImportJsonCoordinates)
        return import(*this, FileName, Table);
    return ReportMissingEntry("ImportJsonCoordinates");
}

// ---- Query layers ----

bool TFormMainMap::OpenQueryLayer(const QString& QueryText, TMapXLayer*& Layer)
{
    // QueryText is a set of keys with values, and its type key selects the branch. Callers have to
    // expect both kinds of failure: a missing source layer throws, while a missing file or another
    // type returns false with Layer still null.
    Layer = nullptr;
    const QString kind = ExtractKeyValue(QueryText, QStringLiteral("Тип"));
    const QString name = ExtractKeyValue(QueryText, QStringLiteral("Имя"));
    engine::Map& map = Map();
    if (kind == QStringLiteral("впамять")) {
        const QString sourceName = ExtractKeyValue(QueryText, QStringLiteral("ИсходнаяТаблица"));
        engine::Layer* source = map.Layers().Find(sourceName, false);
        if (!source)
            throw engine::MapEngineError(QStringLiteral("Слой \"") + sourceName +
                                         QStringLiteral("\" не найден."));
        // Access to the source brackets the search only. When CanBlock is set, each BeginAccess
        // needs its EndAccess, also when the search throws, which is why the handler below ends
        // access before it rethrows.
        if (CanBlock)
            source->BeginAccess(0);
        engine::Features found;
        try {
            // The condition only goes to the search language: it is never pasted into other text.
            found = source->Search(ExtractKeyValue(QueryText, QStringLiteral("Запрос")));
        } catch (...) {
            if (CanBlock)
                source->EndAccess(0);
            throw;
        }
        if (CanBlock)
            source->EndAccess(0);
        // The temporary layer is built from the features found just now, and its dataset is
        // created along with it under the same name.
        engine::LayerInfo info(engine::LayerInfo::Temporary);
        info.AddParameter(QStringLiteral("Name"), name);
        info.AddParameter(QStringLiteral("Features"), found);
        info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
        info.AddParameter(QStringLiteral("DatasetName"), name);
        // Add returns a plain reference but the record needs the shared pointer, so the layer is
        // looked up again by its index.
        engine::Layer& added = map.Layers().Add(info, 1);
        Layer = AddLayerRecord(map.Layers().ItemPtr(map.Layers().IndexOf(&added)));
        Layer->Layer->SetSelectable(true);
        Layer->Hidden = false;
        // With Query set, the layer's information lines show the query text instead of a file
        // name.
        Layer->Query = QueryText;
        // Not a file: a name no table has.
        Layer->FileName = QStringLiteral("Запрос") + RandomDigits(4);
        return true;
    }
    if (kind == QStringLiteral("вфайл")) {
        // Only a table that exists is opened; a workspace never makes or replaces one.
        const QString file = DecodeFileName(ExtractKeyValue(QueryText, QStringLiteral("Файл")));
        if (!QFileInfo(file).isFile()) {
            LastMessage = QStringLiteral("Файл не найден: \"") + file + QLatin1Char('"');
            return false;
        }
        // The query's name is given to the layer only if it is not empty and no layer of the map
        // has it yet; otherwise the layer keeps the name it was opened with.
        std::shared_ptr<engine::Layer> layer;
        ::OpenTableLayer(map, FLayers, file, 1, layer);
        if (!name.isEmpty() && !map.Layers().Find(name, false))
            layer->SetName(name);
        Layer = AddLayerRecord(layer);
        Layer->FileName = file;
        Layer->Layer->SetSelectable(true);
        Layer->Hidden = false;
        Layer->Query = QueryText;
        // A failure here leaves the layer without this dataset but still open. The dataset gets
        // the query's name even where the layer could not take it.
        try {
            map.Datasets().Add(6, *layer, name.isEmpty() ? layer->Name() : name);
        } catch (const std::exception&) {
        }
        CreateQueryLockFile(Layer, QStringLiteral(".lockvmark"));
        return true;
    }
    // "инфо" makes nothing, and neither does a type this program does not know.
    return false;
}
