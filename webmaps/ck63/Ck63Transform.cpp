/*
 * Does the coordinate arithmetic without state: each function works on its arguments and the
 * constants below. Towards WGS84 the offsets and the zone prefix come off, GaussKrugerToGeo gives
 * radians on the Krasovsky ellipsoid, and the shift functions add their corrections in degrees.
 * The way back subtracts the shift first, then projects with GeoToGaussKruger and puts the offsets
 * on again. Angles change unit between these stages, radians in the projection and degrees in the
 * shift, so each call depends on the conversion beside it.
 */
#include "webmaps/ck63/Ck63Transform.h"

#include <cmath>

namespace {

// The datum shift.
constexpr double Pi = 3.14159265358979;
constexpr double Rho = 206264.8062;
constexpr double AK = 6378245;
constexpr double FK = 1 / 298.3;
constexpr double AW = 6378137;
constexpr double FW = 1 / 298.257223563;
constexpr double E2K = 2 * FK - FK * FK;
constexpr double E2W = 2 * FW - FW * FW;
// The shift is computed on the mean of the two ellipsoids, here 6378191 m, with DA = -108 m as the
// difference WGS84 minus Krasovsky. Both directions use these values and differ only in the sign
// of the result.
constexpr double A = (AK + AW) / 2;
constexpr double E2 = (E2K + E2W) / 2;
constexpr double DA = AW - AK;
constexpr double DE2 = E2W - E2K;

// The projection on the Krasovsky ellipsoid.
constexpr double GkA = 6378245;
// Equal by formula to E2K above; the projection uses this one and the shift uses the mean E2, so
// the two are not interchangeable.
constexpr double GkE2 = 2 * (1 / 298.3) - (1 / 298.3) * (1 / 298.3);
constexpr double GkEp2 = 0.006738525415;
constexpr double MeridianFactor = 6367558.4968;

// The zone handling.
constexpr double DegreesPerRadian = 57.29577951;

// Degrees: zone 5 gives 35.5, and neighbouring zones lie 3 degrees apart.
double CentralMeridian(int Zone)
{
    return 3.0 * Zone + 20.5;
}

// Metres: zone 5 gives 5300057, the East value of a point on its central meridian.
double FalseEasting(int Zone)
{
    return Zone * 1000000.0 + 300000 + 57;
}

} // namespace

// The bracket collects the metre terms, and Rho / (m + H) turns them into arc-seconds along the
// meridian, m being its radius of curvature. The rotations WX and WY are arc-seconds already and
// are added directly; MS has no unit and needs Rho.
double DeltaLatSeconds(const TCk63Params& P, double Lat, double Lon, double H)
{
    const double b = Lat * Pi / 180, l = Lon * Pi / 180;
    const double sinB = std::sin(b), cosB = std::cos(b), sinL = std::sin(l), cosL = std::cos(l);
    const double w = 1 - E2 * sinB * sinB;
    const double m = A * (1 - E2) / std::pow(w, 1.5);
    const double n = A * std::pow(w, -0.5);
    const double cos2B = std::cos(2 * b);
    return Rho / (m + H) *
               (n / A * E2 * sinB * cosB * DA + (n * n / (A * A) + 1) * n * sinB * cosB * DE2 / 2 -
                (P.DX * cosL + P.DY * sinL) * sinB + P.DZ * cosB) -
           P.WX * sinL * (1 + E2 * cos2B) + P.WY * cosL * (1 + E2 * cos2B) - Rho * P.MS * E2 * sinB * cosB;
}

// Here the radius is that of the parallel, (n + H) * cosB. It shrinks to zero at the poles, where
// the tangent grows without bound as well, so Lat must stay away from 90 and -90.
double DeltaLonSeconds(const TCk63Params& P, double Lat, double Lon, double H)
{
    const double b = Lat * Pi / 180, l = Lon * Pi / 180;
    const double sinB = std::sin(b), cosB = std::cos(b), sinL = std::sin(l), cosL = std::cos(l);
    const double n = A * std::pow(1 - E2 * sinB * sinB, -0.5);
    return Rho / ((n + H) * cosB) * (-P.DX * sinL + P.DY * cosL) +
           std::tan(b) * (1 - E2) * (P.WX * cosL + P.WY * sinL) - P.WZ;
}

double Sk63ToWgs84Lat(const TCk63Params& P, double Lat, double Lon, double H)
{
    return Lat + DeltaLatSeconds(P, Lat, Lon, H) / 3600;
}

double Sk63ToWgs84Lon(const TCk63Params& P, double Lat, double Lon, double H)
{
    return Lon + DeltaLonSeconds(P, Lat, Lon, H) / 3600;
}

double Wgs84ToSk63Lat(const TCk63Params& P, double Lat, double Lon, double H)
{
    return Lat - DeltaLatSeconds(P, Lat, Lon, H) / 3600;
}

double Wgs84ToSk63Lon(const TCk63Params& P, double Lat, double Lon, double H)
{
    return Lon - DeltaLonSeconds(P, Lat, Lon, H) / 3600;
}

// X is first turned into a latitude on the central meridian, bf, from which the offset Y then
// leads to the point. For X = 5315288.88, beta is about 0.8347 and the sine series raises it to
// about 0.8373 rad, or 47.97 degrees.
TCk63Pair GaussKrugerToGeo(double X, double Y, double L0)
{
    const double beta = X / MeridianFactor;
    const double s = std::sin(beta), s2 = s * s;
    const double bf =
        beta + std::sin(2 * beta) * (0.00252588685 - 0.0000149186 * s2 + 0.00000011904 * s2 * s2);
    const double sinBf = std::sin(bf), cosBf = std::cos(bf);
    const double w = 1 - GkE2 * sinBf * sinBf;
    const double m = (1 - GkE2) * GkA / std::pow(w, 1.5);
    const double n = GkA / std::sqrt(w);
    const double t = std::tan(bf), t2 = t * t;
    const double eta2 = GkEp2 * cosBf * cosBf;
    const double y2 = Y * Y, n2 = n * n;
    // dB holds even powers of Y and l odd ones: points equally far east and west of the meridian
    // get the same latitude and opposite l. With Y = 0 the result is exactly (bf, L0).
    const double dB = -(y2 * t / (2 * m * n)) * (1 - y2 / (12 * n2) * (5 + 3 * t2 + eta2 - 9 * eta2 * t2) +
                                                 y2 * y2 / (360 * n2 * n2) * (61 + 90 * t2 + 45 * t2 * t2));
    const double l = Y / (n * cosBf) *
                     (1 - y2 / (6 * n2) * (1 + 2 * t2 + eta2) +
                      y2 * y2 / (120 * n2 * n2) * (5 + 28 * t2 + 24 * t2 * t2 + 6 * eta2 + 8 * eta2 * t2));
    return {bf + dB, L0 + l};
}

TCk63Pair GeoToGaussKruger(double B, double L, double L0)
{
    const double s = std::sin(B);
    const double s2 = s * s, s4 = s2 * s2, s6 = s4 * s2;
    // The series run in powers of this difference in radians, so they suit points near the central
    // meridian. At l = 0, y is 0 and x is the meridian arc alone.
    const double l = L - L0, l2 = l * l;
    const double x =
        MeridianFactor * B -
        std::sin(2 * B) * (16002.89 + 66.9607 * s2 + 0.3515 * s4 -
                           l2 * (1594561.25 + 5336.535 * s2 + 26.79 * s4 + 0.149 * s6 +
                                 l2 * (672483.4 - 811219.9 * s2 + 5420 * s4 - 10.6 * s6 +
                                       l2 * (278194 - 830174 * s2 + 572434 * s4 - 16010 * s6 +
                                             l2 * (109500 - 574700 * s2 + 863700 * s4 - 398600 * s6)))));
    const double y = l * std::cos(B) *
                     (6378245 + 21346.1415 * s2 + 107.159 * s4 + 0.5977 * s6 +
                      l2 * (1070204.16 - 2136826.66 * s2 + 17.98 * s4 - 11.99 * s6 +
                            l2 * (270806 - 1523417 * s2 + 1327645 * s4 - 21701 * s6 +
                                  l2 * (79690 - 866190 * s2 + 1730360 * s4 - 945460 * s6))));
    return {x, y};
}

TCk63Pair Sk63ToWgs84(const TCk63Params& P, int Zone, double North, double East)
{
    // The backward function takes off the same 9209.69 m; a change to one side alone would shift
    // round trips north or south.
    const double x = North + 9214.69 - 5;
    // Zone has to match the prefix of East. For 5313463.83, zone 5 leaves 13406.83 m, while zone 4
    // would leave 1013406.83 m and a point far from the place meant.
    const double y = East - FalseEasting(Zone);
    const TCk63Pair geo = GaussKrugerToGeo(x, y, CentralMeridian(Zone) / DegreesPerRadian);
    const double b = geo.First * DegreesPerRadian, l = geo.Second * DegreesPerRadian;
    return {Sk63ToWgs84Lat(P, b, l, 0), Sk63ToWgs84Lon(P, b, l, 0)};
}

TCk63Pair Wgs84ToSk63(const TCk63Params& P, int Zone, double Lat, double Lon)
{
    const double b = Wgs84ToSk63Lat(P, Lat, Lon, 0);
    // Both corrections are taken at the given Lat and Lon; using the b just shifted here would
    // change the longitude result slightly.
    const double l = Wgs84ToSk63Lon(P, Lat, Lon, 0);
    const TCk63Pair plane = GeoToGaussKruger(b / DegreesPerRadian, l / DegreesPerRadian,
                                             CentralMeridian(Zone) / DegreesPerRadian);
    return {plane.First - 9214.69 + 5, FalseEasting(Zone) + plane.Second};
}

QString VertexListToScript(const QString& Text)
{
    QString script = Text;
    // "[48.1,35.2]" becomes "new google.maps.LatLng(48.1,35.2)". Commas between vertices stay, so
    // the result can stand inside a script array.
    script.replace(QLatin1Char('['), QStringLiteral("new google.maps.LatLng("));
    script.replace(QLatin1Char(']'), QLatin1Char(')'));
    return script;
}
