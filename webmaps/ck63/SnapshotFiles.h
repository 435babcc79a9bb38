// The snapshot handshake between the program and its loaders (Ostrawn for Google Maps, Vantrel for
// the public cadastral map), through three files in the program folder's "dcef3" folder and the
// run's cache folder:
//   request  "dcef3/def<6 digits>.ini", section INPUT: X, Y, W, H and, for Google, LAT, LON, ZOOM, MAPID
//   result   "dcef3/out<6 digits>.ini", section RESULT: STATUS ("CANCEL" from the moment the loader's
//            window shows, "OK" after a capture, "ERROR" with ERROR), and from Vantrel X, Y, W, H
//   bitmap   the capture of the loader's browser area, pixel (0, 0) at its top left
// Numbers are general number texts ("." as decimal point, 15 significant digits); sizes, ZOOM and
// MAPID plain integers. The Google request carries the northing in X and the easting in Y, the
// public-map request and result the map's order (X easting).
//
// Decisions:
// - A request is written whole under a temporary name and renamed, so a loader never reads half.
// - A result is checked before use: X and Y finite numbers, W and H whole numbers from 1 to 20000; a
//   loader checks the numbers of its request by the same rules.
// - "CANCEL" is a cancel in any letter case; any status other than a cancel or "ERROR" is a success.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

inline constexpr int SnapshotMaxPixels = 20000;

struct TSnapshotRequest {
    bool Google = false;
    double X = 0, Y = 0;
    int W = 0, H = 0;
    // Google only.
    double Lat = 0, Lon = 0;
    int Zoom = 0, MapId = 0;
};

// The keys of section INPUT in the order they are written.
QList<QPair<QString, QString>> SnapshotRequestKeys(const TSnapshotRequest& Request);
// Writes the request file (temporary name, then renamed); false with LastMessage.
bool WriteSnapshotRequest(const QString& File, const TSnapshotRequest& Request);

enum class TSnapshotStatus { Cancel, Error, Done };

// What a result file holds; a key that is absent stays empty.
struct TSnapshotResult {
    QString Status;
    QString Error;
    std::optional<QString> X, Y, W, H;
};

// Reads a result file; false when there is none.
bool ReadSnapshotResult(const QString& File, TSnapshotResult& Result);
// Reads a result file's bytes (Windows-1251 ini text).
TSnapshotResult SnapshotResultFromBytes(const QByteArray& Bytes);
TSnapshotStatus SnapshotStatusOf(const QString& Status);

// The place a public-map result reports: its centre and the captured size in pixels.
struct TSnapshotPlace {
    double X = 0, Y = 0;
    int W = 0, H = 0;
};
// Place comes in with the defaults for absent keys and leaves with the result's values; false with
// Reason (Place then unchanged) when a value given is out of its rule.
bool ReadSnapshotPlace(const TSnapshotResult& Result, TSnapshotPlace& Place, QString& Reason);

// The request as a loader reads it: each key's text as written, absent keys empty (ZOOM and MAPID
// kept apart: absent is not empty there).
struct TSnapshotRequestText {
    QString X, Y, W, H, Lat, Lon;
    std::optional<QString> Zoom, MapId;
};
// Reads a request file; false when there is none.
bool ReadSnapshotRequest(const QString& File, TSnapshotRequestText& Request);
TSnapshotRequestText SnapshotRequestFromBytes(const QByteArray& Bytes);

// Which file a value came from, for the reason of a refusal.
enum class TSnapshotFile { Request, Result };
// Text of key Key as a finite number; false with Reason ("Значение X="abc" запроса не является числом.").
bool ReadSnapshotNumber(TSnapshotFile File, const char* Key, const QString& Text, double& Value,
                        QString& Reason);
// Text of key Key as a whole number from Min to Max; false with Reason.
bool ReadSnapshotWhole(TSnapshotFile File, const char* Key, const QString& Text, int Min, int Max, int& Value,
                       QString& Reason);
