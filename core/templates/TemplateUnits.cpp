#include "core/templates/TemplateUnits.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <optional>

namespace {

std::optional<TTemplUnits>& current()
{
    static std::optional<TTemplUnits> units;
    return units;
}

int roundHalfEven(double V)
{
    return int(std::nearbyint(V));
}

} // namespace

TTemplUnits ScreenTemplateUnits()
{
    TTemplUnits u;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            u.PxPerMmX = screen->logicalDotsPerInchX() / 25.4;
            u.PxPerMmY = screen->logicalDotsPerInchY() / 25.4;
        }
    u.LineUnit = 1.0;
    return u;
}

const TTemplUnits& TemplateUnits()
{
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
    return roundHalfEven(Mm * TemplateUnits().PxPerMmX);
}

int MmToPxY(double Mm)
{
    return roundHalfEven(Mm * TemplateUnits().PxPerMmY);
}

int RoundDiv(int A, int B)
{
    return B == 0 ? 0 : roundHalfEven(double(A) / double(B));
}
