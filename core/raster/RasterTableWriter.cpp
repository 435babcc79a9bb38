/*
 * Builds the lines of a raster table from an image name, control points and a layout, and saves
 * them as one CP1251 file. RasterTableLines only composes text and checks nothing;
 * WriteRasterTable first refuses points that do not fit the layout, then encodes and writes the
 * lines. The forms of table differ only in the values of their layout record, so the same two
 * functions serve them all.
 */
#include "core/raster/RasterTableWriter.h"

#include "core/base/Strings.h"
#include "engine/support/Cp1251.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace {

QString pointLine(const TRasterTablePoint& P, int Index, const TRasterTableLayout& Layout)
{
    QString line = Layout.Indent + QLatin1Char('(') + FloatToStrGeneral(P.X) + QLatin1Char(',') +
                   FloatToStrGeneral(P.Y) + QStringLiteral(") (") + FloatToStrGeneral(P.PixelX) +
                   QLatin1Char(',') + FloatToStrGeneral(P.PixelY) + QStringLiteral(") Label \"") +
                   Layout.Labels[Index] + QLatin1Char('"');
    // The comma depends on the number of labels, not of points: with four labels, indexes 0 to 2
    // get one and index 3 does not. A shorter point list would end in a comma; the test for equal
    // counts in WriteRasterTable rules that out.
    if (Index + 1 < Layout.Labels.size())
        line += QLatin1Char(',');
    return line;
}

TRasterTableLayout snapshotLayout()
{
    TRasterTableLayout layout;
    layout.Version = 300;
    layout.BlankAfterCharset = false;
    return layout;
}

bool finitePoints(const TRasterTablePoints& Points)
{
    // One infinity or NaN in any of the four numbers rejects the whole list. An empty list passes
    // here and is left to the count test in WriteRasterTable.
    for (const TRasterTablePoint& p : Points)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.PixelX) ||
            !std::isfinite(p.PixelY))
            return false;
    return true;
}

} // namespace

const TRasterTableLayout TRasterTableLayout::Registered;
const TRasterTableLayout TRasterTableLayout::Snapshot = snapshotLayout();
const TRasterTableLayout TRasterTableLayout::Sheet = [] {
    TRasterTableLayout layout;
    layout.Version = 300;
    layout.FileKeyword = QStringLiteral("File");
    layout.DefinitionIndent = QStringLiteral("  ");
    layout.Labels = {QStringLiteral("Точка 1"), QStringLiteral("Точка 2"), QStringLiteral("Точка 3")};
    return layout;
}();

TRasterTableLayout TRasterTableLayout::WmsPicture(const QString& WmsTable, bool Transparent, qint64 BgColor)
{
    // Starts from the function, not from the constant Snapshot, so the result does not depend on
    // that static object being initialised already.
    TRasterTableLayout layout = snapshotLayout();
    layout.Type = QStringLiteral("wms");
    layout.SourceFile = WmsTable;
    if (Transparent)
        layout.Styles = {{4, 1}, {7, BgColor}};
    return layout;
}

QStringList RasterTableLines(const QString& ImageName, const TRasterTablePoints& Points,
                             const TRasterTableLayout& Layout)
{
    QString name = ImageName;
    // QFileInfo takes a backslash as a folder separator only on Windows; turning it into "/" first
    // makes "maps\a.tif" yield "a.tif" on other systems too.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList lines = {QStringLiteral("!table"),
                         QStringLiteral("!version ") + QString::number(Layout.Version)};
    if (!Layout.Type.isEmpty())
        lines << QStringLiteral("!type ") + Layout.Type;
    if (!Layout.SourceFile.isEmpty())
        lines << QStringLiteral("!file \"") + Layout.SourceFile + QLatin1Char('"');
    lines << QStringLiteral("!charset WindowsCyrillic");
    if (Layout.BlankAfterCharset)
        lines << QString();
    lines << QStringLiteral("Definition Table")
          << Layout.DefinitionIndent + Layout.FileKeyword + QStringLiteral(" \"") + QFileInfo(name).fileName() +
                 QLatin1Char('"')
          << Layout.DefinitionIndent + QStringLiteral("Type \"RASTER\"");
    for (int i = 0; i < Points.size() && i < Layout.Labels.size(); ++i)
        lines << pointLine(Points[i], i, Layout);
    lines << Layout.DefinitionIndent + QStringLiteral("CoordSys NonEarth Units \"m\"")
          << Layout.DefinitionIndent + QStringLiteral("Units \"m\"");
    for (const auto& style : Layout.Styles)
        lines << QStringLiteral("RasterStyle %1 %2").arg(style.first).arg(style.second);
    return lines;
}

bool WriteRasterTable(const QString& TabFile, const QString& ImageName, const TRasterTablePoints& Points,
                      const TRasterTableLayout& Layout)
{
    if (Points.size() != Layout.Labels.size() || !finitePoints(Points))
        return false;
    const QStringList lines = RasterTableLines(ImageName, Points, Layout);
    QSaveFile out(TabFile);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // join puts line ends only between the lines, so the one after the last line is added
    // separately.
    const QByteArray bytes =
        engine::Cp1251Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Leaving before commit makes QSaveFile drop its temporary file, so a short write does not
    // touch an existing table.
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}
