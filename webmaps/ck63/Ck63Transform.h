// SK-63 plane coordinates to WGS84 latitude and longitude and back: the inverse Gauss-Krüger
// projection of the zone on the Krasovsky ellipsoid, then a seven-parameter datum shift by the
// abridged Molodensky formulas; the same steps backwards.
//
// Decisions:
// - The constants are the program's own, digit for digit (π = 3.14159265358979 in the datum shift,
//   57.29577951 degrees per radian in the zone handling, false easting z·1000000 + 300057, the
//   northing offset + 9214.69 − 5): results must equal those of earlier releases, not a more exact
//   value.
// - The zone comes from the caller (the dialog's choice), never from the easting's millions.
// - The backward conversion evaluates the shift at the WGS84 point without iterating, and the two
//   projection directions use different series: a round trip returns within about a millimetre.
// - Heights are always 0.
#pragma once

#include <QString>

// The seven shift parameters: metres, arc-seconds and the dimensionless scale difference.
struct TCk63Params {
    double DX = -10, DY = -92, DZ = -76.3;
    double WX = -0.22, WY = -0.4, WZ = -0.9;
    double MS = 0;
};

// A pair of degrees (latitude, longitude) or of metres (North, East) or radians (B, L).
struct TCk63Pair {
    double First = 0, Second = 0;
};

// Latitude and longitude corrections in arc-seconds (Krasovsky to WGS84 sense) at Lat, Lon degrees
// and height H metres.
double DeltaLatSeconds(const TCk63Params& P, double Lat, double Lon, double H);
double DeltaLonSeconds(const TCk63Params& P, double Lat, double Lon, double H);
double Sk63ToWgs84Lat(const TCk63Params& P, double Lat, double Lon, double H);
double Sk63ToWgs84Lon(const TCk63Params& P, double Lat, double Lon, double H);
double Wgs84ToSk63Lat(const TCk63Params& P, double Lat, double Lon, double H);
double Wgs84ToSk63Lon(const TCk63Params& P, double Lat, double Lon, double H);

// Gauss-Krüger X (northing from the equator) and Y (easting from the central meridian) in metres,
// central meridian L0 in radians: (B, L) in radians. And back.
TCk63Pair GaussKrugerToGeo(double X, double Y, double L0);
TCk63Pair GeoToGaussKruger(double B, double L, double L0);

// SK-63 North (the map's Y) and East with the zone prefix (the map's X) of zone Zone to WGS84
// (latitude, longitude) in degrees; and back to (North, East).
TCk63Pair Sk63ToWgs84(const TCk63Params& P, int Zone, double North, double East);
TCk63Pair Wgs84ToSk63(const TCk63Params& P, int Zone, double Lat, double Lon);

// Every "[" of Text turned into "new google.maps.LatLng(" and every "]" into ")".
QString VertexListToScript(const QString& Text);
