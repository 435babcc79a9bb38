// Opening a geoset into a map window: its tables become the window's layers, opened in place
// (no working copies), with the geoset's projection and view.
#include "app/mapwindow/TFormMainMap.h"
#include "core/layers/LayerLookup.h"
#include "core/base/Messages.h"
#include "core/layers/WindowCaptions.h"
#include "engine/MapEngine.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The read-only attribute of a table file: no write permission bit, whoever runs the program.
bool HasReadOnlyAttribute(const QString& File)
{
    const QFileInfo info(File);
    const QFile::Permissions writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.exists() && (!(info.permissions() & writeBits) || !info.isWritable());
}

} // namespace

bool TFormMainMap::OpenGeoset(const QString& File)
{
    engine::Map& map = Map();
    BeginUpdate();
    try {
        map.SetGeoSet(File);
        // Records of layers the geoset replaced go with them.
        for (int i = FLayers.size() - 1; i >= 0; --i) {
            TMapXLayer* rec = FLayers[i];
            if (!rec->Layer || map.Layers().IndexOf(rec->Layer.get()) == 0) {
                FLayers.removeAt(i);
                delete rec;
            }
        }
        for (int i = 1; i <= map.Layers().Count(); ++i) {
            const std::shared_ptr<engine::Layer> layer = map.Layers().ItemPtr(i);
            if (FindLayerByName(FLayers, layer->Name()))
                continue;
            AddLayerRecord(layer)->SaveFileAges();
        }
        for (int i = 1; i <= map.Layers().Count(); ++i) {
            engine::Layer& layer = map.Layers().Item(i);
            TMapXLayer* rec = FindLayerByName(FLayers, layer.Name());
            if (!rec)
                continue;
            if (!rec->FileName.isEmpty() && HasReadOnlyAttribute(rec->FileName))
                rec->ReadOnly = true;
            if (rec->LayerType == 0 && !map.Datasets().Find(layer.Name(), true)) {
                try {
                    map.Datasets().Add(6, layer, layer.Name());
                } catch (const std::exception&) {
                    // The layer works without a dataset of its own.
                }
            }
        }
    } catch (const std::exception& e) {
        ShowOperationError(QStringLiteral("Открыть рабочий набор"), QString::fromUtf8(e.what()));
        EndUpdate();
        CloseForm();
        return false;
    }
    if (map.Layers().Count() == 0) {
        EndUpdate();
        CloseForm();
        return false;
    }
    InitAfterOpen();
    FIsNew = false;
    FitCoordSysBounds();
    EndUpdate();
    setWindowTitle(MapWindowCaption(map));
    FReportViewChange = true;
    return true;
}
