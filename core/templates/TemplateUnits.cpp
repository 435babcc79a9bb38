/*
 * Holds the program-wide scale between millimetres and device pixels and does the rounding for it.
 * The conversions read the scale in force at each call, so a caller must set the device's scale
 * before it converts sizes for that device. Both settings are unguarded shared state.
 */
#include "core/templates/TemplateUnits.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Empty until a scale is set or first asked for; as a function-local static it is built on first
// use.
std::optional<TTemplUnits>& current()
{
    static std::optional<TTemplUnits> units;
    return units;
}

std::optional<QPointF>& fixedScreenDpi()
{
    static std::optional<QPointF> dpi;
    return dpi;
}

// NaN also gives Fallback, since its comparison with 0 is false.
double positiveOr(double V, double Fallback)
{
    return V > 0 ? V : Fallback;
}

} // namespace

int RoundHalfEven(double V)
{
    const double r = std::nearbyint(V);
    // NaN must be caught first: it fails both range tests and would reach the cast to int, which
    // is undefined for it.
    if (std::isnan(r))
        return 0;
    if (r <= double(INT_MIN))
        return INT_MIN;
    return r >= double(INT_MAX) ? INT_MAX : int(r);
}

QPointF ScreenDotsPerInch()
{
    if (fixedScreenDpi())
        return *fixedScreenDpi();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return QPointF(positiveOr(screen->logicalDotsPerInchX(), 96.0),
                           positiveOr(screen->logicalDotsPerInchY(), 96.0));
    return QPointF(96.0, 96.0);
}

void SetScreenDotsPerInch(std::optional<QPointF> Dpi)
{
    fixedScreenDpi() = Dpi;
}

TTemplUnits DeviceTemplateUnits(double DpiX, double DpiY, int OffsetX, int OffsetY)
{
    const QPointF screen = ScreenDotsPerInch();
    const double screenX = positiveOr(screen.x(), 96.0);
    TTemplUnits u;
    u.PxPerMmX = positiveOr(DpiX, screenX) / 25.4;
    u.PxPerMmY = positiveOr(DpiY, positiveOr(screen.y(), 96.0)) / 25.4;
    u.PrinterOffsetX = std::max(0, OffsetX);
    u.PrinterOffsetY = std::max(0, OffsetY);
    // Measured against the screen's horizontal resolution; the floor of 1.0 keeps hatch lines from
    // vanishing on coarse devices.
    u.LineUnit = std::max(1.0, u.PxPerMmX / (screenX / 25.4) / 2.0);
    return u;
}

TTemplUnits ScreenTemplateUnits()
{
    const QPointF screen = ScreenDotsPerInch();
    return DeviceTemplateUnits(screen.x(), screen.y(), 0, 0);
}

const TTemplUnits& TemplateUnits()
{
    // The screen's scale is taken once and kept, so a later SetScreenDotsPerInch does not alter it
    // until SetTemplateUnits is called.
    if (!current())
        current() = ScreenTemplateUnits();
    return *current();
}

void SetTemplateUnits(const TTemplUnits& Units)
{
    current() = Units;
}

int MmToPxX(double Mm)
{
    // At 96 dpi, 10 mm is 37.8 pixels and gives 38.
    return RoundHalfEven(Mm * TemplateUnits().PxPerMmX);
}

int MmToPxY(double Mm)
{
    return RoundHalfEven(Mm * TemplateUnits().PxPerMmY);
}

int PxToMmX(double Px)
{
    return RoundHalfEven(Px * TemplateUnits().MmPerPxX());
}

int PxToMmY(double Px)
{
    return RoundHalfEven(Px * TemplateUnits().MmPerPxY());
}

int RoundDiv(int A, int B)
{
    // Divides as doubles so that the fraction survives to be rounded: 15 / 2 gives 8, 5 / 2 gives
    // 2.
    return B == 0 ? 0 : RoundHalfEven(double(A) / double(B));
}
