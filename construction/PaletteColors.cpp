#include "construction/PaletteColors.h"

#include "core/settings/MapGlobal.h"
#include "engine/Style.h"

#include <QRandomGenerator>

namespace {

QRandomGenerator* Source = nullptr;

QRandomGenerator& RandomSource()
{
    return Source ? *Source : *QRandomGenerator::global();
}

// One palette colour with equal chance; the palette is not empty.
int DrawOne()
{
    const int i = static_cast<int>(RandomSource().bounded(static_cast<int>(PaletteColours.size())));
    return PaletteColours.at(i).toInt();
}

// A uniformly drawn palette colour; a second draw when the first equals Current.
bool DrawPaletteColor(int Current, int& Color)
{
    if (PaletteColours.isEmpty())
        return false;
    Color = DrawOne();
    if (Color == Current)
        Color = DrawOne();
    return true;
}

} // namespace

void RandomPaletteColor(int& Color)
{
    int drawn = 0;
    if (DrawPaletteColor(Color, drawn))
        Color = drawn;
}

void SetRandomPaletteColor(engine::Style& Style)
{
    int drawn = 0;
    if (DrawPaletteColor(Style.RegionColor(), drawn))
        Style.SetRegionColor(drawn);
}

int PickPaletteColor()
{
    return PaletteColours.isEmpty() ? 0 : DrawOne();
}

TPaletteRandomScope::TPaletteRandomScope(QRandomGenerator& Source_) : Previous_(Source)
{
    Source = &Source_;
}

TPaletteRandomScope::~TPaletteRandomScope()
{
    Source = Previous_;
}
