#include "webmaps/InstallWebMaps.h"

#include "app/mainwindow/MainWindowHooks.h"
#include "app/mapwindow/ObjectProcessHooks.h"
#include "core/base/GlobalVar.h"
#include "webmaps/Ck63Commands.h"
#include "webmaps/MapSnapshots.h"
#include "webmaps/ck63/WebMapSettings.h"

namespace {

// The section "WEBMAPS" of the settings file: read at start, and written whole when it lacks a key,
// so that a deployment finds every key to fill in.
void loadSettings()
{
    const QString file = GlobalVar.Settings.IniFile;
    if (file.isEmpty())
        return;
    const QString section = QString::fromLatin1(WebMapSettingsSection);
    if (!LoadWebMapSettings(file, section))
        SaveWebMapSettings(file, section, false);
}

} // namespace

void InstallWebMaps()
{
    loadSettings();
    TMainWindowHooks& main = MainWindowHooks();
    main.CreateCk63Form = CreateCk63Form;
    main.EditCk63Params = EditCk63Params;
    main.RecalcCk63 = RecalcCk63;
    TMapWindowHooks& map = MapWindowHooks();
    map.LoadGoogleSnapshot = LoadGoogleSnapshot;
    map.LoadPublicMapSnapshot = LoadPublicMapSnapshot;
}
