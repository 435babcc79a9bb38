#include "exchange/xml/CadastralXmlImportWindow.h"

#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "exchange/import/ExchangeImportTarget.h"
#include "exchange/xml/CadastralXmlImport.h"
#include "exchange/xml/XmlElementTree.h"
#include "exchange/xml/XmlObjectBuilder.h"

#include <QCoreApplication>

bool ImportCadastralXmlFile(MapLayersHost& Layers, const QString& FileName, bool NoZoom)
{
    TXmlDocument document;
    if (!document.LoadFromFile(FileName)) {
        ShowError(QStringLiteral("Ошибка"), FileName + QStringLiteral("\r") + document.Error());
        return false;
    }
    TMapXLayer* record = FindImportLayer(Layers.LayerRecords(), XmlImportTable);
    if (!record || !record->Layer) {
        LastMessage = QStringLiteral("Таблица: \"%1\" не открыта в окне карты.").arg(XmlImportTable);
        return false;
    }
    if (record->IsReadOnly() || record->Layer->IsReadOnly()) {
        ShowWarning(QStringLiteral("Таблица: \"%1\" доступна только для чтения.").arg(record->Name));
        return false;
    }
    LoadPalette();
    engine::Map& map = Layers.Map();
    engine::Rectangle bounds;
    bool any = false;
    {
        const NumericCoordSysScope numeric(map);
        TLayerAccess access(*record->Layer, 2);
        TXmlObjectBuilder builder(*record->Layer, map);
        const TXmlImportKinds kinds{XmlImportZone, XmlImportPlots, XmlImportLandUses, XmlImportAdjoiners,
                                    XmlImportRestrictions};
        ImportCadastralXmlDocument(*document.DocumentElement(), builder, kinds, [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        const QString last = LastMessage;
        try {
            builder.Commit();
        } catch (const engine::MapEngineError& e) {
            record->ForceReload = true;
            ShowError(QString(), QStringLiteral("Операция: Создание объекта.\r") + e.text());
            return false;
        }
        LastMessage = last;
        any = builder.MadeBounds(bounds);
    }
    if (!NoZoom && any)
        Layers.ShowObjectsIn(bounds);
    record->ForceReload = true;
    return true;
}
