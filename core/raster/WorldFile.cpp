/*
 * Reads the numbers of a world file and computes from them the four corner points that register an
 * image. ReadWorldFile feeds decoded text to ParseWorldFileText, and WorldFileControlPoints works
 * on the values that result.
 */
#include "core/raster/WorldFile.h"

#include "core/base/Strings.h"
#include "engine/support/Cp1251.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

double RegistrationValue(const QString& Text, bool* Ok)
{
    // "0,5" becomes 0.5, while "1.234,5" turns into "1.234.5" and yields 0. Without Ok a caller
    // cannot tell that 0 from a real one.
    QString value = TrimCharSet(Text, QStringLiteral("\x07\t\n\r "));
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (Ok)
        *Ok = ok;
    return ok ? v : 0.0;
}

bool ParseWorldFileText(const QString& Text, TWorldFile& World)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList values;
    for (const QString& line : Text.split(lineEnd)) {
        if (TrimCharSet(line, QStringLiteral("\x07\t ")).isEmpty())
            continue;
        values << line;
        if (values.size() == 6)
            break;
    }
    if (values.size() < 6)
        return false;
    // Indexes count non-empty lines; the second and third are passed over. World is filled before
    // the test, so it may have changed although the result is false.
    World.A = RegistrationValue(values[0]);
    World.E = RegistrationValue(values[3]);
    World.C = RegistrationValue(values[4]);
    World.F = RegistrationValue(values[5]);
    return std::isfinite(World.A) && std::isfinite(World.E) && std::isfinite(World.C) &&
           std::isfinite(World.F);
}

bool ReadWorldFile(const QString& FileName, TWorldFile& World)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return ParseWorldFileText(engine::Cp1251Decode(f.read(WorldFileMaxBytes)), World);
}

bool WorldFileControlPoints(const TWorldFile& World, int Width, int Height, TRasterTablePoints& Points)
{
    // With C 1000, A 0.5 and Width 200, x1 is 1100; with F 5000, E -0.5 and Height 100, y1 is
    // 4950. Finite inputs can still overflow here, hence the test.
    const double x1 = World.C + Width * World.A;
    const double y1 = World.F + Height * World.E;
    if (!std::isfinite(x1) || !std::isfinite(y1))
        return false;
    Points = {{World.C, World.F, 0, 0},
              {x1, World.F, double(Width), 0},
              {World.C, y1, 0, double(Height)},
              {x1, y1, double(Width), double(Height)}};
    return true;
}
