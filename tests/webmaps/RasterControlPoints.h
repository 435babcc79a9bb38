// The control points of a raster table as the web-map tests read them back.
#pragma once

#include "common/TestSupport.h"
#include "engine/support/Cp1251.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

// One control point of a raster table line "  (x,y) (px,py) Label ...".
struct ControlPoint {
    double X, Y, PixelX, PixelY;
};

// The control points among Lines, in their order.
inline QList<ControlPoint> ControlPoints(const QStringList& Lines)
{
    QList<ControlPoint> points;
    static const QRegularExpression line(R"(^  \(([^,]+),([^)]+)\) \(([^,]+),([^)]+)\) Label)");
    for (const QString& l : Lines) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            points.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                           m.captured(4).toDouble()});
    }
    return points;
}

// The control points of the raster table TabFile (Windows-1251, CRLF lines).
inline QList<ControlPoint> ControlPoints(const QString& TabFile)
{
    return ControlPoints(engine::Cp1251Decode(testsupport::readBytes(TabFile)).split("\r\n"));
}
