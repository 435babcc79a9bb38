/*
 * Builds datums from explicit numbers or from a datum number, with GDAL's MapInfo clause import as
 * the source of the ellipsoid axes and datum parameters. SetFromList looks in a shared cache and
 * on a miss has GDAL read the number, matches the axes back to an ellipsoid number and passes
 * everything through Set. Set checks the ellipsoid against the same lazily built table. ClauseText
 * goes the other way and writes the datum as clause text.
 */
#include "engine/coords/Datum.h"

#include "engine/MapEngineError.h"
#include "engine/support/QuietGdalErrors.h"

#include <cpl_error.h>
#include <ogr_spatialref.h>

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

namespace {

struct EllipsoidRow {
    int number;
    double semiMajor;
    double inverseFlattening;
};

// Ellipsoid numbers are MapInfo's; the table is read from GDAL once, never written down here.
// GDAL answers an unknown number with a WGS 84 sized ellipsoid named "unknown".
constexpr int kHighestEllipsoid = 127;

const std::vector<EllipsoidRow>& ellipsoidTable()
{
    // Built on first use; the language guarantees a single initialisation even when several
    // threads arrive together.
    static const std::vector<EllipsoidRow> table = [] {
        std::vector<EllipsoidRow> rows;
        QuietGdalErrors quiet;
        for (int e = 0; e <= kHighestEllipsoid; ++e) {
            OGRSpatialReference srs;
            // Projection 1 with custom datum 9999, ellipsoid e and eight zeros for the shifts,
            // rotations, scale and prime meridian, so that only the ellipsoid varies.
            const std::string clause =
                "Earth Projection 1, 9999, " + std::to_string(e) + ", 0, 0, 0, 0, 0, 0, 0, 0";
            if (srs.importFromMICoordSys(clause.c_str()) != OGRERR_NONE)
                continue;
            const char* name = srs.GetAttrValue("SPHEROID");
            if (name == nullptr || QByteArray(name).compare("unknown", Qt::CaseInsensitive) == 0)
                continue;
            rows.push_back({e, srs.GetSemiMajor(), srs.GetInvFlattening()});
        }
        return rows;
    }();
    return table;
}

int ellipsoidNumberOf(double semiMajor, double inverseFlattening)
{
    // Exact comparison works because both sides come from GDAL's own figures. Rows are in
    // ascending order, so when two numbers share the same axes the lower one is returned.
    for (const EllipsoidRow& r : ellipsoidTable())
        if (r.semiMajor == semiMajor && r.inverseFlattening == inverseFlattening)
            return r.number;
    return -1;
}

int clauseDatumNumber(const char* clause)
{
    // "Earth Projection 1, <n>[, ...]"
    if (clause == nullptr)
        return -1;
    const std::string s(clause);
    const auto comma = s.find(',');
    if (comma == std::string::npos)
        return -1;
    std::size_t pos = comma + 1;
    while (pos < s.size() && s[pos] == ' ')
        ++pos;
    // from_chars does not skip blanks, hence the loop above, and leaves n at -1 when no number
    // follows. "Earth Projection 1, 104" gives 104.
    int n = -1;
    std::from_chars(s.data() + pos, s.data() + s.size(), n);
    return n;
}

std::optional<Datum> readListedDatum(int number)
{
    QuietGdalErrors quiet;
    OGRSpatialReference srs;
    const std::string clause = "Earth Projection 1, " + std::to_string(number);
    if (srs.importFromMICoordSys(clause.c_str()) != OGRERR_NONE)
        return std::nullopt;
    // The system is exported again to see which number GDAL really understood. A failed export
    // leaves the pointer null, which clauseDatumNumber reads as -1.
    char* back = nullptr;
    srs.exportToMICoordSys(&back);
    const int backNumber = clauseDatumNumber(back);
    CPLFree(back);
    const double a = srs.GetSemiMajor();
    const double rf = srs.GetInvFlattening();
    if (backNumber != number) {
        // GDAL replaces a number it does not know by WGS 84; a known alias comes back as another
        // number or with an ellipsoid of its own.
        const char* datumName = srs.GetAttrValue("DATUM");
        // All four signs must agree before the number is refused, so a real datum that merely
        // exports under another number is kept. Number 104 itself does not get here, since it
        // comes back equal.
        const bool wgs84Fallback = datumName != nullptr && std::string(datumName) == "WGS_1984" &&
                                   a == 6378137.0 && rf == 298.257223563 && backNumber == 104;
        if (wgs84Fallback)
            return std::nullopt;
    }
    const int ellipsoid = ellipsoidNumberOf(a, rf);
    if (ellipsoid < 0)
        return std::nullopt;
    // Without TOWGS84 values the shifts, rotations and scale stay 0, and the datum is still
    // accepted.
    double t[7] = {0, 0, 0, 0, 0, 0, 0};
    const bool hasShift = srs.GetTOWGS84(t, 7) == OGRERR_NONE;
    Datum d;
    // TOWGS84 rotations are position-vector; MapInfo clauses carry them with the opposite sign.
    d.Set(ellipsoid, t[0], t[1], t[2], hasShift ? -t[3] : 0.0, hasShift ? -t[4] : 0.0, hasShift ? -t[5] : 0.0,
          t[6], srs.GetPrimeMeridian());
    return d;
}

std::string formatNumber(double v)
{
    // Also catches negative zero, which the sign change of a zero rotation in readListedDatum
    // produces and which would print as "-0".
    if (v == 0.0)
        return "0";
    // Shortest text that reads back to the same double. Fixed notation longer than 40 characters
    // is replaced by the shorter general form: 1e-50 would take 52 characters and is written
    // "1e-50".
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr - buf > 40)
        res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

} // namespace

void Datum::Set(int ellipsoid, double shiftX, double shiftY, double shiftZ, double rotateX, double rotateY,
                double rotateZ, double scaleAdjust, double primeMeridian)
{
    // All arguments are checked before the first member is written, so a throw leaves the datum as
    // it was. The axes themselves are not needed, only the lookup's answer.
    double a = 0, rf = 0;
    if (!EllipsoidAxes(ellipsoid, a, rf))
        throw MapEngineError(QStringLiteral("Неизвестный эллипсоид: %1").arg(ellipsoid));
    for (double v : {shiftX, shiftY, shiftZ, rotateX, rotateY, rotateZ, scaleAdjust, primeMeridian})
        if (!std::isfinite(v))
            throw MapEngineError(QStringLiteral("Неверный параметр датума"));
    // Zero marks the datum as custom and makes ClauseText write the full 9999 form.
    number_ = 0;
    ellipsoid_ = ellipsoid;
    shiftX_ = shiftX;
    shiftY_ = shiftY;
    shiftZ_ = shiftZ;
    rotateX_ = rotateX;
    rotateY_ = rotateY;
    rotateZ_ = rotateZ;
    scaleAdjust_ = scaleAdjust;
    primeMeridian_ = primeMeridian;
}

void Datum::SetFromList(int datumNumber)
{
    // The cache is shared by all threads and read or filled only under the mutex. Numbers GDAL
    // does not know are stored too, as empty entries, so they are looked up once.
    static std::mutex mutex;
    static std::map<int, std::optional<Datum>> cache;
    std::optional<Datum> found;
    // 999 and 9999 introduce custom datums whose parameters follow in the clause, so they name no
    // listed datum.
    if (datumNumber > 0 && datumNumber <= 32767 && datumNumber != 999 && datumNumber != 9999) {
        std::lock_guard lock(mutex);
        auto it = cache.find(datumNumber);
        if (it == cache.end())
            it = cache.emplace(datumNumber, readListedDatum(datumNumber)).first;
        found = it->second;
    }
    if (!found)
        throw MapEngineError(QStringLiteral("Неизвестный датум: %1").arg(datumNumber));
    *this = *found;
    // Must follow the copy: the cached datum went through Set and carries number 0. The number
    // asked for is kept, even if GDAL exports it under another.
    number_ = datumNumber;
}

Datum Datum::FromList(int datumNumber)
{
    Datum d;
    d.SetFromList(datumNumber);
    return d;
}

QString Datum::ClauseText() const
{
    if (number_ != 0)
        return QString::number(number_);
    // A default-constructed datum gives "9999" followed by nine zeros: the ellipsoid and the eight
    // parameters.
    std::string s = "9999, " + std::to_string(ellipsoid_);
    for (double v : {shiftX_, shiftY_, shiftZ_, rotateX_, rotateY_, rotateZ_, scaleAdjust_, primeMeridian_})
        s += ", " + formatNumber(v);
    return QString::fromStdString(s);
}

bool Datum::EllipsoidAxes(int ellipsoid, double& semiMajor, double& inverseFlattening)
{
    for (const EllipsoidRow& r : ellipsoidTable())
        if (r.number == ellipsoid) {
            // The outputs are written only on a match; otherwise the caller's values stay as they
            // were.
            semiMajor = r.semiMajor;
            inverseFlattening = r.inverseFlattening;
            return true;
        }
    return false;
}

} // namespace engine
