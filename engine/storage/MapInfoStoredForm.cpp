// What a row reads back as once GDAL's MapInfo writer has stored it, worked out without reading
// the files: the rules below were found by writing rows through the driver and reading them back
// (tests/engine/storage/MapInfoTableMirrorTest.cpp holds them to it).
#include "engine/storage/MapInfoTable.h"
#include "engine/storage/MapInfoTableParts.h"

#include <ogrsf_frmts.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine::mapinfo {

namespace {

// The driver's rounding to its integer grid: halves away from zero.
double roundHalfAway(double v)
{
    return v < 0 ? double(qint64(v - 0.5)) : double(qint64(v + 0.5));
}

bool settlePoint(Point& p, const MapInfoTabHeader::MapGrid& grid)
{
    return grid.Settle(p);
}

// A number as the driver prints it into a style text ("%f") and the style parser reads it again.
double printedAgain(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", v);
    return std::strtod(text, nullptr);
}

// A text object: the driver keeps its angle in tenths of a degree (within [0, 360]), the height of
// its box (the label size / 0.69, times its lines) on the grid, truncated, and the box after
// rotation on the grid; it finds the anchor again from that box, the stored angle and height, and
// prints size and angle with six decimals.
bool settleText(GeometryData& g, const MapInfoTabHeader::MapGrid& grid, qsizetype captionBytes)
{
    // A backslash in the caption is read by the style parser as an escape: not followed here; nor
    // what becomes of other blanks that end a caption.
    if (g.Caption.contains(QLatin1Char('\\')) || (!g.Caption.isEmpty() && g.Caption.back().isSpace() &&
                                                  g.Caption.back() != u' ' && g.Caption.back() != u'\t'))
        return false;
    double angle = std::fmod(g.TextAngle, 360.0);
    if (angle < 0.0)
        angle += 360.0;
    int lines = 1;
    for (qsizetype i = 0; i + 1 < g.Caption.size(); ++i)
        lines += g.Caption[i] == QLatin1Char('\n') ? 1 : 0;
    // The size goes through the style parser's units (ground units to millimetres and back).
    double size = (g.TextHeight / 1.0) * 1000.0;
    size /= 1000;
    const double height = size / 0.69 * lines;
    const double width = 0.6 * height * double(captionBytes);
    const double heightUnits = height * grid.YScale;
    if (!(std::abs(heightUnits) < 2e9) || !std::isfinite(angle))
        return false;
    const double storedHeight = double(qint32(heightUnits)) / grid.YScale;
    const double storedAngle = roundHalfAway(angle * 10.0) / 10.0;

    // The box after rotation, as the writer finds it.
    const double x0 = g.Anchor.X, y0 = g.Anchor.Y;
    const double sinA = std::sin(angle * M_PI / 180.0), cosA = std::cos(angle * M_PI / 180.0);
    const double xs[4] = {x0, x0 + width, x0 + width, x0};
    const double ys[4] = {y0, y0, y0 + height, y0 + height};
    double xMin = x0, yMin = y0, xMax = x0, yMax = y0;
    for (int i = 0; i < 4; ++i) {
        const double x1 = x0 + (xs[i] - x0) * cosA - (ys[i] - y0) * sinA;
        const double y1 = y0 + (xs[i] - x0) * sinA + (ys[i] - y0) * cosA;
        xMin = std::min(xMin, x1);
        xMax = std::max(xMax, x1);
        yMin = std::min(yMin, y1);
        yMax = std::max(yMax, y1);
    }
    if (!grid.SettleX(xMin) || !grid.SettleX(xMax) || !grid.SettleY(yMin) || !grid.SettleY(yMax))
        return false;

    // The anchor found again: the box corner the text starts from, by the quadrant of the angle.
    const double s = std::sin(storedAngle * M_PI / 180.0), c = std::cos(storedAngle * M_PI / 180.0);
    if (s > 0.0 && c > 0.0)
        g.Anchor = Point(xMin + storedHeight * s, yMin);
    else if (s > 0.0 && c < 0.0)
        g.Anchor = Point(xMax, yMin - storedHeight * c);
    else if (s < 0.0 && c < 0.0)
        g.Anchor = Point(xMax + storedHeight * s, yMax);
    else
        g.Anchor = Point(xMin, yMax - storedHeight * c);

    // The caption reads back without the spaces and tabs that end it (the box is sized with them).
    qsizetype kept = g.Caption.size();
    while (kept > 0 && (g.Caption[kept - 1] == u' ' || g.Caption[kept - 1] == u'\t'))
        --kept;
    g.Caption.truncate(kept);
    g.TextAngle = printedAgain(storedAngle);
    const double printedSize = printedAgain(storedHeight / lines * 0.69);
    g.TextHeight = printedSize > 0 ? printedSize : 0.0;
    return true;
}

} // namespace

bool settleObject(GeometryData& g, const MapInfoTabHeader::MapGrid& grid, bool utf8)
{
    switch (g.Type) {
    case FeatureType::Null:
        return true;
    case FeatureType::Symbol:
        return settlePoint(g.Anchor, grid);
    case FeatureType::Region:
    case FeatureType::Polyline:
        for (PointList& part : g.Parts)
            for (Point& p : part)
                if (!settlePoint(p, grid))
                    return false;
        return true;
    case FeatureType::Text:
        return settleText(g, grid, encodeText(g.Caption, utf8).size());
    default:
        return false;
    }
}

void settleStyle(Style& s, const GeometryData& g)
{
    if (g.Type == FeatureType::Text) {
        // The label's angle gives the style its rotation when read (see Style::FromOgrStyleString).
        if (std::abs(g.TextAngle) < 32768)
            s.SetTextRotation(int(std::lround(g.TextAngle)));
        // The writer keeps neither strike-out nor shadow, and a halo's colour only with a box:
        // alone, the halo reads back white.
        s.SetTextFontStrikeOut(false);
        s.SetTextFontShadow(false);
        if (s.TextFontHalo() && !s.TextFontOpaque())
            s.SetTextFontBackColor(0xFFFFFF);
    } else if (g.Type == FeatureType::Symbol && s.SymbolType() == 0) {
        // A font symbol reads back unrotated.
        s.SetSymbolFontRotation(0);
    }
}

void settleValues(OGRFeature& f, const QList<FieldDef>& fields)
{
    // MapInfo keeps no blanks but in dates: a blank text reads back empty, a blank number as zero,
    // a blank logical as false.
    for (int i = 0; i < int(fields.size()); ++i) {
        if (f.IsFieldSetAndNotNull(i))
            continue;
        switch (fields[i].Type) {
        case FieldType::String:
            f.SetField(i, "");
            break;
        case FieldType::Integer:
        case FieldType::SmallInt:
            f.SetField(i, 0);
            break;
        case FieldType::Numeric:
        case FieldType::Float:
            f.SetField(i, 0.0);
            break;
        case FieldType::Logical:
            if (f.GetFieldDefnRef(i)->GetType() == OFTString)
                f.SetField(i, "F");
            else
                f.SetField(i, 0);
            break;
        case FieldType::Date:
            break;
        }
    }
}

} // namespace engine::mapinfo
