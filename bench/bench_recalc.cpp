// The coordinate recalculation on 10,000 parcels of 20 corners: every parcel of the editable
// table shifted by typed points (quick flag off), against a plain GDAL loop that rewrites the same
// shifted geometries into a copy of the table.
#include "BenchParcels.h"
#include "BenchProgram.h"
#include "app/TFormMainMap.h"
#include "construction/InstallConstruction.h"
#include "construction/MapOperation.h"
#include "core/GlobalVar.h"
#include "core/MapGlobal.h"
#include "core/MapXLayer.h"
#include "core/Messages.h"
#include "engine/Layer.h"
#include "engine/MapEngine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace bench;

namespace {

constexpr double ShiftX = 3, ShiftY = 4;

// Every geometry of the table shifted and written back.
double gdalShift(const QString& Path)
{
    const auto t = Clock::now();
    GDALDataset* ds = static_cast<GDALDataset*>(
        GDALOpenEx(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    if (!ds)
        return -1;
    OGRLayer* layer = ds->GetLayer(0);
    layer->ResetReading();
    OGRFeature* f;
    while ((f = layer->GetNextFeature()) != nullptr) {
        OGRPolygon* poly = f->GetGeometryRef()->toPolygon();
        OGRLinearRing* ring = poly->getExteriorRing();
        for (int i = 0; i < ring->getNumPoints(); ++i)
            ring->setPoint(i, ring->getX(i) + ShiftX, ring->getY(i) + ShiftY);
        layer->SetFeature(f);
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchProgram program(argc, argv);
    const QTemporaryDir& dir = program.Dir();
    Scale scale = scaleOf(argc, argv);
    scale.Parcels /= 10;
    scale.Grid = int(std::ceil(std::sqrt(double(scale.Parcels))));
    const QString file = QDir(dir.path()).filePath(QStringLiteral("parcels.tab"));
    const QString peerFile = QDir(dir.path()).filePath(QStringLiteral("peer.tab"));
    if (!makeTable(file, scale, 7) || !copyTable(file, peerFile))
        return 1;
    InstallConstruction();
    PointCoordRoundToUse = false;

    QWidget main;
    TFormMainMap window(&main);
    TMapXLayer* parcels = nullptr;
    if (!window.OpenTableLayer(file, false, parcels, true) || !parcels)
        return 1;
    window.MakeLayerEditable(parcels->Name);
    parcels->Layer->Selection().SelectAll();
    const engine::Feature first = parcels->Layer->AllFeatures().Item(1);
    const double before = first.Parts().Item(1).Item(1).X;

    TRememberedParams& r = RememberedParams;
    r.RecalcAction = 0;
    r.RecalcMode = 1;
    r.RecalcQuick = false;
    r.RecalcCoords[0] = 100;
    r.RecalcCoords[1] = 100;
    r.RecalcCoords[2] = 100 + ShiftX;
    r.RecalcCoords[3] = 100 + ShiftY;
    window.FOperationTarget = first;

    const double peer = gdalShift(peerFile);
    const auto t = Clock::now();
    window.RunConstruction(moRecalcCoordinatesApply);
    const double ours = msSince(t);
    const double after = parcels->Layer->AllFeatures().Item(1).Parts().Item(1).Item(1).X;
    if (std::abs(after - before - ShiftX) > 1e-3 || !LastMessage.isEmpty())
        std::fprintf(stderr, "not shifted: %f -> %f %s\n", before, after, qPrintable(LastMessage));
    line("recalc_shift: shifting 10,000 parcels of 20 vertices", ours, peer, 2.0);
    return 0;
}
