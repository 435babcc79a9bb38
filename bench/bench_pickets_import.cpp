// Survey pickets from a comma file of 100,000 points (code 50 on a map window's picket table),
// against a plain GDAL loop that reads the same file and writes the same points with their five
// fields into a MapInfo table. The figure is the best of three runs taken in turn with the peer;
// each run writes into a table of its own, made empty (and, for ours, opened in a fresh map window)
// before its clock starts.
#include "BenchParcels.h"
#include "BenchProgram.h"
#include "app/mapwindow/TFormMainMap.h"
#include "construction/InstallConstruction.h"
#include "construction/MapOperation.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/PicketFiles.h"
#include "core/tables/TableFiles.h"
#include "engine/Layer.h"
#include "engine/MapEngine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace bench;

namespace {

constexpr int Points = 100000;

bool writeSource(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    text += "N,X,Y,Z,COD\r\n";
    for (int i = 0; i < Points; ++i)
        text += QByteArray::number(i + 1) + ',' + QByteArray::number(Origin + (i % 1000) * 1.25, 'f', 2) +
                ',' + QByteArray::number(Origin + (i / 1000) * 2.5, 'f', 2) + ',' +
                QByteArray::number(100 + i % 50, 'f', 1) + ",pk\r\n";
    return f.write(text) == text.size();
}

// The file read line by line and every point written with its five fields.
double gdalImport(const QString& Source, const QString& Path)
{
    const auto t = Clock::now();
    OGRLayer* layer = nullptr;
    GDALDataset* ds = bench::createMapInfoTable(Path, "peer", wkbPoint, layer);
    if (!ds)
        return -1;
    OGRFieldDefn name("Name", OFTString);
    name.SetWidth(50);
    OGRFieldDefn x("X", OFTReal), y("Y", OFTReal), z("Z", OFTReal);
    OGRFieldDefn cod("COD", OFTString);
    cod.SetWidth(50);
    for (OGRFieldDefn* f : {&name, &x, &y, &z, &cod})
        layer->CreateField(f);
    QFile in(Source);
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    while (!in.atEnd()) {
        const QList<QByteArray> fields = in.readLine().trimmed().split(',');
        bool okX = false, okY = false;
        const double px = fields.value(1).toDouble(&okX), py = fields.value(2).toDouble(&okY);
        if (!okX || !okY)
            continue;
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField(0, fields.value(0).constData());
        f->SetField(1, px);
        f->SetField(2, py);
        f->SetField(3, fields.value(3).toDouble());
        f->SetField(4, fields.value(4).constData());
        OGRPoint p(px, py);
        f->SetGeometry(&p);
        const bool ok = layer->CreateFeature(f) == OGRERR_NONE;
        OGRFeature::DestroyFeature(f);
        if (!ok) {
            std::fprintf(stderr, "GDAL could not write point %s\n", fields.value(0).constData());
            GDALClose(ds);
            return -1;
        }
    }
    GDALClose(ds);
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    bench::BenchProgram program(argc, argv);
    const QDir dir(program.Dir().path());
    const QString source = dir.filePath(QStringLiteral("pickets.csv"));
    if (!writeSource(source))
        return 1;
    mxProjection plan;
    plan.Params = QStringLiteral("0,7,") + QString::fromLatin1(WideBounds);
    if (!ParseProjectionParams(plan.Params, plan.CoordSys))
        return 1;
    InstallConstruction();
    PointCoordRoundToUse = false;

    // Every run of ours imports into an empty picket table of its own, opened in a map window of its
    // own; the windows stay until the end.
    struct Window {
        QWidget Host;
        TFormMainMap Map{&Host};
    };
    std::vector<std::unique_ptr<Window>> windows;
    bool failed = false;
    int run = 0, peerRun = 0;
    const auto [ours, peer] = bestInTurn(
        [&] {
            ++run;
            const QString table = dir.filePath(QStringLiteral("pickets%1.tab").arg(run));
            windows.push_back(std::make_unique<Window>());
            TFormMainMap& window = windows.back()->Map;
            TMapXLayer* pickets = nullptr;
            if (!CreateTabFile(table, plan, PicketTableFields(TPicketFileKind::Csv), false) ||
                !window.OpenTableLayer(table, true, pickets, true) || !pickets) {
                std::fprintf(stderr, "cannot open the picket table %s\n", qPrintable(table));
                failed = true;
                return 0.0;
            }
            const TPicketImportRun import{TPicketFileKind::Csv, source, table,
                                          RememberedParams.PicketsCsvStyle};
            const auto t = Clock::now();
            window.ImportPickets(import);
            const double ms = msSince(t);
            if (pickets->Layer->FeatureCount() != Points || !LastMessage.isEmpty())
                std::fprintf(stderr, "imported %d of %d points %s\n", pickets->Layer->FeatureCount(), Points,
                             qPrintable(LastMessage));
            return ms;
        },
        [&] {
            const double ms = gdalImport(source, dir.filePath(QStringLiteral("peer%1.tab").arg(++peerRun)));
            if (ms < 0) {
                failed = true;
                return 0.0;
            }
            return ms;
        });
    if (failed)
        return 1;
    line("pickets_import: a comma file of 100,000 points", ours, peer, 1.0);
    return 0;
}
