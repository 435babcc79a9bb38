// What the power-line conversion remembers during a run (never stored in the settings file): the
// choices of its dialog and the one style of every object it makes.
#pragma once

#include "engine/Style.h"

#include <QString>

struct TPowerLineOptions {
    int ArrowStyle = 0; // 0 "До 1 КВт", 1 "Свыше 1 КВт"
    int ScaleIndex = 0; // among PowerLineScales
    QString TableName;  // the target layer
    bool DeleteSources = false;
};
extern TPowerLineOptions PowerLineOptions;

// Line part for stubs and wings (black, pattern 1, width 1 pixel), symbol part for the poles (vector
// symbol 34, size 6, white); the rest from CurrentStyle.
extern engine::Style PowerLineStyle;

// The scale denominators of the dialog, in its order.
inline constexpr int PowerLineScaleCount = 6;
inline constexpr int PowerLineScales[PowerLineScaleCount] = {500, 1000, 2000, 5000, 10000, 25000};
