/*
 * Holds the distance and area units in two constant tables and answers lookups by code or keyword
 * from them. Conversions go through metres or square metres, multiplying by one factor and
 * dividing by the other. The checking functions and the direct factor lookups throw on a bad code,
 * while the Convert functions return the value unchanged. Degrees are in neither table and are
 * handled as a special case where a keyword or long name is needed.
 */
#include "engine/coords/Units.h"

#include "engine/MapEngineError.h"

#include <array>

namespace engine {

namespace {

using UnitRow = UnitInfo;

constexpr double kInch = 0.0254;
// Shared by the length and area tables, so the two cannot disagree on the survey foot.
constexpr double kSurveyFoot = 1200.0 / 3937.0;

// Distance units: exact international definitions (twip = 1/20 point, point = 1/72 inch).
constexpr std::array<UnitRow, 16> kDistance{{
    {0, 1609.344, "mi", "ми", "мили"},
    {1, 1000.0, "km", "км", "километры"},
    {2, kInch, "in", "дюйм", "дюймы"},
    {3, 0.3048, "ft", "фут", "футы"},
    {4, 0.9144, "yd", "ярд", "ярды"},
    {5, 0.001, "mm", "мм", "милиметры"},
    {6, 0.01, "cm", "см", "сантиметры"},
    {7, 1.0, "m", "м", "метры"},
    {8, kSurveyFoot, "survey ft", "s.фут", "survey футы"},
    {9, 1852.0, "nmi", "мор.ми", "морские мили"},
    {10, kInch / 1440.0, "twip", "twip", "twip"},
    {11, kInch / 72.0, "pt", "point", "point"},
    {12, kInch / 6.0, "pica", "pica", "pica"},
    {30, 0.201168, "li", "link", "link"},
    {31, 20.1168, "ch", "chain", "chain"},
    {32, 5.0292, "rd", "rod", "rod"},
}};

constexpr double sq(double v)
{
    return v * v;
}

// No code here may repeat one of the distance table, because anyRow searches both. The row order
// is what AreaUnitTable hands out. A rood is 40 square rods, 1011.7141056 square metres, a quarter
// of the acre above.
constexpr std::array<UnitRow, 20> kArea{{
    {14, sq(1609.344), "sq mi", "кв.ми", "квадратные мили"},
    {15, sq(1000.0), "sq km", "кв.км", "квадратные километры"},
    {16, sq(kInch), "sq in", "кв.дюйм", "квадратные дюймы"},
    {17, sq(0.3048), "sq ft", "кв.фут", "квадратные футы"},
    {18, sq(0.9144), "sq yd", "кв.ярд", "квадратные ярды"},
    {19, sq(0.001), "sq mm", "кв.мм", "квадратные милиметры"},
    {20, sq(0.01), "sq cm", "кв.см", "квадратные сантиметры"},
    {21, 1.0, "sq m", "кв.м", "квадратные метры"},
    {22, sq(kSurveyFoot), "sq survey ft", "кв.s.фут", "квадратные survey футы"},
    {23, sq(1852.0), "sq nmi", "кв.мор.ми", "квадратные морские мили"},
    {24, sq(kInch / 1440.0), "sq twip", "кв.twip", "квадратные twip"},
    {25, sq(kInch / 72.0), "sq pt", "кв.point", "квадратные point"},
    {26, sq(kInch / 6.0), "sq pica", "кв.pica", "квадратные pica"},
    {28, 4046.8564224, "acre", "ар", "акры"},
    {29, 10000.0, "hectare", "га", "гектары"},
    {33, sq(0.201168), "sq li", "кв.link", "квадратные link"},
    {34, sq(20.1168), "sq ch", "кв.chain", "квадратные chain"},
    {35, sq(5.0292), "sq rd", "кв.rod", "квадратные rod"},
    {36, sq(5.0292), "perch", "perch", "perch"},
    {37, 40.0 * sq(5.0292), "rood", "rood", "rood"},
}};

template <std::size_t N> const UnitRow* findRow(const std::array<UnitRow, N>& rows, int code)
{
    // The pointer refers to a constant table and stays valid for the whole run; null means the
    // code is not in that table.
    for (const UnitRow& r : rows)
        if (r.Code == code)
            return &r;
    return nullptr;
}

const UnitRow* anyRow(int code)
{
    // The order of the two searches does not matter as long as the tables share no code. Degree,
    // 13, is found in neither.
    if (const UnitRow* r = findRow(kDistance, code))
        return r;
    return findRow(kArea, code);
}

} // namespace

std::span<const UnitInfo> DistanceUnitTable()
{
    // The span views static data, so callers may keep it.
    return kDistance;
}

std::span<const UnitInfo> AreaUnitTable()
{
    return kArea;
}

bool IsDistanceUnit(int code)
{
    return findRow(kDistance, code) != nullptr;
}

bool IsAreaUnit(int code)
{
    return findRow(kArea, code) != nullptr;
}

double UnitToMeters(int code)
{
    // Throws for a bad code, which is what allows the lookup below to be dereferenced without a
    // test.
    CheckDistanceUnit(code);
    return findRow(kDistance, code)->Factor;
}

void CheckDistanceUnit(int code)
{
    if (!IsDistanceUnit(code))
        throw MapEngineError(QStringLiteral("Неверная единица длины: %1").arg(code));
}

double AreaUnitToSquareMeters(int code)
{
    if (const UnitRow* r = findRow(kArea, code))
        return r->Factor;
    throw MapEngineError(QStringLiteral("Неверная единица площади: %1").arg(code));
}

QString UnitKeyword(int code)
{
    if (code == unit::Degree)
        return QStringLiteral("degree");
    if (const UnitRow* r = anyRow(code))
        return QString::fromUtf8(r->Keyword);
    return {};
}

int UnitFromKeyword(const QString& keyword)
{
    QString k = keyword.trimmed();
    // The length test stops a lone quote from counting as both the opening and the closing one.
    if (k.size() >= 2 && k.startsWith(u'"') && k.endsWith(u'"'))
        k = k.mid(1, k.size() - 2).trimmed();
    // Lower case and single inner spaces, as the tables spell their keywords: a quoted "Sq  M"
    // becomes sq m and gives 21. A table keyword with a capital letter would not be found.
    k = k.toLower().simplified();
    if (k.isEmpty())
        return -1;
    if (k == u"degree" || k == u"degrees")
        return unit::Degree;
    // This spelling and the two below are extra ones: the tables hold "survey ft", "pt" and
    // "hectare", so the scans would miss them.
    if (k == u"surveyft")
        return unit::SurveyFoot;
    if (k == u"point")
        return unit::Point;
    if (k == u"ha")
        return unit::Hectare;
    for (const UnitRow& r : kDistance)
        if (k == QLatin1String(r.Keyword))
            return r.Code;
    for (const UnitRow& r : kArea)
        if (k == QLatin1String(r.Keyword))
            return r.Code;
    return -1;
}

double ConvertDistance(int fromUnit, int toUnit, double value)
{
    // Both codes are tested before the factors are fetched, so UnitToMeters cannot throw from
    // here. Equal units return early and avoid rounding.
    if (value == 0 || fromUnit == toUnit || !IsDistanceUnit(fromUnit) || !IsDistanceUnit(toUnit))
        return value;
    // 72 points in inches: 72 * (0.0254 / 72) / 0.0254 = 1.
    return value * UnitToMeters(fromUnit) / UnitToMeters(toUnit);
}

double ConvertArea(int fromUnit, int toUnit, double value)
{
    if (value == 0 || fromUnit == toUnit || !IsAreaUnit(fromUnit) || !IsAreaUnit(toUnit))
        return value;
    // 2 hectares in square kilometres: 2 * 10000 / 1000000 = 0.02.
    return value * AreaUnitToSquareMeters(fromUnit) / AreaUnitToSquareMeters(toUnit);
}

QString UnitShortName(int code)
{
    if (const UnitRow* r = anyRow(code))
        return QString::fromUtf8(r->ShortName);
    return {};
}

QString UnitLongName(int code)
{
    if (code == unit::Degree)
        return QStringLiteral("градусы");
    if (const UnitRow* r = anyRow(code))
        return QString::fromUtf8(r->LongName);
    return {};
}

double TextHeightOnMap(double pointSize, double zoom, double paperWidth, int paperUnit)
{
    // Written as negated comparisons so that NaN is refused along with zero and negative values;
    // paperWidth is the divisor below.
    if (!(paperWidth > 0) || !(zoom > 0) || !(pointSize > 0))
        throw MapEngineError(QStringLiteral("Невозможно вычислить высоту текста: масштаб карты не задан"));
    // ConvertDistance would pass the point size through unchanged for a bad unit and give a wrong
    // height without any error.
    CheckDistanceUnit(paperUnit);
    // The point size on paper, then paper units to map units at the current scale.
    const double onPaper = ConvertDistance(unit::Point, paperUnit, pointSize);
    // zoom / paperWidth is map units per paper unit. With 100 m across 20 cm it is 5, and 10
    // points, about 0.3528 cm, become about 1.764 m.
    return onPaper * zoom / paperWidth;
}

} // namespace engine
