// Web-map snapshots of a map window: a loader program (Ostrawn for Google Maps, Vantrel for the
// public cadastral map) shows the window's place in its browser, the user settles the view and the
// loader captures it; the picture becomes the window's bottom layer "google" or "публичная",
// registered by the corners of the window's view (see webmaps/ck63/SnapshotFiles.h for the files).
//
// Decisions:
// - The loaders are "ostrawn" and "vantrel" in the loader folder (dcef3 beside the program); the
//   loader program itself is what "the dcef3 library" means to the user.
// - The request and result files lie in the dcef3 folder of the program's data folder; both are
//   deleted on every path once they were named. The loader values of the settings are copied into
//   "dcef3/settings.ini" before each start.
// - The wait has the time limit SnapshotTimeLimit; "Стоп" and the limit end the loader, and the
//   command ends like a cancel (the limit with its box).
// - A bitmap counts only when the loader wrote it in this run of the command: the bitmap of an
//   earlier snapshot (it stays for the run) is never registered at another place.
// - The window's map unit, zoom, width and height are put back however the command ends; the
//   public map leaves the window centred where the loader's capture was.
#pragma once

#include <QString>

class MapWindowContext;

// The folder the loaders are looked for in: "dcef3" beside the program, unless a test set another
// (an empty Folder restores the program's).
QString SnapshotLoaderFolder();
void SetSnapshotLoaderFolder(const QString& Folder);

// A Google Maps snapshot of the window's centre at Google zoom level ZoomLevel, the view made
// ScaleFactor times the paper width wide, of the map kind MapType (0 satellite, 2 hybrid).
void LoadGoogleSnapshot(MapWindowContext& Window, int ZoomLevel, double ScaleFactor, int MapType);
// A public cadastral map snapshot, starting at the window's centre.
void LoadPublicMapSnapshot(MapWindowContext& Window);
