#include "core/raster/RasterTableWriter.h"

#include "core/base/Strings.h"
#include "engine/support/Cp1251.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace {

const char* const kLabels[] = {"A", "B", "C", "D"};

QString pointLine(const TRasterTablePoint& P, int Index)
{
    QString line = QStringLiteral("  (") + FloatToStrGeneral(P.X) + QLatin1Char(',') +
                   FloatToStrGeneral(P.Y) + QStringLiteral(") (") + FloatToStrGeneral(P.PixelX) +
                   QLatin1Char(',') + FloatToStrGeneral(P.PixelY) + QStringLiteral(") Label \"") +
                   QLatin1String(kLabels[Index]) + QLatin1Char('"');
    if (Index < 3)
        line += QLatin1Char(',');
    return line;
}

bool finitePoints(const TRasterTablePoints& Points)
{
    for (const TRasterTablePoint& p : Points)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.PixelX) ||
            !std::isfinite(p.PixelY))
            return false;
    return true;
}

} // namespace

QStringList RasterTableLines(const QString& ImageName, const TRasterTablePoints& Points,
                             TRasterTableLayout Layout)
{
    QString name = ImageName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool registered = Layout == TRasterTableLayout::Registered;
    QStringList lines = {QStringLiteral("!table"),
                         registered ? QStringLiteral("!version 500") : QStringLiteral("!version 300"),
                         QStringLiteral("!charset WindowsCyrillic")};
    if (registered)
        lines << QString();
    lines << QStringLiteral("Definition Table")
          << QStringLiteral("FILE \"") + QFileInfo(name).fileName() + QLatin1Char('"')
          << QStringLiteral("Type \"RASTER\"");
    for (int i = 0; i < Points.size() && i < 4; ++i)
        lines << pointLine(Points[i], i);
    lines << QStringLiteral("CoordSys NonEarth Units \"m\"") << QStringLiteral("Units \"m\"");
    return lines;
}

bool WriteRasterTable(const QString& TabFile, const QString& ImageName, const TRasterTablePoints& Points,
                      TRasterTableLayout Layout)
{
    if (Points.size() != 4 || !finitePoints(Points))
        return false;
    const QStringList lines = RasterTableLines(ImageName, Points, Layout);
    QSaveFile out(TabFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes =
        engine::Cp1251Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}
