// The unit scale of the template engine: pixels per millimetre of the device that templates draw on
// now, and the width of a one-unit hatch line. One scale for the whole program; it starts at the
// screen's scale and the template engine sets another while it prints.
#pragma once

struct TTemplUnits {
    double PxPerMmX = 96.0 / 25.4;
    double PxPerMmY = 96.0 / 25.4;
    // Width in pixels of a one-unit hatch line: 1.0 on the screen, more on a printer.
    double LineUnit = 1.0;
};

// The scale now in force; until something sets one, the primary screen's (96 dpi without a screen).
const TTemplUnits& TemplateUnits();
void SetTemplateUnits(const TTemplUnits& Units);
// The screen's scale, LineUnit 1.
TTemplUnits ScreenTemplateUnits();

// Millimetres as pixels of the scale in force, rounded to the nearest with halves to even.
int MmToPxX(double Mm);
int MmToPxY(double Mm);
// A / B rounded to the nearest, halves to even; 0 when B is 0.
int RoundDiv(int A, int B);
