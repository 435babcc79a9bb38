// Unit codes of the map engine (the MapInfo distance and area unit numbers): the one table of
// units with their factors to metres and square metres, the keywords of coordinate-system clauses
// and query texts, the program's short and long names; conversions.
//
// Decisions:
// - factors are the exact international definitions (a US survey foot is 1200/3937 m, a point
//   1/72 inch, a pica 1/6 inch, a twip 1/20 point);
// - ConvertDistance and ConvertArea take (from, to, value) and return the value unchanged when it
//   is 0, when the units are equal or when either code is not a unit of that kind (as the
//   program's callers expect); a caller taking a code from outside checks it first
//   (CheckDistanceUnit, or UnitToMeters, which throws).
#pragma once

#include <QString>

#include <span>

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

// One row of the unit table.
struct UnitInfo {
    int Code;
    double Factor;         // metres, or square metres for area units
    const char* Keyword;   // clause and query keyword: "m", "sq m", "hectare"
    const char* ShortName; // the program's short name: "м", "кв.м", "га"
    const char* LongName; // the program's long name: "метры", "квадратные метры", "гектары"
};
// The 16 distance units and the 20 area units, in the program's order.
std::span<const UnitInfo> DistanceUnitTable();
std::span<const UnitInfo> AreaUnitTable();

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
// Throws MapEngineError ("Неверная единица длины: N") for a code that is not a distance unit.
void CheckDistanceUnit(int code);
// `value` in fromUnit as toUnit (see the top of this file for bad codes).
double ConvertDistance(int fromUnit, int toUnit, double value);
double ConvertArea(int fromUnit, int toUnit, double value);
// The program's names of a unit ("м" and "метры", "га" and "гектары"; "градусы" for 13); empty
// for an unknown code.
QString UnitShortName(int code);
QString UnitLongName(int code);
// Map height of a text of `pointSize` points at the current scale: `zoom` map units across a view
// `paperWidth` paper units wide (paperUnit a distance unit code, 6 cm by default). At 1:500 (zoom =
// 5 m per cm of paper) 10 pt gives about 1.76 m. Throws MapEngineError when the scale is not set.
double TextHeightOnMap(double pointSize, double zoom, double paperWidth, int paperUnit = 6);

} // namespace engine
