// MapInfo tables written by GDAL itself, not by the engine: what another program would leave.
#pragma once

#include "engine/geometry/Rectangle.h"
#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <memory>

namespace testsupport {

// The value of GDAL's BOUNDS option for Bounds, at full precision.
inline QByteArray GdalBoundsText(const engine::Rectangle& Bounds)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(Bounds.XMin, 0, 'g', 17)
        .arg(Bounds.YMin, 0, 'g', 17)
        .arg(Bounds.XMax, 0, 'g', 17)
        .arg(Bounds.YMax, 0, 'g', 17)
        .toUtf8();
}

// A table at Path in the system Srs with the given BOUNDS, one integer column "ID" and one point at
// (X, Y). A table without objects keeps no projection in its ".map" file, hence the point.
inline ::testing::AssertionResult WriteGdalPointTable(const QByteArray& Path, OGRSpatialReference* Srs,
                                                      const engine::Rectangle& Bounds, double X, double Y)
{
    GDALDriver* driver = engine::GdalDriver("MapInfo File");
    if (!driver)
        return ::testing::AssertionFailure() << "no MapInfo driver";
    std::unique_ptr<GDALDataset> ds(driver->Create(Path.constData(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds)
        return ::testing::AssertionFailure() << "cannot create " << Path.constData();
    const QByteArray bounds = GdalBoundsText(Bounds);
    char** options = CSLSetNameValue(nullptr, "BOUNDS", bounds.constData());
    OGRLayer* layer = ds->CreateLayer("t", Srs, wkbPoint, options);
    CSLDestroy(options);
    if (!layer)
        return ::testing::AssertionFailure() << "cannot create the layer of " << Path.constData();
    OGRFieldDefn field("ID", OFTInteger);
    if (layer->CreateField(&field) != OGRERR_NONE)
        return ::testing::AssertionFailure() << "cannot create the column of " << Path.constData();
    OGRFeature feature(layer->GetLayerDefn());
    OGRPoint point(X, Y);
    feature.SetGeometry(&point);
    if (layer->CreateFeature(&feature) != OGRERR_NONE)
        return ::testing::AssertionFailure() << "cannot write the point of " << Path.constData();
    return ::testing::AssertionSuccess();
}

// What GDAL reads of the vector file at Path: its first layer's object count and the sums of its
// objects' (first) x and of its first column as an integer; empty when GDAL cannot open the file.
inline QString GdalSignature(const QString& Path)
{
    engine::RegisterGdalDrivers();
    std::unique_ptr<GDALDataset> ds(
        GDALDataset::Open(QFile::encodeName(Path).constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!ds)
        return QString();
    qint64 count = 0, sumN = 0;
    double sumX = 0;
    if (OGRLayer* layer = ds->GetLayerCount() > 0 ? ds->GetLayer(0) : nullptr) {
        layer->ResetReading();
        while (OGRFeature* f = layer->GetNextFeature()) {
            ++count;
            sumN += f->GetFieldAsInteger(0);
            if (const OGRGeometry* g = f->GetGeometryRef(); g && wkbFlatten(g->getGeometryType()) == wkbPoint)
                sumX += g->toPoint()->getX();
            OGRFeature::DestroyFeature(f);
        }
    }
    return QStringLiteral("%1 objects, x %2, n %3").arg(count).arg(sumX, 0, 'f', 3).arg(sumN);
}

// A MapInfo table of Count points written by GDAL in Gauss-Kruger zone 6 (EPSG 28406) with one
// integer column "n"; point i at (Offset + i, i) with n = i.
inline void WriteGdalPointsTable(const QString& Path, int Count, double Offset)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    GDALDriver* driver = engine::GdalDriver("MapInfo File");
    ASSERT_NE(driver, nullptr);
    std::unique_ptr<GDALDataset> ds(
        driver->Create(QFile::encodeName(Path).constData(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_NE(ds, nullptr);
    OGRSpatialReference srs;
    srs.importFromEPSG(28406);
    char** options = CSLSetNameValue(nullptr, "BOUNDS", "0,-1000,2000000,9000000");
    OGRLayer* layer = ds->CreateLayer("plots", &srs, wkbPoint, options);
    CSLDestroy(options);
    ASSERT_NE(layer, nullptr);
    OGRFieldDefn field("n", OFTInteger);
    ASSERT_EQ(layer->CreateField(&field), OGRERR_NONE);
    for (int i = 0; i < Count; ++i) {
        OGRFeature f(layer->GetLayerDefn());
        f.SetField(0, i);
        OGRPoint point(Offset + i, i);
        f.SetGeometry(&point);
        ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    }
}

} // namespace testsupport
