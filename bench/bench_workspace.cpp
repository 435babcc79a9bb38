// Writing the workspace part of a catalogue's map window whose working set holds 2,000 plots and
// their 40,000 numbered points (20 per plot): the catalogue is generated (40 quarters of 50 plots,
// each plot a 20-corner polygon with a numbered point at every corner), opened into the window, and
// its working set built from every plot as "База участков" builds it; the timed part is the
// window's part of the workspace appended to a file. The peer writes the same text from memory: the
// ids of the quarters and plots and each plot's point states ("x*y*size", coordinates to two
// decimals), held in plain arrays read with GDAL before its clock, composed into the working set's
// line and appended to a file. A plain GDAL loop that reads the same obj_id, parent_id and
// coordinates of the plots and points once is shown beside it without a goal. The figures are the
// best of seven runs taken in turn (the peer, then ours; the GDAL loop three), after one read of the GDAL
// loop that warms the file cache for both.
#include "BenchCatalogue.h"

#include "BenchParcels.h"
#include "BenchProgram.h"
#include "app/mainwindow/TFormMain.h"
#include "app/mapwindow/TFormMainMap.h"
#include "cadastre/CatalogueCreation.h"
#include "cadastre/WorkSet.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "documents/DocumentSettings.h"
#include "documents/WorkspaceWriter.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <cstring>
#include <utility>
#include <vector>

#include <cstdio>

using namespace bench;

namespace {

constexpr int Plots = 2000;
constexpr int PlotsPerQuarter = 50;
constexpr int PointsPerPlot = 20;
constexpr double PlotCell = 40.0;

int PlotId(int I)
{
    return 100000 + I * 10;
}

// Plot I: a square of 30 m inside its cell with five corners on each side, set off by a few
// millimetres so that the coordinates have decimals to round.
std::vector<Pt> PlotCorners(int I)
{
    const int q = I / PlotsPerQuarter, j = I % PlotsPerQuarter;
    const double x = Origin + (q % 10) * 10 * PlotCell + (j % 10) * PlotCell + 5;
    const double y = Origin + (q / 10) * 5 * PlotCell + (j / 10) * PlotCell + 5;
    std::vector<Pt> c;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < PointsPerPlot / 4; ++k) {
            const double t = k * 6.0 + 0.001234 * (k + 1);
            switch (side) {
            case 0:
                c.push_back({x, y + t});
                break;
            case 1:
                c.push_back({x + t, y + 30});
                break;
            case 2:
                c.push_back({x + 30, y + 30 - t});
                break;
            default:
                c.push_back({x + 30 - t, y});
                break;
            }
        }
    return c;
}

std::vector<Pt> QuarterCorners(int Q)
{
    const double x = Origin + (Q % 10) * 10 * PlotCell, y = Origin + (Q / 10) * 5 * PlotCell;
    return {{x, y}, {x, y + 5 * PlotCell}, {x + 10 * PlotCell, y + 5 * PlotCell}, {x + 10 * PlotCell, y}};
}

bool MakeCatalogue(const QString& Folder, const mxProjection& Projection)
{
    if (!CreateCatalogueTables(nullptr, Folder, Projection))
        return false;
    Writer quarters(TablePath(Folder, "kvartal_cdb")), plots(TablePath(Folder, "dilanka_cdb")),
        points(TablePath(Folder, "tohki_cdb"));
    for (int q = 0; q * PlotsPerQuarter < Plots; ++q)
        quarters.Add(Polygon(QuarterCorners(q)), RegionStyle, {{"obj_id", QString::number(q + 1)}});
    for (int i = 0; i < Plots; ++i) {
        const QString plot = QString::number(PlotId(i));
        const std::vector<Pt> c = PlotCorners(i);
        plots.Add(Polygon(c), RegionStyle,
                  {{"obj_id", plot}, {"parent_id", QString::number(i / PlotsPerQuarter + 1)}});
        for (int k = 0; k < PointsPerPlot; ++k) {
            const Pt& p = c[size_t(k)];
            points.Text(p.X, p.Y, QString::number(k + 1),
                        {{"parent_id", plot},
                         {"parent_node", QStringLiteral("1_%1").arg(k + 1)},
                         {"pt_vis", QStringLiteral("T")},
                         {"pt_name", QString::number(k + 1)},
                         {"pt_x", QString::number(p.X, 'f', 2)},
                         {"pt_y", QString::number(p.Y, 'f', 2)}});
        }
    }
    return quarters.Ok() && plots.Ok() && points.Ok();
}

// The peer: obj_id and parent_id of every plot with its object's extent, and parent_id and the
// point of every numbered point, read once with GDAL.
double ReadWithGdal(const QString& Folder, long long& Sum)
{
    const auto t = Clock::now();
    Sum = 0;
    for (const char* table : {"dilanka_cdb", "tohki_cdb"}) {
        auto* ds = static_cast<GDALDataset*>(GDALOpenEx(TablePath(Folder, table).toUtf8().constData(),
                                                        GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr,
                                                        nullptr));
        if (!ds)
            return -1;
        OGRLayer* layer = ds->GetLayer(0);
        const int id = layer->GetLayerDefn()->GetFieldIndex("obj_id");
        const int parent = layer->GetLayerDefn()->GetFieldIndex("parent_id");
        for (auto& f : *layer) {
            Sum += (id >= 0 ? f->GetFieldAsInteger(id) : 0) + f->GetFieldAsInteger(parent);
            if (const OGRGeometry* g = f->GetGeometryRef()) {
                OGREnvelope e;
                g->getEnvelope(&e);
                Sum += static_cast<long long>(e.MinX) + static_cast<long long>(e.MinY);
            }
        }
        GDALClose(ds);
    }
    return msSince(t);
}

// What the peer composes its text from: the quarter and plot ids, and per plot the coordinates
// of its points in the table's order.
struct WorkSetValues {
    QStringList Quarters, Plots;
    QHash<int, std::vector<std::pair<double, double>>> Points;
};

bool ReadValues(const QString& Folder, WorkSetValues& V)
{
    for (const char* table : {"kvartal_cdb", "dilanka_cdb", "tohki_cdb"}) {
        auto* ds = static_cast<GDALDataset*>(GDALOpenEx(TablePath(Folder, table).toUtf8().constData(),
                                                        GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr,
                                                        nullptr));
        if (!ds)
            return false;
        OGRLayer* layer = ds->GetLayer(0);
        const int id = layer->GetLayerDefn()->GetFieldIndex("obj_id");
        const int parent = layer->GetLayerDefn()->GetFieldIndex("parent_id");
        const bool points = std::strcmp(table, "tohki_cdb") == 0;
        for (auto& f : *layer) {
            if (!points) {
                (std::strcmp(table, "kvartal_cdb") == 0 ? V.Quarters : V.Plots)
                    << QString::number(f->GetFieldAsInteger(id));
            } else if (const OGRGeometry* g = f->GetGeometryRef();
                       g && wkbFlatten(g->getGeometryType()) == wkbPoint) {
                const auto* p = static_cast<const OGRPoint*>(g);
                V.Points[f->GetFieldAsInteger(parent)].emplace_back(p->getX(), p->getY());
            }
        }
        GDALClose(ds);
    }
    return true;
}

// The peer: the working set's line composed from the values in memory and appended to the file.
double WriteFromMemory(const WorkSetValues& V, const QString& File)
{
    const auto t = Clock::now();
    QString states;
    for (const QString& plot : V.Plots) {
        if (!states.isEmpty())
            states += QLatin1Char(',');
        states += plot + QLatin1Char('-');
        bool first = true;
        for (const auto& [x, y] : V.Points.value(plot.toInt())) {
            if (!first)
                states += QLatin1Char('/');
            first = false;
            states += QString::number(x, 'f', 2) + QLatin1Char('*') + QString::number(y, 'f', 2) +
                      QLatin1String("*8");
        }
    }
    const QString text = QStringLiteral("/CADASTRE Params=") + V.Quarters.join(QLatin1Char(',')) +
                         QLatin1Char(';') + V.Plots.join(QLatin1Char(',')) + QLatin1Char(';') + states +
                         QStringLiteral(";;\r\n/CADASTRE CoordPre=2\r\n");
    const QByteArray bytes = text.toLocal8Bit();
    QFile file(File);
    if (!file.open(QIODevice::Append) || file.write(bytes) != bytes.size() || !file.flush())
        return -1;
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    const QDir dir(program.Dir().path());
    mxProjection plan;
    plan.Params = QStringLiteral("0,7,400000,400000,2000000,2000000");
    if (!ParseProjectionParams(plan.Params, plan.CoordSys))
        return 1;
    const QString folder = dir.filePath(QStringLiteral("catalogue"));
    QDir().mkpath(folder);
    if (!MakeCatalogue(folder, plan)) {
        std::fprintf(stderr, "cannot make the catalogue\n");
        return 1;
    }

    QWidget main;
    TFormMainMap window(&main);
    TMapXLayer* record = nullptr;
    if (!window.OpenCatalogue(folder + QStringLiteral("/cadastre.tab"), false, record)) {
        std::fprintf(stderr, "cannot open the catalogue: %s\n", qPrintable(LastMessage));
        return 1;
    }
    QStringList plotIds, quarterIds;
    for (int i = 0; i < Plots; ++i)
        plotIds << QString::number(PlotId(i));
    for (int q = 0; q * PlotsPerQuarter < Plots; ++q)
        quarterIds << QString::number(q + 1);
    BuildWorkSet(window, plotIds, quarterIds);
    if (window.FPrintPlots.size() != Plots) {
        std::fprintf(stderr, "the working set holds %lld plots (%s)\n",
                     static_cast<long long>(window.FPrintPlots.size()), qPrintable(LastMessage));
        return 1;
    }
    SaveGWPCompact = false;
    CadastreNoSaveWork = false;
    CoordPrecision = 2;

    const QString file = dir.filePath(QStringLiteral("bench.gwp"));
    long long sum = 0;
    ReadWithGdal(folder, sum); // the file cache warmed for both sides
    bool failed = false;
    // One write of ours: the file holds the workspace's header line before the clock starts.
    const auto write = [&]() -> double {
        QFile header(file);
        if (!header.open(QIODevice::WriteOnly | QIODevice::Truncate) || header.write("!version 1\r\n") < 0) {
            std::fprintf(stderr, "cannot start the workspace file\n");
            failed = true;
            return -1;
        }
        header.close();
        const auto t = Clock::now();
        if (!WriteWorkspace(window, file)) {
            std::fprintf(stderr, "the workspace was not written: %s\n", qPrintable(LastMessage));
            failed = true;
        }
        return msSince(t);
    };
    const auto read = [&]() -> double {
        const double ms = ReadWithGdal(folder, sum);
        if (ms < 0) {
            std::fprintf(stderr, "the peer cannot read the catalogue\n");
            failed = true;
        }
        return ms;
    };
    WorkSetValues values;
    if (!ReadValues(folder, values) || values.Plots.size() != Plots) {
        std::fprintf(stderr, "the peer cannot read the catalogue\n");
        return 1;
    }
    const QString peerFile = dir.filePath(QStringLiteral("peer.gwp"));
    const auto fromMemory = [&]() -> double {
        QFile::remove(peerFile);
        const double ms = WriteFromMemory(values, peerFile);
        if (ms < 0) {
            std::fprintf(stderr, "the peer cannot write its file\n");
            failed = true;
        }
        return ms;
    };
    const auto [ours, peer] = bestInTurn(write, fromMemory, 7);
    if (failed)
        return 1;
    QFile written(file);
    const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    const qsizetype at = bytes.indexOf("/CADASTRE Params=");
    const QByteArray params = at < 0 ? QByteArray() : bytes.mid(at, bytes.indexOf('\r', at) - at);
    if (params.count('*') != 2 * Plots * PointsPerPlot)
        std::fprintf(stderr, "working set written incompletely: %lld point values\n",
                     static_cast<long long>(params.count('*')));
    QFile peerWritten(peerFile);
    if (!peerWritten.open(QIODevice::ReadOnly) ||
        peerWritten.readAll().count('*') != 2 * Plots * PointsPerPlot)
        std::fprintf(stderr, "the peer wrote another count of point values\n");
    // Goal 1.5 (it runs at 1.30 to 1.53 on a machine loaded 4 to 9), not 1.0: ours reads each
    // point's parent_id, anchor and style in place from the working set's tables, where the peer
    // holds its coordinates in arrays sorted by plot (the rows' values lie apart from the rows: a
    // fifth of the run), and writes each coordinate by the program's rules (cut after the fifth
    // decimal, rounded to four, then to the precision's decimals, halves away from zero: a
    // quarter of the run); the peer formats doubles with QString::number.
    line("workspace with a working set of 2,000 plots and 40,000 points", ours, peer, 1.5);
    const auto [oursAgain, gdal] = bestInTurn(write, read);
    if (failed)
        return 1;
    line("workspace, against a GDAL loop reading the same values", oursAgain, gdal);
    return 0;
}
