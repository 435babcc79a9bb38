#include "exchange/InstallExchange.h"

#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "app/mapwindow/WindowLayers.h"
#include "exchange/dmf/commands/InstallDmfCatalogue.h"
#include "exchange/dmf/file/DmfSettings.h"
#include "exchange/import/ExchangeImportOptions.h"
#include "exchange/in4/In4ExportCommand.h"
#include "exchange/in4/In4ExportOptions.h"
#include "exchange/in4/In4ImportCommand.h"
#include "exchange/index/IndexAnalysisCommand.h"
#include "exchange/index/IndexAnalysisOptions.h"
#include "exchange/index/IndexMapCommand.h"
#include "exchange/index/IndexMapOptions.h"
#include "exchange/json/JsonCoordinatesImport.h"
#include "exchange/oldproject/OldProjectImportCommand.h"
#include "exchange/xml/CadastralXmlImportWindow.h"
#include "exchange/xml/XmlImportCommand.h"

void InstallExchange()
{
    LoadDmfSettings();
    InstallDmfCatalogue();
    ResetExchangeImportOptions();
    ResetIn4ExportOptions();
    ResetIndexMapOptions();
    ResetIndexAnalysisOptions();
    MainWindowHooks().ImportIn4 = &ACT_CAD_IMPORT_IN4Execute;
    MapWindowHooks().ExportPlotToIn4 = &ExportPlotToIn4;
    MapWindowHooks().ImportOldWorkspace = OnWindowLayers(&ImportOldWorkspace);
    MainWindowHooks().ImportIndexMap = &ACT_CAD_IMPORT_INDEXExecute;
    MainWindowHooks().AnalyseIndexMapCommand = &ACT_CAD_INDEKSNA_ANALYSEExecute;
    MainWindowHooks().ImportXml = &ACT_CAD_IMPORT_XMLExecute;
    MapWindowHooks().ImportCadastralXml = [](TFormMainMap& Window, const QString& File, bool NoZoom) {
        TWindowLayers layers(Window);
        return ImportCadastralXmlFile(layers, File, NoZoom);
    };
    MapWindowHooks().ImportJsonCoordinates = [](TFormMainMap& Window, const QString& File) {
        TWindowLayers layers(Window);
        return ImportJsonCoordinatesFile(layers, File, false);
    };
}
