// The small routines of the public-map loader: web-map coordinates of a WGS84 point, the angle texts
// that cs2cs prints, one field of a delimited text replaced, and what the map page's address says
// of its zoom and centre.
//
// The page's address: <page>/?cc=<XM>,<YM>&z=<zoom>&l=kadastr&bl=ortho10k_all, XM and YM the view's
// centre in spherical Web Mercator metres.
//
// Decisions:
// - An angle text's hemisphere letter counts: "S" and "W" make the value negative.
// - The zoom is the second "&" field of the query, the centre the first: the order the page writes.
#pragma once

#include <QString>

// Spherical Web Mercator (sphere of radius 6378137 m) of a WGS84 point; (0, 0) and false when the
// result is not finite (a pole).
bool LatLonToWebMercator(double& X, double& Y, double Lat, double Lon);

// Degrees, minutes and seconds ("30d31'22.5\"E") as decimal degrees with 13 decimals; "" when the
// degrees, the minutes or the seconds are not numbers.
QString ParseDmsText(const QString& Text);

// S with its Index-th (from 1) Sep-delimited field set to NewValue, fields added empty up to Index;
// S unchanged for an Index below 1.
QString ReplaceDelimitedField(const QString& S, const QString& Sep, int Index, const QString& NewValue);

// A page address split at its first "?" (no "?": all of it is the prefix, the query empty).
struct TMapAddress {
    QString Prefix, Query;
};
TMapAddress SplitMapAddress(const QString& Address);
// The zoom the query names is the map's largest (16).
bool HasFullZoom(const TMapAddress& Address);
// The address again with its zoom field set to "z=16".
QString FullZoomAddress(const TMapAddress& Address);
// The centre texts of the query: the first and second "," fields of the first field's value (after
// its "="); YM is "0" when there is no second.
void AddressCentre(const TMapAddress& Address, QString& XM, QString& YM);
