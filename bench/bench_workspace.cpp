// Writing a map window's workspace part whose working set holds 2,000 plots and 40,000 point
// labels (20 per plot) against a plain GDAL loop that reads the same obj_id, parent_id and
// coordinates once.
#include "BenchParcels.h"
#include "app/TFormMain.h"
#include "app/TFormMainMap.h"
#include "core/MapGlobal.h"
#include "documents/WorkspaceWriter.h"
#include "engine/MapEngine.h"
#include "engine/support/GdalDrivers.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cstdio>

using namespace bench;

namespace {

constexpr int Plots = 2000;
constexpr int PointsPerPlot = 20;

void writeTable(const QString& Path, const engine::Features& Objects, const QList<QList<QVariant>>& Values)
{
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("obj_id"));
    fields.AddIntegerField(QStringLiteral("parent_id"));
    engine::Map m;
    {
        engine::LayerInfo info(engine::LayerInfo::NewTable);
        info.AddParameter(QStringLiteral("FileSpec"), Path);
        info.AddParameter(QStringLiteral("Name"), QStringLiteral("t"));
        info.AddParameter(QStringLiteral("Fields"), fields);
        info.AddParameter(QStringLiteral("Features"), Objects);
        info.AddParameter(QStringLiteral("CoordSys"),
                          engine::CoordSys::NonEarth(engine::unit::Meter, engine::Rectangle(0, 0, 1e6, 1e6)));
        info.AddParameter(QStringLiteral("OverwriteFile"), QStringLiteral("1"));
        m.Layers().Add(info);
    }
    engine::Map m2;
    engine::Layer& layer = m2.Layers().Add(Path);
    for (int i = 0; i < Values.size(); ++i)
        layer.WriteRowData(i + 1, Values[i]);
}

// The peer: every object's obj_id, parent_id and point read once with GDAL.
double readWithGdal(const QStringList& Paths, long& Sum)
{
    const auto t = Clock::now();
    Sum = 0;
    for (const QString& path : Paths) {
        GDALDataset* ds = static_cast<GDALDataset*>(
            GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
        OGRLayer* layer = ds->GetLayer(0);
        for (auto& f : *layer) {
            Sum += f->GetFieldAsInteger(0) + f->GetFieldAsInteger(1);
            if (const OGRGeometry* g = f->GetGeometryRef()) {
                OGREnvelope e;
                g->getEnvelope(&e);
                Sum += long(e.MinX) + long(e.MinY);
            }
        }
        GDALClose(ds);
    }
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    engine::RegisterGdalDrivers();
    QTemporaryDir dir;
    const QDir d(dir.path());
    engine::Map m;
    engine::Features plots, points;
    QList<QList<QVariant>> plotValues, pointValues;
    engine::Style text;
    text.SetTextFontSize(8);
    for (int p = 0; p < Plots; ++p) {
        const double x = 1000 + (p % 50) * 100.0, y = 1000 + (p / 50) * 100.0;
        engine::Points ring;
        ring.AddXY(x, y);
        ring.AddXY(x + 90, y);
        ring.AddXY(x + 90, y + 90);
        ring.AddXY(x, y + 90);
        plots.Add(m.FeatureFactory().CreateRegion(ring));
        plotValues.append({p + 1, 0});
        for (int k = 0; k < PointsPerPlot; ++k) {
            points.Add(m.FeatureFactory().CreateText(engine::Point(x + k * 4.123456, y + k * 3.5),
                                                     QString::number(k + 1), 0, text));
            pointValues.append({p * PointsPerPlot + k + 1, p + 1});
        }
    }
    const QString plotFile = d.filePath(QStringLiteral("dilanka.tab"));
    const QString pointFile = d.filePath(QStringLiteral("tohki.tab"));
    writeTable(plotFile, plots, plotValues);
    writeTable(pointFile, points, pointValues);

    QWidget main;
    TFormMainMap window(&main);
    for (const QString& file : {plotFile, pointFile}) {
        TMapXLayer* rec = nullptr;
        window.OpenTableLayer(file, true, rec, true);
        rec->IsWorkSet = true;
    }
    CadastreNoSaveWork = false;
    CoordPrecision = 2;

    long sum = 0;
    readWithGdal({plotFile, pointFile}, sum); // warm the file cache
    double peer = 1e300, ours = 1e300;
    QString params;
    for (int run = 0; run < 3; ++run) {
        peer = std::min(peer, readWithGdal({plotFile, pointFile}, sum));
        const auto t = Clock::now();
        params = WorkSetParams(window);
        ours = std::min(ours, msSince(t));
    }
    if (params.count(QLatin1Char('*')) != 2 * Plots * PointsPerPlot)
        std::fprintf(stderr, "working set written incompletely: %lld point values\n",
                     static_cast<long long>(params.count(QLatin1Char('*'))));
    line("workspace working set", ours, peer, "ms");
    return 0;
}
