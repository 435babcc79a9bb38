// Map-sheet sets and sheet folders: the sets of "WndPlanshet.ini" (a grid table of sheet outlines
// and the folder of the sheets' raster tables), the folders for opening sheets by number kept in
// the section "PLANSHET" of the settings file, and the path of a sheet's raster table, which never
// leads out of its folder.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One sheet set.
struct TPrePlanshetInfo {
    QString Description;   // shown in the lists and the menu
    QString SetkaFileName; // the grid table (".tab")
    QString PlanshetPath;  // the folder of the sheet tables
    QString ShowGrid;      // "1": the grid is shown with the sheets
    bool operator==(const TPrePlanshetInfo&) const = default;
};

// At most this many sets are read back and listed.
inline constexpr int MaxSheetSetCount = 25;

// "WndPlanshet.ini" of the program folder.
QString SheetSetsFile();
// The sets in order: set n from the keys "Description" + n, "SetkaFileName" + n, "PlanshetPath" + n
// and "ShowGrid" + n of the section "WndPlanshet", up to the first empty description. Paths written
// with "\" are read with "/", without a trailing separator.
QList<TPrePlanshetInfo> ReadSheetSets(const QString& File);
// Set Index of the file (empty fields when it has none).
TPrePlanshetInfo ReadSheetSet(const QString& File, int Index);
// The whole list as sets 0, 1, …, in one replacement of the file (never half a list). False with
// LastMessage when it could not be written.
bool WriteSheetSets(const QString& File, const QList<TPrePlanshetInfo>& Sets);

// The sheet folders of the section "PLANSHET": "Item0", "Item1", … up to the first missing or
// empty key ("\" read as "/").
QStringList ReadSheetFolders(const QString& SettingsFile);
// The section then holds exactly Item0 … Item<n-1>; the file's other sections stay. One write.
bool WriteSheetFolders(const QString& SettingsFile, const QStringList& Folders);
// The folder's alias in the lists: its last two components ("Sheets\2000"), or the whole path when
// it has fewer.
QString SheetFolderAlias(const QString& Folder);

// The sheet name of a grid object: lower-cased, without a trailing ".sid", ".tif" or ".tiff".
QString SheetNameOfGridValue(const QString& Value);
// Folder + "/" + Name + ".tab" when that path stays inside Folder ("\" in Name read as "/");
// empty when it would lead out of it or Name is empty.
QString SheetTablePath(const QString& Folder, const QString& Name);
