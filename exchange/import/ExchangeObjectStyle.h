// The style of one object an exchange import makes: a copy of the import style coloured by the
// object's kind. Colours are the engine's (red in the low byte).
#pragma once

#include "engine/Style.h"

enum class TExchangeObjectKind : int { Quarter = 1, Plot = 2, LandUse = 3, Adjoiner = 4 };

// Quarter: border black; plot: border blue (0, 0, 255); land use: border teal (0, 128, 128);
// adjoining owner: line colour drawn from the palette (PickPaletteColor, 0 when it is empty).
engine::Style ExchangeObjectStyle(TExchangeObjectKind Kind);
