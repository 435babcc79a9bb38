// Random colours for new layers, drawn from the palette of the program folder's palette.dat
// (PaletteColours, read at start by LoadPalette).
#pragma once

class QRandomGenerator;

namespace engine {
class Style;
} // namespace engine

// Color := a uniformly drawn palette colour (a second draw when the first equals Color, kept
// whatever it is); unchanged when the palette is empty.
void RandomPaletteColor(int& Color);
// The region colour of Style drawn in the same way.
void SetRandomPaletteColor(engine::Style& Style);
// One palette colour drawn with equal chance (one draw); 0 when the palette is empty.
int PickPaletteColor();

// Makes the draws take Source instead of the process-wide generator while it exists (tests seed it).
class TPaletteRandomScope {
public:
    explicit TPaletteRandomScope(QRandomGenerator& Source);
    ~TPaletteRandomScope();
    TPaletteRandomScope(const TPaletteRandomScope&) = delete;
    TPaletteRandomScope& operator=(const TPaletteRandomScope&) = delete;

private:
    QRandomGenerator* Previous_;
};
