// The coordinate recalculation on 10,000 parcels of 20 corners: every parcel of the editable
// table shifted by typed points (quick flag off), against a plain GDAL loop that rewrites the same
// shifted geometries into a copy of the table. Each figure is the best of three runs taken in turn
// with its peer; every run shifts its own fresh copy of the table, opened before its clock starts.
#include "BenchParcels.h"

#include "BenchProgram.h"
#include "app/mapwindow/TFormMainMap.h"
#include "construction/ConstructionSettings.h"
#include "construction/InstallConstruction.h"
#include "construction/MapOperation.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "engine/Layer.h"
#include "engine/MapEngine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace bench;

namespace {

constexpr double ShiftX = 3, ShiftY = 4;

// Every geometry of the table shifted and written back; -1 when the table does not open or a row
// is not written.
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
        const OGRErr written = layer->SetFeature(f);
        OGRFeature::DestroyFeature(f);
        if (written != OGRERR_NONE) {
            std::fprintf(stderr, "GDAL did not write a shifted row of %s\n", qPrintable(Path));
            GDALClose(ds);
            return -1;
        }
    }
    GDALClose(ds);
    return msSince(t);
}

QString tablePath(const QTemporaryDir& Dir, const char* Name, int Run)
{
    return QDir(Dir.path()).filePath(QStringLiteral("%1%2.tab").arg(QLatin1String(Name)).arg(Run));
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchProgram program(argc, argv);
    const QTemporaryDir& dir = program.Dir();
    Scale scale = scaleOf(argc, argv);
    scale.Parcels /= 10;
    scale.Grid = int(std::ceil(std::sqrt(double(scale.Parcels))));
    // Every run of either side shifts its own copy of this table.
    const QString file = QDir(dir.path()).filePath(QStringLiteral("parcels.tab"));
    if (!makeTable(file, scale, 7))
        return 1;
    InstallConstruction();
    PointCoordRoundToUse = false;

    QWidget main;
    TFormMainMap window(&main);

    TConstructionParams& r = ConstructionParams;
    r.RecalcAction = 0;
    r.RecalcMode = 1;
    r.RecalcQuick = false;
    r.RecalcCoords[0] = 100;
    r.RecalcCoords[1] = 100;
    r.RecalcCoords[2] = 100 + ShiftX;
    r.RecalcCoords[3] = 100 + ShiftY;

    bool failed = false;
    int oursRun = 0, peerRun = 0;
    const auto ours = [&]() -> double {
        // The run's own copy, opened, made editable and selected whole before the clock starts.
        const QString copy = tablePath(dir, "parcels", oursRun++);
        TMapXLayer* parcels = nullptr;
        if (!copyTable(file, copy) || !window.OpenTableLayer(copy, false, parcels, true) || !parcels) {
            std::fprintf(stderr, "no copy of the table opened: %s\n", qPrintable(copy));
            failed = true;
            return -1;
        }
        window.MakeLayerEditable(parcels->Name);
        parcels->Layer->Selection().SelectAll();
        const engine::Feature first = parcels->Layer->AllFeatures().Item(1);
        const double before = first.Parts().Item(1).Item(1).X;
        window.FOperationTarget = first;

        const auto t = Clock::now();
        window.RunConstruction(moRecalcCoordinatesApply);
        const double ms = msSince(t);

        const double after = parcels->Layer->AllFeatures().Item(1).Parts().Item(1).Item(1).X;
        if (std::abs(after - before - ShiftX) > 1e-3 || !LastMessage.isEmpty())
            std::fprintf(stderr, "not shifted: %f -> %f %s\n", before, after, qPrintable(LastMessage));
        // The next run starts from its own copy alone, as this one did.
        window.FOperationTarget.reset();
        bool noToAll = true, yesToAll = false;
        if (!window.CloseLayer(parcels, noToAll, yesToAll, true)) {
            std::fprintf(stderr, "the shifted table did not close\n");
            failed = true;
        }
        return ms;
    };
    const auto peer = [&]() -> double {
        const QString copy = tablePath(dir, "peer", peerRun++);
        if (!copyTable(file, copy)) {
            failed = true;
            return -1;
        }
        const double ms = gdalShift(copy);
        failed = failed || ms < 0;
        return ms;
    };
    const auto [oursMs, peerMs] = bestInTurn(ours, peer);
    if (failed)
        return 1;
    line("recalc_shift: shifting 10,000 parcels of 20 vertices", oursMs, peerMs, 1.0);
    return 0;
}
