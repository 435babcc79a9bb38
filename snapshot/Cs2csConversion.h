// Spherical Web Mercator metres back to WGS84 latitude and longitude through PROJ's cs2cs tool, as
// the public-map loader does for the centre of its capture.
//
// Decisions:
// - cs2cs never goes through a command interpreter: an absolute program path, an argument list,
//   standard input and output tied to two temporary files of the dcef3 folder, a time limit of 30
//   seconds. The program is looked up beside the loader, then in the program folder, then on the
//   PATH (never in the working folder by accident).
// - A cs2cs that cannot start, fails, runs out of time, or whose output lacks two coordinate lines is
//   an error, never a point at latitude 0 and longitude 0. Both temporary files go on every path.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The arguments of the conversion: Web Mercator of the web maps to WGS84 longitude and latitude.
QStringList Cs2csArguments();

// The folders cs2cs is looked for in, in order; a test may set its own (an empty list restores the
// program's: the loader's folder, its parent, then PATH).
QStringList Cs2csSearchFolders();
void SetCs2csSearchFolders(const QStringList& Folders);
// The absolute path of cs2cs, "" when none is found.
QString FindCs2cs();

// The longitude and latitude of each point in cs2cs's default output: a line per point, its first
// blank-separated field holding the longitude and the latitude as degree texts separated by a tab.
// False with Reason when the output has fewer than Count lines or a line holds no two angles.
struct TLonLat {
    double Lon = 0, Lat = 0;
};
bool ReadCs2csOutput(const QByteArray& Output, int Count, QList<TLonLat>& Points, QString& Reason);

// (XM, YM) converted; false with LastMessage as the user reads it. TempFolder holds the two
// temporary files ("cs2csin<6 digits>.txt", "cs2csout<6 digits>.txt").
bool MercatorToWgs84(double XM, double YM, const QString& TempFolder, double& Lat, double& Lon);
