#include "exchange/import/ExchangeImportTarget.h"

#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "core/coords/Projections.h"
#include "core/layers/LayerLookup.h"
#include "core/tables/ExchangeImportTable.h"
#include "documents/TableToolSupport.h"
#include "engine/Fields.h"
#include "engine/coords/CoordSys.h"

#include <QFileInfo>

bool CreateExchangeImportTable(TFormMain& Main, const QString& Path, const mxProjection& Projection,
                               int CadnumWidth, const QString& Operation)
{
    ClearWorkMap();
    engine::CoordSys coordSys;
    if (!ProjectionToCoordSys(Projection, coordSys))
        return false;
    return CreateToolTable(Main, Path, coordSys, ExchangeImportFields(CadnumWidth), false, Operation, true);
}

TMapXLayer* FindImportLayer(const TMapXLayerList& Layers, const QString& Path)
{
    if (TMapXLayer* exact = FindLayerByFile(Layers, Path))
        return exact;
    const QString wanted = QFileInfo(Path).absoluteFilePath();
    for (TMapXLayer* rec : Layers)
        if (rec && !rec->FileName.isEmpty() &&
            QFileInfo(rec->FileName).absoluteFilePath().compare(wanted, Qt::CaseInsensitive) == 0)
            return rec;
    return nullptr;
}

TFormMainMap* OpenImportLayer(TFormMain& Main, const QString& Path, TMapXLayer*& Layer)
{
    Layer = nullptr;
    TFormMainMap* window = Main.ActiveMapForm();
    if (window)
        Layer = FindImportLayer(window->FLayers, Path);
    if (!Layer) {
        Main.OpenFiles({Path}, window, 0, false);
        window = Main.ActiveMapForm();
        if (window)
            Layer = FindImportLayer(window->FLayers, Path);
    }
    return Layer ? window : nullptr;
}
