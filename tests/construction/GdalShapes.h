// Map operations on real tables, read back as GDAL reads the saved MapInfo files: each object's
// geometry type, area as GDAL gives it, length, rings and their areas, parts, first ring and row
// values. The engine stores every ring of a region as a section of its own, so a hole reads back as
// a ring beside its outer ring: the ring areas tell them apart.
#pragma once

#include "engine/support/GdalDrivers.h"

#include <QStringList>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>
#include <utility>
#include <vector>

namespace gdalshapes {

struct Shape {
    OGRwkbGeometryType Type = wkbUnknown;
    double Area = 0;
    double Length = 0;
    int Parts = 0;                                 // members of a multi-geometry, else 1
    int Rings = 0;                                 // every ring of every polygon
    std::vector<std::pair<double, double>> Points; // the first ring or line
    std::vector<double> RingAreas;                 // each ring's own area, in order
    QStringList Values;
    QString Style;
};

inline void AddPoints(const OGRLineString* Line, Shape& S)
{
    if (S.Points.empty())
        for (int i = 0; i < Line->getNumPoints(); ++i)
            S.Points.emplace_back(Line->getX(i), Line->getY(i));
}

inline void Describe(const OGRGeometry* G, Shape& S)
{
    switch (wkbFlatten(G->getGeometryType())) {
    case wkbPolygon: {
        const OGRPolygon* p = G->toPolygon();
        S.Rings += 1 + p->getNumInteriorRings();
        for (int r = 0; r <= p->getNumInteriorRings(); ++r)
            S.RingAreas.push_back(r == 0 ? p->getExteriorRing()->get_Area()
                                         : p->getInteriorRing(r - 1)->get_Area());
        AddPoints(p->getExteriorRing(), S);
        break;
    }
    case wkbLineString:
        AddPoints(G->toLineString(), S);
        S.Length += G->toLineString()->get_Length();
        break;
    case wkbPoint:
        if (S.Points.empty())
            S.Points.emplace_back(G->toPoint()->getX(), G->toPoint()->getY());
        break;
    case wkbMultiPolygon:
    case wkbMultiLineString:
    case wkbGeometryCollection:
    case wkbMultiPoint:
        for (const OGRGeometry* member : *G->toGeometryCollection())
            Describe(member, S);
        break;
    default:
        break;
    }
}

inline std::vector<Shape> Read(const QString& Path)
{
    std::vector<Shape> shapes;
    engine::RegisterGdalDrivers();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return shapes;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        Shape s;
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            s.Type = wkbFlatten(g->getGeometryType());
            if (s.Type == wkbPolygon || s.Type == wkbMultiPolygon)
                s.Area = OGR_G_Area(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(g)));
            const bool multi = OGR_GT_IsSubClassOf(s.Type, wkbGeometryCollection);
            s.Parts = multi ? g->toGeometryCollection()->getNumGeometries() : 1;
            Describe(g, s);
        }
        for (int i = 0; i < f->GetFieldCount(); ++i)
            s.Values << QString::fromUtf8(f->GetFieldAsString(i));
        if (const char* style = f->GetStyleString())
            s.Style = QString::fromUtf8(style);
        shapes.push_back(std::move(s));
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return shapes;
}

} // namespace gdalshapes
