// The information items: the built-in report blocks that a template text names with "[ИНФО " + name
// + "]" and the field evaluators compute, numbered 1 to 86; three of them have a second name that
// reading accepts. The short items are those of a single selected object (1 to 8).
//
// Decisions:
// - Names are compared exactly, case included.
#pragma once

#include <QString>

inline constexpr int InfoItemCount = 86;
inline constexpr int ShortInfoItemCount = 8;

// The code of an item name or alias; Default for any other text.
int InfoItemFromName(const QString& Name, int Default);
// The (first) name of a code; "" outside 1..86.
QString InfoItemName(int Code);
// The code of a short item name; Default for any other text.
int ShortInfoItemFromName(const QString& Name, int Default);
// The name of a short item code; "" outside 1..8.
QString ShortInfoItemName(int Code);
