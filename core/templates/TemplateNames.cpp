/*
 * Translates between Russian captions and the numbers of pen styles and hatch patterns. Three
 * general lookups walk a table from top to bottom, and the four named functions only bind them to
 * one of the two constant tables. No state is kept.
 */
#include "core/templates/TemplateNames.h"

#include <array>

namespace {

// The numbers must agree with the cases of TemplPenStyle, and the row order is the order
// NamesOfTable returns.
constexpr std::array<TNamedNumber, 6> PenStyles{{
    {"Сплошная", tpsSolid},
    {"Тире", tpsDash},
    {"Точка", tpsDot},
    {"Тире-Точка", tpsDashDot},
    {"Тире-Точка-Точка", tpsDashDotDot},
    {"Нет", tpsClear},
}};

// The numbers select the cases of drawHatch. The size is fixed by TemplHatchCount, so a surplus
// row does not compile, while a missing one would leave a row with a null name.
constexpr std::array<TNamedNumber, TemplHatchCount> HatchPatterns{{
    {"Нет", 0},
    {"Диагональное вправо", 1},
    {"Диагональное влево", 2},
    {"Пересечение", 3},
    {"Диагональное пересечение", 4},
    {"Горизонтальная", 5},
    {"Вертикальная", 6},
    {"Точки", 7},
    {"Точки 2", 8},
    {"Точки 3", 9},
    {"Диагональные точки", 10},
}};

} // namespace

int NumberOfName(std::span<const TNamedNumber> Table, const QString& Name, int Default)
{
    for (const TNamedNumber& row : Table)
        if (Name == QString::fromUtf8(row.Name))
            return row.Number;
    return Default;
}

QString NameOfNumber(std::span<const TNamedNumber> Table, int Number)
{
    for (const TNamedNumber& row : Table)
        if (row.Number == Number)
            return QString::fromUtf8(row.Name);
    return QString();
}

QStringList NamesOfTable(std::span<const TNamedNumber> Table)
{
    QStringList names;
    for (const TNamedNumber& row : Table)
        names << QString::fromUtf8(row.Name);
    return names;
}

int PenStyleFromName(const QString& Name, int Default)
{
    return NumberOfName(PenStyles, Name, Default);
}

QString PenStyleName(int Style)
{
    return NameOfNumber(PenStyles, Style);
}

int BrushPatternFromName(const QString& Name, int Default)
{
    return NumberOfName(HatchPatterns, Name, Default);
}

QString BrushPatternName(int Pattern)
{
    return NameOfNumber(HatchPatterns, Pattern);
}
