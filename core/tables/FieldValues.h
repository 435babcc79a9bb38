// Conversion of a field value, as text, between the MapInfo field kinds (1 character, 2 integer,
// 3 small integer, 4 decimal, 5 float, 6 date "yyyymmdd", 7 logical "T"/"F"), and the readers that
// take one typed item out of a split settings value with a default.
#pragma once

#include "core/base/Types.h"

#include <QDate>
#include <QString>

namespace engine {
class Field;
class Style;
} // namespace engine

// Value of kind FromKind as the text form of kind ToKind. A character result is cut to Width
// characters when Width is above 0. Dates in texts are read day.month.year (the program's short
// date format). Unknown kinds give "".
void ConvertFieldValue(const QString& Value, int ToKind, int FromKind, int Width, int Precision, int Decimals,
                       QString& Text);
// The same for a target field of the engine (its type, width, precision and decimals) and a source
// field type (0..6 as the engine numbers them).
void ConvertValueForField(const QString& Value, const engine::Field& Field, int SourceType, QString& Text);

// A date written day.month.year, the program's short date form ("31.01.2024", "1.2.2024"); false,
// with Date untouched, when Text is not one.
bool TextToDate(const QString& Text, QDate& Date);

// Readers of Items[Index]; Default when Index >= Count (or below 0).
// True only for the item "1".
bool ArrayItemBool(const TDinArray& Items, int Count, int Index, bool Default);
// The whole 32-bit integer; Default when the item does not convert.
int ArrayItemInt(const TDinArray& Items, int Count, int Index, int Default);
double ArrayItemFloat(const TDinArray& Items, int Count, int Index, double Default);
void ArrayItemStr(const TDinArray& Items, int Count, int Index, const QString& Default, QString& S);
// Style := BaseStyle, then the item's style text applied on it; a bad text keeps BaseStyle.
void ArrayItemStyle(const TDinArray& Items, int Count, int Index, const engine::Style& BaseStyle,
                    engine::Style& Style);
