// JSON coordinate files as the coordinate import reads them: parsed with nlohmann::ordered_json
// (members stay in file order), then printed back with every list and object broken over lines
// (JsonToText), so that the import can scan coordinate pairs line by line.
//
// Decisions:
// - a file that is missing, cannot be read, is not valid JSON or nests lists and objects deeper
//   than MaxJsonDepth gives no tree: neither the parser nor JsonToText recurses without bound.
// - a file that is not valid UTF-8 is taken as Windows-1251, the code page of files made on Windows.
// - values print as the library prints them: strings with JSON escapes, numbers with "." whatever
//   the locale (integers without a decimal point, others in the shortest form that reads back to
//   the same double).
#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

inline constexpr int MaxJsonDepth = 512;

// The tree of Bytes; false when they give none (see Decisions).
bool ParseJsonBytes(const QByteArray& Bytes, nlohmann::ordered_json& Tree);
bool ParseJsonFile(const QString& Path, nlohmann::ordered_json& Tree);

// The indentation before each member or item and before a closing bracket: always empty.
QString JsonIndent(int Level);
// Objects "{\r" + members joined with ",\r" + "\r}" ("{}" when empty), lists "[\r" + items joined
// with "," + "\r]" ("[]" when empty), a member its name as a JSON string + ":" + its value, any
// other value its JSON text. Level is the nesting depth handed to JsonIndent (whose indentation is
// empty), left as it came.
QString JsonToText(const nlohmann::ordered_json& Node, int& Level);
// The same text as UTF-8, appended to Out.
void AppendJsonText(const nlohmann::ordered_json& Node, std::string& Out);

// A list of exactly two numbers in the text of AppendJsonPairText.
struct TJsonNumberPair {
    size_t At; // where the list's only line begins in the text
    double X, Y;
};
// AppendJsonText for the coordinate import: the only line of a list of exactly two numbers is
// written as "0", and the numbers go to Pairs (in text order) as the doubles their JSON text reads
// back as: the library prints a float in a form that reads back to the same double and an integer
// as its digits, read as the nearest double. Every line begins with the same kind of character as
// in AppendJsonText's text (a digit), and no text the import looks for can come from a number.
void AppendJsonPairText(const nlohmann::ordered_json& Node, std::string& Out,
                        std::vector<TJsonNumberPair>& Pairs);
