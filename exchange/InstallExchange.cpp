/*
 * Connects the exchange commands to the main window and the map windows. The windows call their
 * hook tables, and this routine fills the entries with functions of this library after preparing
 * the settings and options. Hooks whose parameters differ from those of the import routine go
 * through a small lambda.
 */
#include "exchange/InstallExchange.h"

#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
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
    // Settings and options are prepared before the hooks below make their commands callable.
    LoadDmfSettings();
    InstallDmfCatalogue();
    ResetExchangeImportOptions();
    ResetIn4ExportOptions();
    ResetIndexMapOptions();
    ResetIndexAnalysisOptions();
    MainWindowHooks().ImportIn4 = &ACT_CAD_IMPORT_IN4Execute;
    MapWindowHooks().ExportPlotToIn4 = &ExportPlotToIn4;
    MapWindowHooks().ImportOldWorkspace = &ImportOldWorkspace;
    MainWindowHooks().ImportIndexMap = &ACT_CAD_IMPORT_INDEXExecute;
    MainWindowHooks().AnalyseIndexMapCommand = &ACT_CAD_INDEKSNA_ANALYSEExecute;
    MainWindowHooks().ImportXml = &ACT_CAD_IMPORT_XMLExecute;
    // The import takes the target before the file, so the lambda reorders the arguments. It
    // captures nothing and so depends on no object's lifetime.
    MapWindowHooks().ImportCadastralXml = [](MapWindowContext& Window, const QString& File,
                                             const TExchangeImportTarget& Target, bool NoZoom) {
        return ImportCadastralXmlFile(Window, Target, File, NoZoom);
    };
    // File and Table change places here. Both are QString, so the compiler would accept a wrong
    // order silently.
    MapWindowHooks().ImportJsonCoordinates = [](MapWindowContext& Window, const QString& File,
                                                const QString& Table) {
        return ImportJsonCoordinatesFile(Window, Table, File, false);
    };
}
