// The run values of the DMF exchange (not stored in the settings): the global style library, the
// last DMF file of the dialogs and the template of new catalogues. The catalogue folder of the
// program is DmfCatalogueDir (app/mainwindow/MainActionStates.h).
#pragma once

#include <QString>
#include <memory>

class MapWindowContext;
class TDMFLibrary;

// The library of the program: linked to the template DMF and loaded with the styles at start.
extern std::unique_ptr<TDMFLibrary> DmfLibrary;
// The DMF file last chosen in the import, the new-catalogue dialog or the export.
extern QString LastDmfFile;
// The program folder + "/Noname1.dmf" (found in any letter case).
extern QString DmfTemplateFile;

// Sets DmfTemplateFile and makes DmfLibrary anew (linked to the template, styles loaded; failures
// are not shown, they stay in LastMessage).
void StartDmfLibrary();
// DmfLibrary, made first when the start has not made it.
TDMFLibrary& GlobalDmfLibrary();

// What the DMF exchange keeps for each map window: the style library linked to the catalogue's DMF
// file; empty without a catalogue.
struct TDmfWindowState {
    std::shared_ptr<TDMFLibrary> Library;
};

// The library linked to Window's catalogue; nullptr when it has none.
TDMFLibrary* WindowDmfLibrary(MapWindowContext& Window);

// The window's library for the catalogue's DMF file (the workspace reader's "/DMF Catalog="): false
// with LastMessage when the file cannot be linked (the window then has none); a failure to load the
// styles shows the error box and keeps the library.
bool LoadWindowDmfLibrary(MapWindowContext& Window, const QString& DmfFile);
