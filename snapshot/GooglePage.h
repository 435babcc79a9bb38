// The page the Google Maps loader shows: the Maps JavaScript API at the request's centre, zoom and
// map type in a map area of the request's size, written as UTF-8 into "google.html" of the run's
// cache folder; and the request's checks that come before it.
//
// Decisions:
// - The request's centre enters the page only as JSON string data turned into numbers by the
//   page's script; W and H are whole numbers from 1 to 20000, ZOOM and MAPID (when present) from 0
//   to 20 and 0 to 4. A request out of these rules gives no page.
// - The API's address and key are settings; the key is percent-encoded into the address.
// - Without a zoom or a map type the page has no map.
#pragma once

#include "webmaps/ck63/SnapshotFiles.h"

#include <QString>
#include <QStringList>

// The map types of the loader's list, by item index (MAPID).
inline constexpr const char* GoogleMapTypes[] = {"SATELLITE", "NORMAL", "HYBRID", "PHYSICAL", "AERIAL"};
inline constexpr int GoogleMapTypeCount = 5;
inline constexpr int GoogleMaxZoom = 20;

struct TGooglePageValues {
    QString Lat, Lon; // as the request wrote them
    int Zoom = -1;    // -1: none
    int MapId = -1;   // -1: none
    int W = 0, H = 0;
    QString Api, Key; // the settings GoogleMapsApi and GoogleMapsKey
};

// The values of a request (its numbers checked); false with Reason as the user reads it.
bool GooglePageValuesOf(const TSnapshotRequestText& Request, TGooglePageValues& Values, QString& Reason);
// The page's 35 lines (21 without a map).
QStringList GooglePageLines(const TGooglePageValues& Values);
