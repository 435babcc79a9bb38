#include "core/templates/TemplateNames.h"

#include <array>

namespace {

struct NamedNumber {
    const char* Name; // UTF-8
    int Number;
};

constexpr std::array<NamedNumber, 6> PenStyles{{
    {"Сплошная", tpsSolid},
    {"Тире", tpsDash},
    {"Точка", tpsDot},
    {"Тире-Точка", tpsDashDot},
    {"Тире-Точка-Точка", tpsDashDotDot},
    {"Нет", tpsClear},
}};

constexpr std::array<NamedNumber, TemplHatchCount> HatchPatterns{{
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

template <std::size_t N>
int numberOf(const std::array<NamedNumber, N>& Table, const QString& Name, int Default)
{
    for (const NamedNumber& row : Table)
        if (Name == QString::fromUtf8(row.Name))
            return row.Number;
    return Default;
}

template <std::size_t N> QString nameOf(const std::array<NamedNumber, N>& Table, int Number)
{
    for (const NamedNumber& row : Table)
        if (row.Number == Number)
            return QString::fromUtf8(row.Name);
    return QString();
}

} // namespace

int PenStyleFromName(const QString& Name, int Default)
{
    return numberOf(PenStyles, Name, Default);
}

QString PenStyleName(int Style)
{
    return nameOf(PenStyles, Style);
}

int BrushPatternFromName(const QString& Name, int Default)
{
    return numberOf(HatchPatterns, Name, Default);
}

QString BrushPatternName(int Pattern)
{
    return nameOf(HatchPatterns, Pattern);
}
