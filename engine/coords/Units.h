// Unit codes of the map engine (the MapInfo distance and area unit numbers): factors to metres
// and square metres, the keywords of coordinate-system clauses and query texts, conversions.
#pragma once

#include <QString>

namespace engine {

// Distance codes: 0 mi, 1 km, 2 in, 3 ft, 4 yd, 5 mm, 6 cm, 7 m, 8 survey ft, 9 nmi, 10 twip,
// 11 point, 12 pica, 30 link, 31 chain, 32 rod; 13 degree (angular, not a distance).
// Area codes: 14-26 (the squares of 0-12), 28 acre, 29 hectare, 33 sq link, 34 sq chain,
// 35 sq rod, 36 perch, 37 rood.
namespace unit {
constexpr int Mile = 0;
constexpr int Kilometer = 1;
constexpr int Inch = 2;
constexpr int Foot = 3;
constexpr int Yard = 4;
constexpr int Millimeter = 5;
constexpr int Centimeter = 6;
constexpr int Meter = 7;
constexpr int SurveyFoot = 8;
constexpr int NauticalMile = 9;
constexpr int Twip = 10;
constexpr int Point = 11;
constexpr int Pica = 12;
constexpr int Degree = 13;
constexpr int SquareMile = 14;
constexpr int SquareKilometer = 15;
constexpr int SquareMeter = 21;
constexpr int Acre = 28;
constexpr int Hectare = 29;
constexpr int Link = 30;
constexpr int Chain = 31;
constexpr int Rod = 32;
} // namespace unit

bool IsDistanceUnit(int code); // the distance codes above (not 13)
bool IsAreaUnit(int code);
// Metres in one unit; throws MapEngineError for a code that is not a distance unit.
double UnitToMeters(int code);
// Square metres in one unit; throws MapEngineError for a code that is not an area unit.
double AreaUnitToSquareMeters(int code);
// Clause and query keyword: "m", "survey ft", "sq m", "hectare", "degree"...; empty for an unknown code.
QString UnitKeyword(int code);
// Code of a keyword, any case, with or without enclosing double quotes; -1 when unknown.
int UnitFromKeyword(const QString& keyword);
// Throw MapEngineError when a code is of the wrong kind.
double ConvertDistance(double value, int fromUnit, int toUnit);
double ConvertArea(double value, int fromUnit, int toUnit);
// The long Russian name of a unit ("метр", "километр"...); empty for an unknown code.
QString UnitLongName(int code);

} // namespace engine
