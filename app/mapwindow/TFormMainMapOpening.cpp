// Opening tables into a map window: the working copy of an editable ordinary table in the run's
// cache folder (one per table for all the windows of the run), read-only tables, views and
// "cadastre" in place, archives, shapefiles, server tables, the catalogue set and lists of files,
// and the end of every opening (a new window set up, an older one's service layers raised).
//
// Several instances of the program may work on the same shared folder; the files follow the
// protocol of SharedTable, the window keeps the records, the questions and the messages.
#include "app/dialogs/LayerPickDialogs.h"
#include "app/mapwindow/LayerClosing.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/RasterLayer.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/open/TFormOpenDir.h"
#include "app/open/TFormRemoteConnection.h"
#include "core/base/Files.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/coords/Projections.h"
#include "core/layers/LayerLists.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/NoLayer.h"
#include "core/layers/WindowCaptions.h"
#include "core/layers/WorkLayers.h"
#include "core/raster/RasterTable.h"
#include "core/remote/RemoteConnections.h"
#include "core/remote/RemotePasswords.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/ObjectCounterLock.h"
#include "core/tables/SharedTable.h"
#include "core/tables/TableFiles.h"
#include "core/tables/TableKinds.h"
#include "engine/Dataset.h"
#include "engine/Datasets.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/coords/CoordSys.h"
#include "engine/coords/Units.h"
#include "engine/support/NativeFileName.h"
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <optional>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <optional>

// ---- Opening ----

void TFormMainMap::ReadTableSidecar(const QString& FileName, int& PreferredKind, bool& ReadOnly)
{
    const QString path = DecodeFileName(FileName);
    // The read-only attribute: no write permission bit, whoever runs the program (a superuser may
    // write anything, yet the owner meant the table to stay as it is).
    if (NativeExists(path) && !NativeIsWritable(path))
        ReadOnly = true;
    // The sidecar can only raise the request: "0" never makes a read-only table editable.
    bool sidecarReadOnly = false;
    // Starts as the caller's value and is copied back only after a successful read, so a missing
    // or unreadable sidecar leaves PreferredKind as it was.
    int kind = PreferredKind;
    if (ReadTableProperties(path, sidecarReadOnly, kind)) {
        if (sidecarReadOnly)
            ReadOnly = true;
        PreferredKind = kind;
    }
}

bool TFormMainMap::MakeWorkingCopy(const QString& FileName, QString& WorkFile, double* SourceAge)
{
    // A table that a sibling window already edits is not copied again: both windows then work on
    // one file and see the same objects. Records without a work file were opened in place and have
    // nothing to share, so the search passes over them.
    for (TFormMainMap* w : SiblingWindows()) {
        if (TMapXLayer* rec = FindLayerByFileAnyCase(w->FLayers, FileName); rec && !rec->WorkFile.isEmpty()) {
            WorkFile = rec->WorkFile;
            // The age comes from the record, not from the disk. The reused copy is as old as the
            // moment it was made, and a fresh reading would hide a save by another user since
            // then.
            if (SourceAge)
                *SourceAge = rec->SourceMapAge;
            return true;
        }
    }
    const QString operation =
        QStringLiteral("Создание рабочей копии таблицы \"") + FileName + QLatin1Char('"');
    double copied = -1;
    if (!SharedTable(DecodeFileName(FileName))
             .MakeWorkingCopy(GlobalVar.Settings.CacheDir, WorkFile, copied)) {
        // The failure is shown here, with the reason left in LastMessage. Callers therefore just
        // return on false; a second message from them would repeat this one.
        ShowOperationError(operation, LastMessage);
        return false;
    }
    if (SourceAge)
        *SourceAge = copied;
    return true;
}

// An archive follows the same route as an ordinary table, including the reuse of a copy that a
// sibling window already holds.
bool TFormMainMap::MakeArchiveWorkingCopy(const QString& FileName, QString& WorkFile, double* SourceAge)
{
    return MakeWorkingCopy(FileName, WorkFile, SourceAge);
}

namespace {

// Selectable, with a dataset of the layer's name; a failing dataset is of no consequence.
void AddLayerDataset(engine::Map& Map, TMapXLayer& Record)
{
    if (!Record.Layer || Record.LayerType != 0)
        return;
    // Both calls share one try: if the layer refuses to become selectable, no dataset is added
    // either, and the opening still counts as successful.
    try {
        Record.Layer->SetSelectable(true);
        Map.Datasets().Add(6, *Record.Layer, Record.Name);
    } catch (const std::exception&) {
    }
}

} // namespace

// Returns a new record that is not yet in FLayers and has no Form, Map or FileName; the caller
// fills these in and appends it. A failure arrives as an exception, never as a null result.
// SharedFile serves only the wording of that exception.
TMapXLayer* TFormMainMap::openWorkingCopy(const QString& WorkFile, const QString& SharedFile, int Position)
{
    std::shared_ptr<engine::Layer> layer;
    try {
        ::OpenTableLayer(Map(), FLayers, WorkFile, Position, layer);
    } catch (const std::exception& e) {
        // The reason is worked out before the clean-up below. That clean-up removes the whole
        // folder around WorkFile, so a working copy must have a folder to itself. A copy shared
        // with another window is kept, because that window still has it open.
        const QString reason = SharedTable(SharedFile).NameUserFiles(QString::fromUtf8(e.what()), WorkFile);
        // A copy made for this layer alone goes again.
        if (IsWorkFileOnlyInThisWindow(WorkFile))
            DeleteFolderTree(QFileInfo(WorkFile).absolutePath());
        throw engine::MapEngineError(reason);
    }
    auto* record = new TMapXLayer(layer);
    record->WorkFile = WorkFile;
    return record;
}

// True means that Layer is set and listed in FLayers; false means that nothing was opened and
// Layer is null. A missing file or an engine failure throws instead, so callers need both a result
// check and a handler.
bool TFormMainMap::OpenTableLayer(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer, bool AtTop)
{
    Layer = nullptr;
    const QString path = DecodeFileName(FileName);
    if (!FileExistsQuiet(path))
        throw engine::MapEngineError(QStringLiteral("Файл не найден: \"") + path + QLatin1Char('"'));
    int preferred = 0;
    // Must run before the branches below: the sidecar or the file attribute may turn ReadOnly on,
    // and ReadOnly decides between opening in place and making a working copy.
    ReadTableSidecar(FileName, preferred, ReadOnly);
    const bool isCadastre = ExtractFileTitle(path, false) == QStringLiteral("cadastre");
    const TableKind kind = TabFileKind(path);
    engine::Map& map = Map();
    // Filled only by the branch that makes a working copy, and used further down only when the
    // record has a work file.
    double copiedAge = 0;

    if (kind == TableKind::Raster && TabHasGeoContainer(path)) {
        // The window's own handlers paint and redraw the drawer's rasters.
        if (!FRasterLayer)
            FRasterLayer = new TMapXRasterLayer(map, this);
        if (!FRasterLayer->AddRaster(path))
            return false;
        // The drawer has made the record itself; this branch only picks it up, so that the common
        // fields below are set for it too.
        Layer = FRasterLayer->LastWorkLayer;
    } else if (isCadastre || (ReadOnly && !HoldsRawBytes(path)) || kind != TableKind::Native) {
        // A read-only table opens in place, except one whose name is not UTF-8: the map engine
        // reads it from a private copy under a name it can take.
        int position = 1;
        // Layer positions count from 1 at the top. With four layers in the map this gives 5, which
        // puts a raster beneath everything already open instead of covering it.
        if (kind == TableKind::Raster && !AtTop)
            position = map.Layers().Count() + 1;
        std::shared_ptr<engine::Layer> layer;
        ::OpenTableLayer(map, FLayers, FileName, position, layer);
        Layer = new TMapXLayer(layer);
    } else {
        QString workFile;
        if (!MakeWorkingCopy(FileName, workFile, &copiedAge))
            return false;
        Layer = openWorkingCopy(workFile, path);
    }
    Layer->Form = this;
    Layer->Map = &map;
    Layer->ReadOnly = ReadOnly;
    Layer->PreferredKind = preferred;
    Layer->FileName = FileName;
    // Guards against listing a record twice, since the raster branch takes one that it did not
    // create here.
    if (!FLayers.contains(Layer))
        FLayers.append(Layer);
    // Has to come before the SourceMapAge assignment below, which replaces the age noted here for
    // a table that was copied.
    Layer->SaveFileAges();
    // The shared table as copied, not as it is now: a save in between is still a change.
    if (!Layer->WorkFile.isEmpty())
        Layer->SourceMapAge = copiedAge;
    if (isCadastre) {
        // The request is kept apart, with the sidecar's and the attribute's say already in it,
        // because the next line makes the layer read-only whatever was asked.
        Layer->RequestedReadOnly = ReadOnly;
        Layer->ReadOnly = true;
    }
    AddLayerDataset(map, *Layer);
    return true;
}

// Makes an empty table on the shared place and then opens it like any editable one, through a
// working copy. Each step of the chain runs only if the one before succeeded, and each failure has
// shown its own message by the time false is returned.
bool TFormMainMap::CreateBlankLayer(const QString& FileName, int NnnWidth, int Position,
                                    bool ReplaceConfirmed)
{
    const QString operation = QStringLiteral("Создание таблицы");
    // Cleared so that a reason left by an earlier operation is not shown as the cause of a failure
    // here.
    LastMessage.clear();
    engine::Map& map = Map();
    bool result = false;
    BeginUpdate();
    try {
        const QString path = DecodeFileName(FileName);
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("nnn"), NnnWidth, false);
        // Receives the result of a trial conversion: a default projection that cannot be converted
        // stops the work before any file is created.
        engine::CoordSys coordSys;
        // Another user's table is never lost to a new empty one unasked.
        if (!ReplaceConfirmed && !TableSetFiles(path).isEmpty()) {
            LastMessage = QStringLiteral("Файл существует: \"") + path + QLatin1Char('"');
            ShowOperationError(operation, LastMessage);
        } else if (!ProjectionToCoordSys(DefaultProjection, coordSys)) {
            // the conversion has shown its own error
        } else if (!CreateTabFile(path, DefaultProjection, fields, false)) {
            ShowOperationError(operation, LastMessage);
        } else {
            QString workFile;
            double copiedAge = 0;
            // On false nothing more is shown, since MakeWorkingCopy has already reported it. The
            // new table stays on disk, but no layer is added.
            if (MakeWorkingCopy(FileName, workFile, &copiedAge)) {
                // Named by the file's title, made unique among the map's layers.
                TMapXLayer* record = openWorkingCopy(workFile, path, Position);
                record->Form = this;
                record->Map = &map;
                // The name as the caller gave it, not the decoded path: the search for an already
                // open table compares against this field.
                record->FileName = FileName;
                FLayers.append(record);
                record->SaveFileAges();
                record->SourceMapAge = copiedAge;
                AddLayerDataset(map, *record);
                result = true;
            }
        }
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        ShowOperationError(operation, LastMessage);
        result = false;
    }
    // Reached on success and failure alike, because exceptions are caught above. The update
    // bracket opened at the start must be closed on every path, or the window would stay in its
    // updating state.
    RaiseServiceLayers();
    EndUpdate();
    LayersChanged();
    return result;
}

bool TFormMainMap::OpenArchivedTable(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer)
{
    Layer = nullptr;
    const QString path = DecodeFileName(FileName);
    if (!FileExistsQuiet(path))
        throw engine::MapEngineError(QStringLiteral("Файл не найден: \"") + FileName + QLatin1Char('"'));
    int preferred = 0;
    ReadTableSidecar(FileName, preferred, ReadOnly);
    QString workFile;
    double copiedAge = 0;
    // Unlike an ordinary table, an archive gets a working copy even when it is read-only; ReadOnly
    // is merely noted in the record.
    if (!MakeArchiveWorkingCopy(FileName, workFile, &copiedAge))
        return false;
    engine::Map& map = Map();
    Layer = openWorkingCopy(workFile, path);
    Layer->FileName = FileName;
    Layer->Form = this;
    Layer->Map = &map;
    Layer->ReadOnly = ReadOnly;
    Layer->PreferredKind = preferred;
    FLayers.append(Layer);
    Layer->SaveFileAges();
    Layer->SourceMapAge = copiedAge;
    AddLayerDataset(map, *Layer);
    return true;
}

// A shapefile is opened in place: no working copy is made, no sidecar is read, and ReadOnly is
// stored just as the caller passed it.
bool TFormMainMap::OpenShapeLayer(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer)
{
    Layer = nullptr;
    const QString path = DecodeFileName(FileName);
    if (!FileExistsQuiet(path))
        throw engine::MapEngineError(QStringLiteral("Файл не найден: \"") + FileName + QLatin1Char('"'));
    engine::Map& map = Map();
    QString name;
    if (!MakeUniqueLayerName(map, FileName, name))
        return false;
    // The layer is given a plan system in metres with the default bounds, the same for every
    // shapefile.
    const engine::CoordSys plan = engine::CoordSys::NonEarth(
        engine::unit::Meter, engine::Rectangle(DefaultPlanBounds.XMin, DefaultPlanBounds.YMin,
                                               DefaultPlanBounds.XMax, DefaultPlanBounds.YMax));
    engine::LayerInfo info(engine::LayerInfo::Shapefile);
    info.AddParameter(QStringLiteral("Name"), name);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("CoordSys"), plan);
    engine::Layer& added = map.Layers().Add(info, 1);
    // Add returns a plain reference, while the record needs the shared pointer held by the layer
    // list, so the layer is looked up again by its index.
    Layer = new TMapXLayer(map.Layers().ItemPtr(map.Layers().IndexOf(&added)));
    Layer->Form = this;
    Layer->Map = &map;
    Layer->ReadOnly = ReadOnly;
    Layer->FileName = FileName;
    FLayers.append(Layer);
    Layer->SaveFileAges();
    if (Layer->LayerType == 0) {
        Layer->Layer->SetSelectable(true);
        map.Datasets().Add(6, *Layer->Layer, Layer->Name);
    }
    return true;
}

// Opens one server table. False without a message means that no password could be obtained or no
// unique layer name could be made; a malformed name or a refused connection throws.
bool TFormMainMap::OpenRemoteLayer(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer)
{
    Layer = nullptr;
    TRemoteConnection connection;
    QString table;
    bool withPassword = false;
    RemoteConnectionFromFileName(FileName, connection, table, withPassword);
    if (connection.Kind.isEmpty() || connection.Server.isEmpty())
        throw engine::MapEngineError(QStringLiteral("Неправильный формат строки подключения: \"") + FileName +
                                     QStringLiteral("\"."));
    // The password of this run or of the keyring, then one an older name carried; asked only when
    // none is known.
    bool asked = false;
    if (const auto known = remotepasswords::Find(connection))
        connection.Password = *known;
    else if (connection.Password.isEmpty()) {
        // Reached only when neither the store nor the name gave a password. Without the dialog, or
        // if the user gives none, the opening ends quietly before the map is touched.
        if (!FormRemoteConnection || !FormRemoteConnection->AskPassword(connection))
            return false;
        asked = true;
    }
    const bool isCadastre = ExtractFileTitle(FileName, false) == QStringLiteral("cadastre");
    engine::Map& map = Map();
    QString name;
    if (!MakeUniqueLayerName(map, table, name))
        return false;
    engine::Layer& added = map.Layers().Add(RemoteLayerInfo(connection, table, name), 1);
    // A password that opened the table is known for the rest of the run.
    if (asked)
        remotepasswords::Remember(connection);
    Layer = new TMapXLayer(map.Layers().ItemPtr(map.Layers().IndexOf(&added)));
    Layer->Form = this;
    Layer->Map = &map;
    Layer->ReadOnly = ReadOnly;
    Layer->IsServer = true;
    // A temporary value: the given name may carry a password, and the last statement before the
    // return replaces it with the stored form.
    Layer->FileName = FileName;
    FLayers.append(Layer);
    Layer->SaveFileAges();
    // As with the file table of this title, the layer is forced to read-only and the request is
    // remembered. It is also not made selectable here, while other server tables are.
    if (isCadastre) {
        Layer->RequestedReadOnly = ReadOnly;
        Layer->ReadOnly = true;
    } else {
        Layer->Layer->SetSelectable(true);
    }
    map.Datasets().Add(6, *Layer->Layer, Layer->Name);
    // The stored name: the layer's name in place of the table's, and no password.
    RemoteConnectionToFileName(connection, Layer->Name, false, Layer->FileName);
    return true;
}

bool TFormMainMap::openRemoteCatalogue(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer)
{
    // The name serves only to bring the caller here. The server and its tables come from the
    // dialog's current connection, so without one nothing can be opened.
    Q_UNUSED(FileName);
    TFormRemoteConnection* dialog = FormRemoteConnection;
    if (!dialog || !dialog->CurrentConnection)
        return false;
    const TRemoteConnection& connection = *dialog->CurrentConnection;
    QStringList available;
    // Upper case on both sides makes the comparison below independent of how the server spells its
    // table names.
    for (const QString& table : dialog->TableNames(false))
        available << table.toUpper();
    QStringList wanted;
    // The order matters: OpenRemoteLayer inserts at position 1, so each later table lands above
    // the earlier ones and cadastre, opened first, ends up beneath the rest of the set.
    for (const char* title : {"cadastre", "kvartal_cdb", "smezhiniki_cdb", "dilanka_cdb", "ugodie_cdb",
                              "ogranichenie_cdb", "tohki_cdb", "uzly_cdb", "dliny_cdb"}) {
        const QString table = QString::fromLatin1(title).toUpper();
        if (available.contains(table))
            wanted << table;
    }
    // One table alone is not a catalogue: a server with only CADASTRE gives false, and nothing is
    // opened.
    if (wanted.size() < 2)
        return false;
    // The dialog's connection knows its password for the run.
    remotepasswords::Remember(connection);
    for (const QString& table : wanted) {
        // An open layer of the set has the stored form of the name: the layer's name, no password.
        QString stored;
        RemoteConnectionToFileName(connection, table.toLower(), false, stored);
        TMapXLayer* present = nullptr;
        for (TMapXLayer* rec : FLayers)
            if (rec->IsServer && rec->FileName.compare(stored, Qt::CaseInsensitive) == 0)
                present = rec;
        if (present) {
            // A table that is already open is marked as part of the set rather than opened twice.
            // Layer is not set on this path, so the caller may get true with a null Layer when the
            // main table was there before.
            present->IsCatalogue = true;
            continue;
        }
        QString name;
        RemoteConnectionToFileName(connection, table, true, name);
        TMapXLayer* opened = nullptr;
        // A table that returns false is skipped and the rest still open, whereas an exception ends
        // the whole set and goes to the caller.
        if (OpenRemoteLayer(name, ReadOnly, opened) && opened) {
            opened->IsCatalogue = true;
            if (table == QLatin1String("CADASTRE"))
                Layer = opened;
        }
    }
    if (const auto& catalogueOpened = MapWindowHooks().CatalogueOpened)
        catalogueOpened(*this);
    return true;
}

bool TFormMainMap::OpenCatalogue(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer)
{
    Layer = nullptr;
    const QString path = DecodeFileName(FileName);
    // A name with the server extension stands for a connection, so there is no file to look for.
    if (FileExtLower(path) != QStringLiteral(".сервер") && !FileExistsQuiet(path))
        throw engine::MapEngineError(QStringLiteral("Файл не найден: \"") + FileName + QLatin1Char('"'));
    // A window holds one catalogue. Naming the same file again is allowed and completes the set:
    // tables already open are just marked, and the missing ones are opened.
    if (FindRecord(QStringLiteral("cadastre")) && !FindLayerByFileAnyCase(FLayers, FileName)) {
        ShowWarning(QStringLiteral("В одном окне нельзя открыть несколько кадастровых каталогов."));
        return false;
    }
    if (FileExtLower(path) == QStringLiteral(".сервер"))
        return openRemoteCatalogue(FileName, ReadOnly, Layer);
    if (FileExtLower(path) != QStringLiteral(".tab"))
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList available = ListFolderFiles(folder, QStringLiteral("*.tab"), true);
    QStringList wanted;
    for (const char* title : {"cadastre", "kvartal_cdb", "smezhiniki_cdb", "ugodie_cdb", "ogranichenie_cdb",
                              "dilanka_cdb", "tohki_cdb", "uzly_cdb", "dliny_cdb"}) {
        const QString candidate = folder + QLatin1Char('/') + QLatin1String(title) + QStringLiteral(".tab");
        for (const QString& file : available) {
            // The name found in the folder listing is taken, not the built one, so the table opens
            // under its real spelling on disk.
            if (SameFileName(file, candidate)) {
                wanted.append(file);
                break;
            }
        }
    }
    if (wanted.size() < 2)
        return false;
    for (const QString& file : wanted) {
        // The main table keeps the name the caller gave.
        const QString spec = SameFileName(file, path) ? FileName : file;
        if (TMapXLayer* present = FindLayerByFileAnyCase(FLayers, spec)) {
            present->IsCatalogue = true;
            continue;
        }
        const bool isCounter = ExtractFileTitle(file, false) == QStringLiteral("cadastre");
        // Another instance may be writing the counter's row: it is read whole, under its lock.
        std::optional<ObjectCounterLock> counterLock;
        // The lock is created for the main table alone. That table heads the list, so when its
        // counter is busy the return leaves no half-opened set behind.
        if (isCounter && !counterLock.emplace(file).TakeToRead()) {
            ShowWarning(ObjectCounterBusyText());
            return false;
        }
        TMapXLayer* opened = nullptr;
        const bool ok = OpenTableLayer(spec, ReadOnly, opened, false);
        // Released as soon as the main table is open, so that other instances do not wait while
        // the remaining tables load. If the opening throws, the optional's destructor releases it.
        counterLock.reset();
        if (ok && opened) {
            opened->IsCatalogue = true;
            if (isCounter)
                Layer = opened;
        }
    }
    if (const auto& catalogueOpened = MapWindowHooks().CatalogueOpened)
        catalogueOpened(*this);
    return true;
}

// Opens the files one after another in a single update bracket, which either the empty-map exit or
// completeOpening closes. False means that the map ended up without layers; true does not promise
// that every file opened.
bool TFormMainMap::OpenLayerList(const QStringList& Files, const QStringList& ReadOnlyFlags)
{
    engine::Map& map = Map();
    BeginUpdate();
    for (int i = 0; i < Files.size(); ++i) {
        const QString& file = Files[i];
        if (file.trimmed().isEmpty())
            continue;
        // A missing flag counts as not read-only: with three files and the single flag "1", only
        // the first is requested read-only.
        const bool readOnly = i < ReadOnlyFlags.size() && ReadOnlyFlags[i] == QStringLiteral("1");
        const QString ext = FileExtLower(file);
        TMapXLayer* layer = nullptr;
        try {
            // Tested before the check for open files, because a catalogue that is already open may
            // still lack some of its tables, and OpenCatalogue can add them.
            if (ExtractFileTitle(file, false) == QStringLiteral("cadastre")) {
                OpenCatalogue(file, readOnly, layer);
                continue;
            }
            if (FindLayerByFileAnyCase(FLayers, file))
                continue;
            if (ext == QStringLiteral(".tab"))
                OpenTableLayer(file, readOnly, layer, false);
            else if (ext == QStringLiteral(".geo"))
                OpenArchivedTable(file, readOnly, layer);
            else if (ext == QStringLiteral(".shp"))
                OpenShapeLayer(file, readOnly, layer);
            else if (ext == QStringLiteral(".сервер"))
                OpenRemoteLayer(file, readOnly, layer);
            else if (ext == QStringLiteral(".tif") || ext == QStringLiteral(".tiff") ||
                     ext == QStringLiteral(".tfw") || ext == QStringLiteral(".tifw") ||
                     ext == QStringLiteral(".tfwx") || ext == QStringLiteral(".sdw"))
                OpenWorldFileRaster(DecodeFileName(file), layer);
            else if (ext == QStringLiteral(".kat"))
                OpenKatRaster(DecodeFileName(file), layer);
        } catch (const std::exception& e) {
            // The error is shown for this file alone and the loop goes on, so one bad table does
            // not prevent the others from opening.
            ShowOperationError(QStringLiteral("Открыть таблицу \"") + file + QLatin1Char('"'),
                               QString::fromUtf8(e.what()));
        }
    }
    if (map.Layers().Count() == 0) {
        // The bracket is closed first, since completeOpening, which otherwise ends it, is not
        // reached when the window closes.
        EndUpdate();
        CloseForm();
        return false;
    }
    completeOpening(!OpenNoZoom);
    return true;
}

bool TFormMainMap::OpenLayers(const QStringList& Files, bool ReadOnly)
{
    QStringList flags;
    for (int i = 0; i < Files.size(); ++i)
        flags << (ReadOnly ? QStringLiteral("1") : QStringLiteral("0"));
    return OpenLayerList(Files, flags);
}

bool TFormMainMap::FinishOpening()
{
    // Balances the EndUpdate inside completeOpening, which expects to be called within an open
    // bracket.
    BeginUpdate();
    completeOpening(true);
    return true;
}

void TFormMainMap::completeOpening(bool ZoomNewWindow)
{
    // Inside the caller's update bracket, which this ends.
    engine::Map& map = Map();
    if (FIsNew) {
        if (ZoomNewWindow) {
            try {
                // If the bounds cannot be computed or set, the view stays where it was and the
                // window is still set up.
                map.SetBounds(map.Layers().Bounds());
            } catch (const std::exception&) {
            }
        }
        InitAfterOpen();
        // From now on further openings take the other branch, so adding a table to this window
        // does not move the user's view.
        FIsNew = false;
    } else {
        // Tables go in at the top of the layer list by default and would cover the service layers,
        // so these are brought up again.
        RaiseServiceLayers();
    }
    FitCoordSysBounds();
    EndUpdate();
    SendToMain(WM_MAP_LAYERS_CHANGED, 0);
    setWindowTitle(MapWindowCaption(map));
    FReportViewChange = true;
}
