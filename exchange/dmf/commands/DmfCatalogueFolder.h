// DMF catalogues on disk: a folder of MapInfo tables, one per DMF layer, beside the DMF file, opened
// by a workspace that names the folder. For a DMF file T.dmf in folder D the catalogue folder is
// D/t (the title in lower case), its workspace D/T.gwp and each layer's table D/t/<layer name>.tab
// with its ".aaa" sidecar.
//
// Decisions:
// - File dialogs are Qt's own (not the desktop's), run through the engine's dialog runner.
// - The DMF file of a new catalogue is replaced whole by the template's copy (written under a
//   temporary name and renamed): a failure leaves the old file.
// - A catalogue's DMF file and its layer tables are found in any letter case ("Знаки.TAB" for the
//   layer "Знаки"; Windows users share the folders): an existing table is opened, never made anew.
// - A new catalogue made over an old one (after the question before its DMF file is replaced) keeps
//   the folder's tables: the table of "Default layer" is made only when the folder has none.
#pragma once

#include <QString>
#include <QStringList>

class MapWindowContext;

// Lets the user pick the workspace of an existing catalogue: Files receives it when the catalogue
// folder holds tables (else the warning). Sets DmfCatalogueDir.
bool SelectDmfCatalogue(QStringList& Files);
// Creates a catalogue from the template DMF: the file chosen, its folder with the table of
// "Default layer", the workspace; Files receives the workspace.
bool NewDmfCatalogue(QStringList& Files);
// Opens the catalogue layer Name in MapForm (its table made first when missing) as the window's
// editable layer, or closes it without saving; whether it is open afterwards.
bool ToggleCatalogueLayer(MapWindowContext& MapForm, const QString& Name, bool Show);

// The catalogue folder of a DMF file or a workspace: its folder + "/" + its title in lower case.
QString DmfCatalogueFolderOf(const QString& File);
