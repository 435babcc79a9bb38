// The web-map settings: where the public cadastral map and the Google Maps API are reached, the
// API key and how long the program waits for a snapshot loader. The program keeps them in section
// "WEBMAPS" of its settings file and copies the loaders' values into section "SETTINGS" of
// "dcef3/settings.ini" before it starts a loader; the loaders read them from there.
//
// Decisions:
// - No address or key is built into the program: a deployment sets them here (the key has no
//   default). The key is never written anywhere else, and never logged.
// - One table of rows drives reading and writing; a value that does not read keeps the value held.
#pragma once

#include <QString>

struct TWebMapSettings {
    QString PublicMapWms;  // scheme, host and port of the public map's WMS endpoint
    QString PublicMapPage; // scheme, host and port of the public map's web page (Vantrel)
    QString GoogleMapsApi = QStringLiteral("https://maps.googleapis.com"); // "/maps/api/js" is fixed
    QString GoogleMapsKey;
    int SnapshotTimeLimit = 1800; // seconds
};

// The values of the run.
extern TWebMapSettings WebMapSettings;

// The program's section and the loaders' file and section.
inline constexpr const char* WebMapSettingsSection = "WEBMAPS";
inline constexpr const char* LoaderSettingsSection = "SETTINGS";

// Reads Section of File into WebMapSettings; false when a key of the section is missing (the value
// held stays for it).
bool LoadWebMapSettings(const QString& File, const QString& Section);
// Writes the settings into Section of File in one replacement of the file (the section's other keys
// stay): all of them, or only the three a loader reads (PublicMapPage, GoogleMapsApi, GoogleMapsKey).
// False with LastMessage.
bool SaveWebMapSettings(const QString& File, const QString& Section, bool LoaderValuesOnly);
