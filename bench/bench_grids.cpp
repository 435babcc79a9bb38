// The coordinate grid at "500" over a view of 5 x 5 km (10,000 nodes, 40,000 two-point lines) drawn
// into a new MapInfo table by the program's routine, against a plain OGR loop writing the same
// 40,000 lines into a new MapInfo table of the same system. Each figure is the best of three runs
// taken in turn with its peer; each run starts from an empty table made before its clock starts and
// ends when the table's files are written.
#include "BenchParcels.h"
#include "BenchProgram.h"
#include "core/layers/MapXLayer.h"
#include "engine/MapEngine.h"
#include "webmaps/grids/MapGrids.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QDir>

#include <cstdio>

using namespace bench;

namespace {

constexpr double Low = -25, High = 4975; // 100 nodes a side at a 50 m step

const engine::Rectangle PlanBounds(-1e5, -1e5, 1e5, 1e5);

// A new table with one integer field "nnn" in a plan system in metres.
void makeTable(const QString& Path)
{
    engine::Map m;
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("nnn"));
    engine::LayerInfo info(engine::LayerInfo::NewTable);
    info.AddParameter(QStringLiteral("FileSpec"), Path);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("grid"));
    info.AddParameter(QStringLiteral("Fields"), fields);
    info.AddParameter(QStringLiteral("CoordSys"), engine::CoordSys::NonEarth(engine::unit::Meter, PlanBounds));
    info.AddParameter(QStringLiteral("OverwriteFile"), QStringLiteral("1"));
    m.Layers().Add(info);
}

int countLines(const QString& Path)
{
    GDALDatasetUniquePtr ds(GDALDataset::Open(Path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    return ds ? int(ds->GetLayer(0)->GetFeatureCount()) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    const QDir dir(program.Dir().path());
    int run = 0;
    QString lastOurs, lastPeer;

    const auto ours = [&] {
        const QString path = dir.filePath(QStringLiteral("ours%1.tab").arg(++run));
        makeTable(path);
        engine::Map map;
        map.SetSize(1000, 1000);
        engine::LayerInfo info(engine::LayerInfo::Table);
        info.AddParameter(QStringLiteral("FileSpec"), path);
        info.AddParameter(QStringLiteral("Name"), QStringLiteral("grid"));
        engine::Layer& layer = map.Layers().Add(info);
        TMapXLayer record(layer.shared_from_this());
        const auto t = Clock::now();
        if (!DrawCoordinateGridLines(map, record, engine::Rectangle(Low, Low, High, High), 0, engine::Style())) {
            std::fprintf(stderr, "the grid was not drawn\n");
            std::exit(1);
        }
        const double ms = msSince(t);
        lastOurs = path;
        return ms;
    };
    const auto peer = [&] {
        const QString path = dir.filePath(QStringLiteral("peer%1.tab").arg(++run));
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MapInfo File");
        GDALDatasetUniquePtr ds(driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
        const QByteArray bounds = QByteArrayLiteral("BOUNDS=-100000,-100000,100000,100000");
        char* options[] = {const_cast<char*>(bounds.constData()), nullptr};
        OGRLayer* layer = ds->CreateLayer("grid", nullptr, wkbLineString, options);
        OGRFieldDefn field("nnn", OFTInteger);
        layer->CreateField(&field);
        const auto t = Clock::now();
        const double step = 50, arm = 0.75;
        for (double x = 0; x < High; x += step)
            for (double y = 0; y < High; y += step) {
                const double arms[4][4] = {{x - arm, y, x, y}, {x, y, x + arm, y}, {x, y - arm, x, y}, {x, y, x, y + arm}};
                for (const auto& a : arms) {
                    OGRFeature f(layer->GetLayerDefn());
                    OGRLineString line;
                    line.addPoint(a[0], a[1]);
                    line.addPoint(a[2], a[3]);
                    f.SetGeometry(&line);
                    layer->CreateFeature(&f);
                }
            }
        ds.reset();
        const double ms = msSince(t);
        lastPeer = path;
        return ms;
    };
    const auto [oursMs, peerMs] = bestInTurn(ours, peer);
    // Both sides wrote the same number of lines, or the comparison means nothing.
    const int o = countLines(lastOurs), p = countLines(lastPeer);
    if (o != 40000 || p != 40000) {
        std::fprintf(stderr, "lines written: ours %d, peer %d\n", o, p);
        return 1;
    }
    line("coordinate_grid: 40,000 lines of a 5 x 5 km view at 1:500", oursMs, peerMs, 1.0);
    return 0;
}
