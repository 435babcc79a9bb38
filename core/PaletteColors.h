// Random colours for new layers, drawn from the palette of the program folder's palette.dat
// (PaletteColours, read at start by LoadPalette).
#pragma once

namespace engine {
class Style;
} // namespace engine

// Color := a uniformly drawn palette colour (a second draw when the first equals Color, kept
// whatever it is); unchanged when the palette is empty.
void RandomPaletteColor(int& Color);
// The region colour of Style drawn in the same way.
void SetRandomPaletteColor(engine::Style& Style);
