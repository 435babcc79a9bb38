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

inline constexpr int MaxJsonDepth = 512;

// Bytes as the parser reads them: as they stand when they are UTF-8, else taken as Windows-1251.
std::string JsonUtf8(const QByteArray& Bytes);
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
