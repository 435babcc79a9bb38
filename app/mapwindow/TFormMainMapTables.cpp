// Table layers of a map window: opening a table through a private working copy in the run's
// cache folder (or in place), closing with the save question, saving the copy over the shared
// table, saving as an archive and reverting.
//
// Several instances of the program may work on the same shared folder; the files follow the
// protocol of SharedTable, the window keeps the records, the questions and the messages.
#include "app/dialogs/LayerPickDialogs.h"
#include "app/mapwindow/LayerClosing.h"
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
#include "core/layers/NoLayer.h"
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

namespace {


QList<TFormMainMap*>& Registry()
{
    static QList<TFormMainMap*> windows;
    return windows;
}

bool SameFile(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The record of a layer of this file among Layers (names compared without regard to case).
TMapXLayer* FindRecordByFile(const TMapXLayerList& Layers, const QString& FileName)
{
    for (TMapXLayer* rec : Layers)
        if (rec && !rec->FileName.isEmpty() && SameFile(rec->FileName, FileName))
            return rec;
    return nullptr;
}

bool IsRasterDrawerRecord(const TMapXLayer* Record, const TMapXRasterLayer* Drawer)
{
    if (!Drawer)
        return false;
    for (const TMapXRasterObject* object : Drawer->Objects())
        if (object->WorkLayer.get() == Record)
            return true;
    return false;
}

} // namespace

// ---- Windows ----

QList<TFormMainMap*> TFormMainMap::AllWindows()
{
    return Registry();
}

void TFormMainMap::RegisterWindow(TFormMainMap* Window, bool Alive)
{
    if (Alive)
        Registry().append(Window);
    else
        Registry().removeAll(Window);
}

QList<TFormMainMap*> TFormMainMap::SiblingWindows() const
{
    QList<TFormMainMap*> result;
    for (TFormMainMap* w : Registry())
        if (w != this && w->FMainForm == FMainForm && !w->FClosing)
            result.append(w);
    return result;
}

bool TFormMainMap::IsLayerOnlyInThisWindow(const QString& Name) const
{
    for (const TFormMainMap* w : SiblingWindows())
        if (FindLayerByName(w->FLayers, Name))
            return false;
    return true;
}

bool TFormMainMap::IsWorkFileOnlyInThisWindow(const QString& WorkFile) const
{
    if (WorkFile.isEmpty())
        return true;
    for (const TFormMainMap* w : SiblingWindows())
        for (const TMapXLayer* rec : w->FLayers)
            if (rec && SameFile(rec->WorkFile, WorkFile))
                return false;
    return true;
}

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
    int kind = PreferredKind;
    if (ReadTableProperties(path, sidecarReadOnly, kind)) {
        if (sidecarReadOnly)
            ReadOnly = true;
        PreferredKind = kind;
    }
}

bool TFormMainMap::MakeWorkingCopy(const QString& FileName, QString& WorkFile, double* SourceAge)
{
    for (TFormMainMap* w : SiblingWindows()) {
        if (TMapXLayer* rec = FindRecordByFile(w->FLayers, FileName); rec && !rec->WorkFile.isEmpty()) {
            WorkFile = rec->WorkFile;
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
        ShowOperationError(operation, LastMessage);
        return false;
    }
    if (SourceAge)
        *SourceAge = copied;
    return true;
}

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
    try {
        Record.Layer->SetSelectable(true);
        Map.Datasets().Add(6, *Record.Layer, Record.Name);
    } catch (const std::exception&) {
    }
}

} // namespace

TMapXLayer* TFormMainMap::openWorkingCopy(const QString& WorkFile, const QString& SharedFile, int Position)
{
    std::shared_ptr<engine::Layer> layer;
    try {
        ::OpenTableLayer(Map(), FLayers, WorkFile, Position, layer);
    } catch (const std::exception& e) {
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

bool TFormMainMap::OpenTableLayer(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer, bool AtTop)
{
    Layer = nullptr;
    const QString path = DecodeFileName(FileName);
    if (!FileExistsQuiet(path))
        throw engine::MapEngineError(QStringLiteral("Файл не найден: \"") + path + QLatin1Char('"'));
    int preferred = 0;
    ReadTableSidecar(FileName, preferred, ReadOnly);
    const bool isCadastre = ExtractFileTitle(path, false) == QStringLiteral("cadastre");
    QString kind;
    TabFileKindName(path, kind);
    engine::Map& map = Map();
    double copiedAge = 0;

    if (kind == QStringLiteral("Растр") && TabHasGeoContainer(path)) {
        // The window's own handlers paint and redraw the drawer's rasters.
        if (!FRasterLayer)
            FRasterLayer = new TMapXRasterLayer(map, this);
        if (!FRasterLayer->AddRaster(path))
            return false;
        Layer = FRasterLayer->LastWorkLayer;
    } else if (isCadastre || (ReadOnly && !HoldsRawBytes(path)) || kind != QStringLiteral("Обычная")) {
        // A read-only table opens in place, except one whose name is not UTF-8: the map engine
        // reads it from a private copy under a name it can take.
        int position = 1;
        if (kind == QStringLiteral("Растр") && !AtTop)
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
    if (!FLayers.contains(Layer))
        FLayers.append(Layer);
    Layer->SaveFileAges();
    // The shared table as copied, not as it is now: a save in between is still a change.
    if (!Layer->WorkFile.isEmpty())
        Layer->SourceMapAge = copiedAge;
    if (isCadastre) {
        Layer->RequestedReadOnly = ReadOnly;
        Layer->ReadOnly = true;
    }
    AddLayerDataset(map, *Layer);
    return true;
}

bool TFormMainMap::CreateBlankLayer(const QString& FileName, int NnnWidth, int Position,
                                    bool ReplaceConfirmed)
{
    const QString operation = QStringLiteral("Создание таблицы");
    LastMessage.clear();
    engine::Map& map = Map();
    bool result = false;
    BeginUpdate();
    try {
        const QString path = DecodeFileName(FileName);
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("nnn"), NnnWidth, false);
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
            if (MakeWorkingCopy(FileName, workFile, &copiedAge)) {
                // Named by the file's title, made unique among the map's layers.
                TMapXLayer* record = openWorkingCopy(workFile, path, Position);
                record->Form = this;
                record->Map = &map;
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
    const engine::CoordSys plan = engine::CoordSys::NonEarth(
        engine::unit::Meter, engine::Rectangle(DefaultPlanBounds.XMin, DefaultPlanBounds.YMin,
                                               DefaultPlanBounds.XMax, DefaultPlanBounds.YMax));
    engine::LayerInfo info(engine::LayerInfo::Shapefile);
    info.AddParameter(QStringLiteral("Name"), name);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("CoordSys"), plan);
    engine::Layer& added = map.Layers().Add(info, 1);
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
    Layer->FileName = FileName;
    FLayers.append(Layer);
    Layer->SaveFileAges();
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
    Q_UNUSED(FileName);
    TFormRemoteConnection* dialog = FormRemoteConnection;
    if (!dialog || !dialog->CurrentConnection)
        return false;
    const TRemoteConnection& connection = *dialog->CurrentConnection;
    QStringList available;
    for (const QString& table : dialog->TableNames(false))
        available << table.toUpper();
    QStringList wanted;
    for (const char* title : {"cadastre", "kvartal_cdb", "smezhiniki_cdb", "dilanka_cdb", "ugodie_cdb",
                              "ogranichenie_cdb", "tohki_cdb", "uzly_cdb", "dliny_cdb"}) {
        const QString table = QString::fromLatin1(title).toUpper();
        if (available.contains(table))
            wanted << table;
    }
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
            present->IsCatalogue = true;
            continue;
        }
        QString name;
        RemoteConnectionToFileName(connection, table, true, name);
        TMapXLayer* opened = nullptr;
        if (OpenRemoteLayer(name, ReadOnly, opened) && opened) {
            opened->IsCatalogue = true;
            if (table == QLatin1String("CADASTRE"))
                Layer = opened;
        }
    }
    AdjoinerNames.reset();
    return true;
}

bool TFormMainMap::OpenCatalogue(const QString& FileName, bool ReadOnly, TMapXLayer*& Layer)
{
    Layer = nullptr;
    const QString path = DecodeFileName(FileName);
    if (FileExtLower(path) != QStringLiteral(".сервер") && !FileExistsQuiet(path))
        throw engine::MapEngineError(QStringLiteral("Файл не найден: \"") + FileName + QLatin1Char('"'));
    if (FindRecord(QStringLiteral("cadastre")) && !FindRecordByFile(FLayers, FileName)) {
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
            if (SameFile(file, candidate)) {
                wanted.append(file);
                break;
            }
        }
    }
    if (wanted.size() < 2)
        return false;
    for (const QString& file : wanted) {
        // The main table keeps the name the caller gave.
        const QString spec = SameFile(file, path) ? FileName : file;
        if (TMapXLayer* present = FindRecordByFile(FLayers, spec)) {
            present->IsCatalogue = true;
            continue;
        }
        const bool isCounter = ExtractFileTitle(file, false) == QStringLiteral("cadastre");
        // Another instance may be writing the counter's row: it is read whole, under its lock.
        std::optional<ObjectCounterLock> counterLock;
        if (isCounter && !counterLock.emplace(file).TakeToRead()) {
            ShowWarning(ObjectCounterBusyText());
            return false;
        }
        TMapXLayer* opened = nullptr;
        const bool ok = OpenTableLayer(spec, ReadOnly, opened, false);
        counterLock.reset();
        if (ok && opened) {
            opened->IsCatalogue = true;
            if (isCounter)
                Layer = opened;
        }
    }
    // The adjoining owners' names are built again from the catalogue now open.
    AdjoinerNames.reset();
    return true;
}

bool TFormMainMap::OpenLayerList(const QStringList& Files, const QStringList& ReadOnlyFlags)
{
    engine::Map& map = Map();
    BeginUpdate();
    for (int i = 0; i < Files.size(); ++i) {
        const QString& file = Files[i];
        if (file.trimmed().isEmpty())
            continue;
        const bool readOnly = i < ReadOnlyFlags.size() && ReadOnlyFlags[i] == QStringLiteral("1");
        const QString ext = FileExtLower(file);
        TMapXLayer* layer = nullptr;
        try {
            if (ExtractFileTitle(file, false) == QStringLiteral("cadastre")) {
                OpenCatalogue(file, readOnly, layer);
                continue;
            }
            if (FindRecordByFile(FLayers, file))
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
            ShowOperationError(QStringLiteral("Открыть таблицу \"") + file + QLatin1Char('"'),
                               QString::fromUtf8(e.what()));
        }
    }
    if (map.Layers().Count() == 0) {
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
                map.SetBounds(map.Layers().Bounds());
            } catch (const std::exception&) {
            }
        }
        InitAfterOpen();
        FIsNew = false;
    } else {
        RaiseServiceLayers();
    }
    FitCoordSysBounds();
    EndUpdate();
    SendToMain(WM_MAP_LAYERS_CHANGED, 0);
    setWindowTitle(MapWindowCaption(map));
    FReportViewChange = true;
}

// ---- Closing ----

bool TFormMainMap::CloseLayer(TMapXLayer* Layer, bool& NoToAll, bool& YesToAll, bool Simple)
{
    if (!Layer)
        return true;
    // A save below checks again and refuses while the highlight could not be taken off.
    ReleaseAnalysisTarget(Layer);
    if (HasUnsavedChanges(Layer)) {
        LastMessage.clear();
        bool ok = true;
        bool saved = false;
        double savedAge = -1;
        switch (DecideSave(Layer, Simple, NoToAll, YesToAll)) {
        case TSaveDecision::Save:
            ok = SaveTableFiles(Layer, &savedAge);
            saved = ok;
            break;
        case TSaveDecision::Keep:
            break;
        case TSaveDecision::Cancel:
            return false;
        }
        if (!ok) {
            if (!LastMessage.isEmpty())
                ShowOperationError(QStringLiteral("Сохранение таблицы \"") + Layer->Name + QLatin1Char('"'),
                                   LastMessage);
            return false;
        }
        if (saved) {
            Layer->Modified = false;
            Layer->SaveFileAges();
            Layer->SourceMapAge = savedAge;
            SendToMain(WM_TABLE_STATE_CHANGED, static_cast<qintptr>(MessageParam(Layer)));
        }
    }

    const QString name = Layer->Name;
    const QString workFile = Layer->WorkFile;
    const bool query = IsQueryLayer(Layer);
    if (FTargetLayer == Layer) {
        // The target goes with its layer (its working copy is not saved).
        FAnalysisTargetSet = false;
        FTargetLayer = nullptr;
    }
    try {
        if (IsSelectableVisibleLayer(Layer) && Layer->Layer)
            Layer->Layer->Selection().ClearSelection();
        FLayers.removeOne(Layer);
        if (FInfoLayer == Layer)
            FInfoLayer = nullptr;
        MapRemoveLayer(Map(), name);
        if (FRasterLayer && IsRasterDrawerRecord(Layer, FRasterLayer)) {
            FRasterLayer->RemoveRaster(name); // frees the record with its raster
            Layer = nullptr;
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Удаление слоя\" ") + name, QString::fromUtf8(e.what()));
        if (Layer && !FLayers.contains(Layer))
            FLayers.append(Layer);
        return false;
    }

    // The working copy belongs to the table file: it goes only when no window uses it any more.
    if (!workFile.isEmpty() && IsWorkFileOnlyInThisWindow(workFile)) {
        bool usedHere = false;
        for (const TMapXLayer* rec : FLayers)
            usedHere = usedHere || (rec && SameFile(rec->WorkFile, workFile));
        if (!usedHere)
            DeleteFolderTree(QFileInfo(workFile).absolutePath());
    }
    if (query && Layer && IsLayerOnlyInThisWindow(name)) {
        DeleteQueryLockFile(Layer, QStringLiteral(".lockvmark"));
        const QString table = DecodeFileName(Layer->FileName);
        const QString otherLock = RemoveFileExt(table) + QStringLiteral(".lockombrel");
        // Only result tables this run made in its own cache folder are deleted; a table a workspace
        // names elsewhere may be somebody's data.
        const QString cache = QDir::cleanPath(QFileInfo(GlobalVar.Settings.CacheDir).absoluteFilePath());
        const QString where = QDir::cleanPath(QFileInfo(table).absoluteFilePath());
        const bool ours =
            !GlobalVar.Settings.CacheDir.isEmpty() && where.startsWith(cache + QLatin1Char('/'));
        if (ours && !FileExistsQuiet(otherLock))
            DeleteTableFiles(table, false);
    }
    delete Layer;
    return true;
}

void TFormMainMap::CloseTables(TMapXLayer* Layer)
{
    if (Layer) {
        CloseLayers({Layer->Name}, false);
        return;
    }
    const QStringList names = ListMapLayers(&Map(), FLayers, lfNoCosmetic);
    TFormCloseTable dialog(this);
    QList<int> picked;
    if (!PickLayers(dialog, names, true, picked))
        return;
    QStringList chosen;
    for (int i : picked)
        chosen << names.value(i);
    CloseLayers(chosen, false);
}

void TFormMainMap::CloseAllTables()
{
    CloseLayers(ListMapLayers(&Map(), FLayers, lfNoCosmetic), false);
}

void TFormMainMap::CloseTablesByFile(const QStringList& Files, bool Discard)
{
    BeginUpdate();
    bool noToAll = Discard;
    bool yesToAll = false;
    QList<TMapXLayer*> records;
    for (const QString& file : Files)
        records << FindRecordByFile(FLayers, file);
    CloseLayerList(*this, records, noToAll, yesToAll);
    EndUpdate();
    LayersChanged();
}

bool TFormMainMap::RemoveLayer(const QString& Name)
{
    LastMessage.clear();
    TMapXLayer* rec = FindRecord(Name);
    if (!rec) {
        LastMessage = QStringLiteral("Слой \"") + Name + QStringLiteral("\" не найден.");
        return false;
    }
    try {
        if (IsSelectableVisibleLayer(rec) && rec->Layer)
            rec->Layer->Selection().ClearSelection();
        FLayers.removeOne(rec);
        if (FInfoLayer == rec)
            FInfoLayer = nullptr;
        MapRemoveLayer(Map(), rec->Name);
    } catch (const std::exception& e) {
        LastMessage = QString::fromUtf8(e.what());
        return false;
    }
    if (FRasterLayer && IsRasterDrawerRecord(rec, FRasterLayer))
        FRasterLayer->RemoveRaster(rec->Name);
    else
        delete rec;
    return true;
}

// ---- Saving and reverting ----

bool TFormMainMap::SaveTableFiles(TMapXLayer* Layer, double* SourceAge)
{
    LastMessage.clear();
    if (!Layer || Layer->WorkFile.isEmpty()) {
        LastMessage = QStringLiteral("Таблица открыта без рабочей копии.");
        return false;
    }
    if (!releaseTargetsOnWorkFile(Layer->WorkFile)) {
        LastMessage = QStringLiteral("Объект, выбранный для изменения, не удалось вернуть к его оформлению; "
                                     "таблица не сохранена.");
        return false;
    }
    return SharedTable(DecodeFileName(Layer->FileName)).ReplaceFrom(Layer->WorkFile, SourceAge);
}

bool TFormMainMap::RevertTableFiles(TMapXLayer* Layer, double* SourceAge)
{
    LastMessage.clear();
    if (!Layer || Layer->WorkFile.isEmpty()) {
        LastMessage = QStringLiteral("Таблица открыта без рабочей копии.");
        return false;
    }
    // The copy is replaced whole: a target that could not be given its style back is forgotten.
    releaseTargetsOnWorkFile(Layer->WorkFile);
    for (TFormMainMap* w : AllWindows())
        if (w->FAnalysisTargetSet && w->FLayers.contains(w->FTargetLayer) &&
            w->FTargetLayer->WorkFile == Layer->WorkFile)
            w->FAnalysisTargetSet = false;
    const SharedTable table(DecodeFileName(Layer->FileName));
    double age = -1;
    if (!table.CopyInto(Layer->WorkFile, age))
        return false;
    if (SourceAge)
        *SourceAge = age;
    // The engine reads the new files at once: its handles still point at the replaced ones, and
    // a later write would go to a file that is no longer there.
    if (Layer->Layer) {
        try {
            Layer->Layer->Refresh();
            if (engine::Dataset* dataset = Layer->GetDataset())
                dataset->Refresh();
        } catch (const std::exception& e) {
            LastMessage = table.NameUserFiles(QString::fromUtf8(e.what()), Layer->WorkFile);
            return false;
        }
    }
    return true;
}

bool TFormMainMap::releaseTargetsOnWorkFile(const QString& WorkFile)
{
    bool released = true;
    for (TFormMainMap* w : AllWindows())
        for (TMapXLayer* rec : w->FLayers)
            if (rec && rec->WorkFile == WorkFile)
                released = w->ReleaseAnalysisTarget(rec) && released;
    return released;
}

void TFormMainMap::SaveTables(TMapXLayer* Layer)
{
    auto saveOne = [this](TMapXLayer* rec) {
        if (!rec)
            return true;
        double age = -1;
        if (!SaveTableFiles(rec, &age)) {
            ShowOperationError(QStringLiteral("Сохранение таблицы \"") + rec->Name + QLatin1Char('"'),
                               LastMessage);
            return false;
        }
        rec->Modified = false;
        rec->SaveFileAges();
        rec->SourceMapAge = age;
        SendToMain(WM_TABLE_STATE_CHANGED, static_cast<qintptr>(MessageParam(rec)));
        return true;
    };
    if (Layer) {
        TMapUpdateGuard bracket(*this);
        saveOne(Layer);
        bracket.Finish();
        return;
    }
    const QStringList names = ListMapLayers(&Map(), FLayers, lfModified);
    TFormSaveTable dialog(this);
    QList<int> picked;
    if (!PickLayers(dialog, names, true, picked))
        return;
    TMapUpdateGuard bracket(*this);
    for (int i : picked)
        if (!saveOne(FindRecord(names.value(i))))
            break;
    bracket.Finish();
}

void TFormMainMap::SaveTablesAsGeo(TMapXLayer* Layer)
{
    QString folder;
    if (!SelectFolder(folder, QStringLiteral("Укажите путь для сохранения файлов")))
        return;
    auto writeOne = [this, &folder](TMapXLayer* rec) {
        if (!rec)
            return true;
        const QString archive = RemoveTrailingBackslash(folder) + QLatin1Char('/') +
                                ExtractFileTitle(rec->FileName, false) + QStringLiteral(".geo");
        bool ok;
        if (rec->WorkFile.isEmpty()) {
            // A table opened in place is packed from its own files.
            LastMessage.clear();
            ok = CopyTableFiles(DecodeFileName(rec->FileName), archive, false, false, false);
        } else {
            const QString saved = rec->FileName;
            rec->FileName = archive;
            ok = SaveTableFiles(rec);
            rec->FileName = saved;
        }
        if (!ok)
            ShowOperationError(QStringLiteral("Сохранение таблицы \"") + rec->Name + QLatin1Char('"'),
                               LastMessage);
        return ok;
    };
    if (Layer) {
        TMapUpdateGuard bracket(*this);
        writeOne(Layer);
        bracket.Finish();
        return;
    }
    const QStringList names = ListMapLayers(&Map(), FLayers, lfWithData);
    TFormSaveTable dialog(this);
    QList<int> picked;
    if (!PickLayers(dialog, names, true, picked))
        return;
    bool all = true;
    {
        TMapUpdateGuard bracket(*this);
        for (int i : picked) {
            if (!writeOne(FindRecord(names.value(i)))) {
                all = false;
                break;
            }
        }
        bracket.Finish();
    }
    if (all)
        ShowInfo(QStringLiteral("Завершено."));
}

void TFormMainMap::RevertTables(TMapXLayer* Layer)
{
    auto revertOne = [this](TMapXLayer* rec) {
        if (!rec)
            return true;
        if (IsSelectableVisibleLayer(rec) && rec->Layer)
            rec->Layer->Selection().ClearSelection();
        double age = -1;
        if (!RevertTableFiles(rec, &age)) {
            ShowOperationError(QStringLiteral("Восстановление таблицы \"") + rec->Name + QLatin1Char('"'),
                               LastMessage);
            return false;
        }
        rec->Modified = false;
        rec->SaveFileAges();
        rec->SourceMapAge = age;
        const qintptr param = static_cast<qintptr>(MessageParam(rec));
        SendToMain(WM_TABLE_STATE_CHANGED, param);
        SendToMain(WM_TABLE_RELOADED, param);
        SendToMain(WM_TABLE_DATA_CHANGED, param);
        return true;
    };
    const QString question =
        QStringLiteral("Отменить текущие изменения таблиц и восстановить их?\rТаблицы:\r");
    if (Layer) {
        if (AskConfirmation(question + Layer->Name, mbOKCancel) != mrOk)
            return;
        TMapUpdateGuard bracket(*this);
        revertOne(Layer);
        bracket.Finish();
        return;
    }
    const QStringList names = ListMapLayers(&Map(), FLayers, lfModified);
    TFormRevertTable dialog(this);
    QList<int> picked;
    if (!PickLayers(dialog, names, false, picked) || picked.isEmpty())
        return;
    QStringList chosen;
    for (int i : picked)
        chosen << names.value(i);
    if (AskConfirmation(question + chosen.join(QLatin1Char('\r')), mbOKCancel) != mrOk)
        return;
    bool all = true;
    {
        TMapUpdateGuard bracket(*this);
        for (const QString& name : chosen) {
            if (!revertOne(FindRecord(name))) {
                all = false;
                break;
            }
        }
        bracket.Finish();
    }
    if (all) {
        SetEditableLayer(FEditLayerName, 1, false);
        UpdateSelectionInfo(false);
    }
}

// ---- Query-result lock files ----

void TFormMainMap::CreateQueryLockFile(TMapXLayer* Layer, const QString& Extension)
{
    if (!IsQueryLayer(Layer))
        return;
    QFile lock(RemoveFileExt(DecodeFileName(Layer->FileName)) + Extension);
    if (lock.open(QIODevice::WriteOnly | QIODevice::Truncate))
        lock.close();
}

void TFormMainMap::DeleteQueryLockFile(TMapXLayer* Layer, const QString& Extension)
{
    if (!Layer)
        return;
    const QString table = DecodeFileName(Layer->FileName);
    if (FileExistsQuiet(table))
        QFile::remove(RemoveFileExt(table) + Extension);
}
