// Rasters registered by a world file or a ".kat" file: the raster table beside the image is found
// or written by core, and opened here as the window's top layer.
#include "app/mapwindow/TFormMainMap.h"
#include "core/raster/RegisteredRaster.h"
#include "core/layers/WorkLayers.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

#include <QFileInfo>

namespace {

bool IsTableFile(const QString& Path)
{
    return QFileInfo(Path).suffix().compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool TFormMainMap::openRegisteredRaster(const QString& File, TMapXLayer*& Layer)
{
    // Opened once already through the image, its world file or its table: nothing to add.
    for (const TMapXLayer* rec : FLayers)
        if (rec && rec->FileName.compare(File, Qt::CaseInsensitive) == 0)
            return false;
    if (IsTableFile(File)) {
        if (!OpenTableLayer(File, false, Layer, true) || !Layer)
            return false;
    } else {
        // An image that places itself (GeoTIFF tags); the engine refuses others with the reason.
        engine::Map& map = Map();
        std::shared_ptr<engine::Layer> layer;
        ::OpenTableLayer(map, FLayers, File, 1, layer);
        Layer = new TMapXLayer(layer);
        Layer->Form = this;
        Layer->Map = &map;
        Layer->FileName = File;
        FLayers.append(Layer);
        Layer->SaveFileAges();
    }
    Layer->ReadOnly = false;
    Layer->PreferredKind = 0;
    return true;
}

bool TFormMainMap::OpenWorldFileRaster(const QString& FileName, TMapXLayer*& Layer)
{
    Layer = nullptr;
    return openRegisteredRaster(PrepareWorldFileRaster(FileName), Layer);
}

bool TFormMainMap::OpenKatRaster(const QString& FileName, TMapXLayer*& Layer)
{
    Layer = nullptr;
    return openRegisteredRaster(PrepareKatRaster(FileName), Layer);
}
