// MapInfo tables for tests, written through the engine: one square in a plan system in metres.
#pragma once

#include "engine/MapEngine.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

// The four corners of a square with its lower left corner at (X, Y).
inline engine::Points SquareCorners(double X, double Y, double Side)
{
    engine::Points p;
    p.AddXY(X, Y);
    p.AddXY(X + Side, Y);
    p.AddXY(X + Side, Y + Side);
    p.AddXY(X, Y + Side);
    return p;
}

// A table at Path (folders made) with the given columns and objects, in a plan system in metres
// bounded by ±100 km (or Bounds). Values[i], when given, are the attribute values of object i in
// column order.
inline void WriteTable(const QString& Path, const engine::Fields& Fields, const engine::Features& Objects,
                       const QList<QList<QVariant>>& Values = {},
                       const engine::Rectangle& Bounds = engine::Rectangle(-1e5, -1e5, 1e5, 1e5))
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    {
        engine::Map m;
        engine::LayerInfo info(engine::LayerInfo::NewTable);
        info.AddParameter(QStringLiteral("FileSpec"), Path);
        info.AddParameter(QStringLiteral("Name"), QStringLiteral("t"));
        info.AddParameter(QStringLiteral("Fields"), Fields);
        info.AddParameter(QStringLiteral("Features"), Objects);
        info.AddParameter(QStringLiteral("CoordSys"),
                          engine::CoordSys::NonEarth(engine::unit::Meter, Bounds));
        info.AddParameter(QStringLiteral("OverwriteFile"), QStringLiteral("1"));
        m.Layers().Add(info);
    }
    if (Values.isEmpty())
        return;
    engine::Map m;
    engine::LayerInfo info(engine::LayerInfo::Table);
    info.AddParameter(QStringLiteral("FileSpec"), Path);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("t"));
    engine::Layer& layer = m.Layers().Add(info);
    for (int i = 0; i < Values.size(); ++i)
        layer.WriteRowData(i + 1, Values[i]);
}

// A table at Path (folders made) with one square of the given style and an integer column
// "obj_id"; its bounds are ±100 km.
inline void WriteSquareTable(const QString& Path, double X, double Y, double Side,
                             const engine::Style& Style = engine::Style())
{
    engine::Map m;
    engine::Features fs;
    fs.Add(m.FeatureFactory().CreateRegion(SquareCorners(X, Y, Side), Style));
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("obj_id"));
    WriteTable(Path, fields, fs);
}

} // namespace testsupport
