// The Russian names of the template pen styles and hatch patterns, as the template files and the
// property dialogs write them, and the numbers the drawing code uses. One table per kind drives both
// directions.
//
// Decisions:
// - Names are compared exactly, case included: "нет" is not a pen style name, "Нет" is (clear).
#pragma once

#include <QString>
#include <QStringList>

#include <span>

// One row of a table of names and numbers; a table drives both directions.
struct TNamedNumber {
    const char* Name; // UTF-8
    int Number;
};
// The number of the row named Name (compared exactly); Default when none is.
int NumberOfName(std::span<const TNamedNumber> Table, const QString& Name, int Default);
// The name of the first row of Number; "" when none has it.
QString NameOfNumber(std::span<const TNamedNumber> Table, int Number);
// Every name in table order.
QStringList NamesOfTable(std::span<const TNamedNumber> Table);

// Pen styles: "Сплошная" 0, "Тире" 1, "Точка" 2, "Тире-Точка" 3, "Тире-Точка-Точка" 4, "Нет" 5 (clear).
enum TTemplPenStyle : int {
    tpsSolid = 0,
    tpsDash = 1,
    tpsDot = 2,
    tpsDashDot = 3,
    tpsDashDotDot = 4,
    tpsClear = 5,
};
inline constexpr int TemplHatchCount = 11; // hatch patterns 0 ("Нет") to 10

// The number of a pen style name; Default for any other text.
int PenStyleFromName(const QString& Name, int Default);
// The name of a pen style number; "" outside 0..5.
QString PenStyleName(int Style);
// The number of a hatch pattern name ("Нет" 0 to "Диагональные точки" 10); Default for any other text.
int BrushPatternFromName(const QString& Name, int Default);
// The name of a hatch pattern number; "" outside 0..10.
QString BrushPatternName(int Pattern);
