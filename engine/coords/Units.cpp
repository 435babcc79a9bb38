#include "engine/coords/Units.h"

#include "engine/MapEngineError.h"

#include <array>

namespace engine {

namespace {

struct UnitRow {
    int code;
    double factor; // metres, or square metres for area units
    const char* keyword;
    const char* longName;
};

constexpr double kInch = 0.0254;
constexpr double kSurveyFoot = 1200.0 / 3937.0;

// Distance units: exact international definitions (twip = 1/20 point, point = 1/72 inch).
constexpr std::array<UnitRow, 16> kDistance{{
    {0, 1609.344, "mi", "мили"},
    {1, 1000.0, "km", "километры"},
    {2, kInch, "in", "дюймы"},
    {3, 0.3048, "ft", "футы"},
    {4, 0.9144, "yd", "ярды"},
    {5, 0.001, "mm", "милиметры"},
    {6, 0.01, "cm", "сантиметры"},
    {7, 1.0, "m", "метры"},
    {8, kSurveyFoot, "survey ft", "survey футы"},
    {9, 1852.0, "nmi", "морские мили"},
    {10, kInch / 1440.0, "twip", "twip"},
    {11, kInch / 72.0, "pt", "point"},
    {12, kInch / 6.0, "pica", "pica"},
    {30, 0.201168, "li", "link"},
    {31, 20.1168, "ch", "chain"},
    {32, 5.0292, "rd", "rod"},
}};

constexpr double sq(double v)
{
    return v * v;
}

constexpr std::array<UnitRow, 20> kArea{{
    {14, sq(1609.344), "sq mi", "квадратные мили"},
    {15, sq(1000.0), "sq km", "квадратные километры"},
    {16, sq(kInch), "sq in", "квадратные дюймы"},
    {17, sq(0.3048), "sq ft", "квадратные футы"},
    {18, sq(0.9144), "sq yd", "квадратные ярды"},
    {19, sq(0.001), "sq mm", "квадратные милиметры"},
    {20, sq(0.01), "sq cm", "квадратные сантиметры"},
    {21, 1.0, "sq m", "квадратные метры"},
    {22, sq(kSurveyFoot), "sq survey ft", "квадратные survey футы"},
    {23, sq(1852.0), "sq nmi", "квадратные морские мили"},
    {24, sq(kInch / 1440.0), "sq twip", "квадратные twip"},
    {25, sq(kInch / 72.0), "sq pt", "квадратные point"},
    {26, sq(kInch / 6.0), "sq pica", "квадратные pica"},
    {28, 4046.8564224, "acre", "акры"},
    {29, 10000.0, "hectare", "гектары"},
    {33, sq(0.201168), "sq li", "квадратные link"},
    {34, sq(20.1168), "sq ch", "квадратные chain"},
    {35, sq(5.0292), "sq rd", "квадратные rod"},
    {36, sq(5.0292), "perch", "perch"},
    {37, 40.0 * sq(5.0292), "rood", "rood"},
}};

template <std::size_t N> const UnitRow* findRow(const std::array<UnitRow, N>& rows, int code)
{
    for (const UnitRow& r : rows)
        if (r.code == code)
            return &r;
    return nullptr;
}

const UnitRow* anyRow(int code)
{
    if (const UnitRow* r = findRow(kDistance, code))
        return r;
    return findRow(kArea, code);
}

} // namespace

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
    if (const UnitRow* r = findRow(kDistance, code))
        return r->factor;
    throw MapEngineError(QStringLiteral("Неверная единица длины: %1").arg(code));
}

double AreaUnitToSquareMeters(int code)
{
    if (const UnitRow* r = findRow(kArea, code))
        return r->factor;
    throw MapEngineError(QStringLiteral("Неверная единица площади: %1").arg(code));
}

QString UnitKeyword(int code)
{
    if (code == unit::Degree)
        return QStringLiteral("degree");
    if (const UnitRow* r = anyRow(code))
        return QString::fromUtf8(r->keyword);
    return {};
}

int UnitFromKeyword(const QString& keyword)
{
    QString k = keyword.trimmed();
    if (k.size() >= 2 && k.startsWith(u'"') && k.endsWith(u'"'))
        k = k.mid(1, k.size() - 2).trimmed();
    k = k.toLower().simplified();
    if (k.isEmpty())
        return -1;
    if (k == u"degree" || k == u"degrees")
        return unit::Degree;
    if (k == u"surveyft")
        return unit::SurveyFoot;
    if (k == u"point")
        return unit::Point;
    if (k == u"ha")
        return unit::Hectare;
    for (const UnitRow& r : kDistance)
        if (k == QLatin1String(r.keyword))
            return r.code;
    for (const UnitRow& r : kArea)
        if (k == QLatin1String(r.keyword))
            return r.code;
    return -1;
}

double ConvertDistance(double value, int fromUnit, int toUnit)
{
    if (fromUnit == toUnit && IsDistanceUnit(fromUnit))
        return value;
    return value * UnitToMeters(fromUnit) / UnitToMeters(toUnit);
}

double ConvertArea(double value, int fromUnit, int toUnit)
{
    if (fromUnit == toUnit && IsAreaUnit(fromUnit))
        return value;
    return value * AreaUnitToSquareMeters(fromUnit) / AreaUnitToSquareMeters(toUnit);
}

QString UnitLongName(int code)
{
    if (code == unit::Degree)
        return QStringLiteral("градусы");
    if (const UnitRow* r = anyRow(code))
        return QString::fromUtf8(r->longName);
    return {};
}

} // namespace engine
