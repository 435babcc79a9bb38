// The cosmetic layer's commands: saving its objects as a new table, clearing it, and dropping the
// individually edited labels of the table layers.
#include "app/mapwindow/TFormMainMap.h"
#include "app/commands/WindowMessages.h"
#include "core/base/Files.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/base/Messages.h"
#include "core/tables/NewTableFile.h"
#include "engine/Feature.h"
#include "engine/Features.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <QFileInfo>

namespace {

bool SameTableFile(const QString& StoredName, const QString& Path)
{
    return QFileInfo(DecodeFileName(StoredName)).absoluteFilePath().compare(Path, Qt::CaseInsensitive) == 0;
}

} // namespace

bool TFormMainMap::CloseUnsavedTable(const QString& Path)
{
    QList<TFormMainMap*> windows = SiblingWindows();
    windows.prepend(this);
    for (TFormMainMap* w : windows) {
        const TMapXLayerList records = w->FLayers;
        for (TMapXLayer* rec : records) {
            if (!w->FLayers.contains(rec) || !rec->Modified || !SameTableFile(rec->FileName, Path))
                continue;
            bool noToAll = false, yesToAll = false;
            const bool closed = w->CloseLayer(rec, noToAll, yesToAll, true);
            w->LayersChanged();
            if (!closed)
                return false;
        }
    }
    return true;
}

bool TFormMainMap::CosmeticHasObjects() const
{
    const engine::Layer* cosmetic = Map().Layers().Find(CosmeticLayerName, true);
    return cosmetic && cosmetic->FeatureCount() > 0;
}

bool TFormMainMap::SaveCosmeticLayer(const QString& FileName)
{
    const QString path = QFileInfo(DecodeFileName(FileName)).absoluteFilePath();

    // Unsaved edits of the target table in any window come first: its closing question is asked,
    // and Cancel stops before anything is written.
    if (!CloseUnsavedTable(path))
        return false;

    QString name;
    if (!MakeUniqueLayerName(Map(), FileName, name))
        return false;
    engine::Map& map = Map();
    BeginUpdate();
    engine::Layer* cosmetic = map.Layers().Find(CosmeticLayerName, true);
    const engine::Features objects = cosmetic ? cosmetic->AllFeatures() : engine::Features();

    // The table is written under the wait marker; the marker goes before the table is read back.
    bool written = false;
    MessageTextArg = path;
    SendToMain(WM_MAIN_WATCH_TABLES, 0);
    try {
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("id"), false);
        WriteFeaturesTable(map, path, fields, objects, std::nullopt, false);
        written = true;
    } catch (const std::exception& e) {
        MessageTextArg = path;
        SendToMain(WM_MAIN_WATCH_TABLES, 1);
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(QStringLiteral("Создание таблицы"), QString::fromUtf8(e.what())));
        EndUpdate();
        return false;
    }
    MessageTextArg = path;
    SendToMain(WM_MAIN_WATCH_TABLES, 1);

    try {
        QString workFile;
        double copiedAge = 0;
        if (!MakeWorkingCopy(FileName, workFile, &copiedAge)) {
            EndUpdate();
            return false;
        }
        TMapXLayer* record = openWorkingCopy(workFile, path, 1);
        record->Form = this;
        record->Map = &map;
        record->FileName = FileName;
        FLayers.append(record);
        record->SaveFileAges();
        record->SourceMapAge = copiedAge;
        record->Layer->SetSelectable(true);
        try {
            map.Datasets().Add(6, *record->Layer, record->Name);
        } catch (const std::exception&) {
            // a dataset of that name exists: the layer works without its own
        }
        // Every window that shows the table reads the new files.
        MessageTextArg = FileName;
        SendToMain(WM_TABLE_FILE_REWRITTEN, 0);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"),
                  OperationErrorText(QStringLiteral("Создание таблицы"), QString::fromUtf8(e.what())));
        RaiseServiceLayers();
        EndUpdate();
        LayersChanged();
        return false;
    }

    // The cosmetic objects go; when they cannot, both copies stay.
    bool emptied = true;
    if (cosmetic && written) {
        try {
            cosmetic->Selection().ClearSelection();
            for (const engine::Feature& f : objects)
                cosmetic->DeleteFeature(f);
        } catch (const std::exception& e) {
            emptied = false;
            ShowError(QStringLiteral("Ошибка"),
                      OperationErrorText(QStringLiteral("Удаление объектов с косметического слоя"),
                                         QString::fromUtf8(e.what())));
        }
    }
    RaiseServiceLayers();
    EndUpdate();
    LayersChanged();
    return emptied;
}

void TFormMainMap::ClearCosmeticLayer()
{
    if (AskConfirmation(QStringLiteral("Удалить объекты с косметического слоя?"), mbYes | mbCancel) != mrYes)
        return;
    if (!CosmeticHasObjects())
        return;
    BeginUpdate();
    try {
        engine::Layer& cosmetic = Map().Layers().Item(CosmeticLayerName);
        cosmetic.Selection().ClearSelection();
        const engine::Features objects = cosmetic.AllFeatures();
        for (const engine::Feature& f : objects)
            cosmetic.DeleteFeature(f);
        FMarkedFeatures.Clear();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("MapX \"Удаление объектов\""), QString::fromUtf8(e.what()));
    }
    EndUpdate();
    UpdateSelectionInfo(false);
}

void TFormMainMap::ClearCustomLabels()
{
    engine::Map& map = Map();
    const QList<std::shared_ptr<engine::Layer>> layers(map.Layers().begin(), map.Layers().end());
    for (const auto& layer : layers) {
        TMapXLayer* rec = FindRecord(layer->Name());
        if (!rec || !LayerFitsKind(rec, 8))
            continue;
        try {
            layer->ClearCustomLabels();
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Ошибка"),
                      QStringLiteral("Операция: Удаление произвольных подписей, слой \"") + layer->Name() +
                          QStringLiteral("\"\rОшибка: ") + QString::fromUtf8(e.what()));
            break;
        }
    }
    map.Refresh();
}
