// Shared pieces of the DMF import and export tests: what GDAL reads of the tables an import made,
// the lines of a workspace, and a run of the import without a window.
#pragma once

#include "common/TestSupport.h"
#include "engine/support/Cp1251.h"
#include "exchange/dmf/DmfFixtureGenerator.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <gdal.h>
#include <ogrsf_frmts.h>

namespace dmfexchangetest {

// One object of a table as GDAL reads it: its geometry as WKT and its values by field name.
struct GdalRow {
    QString Wkt;
    QMap<QString, QString> Values;
};

struct GdalTable {
    bool Opened = false;
    QStringList Fields; // "name:width"
    QString Projection; // the MapInfo CoordSys clause GDAL reads back, "" for none
    QList<GdalRow> Rows;
};

inline GdalTable ReadTable(const QString& Path)
{
    GdalTable t;
    GDALAllRegister();
    auto* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!ds)
        return t;
    t.Opened = true;
    OGRLayer* layer = ds->GetLayer(0);
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    for (int i = 0; i < defn->GetFieldCount(); ++i)
        t.Fields << QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef()) + QLatin1Char(':') +
                        QString::number(defn->GetFieldDefn(i)->GetWidth());
    if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
        char* wkt = nullptr;
        srs->exportToWkt(&wkt);
        t.Projection = QString::fromUtf8(wkt);
        CPLFree(wkt);
    }
    layer->ResetReading();
    while (OGRFeature* f = layer->GetNextFeature()) {
        GdalRow row;
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            char* wkt = nullptr;
            g->exportToWkt(&wkt);
            row.Wkt = QString::fromUtf8(wkt);
            CPLFree(wkt);
        }
        for (int i = 0; i < defn->GetFieldCount(); ++i)
            row.Values.insert(QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef()),
                              QString::fromUtf8(f->GetFieldAsString(i)));
        t.Rows << row;
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return t;
}

// The WKT of each object of the table, in stored order.
inline QStringList Geometries(const GdalTable& T)
{
    QStringList out;
    for (const GdalRow& r : T.Rows)
        out << r.Wkt;
    return out;
}

// A workspace's lines (code page 1251, CR LF), the empty text after the last line end dropped.
inline QStringList WorkspaceLines(const QString& Path)
{
    QStringList lines = engine::Cp1251Decode(testsupport::readBytes(Path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace dmfexchangetest
