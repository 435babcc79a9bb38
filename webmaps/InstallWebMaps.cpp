/*
 * Prepares the web-map library for a run and plugs it into the program. Settings are read and the
 * WMS engine is made first; then the hook tables of the main window and the map window receive
 * this library's functions, through which those windows reach it. A repeated call makes the engine
 * anew and assigns the same hooks again.
 */
#include "webmaps/InstallWebMaps.h"

#include "app/mainwindow/MainFormAdapter.h"
#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/MapFormAdapter.h"
#include "app/mapwindow/MapWindowContext.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/base/GlobalVar.h"
#include "webmaps/Ck63Commands.h"
#include "webmaps/MapSnapshots.h"
#include "webmaps/ck63/WebMapSettings.h"
#include "webmaps/division/TFormAdminDivision.h"
#include "webmaps/grids/GridCommands.h"
#include "webmaps/publicmap/PublicMapWms.h"
#include "webmaps/sheets/SheetLoading.h"
#include "webmaps/sheets/SheetRegistrationCommands.h"
#include "webmaps/sheets/TFormOpenPlanshetSettings.h"
#include "webmaps/wms/TFormOpenWMS.h"
#include "webmaps/wms/TWMSEngine.h"
#include "webmaps/wms/WmsPicture.h"

#include <QCoreApplication>

namespace {

// The section "WEBMAPS" of the settings file: read at start, and written whole when it lacks a key,
// so that a deployment finds every key to fill in.
void loadSettings()
{
    const QString file = GlobalVar.Settings.IniFile;
    // Without a settings file name nothing is read or written, and the values in memory stay as
    // they are.
    if (file.isEmpty())
        return;
    const QString section = QString::fromLatin1(WebMapSettingsSection);
    if (!LoadWebMapSettings(file, section))
        SaveWebMapSettings(file, section, false);
}

// The WMS engine of the run, made anew with the run's folders (its dialogs go with the old one);
// its folders are emptied when the program ends.
void createWmsEngine()
{
    DeleteWmsDialogs();
    if (GlobalVar.Settings.AppDir.isEmpty() || GlobalVar.Settings.CacheDir.isEmpty())
        return;
    CreateWmsEngine();
    // The static is initialised on the first pass only, and the comma expression is there for the
    // side effect of connect, so repeated calls add no second handler. The lambda captures nothing
    // and looks WmsEngine up at quit time: it clears the engine that exists then, not the one made
    // when the connection was set up.
    static const bool connected =
        (QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                          [] {
                              if (WmsEngine)
                                  WmsEngine->ClearTempFolders();
                          }),
         true);
    Q_UNUSED(connected);
}

bool wmsCapabilitiesLoaded()
{
    // The null checks come first, so a run without the form or the engine answers false and never
    // touches the flag.
    return FormOpenWMS && WmsEngine && WmsEngine->FCapabilitiesLoaded;
}

} // namespace

void InstallWebMaps()
{
    loadSettings();
    createWmsEngine();
    TMainWindowHooks& main = MainWindowHooks();
    main.CreateCk63Form = &CreateCk63Form;
    main.EditCk63Params = &EditCk63Params;
    main.RecalcCk63 = &RecalcCk63;
    main.WmsCapabilitiesLoaded = wmsCapabilitiesLoaded;
    main.CreateAdminDivision = OnMainForm(&CreateAdminDivision);
    main.LoadDivisions = LoadDivisions;
    main.ResetAdminDivision = ResetAdminDivision;
    main.EditSheetSettings = &EditSheetSettings;
    TMapWindowHooks& map = MapWindowHooks();
    map.LoadGoogleSnapshot = &LoadGoogleSnapshot;
    map.LoadPublicMapSnapshot = &LoadPublicMapSnapshot;
    map.OpenWmsServer = &OpenWmsServer;
    map.RefreshWmsLayer = &RefreshWmsLayer;
    map.DrawCoordinateGrid = &DrawCoordinateGrid;
    map.DrawSheetGrid = &DrawSheetGrid;
    map.AddSheetOutline = &AddSheetOutline;
    map.LoadSheetsInView = &LoadSheetsInView;
    map.CloseSheets = &CloseSheets;
    map.OpenSheetsByNumber = &OpenSheetsByNumber;
    map.AutoRegisterSheets = &AutoRegisterSheets;
    map.LoadPublicMapWms = &LoadPublicMapWms;
    map.OpenPlotInBrowser = &OpenPlotInBrowser;
}
