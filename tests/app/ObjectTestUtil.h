// Shared set-up of the tests of the object geometry dialogs, the styles of the selection and
// picking objects: the real main window with the program's own map window on MapInfo tables
// written with fine bounds (so that a tenth of a millimetre survives the file), dialogs answered
// through the engine's dialog runner, objects read back through GDAL.
#pragma once

#include "LayerToolsTestUtil.h"
#include "MapCommandsFixture.h"
#include "core/gui/TFormDialog.h"
#include "engine/Features.h"
#include "engine/LayerInfo.h"
#include "engine/coords/CoordSys.h"
#include "engine/coords/Units.h"

#include <QPointer>
#include <vector>

namespace objecttest {

using layertools::AnswerFileDialog;
using layertools::DialogRunnerScope;

// One object as GDAL reads it: geometry type, every ring or line (a point object: its point as
// one ring of one point), and the style string.
struct GdalObject {
    OGRwkbGeometryType Type = wkbUnknown;
    std::vector<std::vector<std::pair<double, double>>> Rings;
    QString Style;
};

inline void AddCurve(const OGRLineString* Line, std::vector<std::vector<std::pair<double, double>>>& Rings)
{
    std::vector<std::pair<double, double>> ring;
    for (int i = 0; i < Line->getNumPoints(); ++i)
        ring.emplace_back(Line->getX(i), Line->getY(i));
    Rings.push_back(ring);
}

inline std::vector<GdalObject> ReadObjects(const QString& Path)
{
    std::vector<GdalObject> result;
    engine::RegisterGdalDrivers();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return result;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        GdalObject o;
        if (const char* style = f->GetStyleString())
            o.Style = QString::fromUtf8(style);
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            o.Type = wkbFlatten(g->getGeometryType());
            auto polygon = [&o](const OGRPolygon* p) {
                AddCurve(p->getExteriorRing(), o.Rings);
                for (int r = 0; r < p->getNumInteriorRings(); ++r)
                    AddCurve(p->getInteriorRing(r), o.Rings);
            };
            if (o.Type == wkbPolygon)
                polygon(g->toPolygon());
            else if (o.Type == wkbMultiPolygon)
                for (const OGRPolygon* p : *g->toMultiPolygon())
                    polygon(p);
            else if (o.Type == wkbLineString)
                AddCurve(g->toLineString(), o.Rings);
            else if (o.Type == wkbPoint)
                o.Rings.push_back({{g->toPoint()->getX(), g->toPoint()->getY()}});
        }
        result.push_back(o);
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return result;
}

inline engine::Points PointsOf(const QList<engine::Point>& List)
{
    engine::Points points;
    for (const engine::Point& p : List)
        points.AddXY(p.X, p.Y);
    return points;
}

class ObjectCommands : public mapcommands::MapCommands {
protected:
    void SetUp() override
    {
        MapCommands::SetUp();
        SavedDialog = FormDialog;
        FormDialog = &Dialog;
        SavedStyle = CurrentStyle;
    }
    void TearDown() override
    {
        MapCommands::TearDown();
        FormDialog = SavedDialog;
        CurrentStyle = SavedStyle;
    }

    engine::Map& Factory() { return FactoryMap; }
    engine::Feature Region(const QList<QList<engine::Point>>& Parts, const engine::Style& Style = {})
    {
        engine::Parts parts;
        for (const auto& p : Parts)
            parts.Add(PointsOf(p));
        return FactoryMap.FeatureFactory().CreateRegion(parts, Style);
    }
    engine::Feature Line(const QList<engine::Point>& Points, const engine::Style& Style = {})
    {
        return FactoryMap.FeatureFactory().CreateLine(PointsOf(Points), Style);
    }
    engine::Feature Text(const engine::Point& At, const QString& Caption, const engine::Style& Style = {})
    {
        return FactoryMap.FeatureFactory().CreateText(At, Caption, 0, Style);
    }

    // A table in the shared folder with one integer column and these objects, in a plan system in
    // metres bounded by a 2 km square (a stored coordinate keeps about 5e-7 m).
    QString Write(const QString& Name, const engine::Features& Objects)
    {
        const QString path = Scratch.file(QStringLiteral("shared/") + Name + QStringLiteral(".tab"));
        QDir().mkpath(QFileInfo(path).path());
        engine::Fields fields;
        fields.AddIntegerField(QStringLiteral("obj_id"));
        engine::Map m;
        engine::LayerInfo info(engine::LayerInfo::NewTable);
        info.AddParameter(QStringLiteral("FileSpec"), path);
        info.AddParameter(QStringLiteral("Name"), QStringLiteral("t"));
        info.AddParameter(QStringLiteral("Fields"), fields);
        info.AddParameter(QStringLiteral("Features"), Objects);
        info.AddParameter(
            QStringLiteral("CoordSys"),
            engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(-1000, -1000, 1000, 1000)));
        info.AddParameter(QStringLiteral("OverwriteFile"), QStringLiteral("1"));
        m.Layers().Add(info);
        return path;
    }
    // The file behind a layer of the window: its working copy, else its table.
    QString FileOf(const QString& Name)
    {
        TMapXLayer* rec = Record(Name);
        if (!rec)
            return QString();
        return rec->WorkFile.isEmpty() ? rec->FileName : rec->WorkFile;
    }
    std::vector<GdalObject> Objects(const QString& Name) { return ReadObjects(FileOf(Name)); }

    engine::Map FactoryMap;
    TFormDialog Dialog;
    QPointer<TFormDialog> SavedDialog;
    engine::Style SavedStyle;
};

} // namespace objecttest
