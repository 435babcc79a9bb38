// Table layers of a map window once open: the windows that share working copies, closing with the
// save question, saving the copy over the shared table, saving as an archive and reverting, and the
// lock files of query results (the opening is in TFormMainMapOpening.cpp).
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

namespace {

// The list is created on first use and holds plain pointers without owning the windows. AllWindows
// hands out a copy of the list, so a caller's loop is not disturbed when a window registers or
// leaves.
QList<TFormMainMap*>& Registry()
{
    static QList<TFormMainMap*> windows;
    return windows;
}

// Records are compared by address, not by name. A match means the drawer holds the record in its
// WorkLayer, so the record must be freed through RemoveRaster and not with delete.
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

// A window must be taken out before it is destroyed, because the loops over the registry use the
// pointers without any further check. Removing a window that is not listed does nothing.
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
    // A closing window no longer counts as a user of shared files. With windows A and B under one
    // main form and A closing, B sees no siblings and may delete a working copy that A still
    // lists.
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

// Only the other windows are searched. A second layer of this window on the same working copy has
// to be looked for separately, as CloseLayer does.
bool TFormMainMap::IsWorkFileOnlyInThisWindow(const QString& WorkFile) const
{
    if (WorkFile.isEmpty())
        return true;
    for (const TFormMainMap* w : SiblingWindows())
        for (const TMapXLayer* rec : w->FLayers)
            if (rec && SameFileName(rec->WorkFile, WorkFile))
                return false;
    return true;
}

// ---- Closing ----

bool TFormMainMap::CloseLayer(TMapXLayer* Layer, bool& NoToAll, bool& YesToAll, bool Simple)
{
    // True means the layer is gone and its record must not be used again; a null layer counts as
    // gone. False means it stays open because the user cancelled, the save failed or the engine
    // could not remove it.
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
            // Nothing has been taken off the map yet, so cancelling leaves the layer in place.
            return false;
        }
        if (!ok) {
            if (!LastMessage.isEmpty())
                ShowOperationError(QStringLiteral("Сохранение таблицы \"") + Layer->Name + QLatin1Char('"'),
                                   LastMessage);
            // The layer stays open after a failed save, because closing it could delete the
            // working copy that holds the only version of the edits.
            return false;
        }
        if (saved) {
            // The record is brought up to date before the message goes out, so that a receiver
            // looking at it finds the table saved.
            Layer->Modified = false;
            Layer->SaveFileAges();
            Layer->SourceMapAge = savedAge;
            SendToMain(WM_TABLE_STATE_CHANGED, static_cast<qintptr>(MessageParam(Layer)));
        }
    }

    // These are copied now because RemoveRaster may free the record before the clean-up below
    // needs them.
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
        // The record leaves the list before the engine layer is removed, and FInfoLayer is cleared
        // so that it does not point to a freed record.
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
        // The check avoids a double entry when the error came before the record was taken off the
        // list. A record that is put back goes to the end, not to its former position.
        if (Layer && !FLayers.contains(Layer))
            FLayers.append(Layer);
        return false;
    }

    // The working copy belongs to the table file: it goes only when no window uses it any more.
    if (!workFile.isEmpty() && IsWorkFileOnlyInThisWindow(workFile)) {
        // The closed record is already off FLayers, so a match here is another layer of this
        // window that still reads the same copy.
        bool usedHere = false;
        for (const TMapXLayer* rec : FLayers)
            usedHere = usedHere || (rec && SameFileName(rec->WorkFile, workFile));
        // The whole folder around the working copy is deleted, so nothing that must outlive the
        // copy may be kept in it.
        if (!usedHere)
            DeleteFolderTree(QFileInfo(workFile).absolutePath());
    }
    if (query && Layer && IsLayerOnlyInThisWindow(name)) {
        // This must come before the table is deleted, since DeleteQueryLockFile removes the lock
        // only while the table file exists.
        DeleteQueryLockFile(Layer, QStringLiteral(".lockvmark"));
        const QString table = DecodeFileName(Layer->FileName);
        // A second kind of lock can sit beside the same table: for q1.tab it is q1.lockombrel.
        // While that file exists the result table is kept.
        const QString otherLock = RemoveFileExt(table) + QStringLiteral(".lockombrel");
        // Only result tables this run made in its own cache folder are deleted; a table a workspace
        // names elsewhere may be somebody's data.
        const QString cache = QDir::cleanPath(QFileInfo(GlobalVar.Settings.CacheDir).absoluteFilePath());
        const QString where = QDir::cleanPath(QFileInfo(table).absoluteFilePath());
        // The added slash makes the test match whole folder names: with the cache in /tmp/cache,
        // /tmp/cache/q1.tab is accepted and /tmp/cache2/q1.tab is not. Without a cache folder in
        // the settings nothing is deleted.
        const bool ours =
            !GlobalVar.Settings.CacheDir.isEmpty() && where.startsWith(cache + QLatin1Char('/'));
        if (ours && !FileExistsQuiet(otherLock))
            DeleteTableFiles(table, false);
    }
    // Layer is null here when the raster drawer has already freed the record, and delete then does
    // nothing.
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
    // The dialog returns positions in names, so names must stay unchanged between the dialog and
    // this loop.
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
    // Discard presets the no-to-all answer that is passed along to the closing.
    bool noToAll = Discard;
    bool yesToAll = false;
    QList<TMapXLayer*> records;
    // All records are looked up before the first one closes, so the search does not run on a list
    // that is shrinking.
    for (const QString& file : Files)
        records << FindLayerByFileAnyCase(FLayers, file);
    CloseLayerList(*this, records, noToAll, yesToAll);
    EndUpdate();
    LayersChanged();
}

// Takes a layer off the map without the save question and leaves its working copy and lock files
// on disk, unlike CloseLayer. Errors are left in LastMessage for the caller and not shown.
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
    // A record held by the raster drawer is freed together with its raster; deleting it here as
    // well would free it twice.
    if (FRasterLayer && IsRasterDrawerRecord(rec, FRasterLayer))
        FRasterLayer->RemoveRaster(rec->Name);
    else
        delete rec;
    return true;
}

// ---- Saving and reverting ----

bool TFormMainMap::SaveTableFiles(TMapXLayer* Layer, double* SourceAge)
{
    // Only the files are handled here. A caller that saves over the shared table must then reset
    // Modified, the file ages and SourceMapAge itself, as SaveTables and CloseLayer do.
    LastMessage.clear();
    if (!Layer || Layer->WorkFile.isEmpty()) {
        LastMessage = QStringLiteral("Таблица открыта без рабочей копии.");
        return false;
    }
    // The object chosen for analysis is drawn in a temporary style inside the working copy. It
    // must get its own style back first, in every window on this copy, or the highlight would be
    // saved into the table.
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
    // The target pointer is looked up in the window's list before it is used, so a pointer to a
    // record no longer listed is not followed.
    for (TFormMainMap* w : AllWindows())
        if (w->FAnalysisTargetSet && w->FLayers.contains(w->FTargetLayer) &&
            w->FTargetLayer->WorkFile == Layer->WorkFile)
            w->FAnalysisTargetSet = false;
    const SharedTable table(DecodeFileName(Layer->FileName));
    double age = -1;
    if (!table.CopyInto(Layer->WorkFile, age))
        return false;
    // The age is handed over only after the copy succeeded, so on a failed copy the caller keeps
    // its own value.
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
        // A name without a record counts as done, so the loop below moves on to the next table.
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
    // The first failure ends the run. If tables 0, 2 and 3 are picked and 2 fails, 0 stays saved
    // and 3 is not tried.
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
            // SaveTableFiles takes its destination from FileName, so the archive path is put there
            // for the call and the real name is restored afterwards. Modified and the ages are
            // left alone, because the shared table itself has not been written.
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
    // The closing message appears only if no table failed, and after the block above has ended the
    // update bracket.
    if (all)
        ShowInfo(QStringLiteral("Завершено."));
}

void TFormMainMap::RevertTables(TMapXLayer* Layer)
{
    auto revertOne = [this](TMapXLayer* rec) {
        if (!rec)
            return true;
        // The selection is cleared while the old working copy is still in place, since it refers
        // to objects of the copy about to be replaced.
        if (IsSelectableVisibleLayer(rec) && rec->Layer)
            rec->Layer->Selection().ClearSelection();
        double age = -1;
        if (!RevertTableFiles(rec, &age)) {
            ShowOperationError(QStringLiteral("Восстановление таблицы \"") + rec->Name + QLatin1Char('"'),
                               LastMessage);
            return false;
        }
        // The record is settled before the three messages, so their receivers find an unmodified
        // table with its new ages.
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
    // An empty choice ends here, because the question below would otherwise ask about no table at
    // all.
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
    // Reverting cleared the selections, so the editable layer is set again and the selection
    // details are read anew. A run stopped by an error skips this.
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
    // The file is left empty because its existence alone is the signal: for q1.tab and .lockvmark
    // it is q1.lockvmark. If it cannot be created, nothing is reported.
    QFile lock(RemoveFileExt(DecodeFileName(Layer->FileName)) + Extension);
    if (lock.open(QIODevice::WriteOnly | QIODevice::Truncate))
        lock.close();
}

void TFormMainMap::DeleteQueryLockFile(TMapXLayer* Layer, const QString& Extension)
{
    if (!Layer)
        return;
    const QString table = DecodeFileName(Layer->FileName);
    // The lock is removed only while its table can be found. The layer kind is not tested here, so
    // the caller must make sure that it is a query result.
    if (FileExistsQuiet(table))
        QFile::remove(RemoveFileExt(table) + Extension);
}
