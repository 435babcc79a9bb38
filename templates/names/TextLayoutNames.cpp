/*
 * Translates alignment and position names to numbers and back by looking them up in two constant
 * tables.
 */
#include "templates/names/TextLayoutNames.h"

#include "core/templates/TemplateNames.h"

#include <array>

namespace {

// Template files hold these names, so a changed spelling makes files saved with the old one read
// as the default. Rows stay in number order, which AlignNames promises.
constexpr std::array<TNamedNumber, 4> Aligns{{
    {"Слева", taLeft},
    {"По центру", taCenter},
    {"Справа", taRight},
    {"По ширине", taJustify},
}};

constexpr std::array<TNamedNumber, 3> Positions{{
    {"Горизонтально", tpHorizontal},
    {"Вертикально1", tpVertical1},
    {"Вертикально2", tpVertical2},
}};

} // namespace

int AlignFromName(const QString& Name, int Default)
{
    return NumberOfName(Aligns, Name, Default);
}

int PositionFromName(const QString& Name, int Default)
{
    return NumberOfName(Positions, Name, Default);
}

QString AlignName(int Align)
{
    return NameOfNumber(Aligns, Align);
}

QString PositionName(int Position)
{
    return NameOfNumber(Positions, Position);
}

QStringList AlignNames()
{
    return NamesOfTable(Aligns);
}

QStringList PositionNames()
{
    return NamesOfTable(Positions);
}
