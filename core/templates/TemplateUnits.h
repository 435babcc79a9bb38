// The unit scale of the template engine: pixels per millimetre of the device that templates draw on
// now, the unprintable offsets of that device and the width of a one-unit hatch line. One scale for
// the whole program; it starts at the screen's scale and the template engine sets the printer's
// while it prints.
//
// Decisions:
// - The screen's resolution comes through ScreenDotsPerInch alone, which tests can fix
//   (SetScreenDotsPerInch), so that every scale derived from the screen is reproducible.
// - A resolution that is not positive is taken as the screen's, so that no division by 0 can follow.
#pragma once

#include <QPointF>

#include <optional>

struct TTemplUnits {
    double PxPerMmX = 96.0 / 25.4;
    double PxPerMmY = 96.0 / 25.4;
    // The unprintable offsets of the printer in device pixels (0 on the screen).
    int PrinterOffsetX = 0;
    int PrinterOffsetY = 0;
    // Width in pixels of a one-unit hatch line: 1.0 on the screen, more on a printer.
    double LineUnit = 1.0;

    double MmPerPxX() const { return 1.0 / PxPerMmX; }
    double MmPerPxY() const { return 1.0 / PxPerMmY; }
};

// The scale now in force; until something sets one, the primary screen's (96 dpi without a screen).
const TTemplUnits& TemplateUnits();
void SetTemplateUnits(const TTemplUnits& Units);

// The screen's resolution in dots per inch: the fixed one when set, else the primary screen's
// logical resolution (96 without a screen).
QPointF ScreenDotsPerInch();
// Fixes the screen's resolution (none: the primary screen's again).
void SetScreenDotsPerInch(std::optional<QPointF> Dpi);

// The scale of a device of DpiX x DpiY dots per inch with the given unprintable offsets (negative
// ones taken as 0). LineUnit = the device's pixels per mm / the screen's pixels per mm / 2, at
// least 1.0: 1.0 on the screen, 3.125 on a 600-dpi printer beside a 96-dpi screen.
TTemplUnits DeviceTemplateUnits(double DpiX, double DpiY, int OffsetX, int OffsetY);
// The screen's scale: its resolution, no offsets, LineUnit 1.
TTemplUnits ScreenTemplateUnits();

// V rounded to the nearest integer, halves to even (the engine's one rounding); values beyond the
// integer range (a hostile file's sizes) are held at its ends, NaN gives 0.
int RoundHalfEven(double V);

// Millimetres as pixels of the scale in force, rounded to the nearest with halves to even.
int MmToPxX(double Mm);
int MmToPxY(double Mm);
// Pixels of the scale in force as millimetres, rounded to the nearest with halves to even.
int PxToMmX(double Px);
int PxToMmY(double Px);
// A / B rounded to the nearest, halves to even; 0 when B is 0.
int RoundDiv(int A, int B);
