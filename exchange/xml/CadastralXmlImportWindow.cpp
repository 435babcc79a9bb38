#include "exchange/xml/CadastralXmlImportWindow.h"

#include "app/mapwindow/TFormMainMap.h"
#include "core/base/Messages.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerAccess.h"
#include "core/layers/MapViewRoutines.h"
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

namespace {

void showImported(TFormMainMap& Window, const engine::Rectangle& Bounds)
{
    Window.SavePreviousView();
    try {
        if (Window.FLockedScale != -1)
            CenterMapOnRect(Window.Map(), Bounds);
        else
            ZoomToRect(Window.Map(), Bounds);
    } catch (const std::exception&) {
        // The objects are in the table; a view that cannot move stays where it was.
    }
}

} // namespace

bool ImportCadastralXmlFile(TFormMainMap& Window, const QString& FileName, bool NoZoom)
{
    TXmlDocument document;
    if (!document.LoadFromFile(FileName)) {
        ShowError(QStringLiteral("Ошибка"), FileName + QStringLiteral("\r") + document.Error());
        return false;
    }
    TMapXLayer* record = FindImportLayer(Window, XmlImportTable);
    if (!record || !record->Layer) {
        LastMessage = QStringLiteral("Таблица: \"%1\" не открыта в окне карты.").arg(XmlImportTable);
        return false;
    }
    if (record->IsReadOnly() || record->Layer->IsReadOnly()) {
        ShowWarning(QStringLiteral("Таблица: \"%1\" доступна только для чтения.").arg(record->Name));
        return false;
    }
    LoadPalette();
    engine::Map& map = Window.Map();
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
        showImported(Window, bounds);
    record->ForceReload = true;
    return true;
}
