// The texts of one catalogue object that templates print: an attribute of a plot, land use,
// restriction or adjoiner part (area, perimeter, codes and their names from the code lists, the
// owner, an adjoiner's boundary), and the measured area or length of any map object.
//
// Decisions:
// - Neither routine shows a box: a failure (a missing field, an object of another layer) leaves its
//   text in LastMessage, and Text the default of its kind ("0.0000", "0.00", "0" for kinds 1, 2, 4).
// - Code lists are read from the program folder at every call, their names found without regard to
//   case (Windows users share that folder).
// - Measures are taken in square metres and metres whatever units the map shows, so that the
//   division by 10000 always gives hectares.
#pragma once

#include <QString>

namespace engine {
class Dataset;
class Feature;
} // namespace engine

// The attribute kinds of GetPlotAttributeText.
enum class TPlotText : int {
    AreaHa = 1,       // obj_sq / 10000, "0.0000"
    Perimeter = 2,    // obj_perim, "0.00"
    LandUseCode = 3,  // code_6zem
    LandUseGroup = 4, // code_6zem shortened to its group
    LandUseName = 5,  // name of code_6zem in code_6zem.txt
    LandUseInfo = 6,  // info
    PurposeCode = 9,  // code_ci
    PurposeName = 10, // name in code_ci.txt
    Cipher = 11,      // code_shifr
    CipherName = 12,  // name in code_shifr.txt
    RestrictionCode = 13,
    RestrictionName = 14, // text_ogr, or the name in code_ogranichenie.txt without that field
    RestrictionInfo = 15,
    AdjoinerName = 16,     // name, apostrophes as double quotes
    AdjoinerBoundary = 18, // L_1 - L_2 name
    VertexCount = 19,
    ObjectId = 20,
    Owner = 21,
};

// Text := the attribute Kind of Feature's row in Dataset; kinds 0, 7, 8, 17, 22 and those outside
// 1..21 give "".
void GetPlotAttributeText(const engine::Feature& Feature, const engine::Dataset& Dataset, int Kind,
                          QString& Text);
QString PlotAttributeText(const engine::Feature& Feature, const engine::Dataset& Dataset, TPlotText Kind);
// Text := kind 1 the area of a region in hectares ("0.0000"), kind 2 the perimeter of a region or
// the length of a polyline ("0.00"); other object types their default, other kinds "".
void GetFeatureMeasureText(const engine::Feature& Feature, int Kind, QString& Text);

// The group of a land-use code: the whole code when its first "." is its fourth character, else the
// part before its first "." without leading zeros, "0" when nothing is left.
QString LandUseCodeGroup(const QString& Code);
// The number of an area or measure text, 0 for a text that is not a number.
double TextNumber(const QString& Text);
// The path of a code list of the program folder.
QString CodeListFile(const QString& Name);
