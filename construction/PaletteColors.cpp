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

// A uniformly drawn palette colour; a second draw when the first equals Current.
bool DrawPaletteColor(int Current, int& Color)
{
    if (PaletteColours.isEmpty())
        return false;
    auto draw = [] {
        const int i = static_cast<int>(RandomSource().bounded(static_cast<int>(PaletteColours.size())));
        return PaletteColours.at(i).toInt();
    };
    Color = draw();
    if (Color == Current)
        Color = draw();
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

TPaletteRandomScope::TPaletteRandomScope(QRandomGenerator& Source_) : Previous_(Source)
{
    Source = &Source_;
}

TPaletteRandomScope::~TPaletteRandomScope()
{
    Source = Previous_;
}
