// The lines of the coordinate import made straight from a JSON file's text by nlohmann's SAX parser:
// the very lines that the tree's text (JsonToText, every "],[" broken after its comma) gives, one at
// a time, without the tree or the text, so that memory follows the longest line and not the file.
//
// Decisions:
// - the text is read twice: the first reading tells whether it is JSON nested no deeper than
//   MaxJsonDepth, what its top level is and which mode its strings ask for; the second gives the
//   lines. Nothing is made of a text before it is known whole and sound.
// - a list of exactly two numbers (integers, or finite reals) gives its middle line as those two
//   numbers (IsPair), as the doubles their printed text reads back as; its text is then "0".
#pragma once

#include "exchange/json/JsonCoordinatesImport.h"

#include <functional>
#include <string>
#include <string_view>

// What the first reading of a text finds.
enum class TJsonText { Sound, NotJson, TooDeep };

struct TJsonTextFacts {
    TJsonText Kind = TJsonText::NotJson;
    bool TopIsObject = false;
    TJsonImportMode Mode = TJsonImportMode::Points;
};

// One line of the text.
struct TJsonStreamLine {
    std::string_view Text;
    bool IsPair = false;
    double X = 0, Y = 0;
};

// The first reading.
TJsonTextFacts ScanJsonText(const std::string& Utf8);

// The second: Line for every line in order, the last one left out when it is empty. The text must
// be sound (ScanJsonText).
void ForEachJsonLine(const std::string& Utf8, const std::function<void(const TJsonStreamLine&)>& Line);

// The lines of a printed text (AppendJsonText's): cut at every "\r" and before every "[" that
// follows "],", the last one left out when it is empty; no line is a pair.
void SplitJsonLines(std::string_view Text, const std::function<void(const TJsonStreamLine&)>& Line);
