// Restriction zones and power lines in a map window:
// - zones_overlay: the overlay of one 1 km² catalogue plot with a zone layer of 20,000 strips (400 of
//   them crossing the plot), against a plain GEOS loop (an STRtree query, then GEOSIntersects_r,
//   GEOSIntersection_r and GEOSArea_r per candidate) writing the same rows into ogranichenie_cdb with OGR;
// - power_lines: 2,000 polylines of 20 vertices drawn as power lines (stubs, arrowheads, poles) into a
//   table, against the same objects computed by a plain loop and written through OGR.
// Each figure is the best of three runs taken in turn with its peer, each run on tables made for it
// before its clock starts.
#include "BenchCatalogue.h"

#include "BenchProgram.h"
#include "app/mapwindow/TFormMainMap.h"
#include "app/mapwindow/WindowLayers.h"
#include "cadastre/CatalogueCreation.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/ObjectCounter.h"
#include "cadastre/RestrictionTables.h"
#include "cadastre_tools/PowerLine.h"
#include "cadastre_tools/RestrictionOverlay.h"
#include "core/base/Messages.h"
#include "core/coords/Projections.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"

#include <geos_c.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

using namespace bench;

namespace {

// The strips reach x = 10,010 and y = 4,960, the polylines x = 9,940 and y = 14,703, so both lie
// inside these bounds. A change to the grids has to keep that, because a MapInfo table scales its
// stored coordinates to its bounds.
const char* const Bounds = "-1000,-1000,20000,20000";
constexpr int Strips = 20000;
constexpr int StripColumns = 200;
// A strip: 40 × 5 m in a cell of 50 m; 20 × 20 of them meet the plot (0..1000)², the last column
// across its east side.
constexpr double StripCell = 50, StripLength = 40, StripWidth = 5;
constexpr int Polylines = 2000, Vertices = 20;
constexpr double Span = 10;

// One plane system for the zone table, the catalogue and the power line tables, so their
// coordinates can be compared without conversion. CoordSys is filled from Params by the parser, so
// the two describe the same system.
mxProjection Plan()
{
    mxProjection plan;
    plan.Params = QStringLiteral("0,7,") + QString::fromLatin1(Bounds);
    ParseProjectionParams(plan.Params, plan.CoordSys);
    return plan;
}

// Gives four corners clockwise from the lower left, without repeating the first. Strip 219, for
// example, is in column 19 and row 1: x = 19 × 50 + 20 = 970 and y = 50 + 5 = 55, so it runs from
// 970 to 1010 and crosses the plot's east side at 1000.
std::vector<Pt> Strip(int I)
{
    const double x = (I % StripColumns) * StripCell + 20, y = (I / StripColumns) * StripCell + 5;
    return {{x, y}, {x, y + StripWidth}, {x + StripLength, y + StripWidth}, {x + StripLength, y}};
}

// The zone table of every run: "зона_газ" with 20,000 strips.
bool MakeZoneTable(const QString& Path)
{
    if (!CreateTabFile(Path, Plan(), ZoneTableFields(), false))
        return false;
    Writer w(Path);
    // The strips differ in number and place but carry the same codes. The remaining fields get no
    // value here, which is why the peer needs a case for empty text.
    for (int i = 0; i < Strips; ++i)
        w.Add(Polygon(Strip(i)), RegionStyle,
              {{"nnn", QString::number(i + 1)},
               {"code_ogr", QStringLiteral("01.05")},
               {"code_pi", QStringLiteral("01")},
               {"termin_pi", QStringLiteral("Постійно")}});
    return w.Ok();
}

TMapXLayer* Table(TFormMainMap& Window, const char* Name)
{
    return FindLayerByName(Window.FLayers, QString::fromUtf8(Name));
}

// A window on a new catalogue with the zone layer, plot 12 (0..1000)² selected and the counter at 14.
std::unique_ptr<TFormMainMap> OverlayWindow(QWidget& Main, const QString& Folder, const QString& Zones)
{
    // Folder, tables and window are made here, outside Overlay, so that none of this counts in the
    // measured time. A failing step gives null, and the caller then drops the benchmark.
    if (!QDir().mkpath(Folder) || !CreateCatalogueTables(nullptr, Folder, Plan()))
        return nullptr;
    auto window = std::make_unique<TFormMainMap>(&Main);
    for (const TCatalogueTable& t : CatalogueTables()) {
        TMapXLayer* layer = nullptr;
        if (!window->OpenTableLayer(t.FilePath(Folder), false, layer, false) || !layer)
            return nullptr;
        layer->IsCatalogue = true;
    }
    TMapXLayer* zones = nullptr;
    if (!window->OpenTableLayer(Zones, true, zones, false) || !zones)
        return nullptr;
    TMapXLayer* plots = Table(*window, "dilanka_cdb");
    // The counter must be in place before the overlay runs, since the overlay reserves its object
    // numbers through it. The peer counts on from the same 14.
    if (!plots || !WriteObjectCounter(*window, 14))
        return nullptr;
    // An empty feature serves as the source of a blank row, in which obj_id alone is then filled.
    // The peer writes the same 12 as parent_id.
    engine::RowValues values = plots->GetDataset()->RowValues(engine::Feature());
    values.Item(QStringLiteral("obj_id")).SetValue(12);
    // The ring is closed by repeating (0, 0). PeerOverlay builds the same square for itself, so a
    // change to one must be made in the other, or the two sides no longer do the same work.
    engine::Points ring;
    for (const auto& [x, y] :
         std::vector<std::pair<double, double>>{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}})
        ring.AddXY(x, y);
    const engine::Feature plot =
        plots->Layer->AddFeature(window->Map().FeatureFactory().CreateRegion(ring), values);
    // The call in Overlay names the layer but no plot, so this selection is what marks the new
    // plot as the one to work on.
    plots->Layer->Selection().Replace(plot);
    return window;
}

// Times one overlay and returns its row count through Rows. The layer wrapper is made before the
// clock starts, while the reservation of numbers runs inside the timed call, through the callback.
double Overlay(TFormMainMap& Window, int& Rows)
{
    TWindowLayers layers(Window);
    const auto t = Clock::now();
    const TOverlayOutcome done =
        OverlayZonesOnPlot(layers, QStringLiteral("dilanka_cdb"), [&Window](int Count, int& First) {
            return ReserveObjectNumbers(Window, Count, First);
        });
    const double ms = msSince(t);
    Rows = done.Written;
    return ms;
}

// The shape passes from OGR to GEOS as WKB bytes. The result is a separate copy that the caller
// must destroy with the same context; G stays with its owner.
GEOSGeometry* ToGeos(GEOSContextHandle_t Ctx, const OGRGeometry& G)
{
    std::vector<unsigned char> wkb(G.WkbSize());
    G.exportToWkb(wkbNDR, wkb.data());
    return GEOSGeomFromWKB_buf_r(Ctx, wkb.data(), wkb.size());
}

// The peer: zones read with OGR into an STRtree, the plot's candidates intersected with GEOS, each piece
// written into Restrictions (an empty ogranichenie_cdb) with OGR.
double PeerOverlay(const QString& Zones, const QString& Restrictions, int& Rows)
{
    Rows = 0;
    // Starts before the files are opened, so reading the zones and building the tree are part of
    // the peer's time.
    const auto t = Clock::now();
    GEOSContextHandle_t ctx = GEOS_init_r();
    auto* in = static_cast<GDALDataset*>(
        GDALOpenEx(Zones.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    auto* out = static_cast<GDALDataset*>(GDALOpenEx(
        Restrictions.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr));
    if (!in || !out)
        return -1;
    struct Zone {
        GEOSGeometry* Geometry;
        std::string Values[6];
    };
    std::vector<Zone> zones;
    zones.reserve(Strips);
    OGRLayer* layer = in->GetLayer(0);
    const char* fields[] = {"code_ogr", "code_pi", "termin_pi", "date_pi", "nomer_pi", "inn_pi"};
    for (OGRFeature* f = layer->GetNextFeature(); f; f = layer->GetNextFeature()) {
        // The geometry still belongs to the feature, so it has to be copied before DestroyFeature
        // below.
        Zone z{ToGeos(ctx, *f->GetGeometryRef()), {}};
        for (int i = 0; i < 6; ++i)
            z.Values[i] = f->GetFieldAsString(fields[i]);
        zones.push_back(std::move(z));
        OGRFeature::DestroyFeature(f);
    }
    GEOSSTRtree* tree = GEOSSTRtree_create_r(ctx, 10);
    // The tree keeps the address of each Zone, so insertion waits until the vector is complete; a
    // push_back that reallocated would leave dangling pointers. The tree doesn't own the
    // geometries, and they must outlive it.
    for (Zone& z : zones)
        GEOSSTRtree_insert_r(ctx, tree, z.Geometry, &z);
    OGRPolygon* plotPolygon = Polygon({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}});
    GEOSGeometry* plot = ToGeos(ctx, *plotPolygon);
    delete plotPolygon;
    std::vector<Zone*> candidates;
    GEOSSTRtree_query_r(
        ctx, tree, plot,
        [](void* Item, void* Data) {
            static_cast<std::vector<Zone*>*>(Data)->push_back(static_cast<Zone*>(Item));
        },
        &candidates);
    // The candidates all point into one vector, so sorting by address restores the order of
    // reading, and the numbers given below don't depend on how the tree is walked.
    std::sort(candidates.begin(), candidates.end());
    OGRLayer* target = out->GetLayer(0);
    // Paired with fields by position: termin_pi goes to termin_ogr, date_pi to date_reg, nomer_pi
    // to nomer_reg. Reordering one array means reordering the other.
    const char* targetFields[] = {"code_ogr", "code_pi", "termin_ogr", "date_reg", "nomer_reg", "inn"};
    // Raised before use, so the first piece written gets 15.
    int number = 14;
    for (Zone* z : candidates) {
        // The tree compares bounding boxes, so a candidate still needs the exact test.
        if (GEOSIntersects_r(ctx, z->Geometry, plot) != 1)
            continue;
        GEOSGeometry* piece = GEOSIntersection_r(ctx, z->Geometry, plot);
        double area = 0, length = 0;
        // Shapes that merely touch do intersect, but their common part is a point or a line with
        // no area; the threshold keeps such pieces out of the table.
        if (piece && GEOSArea_r(ctx, piece, &area) == 1 && area > 0.000001 &&
            GEOSLength_r(ctx, piece, &length) == 1) {
            size_t size = 0;
            unsigned char* wkb = GEOSGeomToWKB_buf_r(ctx, piece, &size);
            OGRGeometry* g = nullptr;
            OGRGeometryFactory::createFromWkb(wkb, nullptr, &g, size);
            GEOSFree_r(ctx, wkb);
            OGRFeature* f = OGRFeature::CreateFeature(target->GetLayerDefn());
            f->SetField("obj_id", ++number);
            f->SetField("parent_id", 12);
            // Area goes in as text with four decimals and perimeter with two. A strip of the last
            // column is cut to 30 × 5 m and gives "150.0000" and "70.00"; a whole one gives
            // "200.0000" and "90.00".
            f->SetField("obj_sq", QByteArray::number(area, 'f', 4).constData());
            f->SetField("obj_perim", QByteArray::number(length, 'f', 2).constData());
            for (int i = 0; i < 6; ++i)
                f->SetField(targetFields[i], z->Values[i].empty() ? " " : z->Values[i].c_str());
            // The feature takes over g and frees it in DestroyFeature, so g must not be deleted
            // here.
            f->SetGeometryDirectly(g);
            f->SetStyleString(RegionStyle);
            if (target->CreateFeature(f) == OGRERR_NONE)
                ++Rows;
            OGRFeature::DestroyFeature(f);
        }
        if (piece)
            GEOSGeom_destroy_r(ctx, piece);
    }
    // Closing writes out what OGR still holds in memory, so it belongs to the measured time. The
    // GEOS objects are released after the time has been taken.
    GDALClose(out);
    GDALClose(in);
    const double ms = msSince(t);
    GEOSGeom_destroy_r(ctx, plot);
    GEOSSTRtree_destroy_r(ctx, tree);
    for (Zone& z : zones)
        GEOSGeom_destroy_r(ctx, z.Geometry);
    GEOS_finish_r(ctx);
    return ms;
}

// Vertex K of polyline I: a zigzag eastwards, Span metres a step.
Pt Vertex(int I, int K)
{
    // The polylines stand in 40 columns 250 m apart and 50 rows 300 m apart; at 190 m long they
    // don't meet. Vertex 3 of polyline 41, for example, is at x = 250 + 30 = 280 and y = 300 + 3 =
    // 303.
    return {(I % 40) * 250.0 + K * Span, (I / 40) * 300.0 + (K % 2) * 3.0};
}

// The polyline table of every run: "трасса" with 2,000 polylines of 20 vertices.
bool MakePolylineTable(const QString& Path)
{
    engine::Fields fields;
    fields.AddIntegerField(QStringLiteral("nnn"));
    if (!CreateTabFile(Path, Plan(), fields, false))
        return false;
    Writer w(Path);
    for (int i = 0; i < Polylines; ++i) {
        auto* line = new OGRLineString;
        for (int k = 0; k < Vertices; ++k)
            line->addPoint(Vertex(i, k).X, Vertex(i, k).Y);
        w.Add(line, "PEN(w:1px,c:#000000,id:\"mapinfo-pen-2,ogr-pen-0\")", {{"nnn", QString::number(i + 1)}});
    }
    return w.Ok();
}

// Times the drawing alone; both tables are opened and the polylines collected beforehand. Objects
// stays at -1 when a table can't be opened, so the caller's comparison with the expected count
// reports the run.
double Convert(QWidget& Main, const QString& Source, const QString& Target, int& Objects)
{
    Objects = -1;
    auto window = std::make_unique<TFormMainMap>(&Main);
    TMapXLayer* source = nullptr;
    TMapXLayer* target = nullptr;
    if (!window->OpenTableLayer(Source, true, source, false) || !source ||
        !window->OpenTableLayer(Target, false, target, false) || !target)
        return -1;
    const engine::Features polylines = source->Layer->AllFeatures();
    // Everything but the table name keeps its default. The peer's fixed sizes have to match those
    // defaults for the two sides to be comparable.
    TPowerLineOptions options;
    options.TableName = target->Name;
    TWindowLayers layers(*window);
    const auto t = Clock::now();
    const bool drawn = DrawPowerLines(layers, source->Name, polylines, options);
    const double ms = msSince(t);
    if (!drawn)
        std::fprintf(stderr, "power lines failed: %s\n", qPrintable(LastMessage));
    // The target is new and empty for this run, so its feature count is the number of objects
    // drawn.
    Objects = target->Layer->FeatureCount();
    return ms;
}

// The peer: the same stubs, wings and poles (up to 1 kV, 1:500) by a plain loop, written with OGR.
double PeerConvert(const QString& Path, int& Objects)
{
    Objects = 0;
    const auto t = Clock::now();
    OGRLayer* layer = nullptr;
    GDALDataset* ds = createMapInfoTable(Path, "peer", wkbUnknown, layer, Bounds);
    if (!ds)
        return -1;
    OGRFieldDefn nnn("nnn", OFTInteger);
    layer->CreateField(&nnn);
    const char* lineStyle = "PEN(w:1px,c:#000000,id:\"mapinfo-pen-2,ogr-pen-0\")";
    const char* poleStyle = "SYMBOL(id:\"mapinfo-sym-34,ogr-sym-0\",c:#ffffff,s:6pt)";
    // Takes ownership of G, which is freed with the feature. Only a successful write is counted.
    const auto add = [&](OGRGeometry* G, const char* Style) {
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetGeometryDirectly(G);
        f->SetStyleString(Style);
        if (layer->CreateFeature(f) == OGRERR_NONE)
            ++Objects;
        OGRFeature::DestroyFeature(f);
    };
    const auto segment = [&](double X1, double Y1, double X2, double Y2) {
        auto* l = new OGRLineString;
        l->addPoint(X1, Y1);
        l->addPoint(X2, Y2);
        add(l, lineStyle);
    };
    // In metres: d is the length of a stub and a sizes the arrowhead, whose wings end a / 2 behind
    // the tip and a / 4 to either side.
    const double d = 2, a = 1;
    for (int i = 0; i < Polylines; ++i)
        for (int k = 0; k + 1 < Vertices; ++k) {
            const Pt p = Vertex(i, k), q = Vertex(i, k + 1);
            const double len = std::hypot(q.X - p.X, q.Y - p.Y);
            // A span shorter than 4 m has no room for a stub from both ends and gets poles alone.
            if (len >= 2 * d) {
                const double ux = (q.X - p.X) / len, uy = (q.Y - p.Y) / len;
                // The sign turns the direction round at the far end, so both stubs point into the
                // span. From (0, 0) towards (10, 3) the length is 10.44, the tip lies at about
                // (1.92, 0.57), and the first wing ends at about (1.36, 0.67).
                for (const auto& [end, dir] : {std::pair{p, 1.0}, std::pair{q, -1.0}}) {
                    const double tx = end.X + dir * d * ux, ty = end.Y + dir * d * uy;
                    const double bx = end.X + dir * (d - a / 2) * ux, by = end.Y + dir * (d - a / 2) * uy;
                    segment(end.X, end.Y, tx, ty);
                    segment(tx, ty, bx - uy * a / 4, by + ux * a / 4);
                    segment(tx, ty, bx + uy * a / 4, by - ux * a / 4);
                }
            }
            // The start of a later span is the end of the one before and has its pole already, so
            // 20 vertices give 20 poles and not 38.
            if (k == 0)
                add(new OGRPoint(p.X, p.Y), poleStyle);
            add(new OGRPoint(q.X, q.Y), poleStyle);
        }
    GDALClose(ds);
    return msSince(t);
}

} // namespace

int main(int argc, char** argv)
{
    // Made before the QWidget below, which Qt allows only once an application object exists.
    bench::BenchProgram program(argc, argv);
    SetDefaultCadastreSettings();
    const QTemporaryDir& dir = program.Dir();
    QWidget main;
    int run = 0;
    // The counter is shared by all names, so no run meets the tables of an earlier one, even
    // though both benchmarks use "peer".
    auto folder = [&](const char* name) {
        return QDir(dir.path()).filePath(QString::fromLatin1(name) + QString::number(++run));
    };
    // The timed lambdas can return nothing but a time, so a failure in preparing tables is passed
    // out through this flag and tested after the runs.
    bool failed = false;

    {
        const QString zones = QDir(dir.path()).filePath(QStringLiteral("зона_газ.tab"));
        if (!MakeZoneTable(zones)) {
            std::fprintf(stderr, "zone table not made\n");
            return 1;
        }
        // Columns 0 to 19 and rows 0 to 19 meet the plot. Another count is reported on stderr but
        // doesn't stop the benchmark.
        const int expected = 400;
        const auto [ours, peer] = bestInTurn(
            [&] {
                std::unique_ptr<TFormMainMap> window = OverlayWindow(main, folder("overlay"), zones);
                if (!window) {
                    failed = true;
                    return 0.0;
                }
                int rows = 0;
                const double ms = Overlay(*window, rows);
                if (rows != expected)
                    std::fprintf(stderr, "overlay wrote %d rows\n", rows);
                return ms;
            },
            [&] {
                const QString catalogue = folder("peer");
                if (!QDir().mkpath(catalogue) || !CreateCatalogueTables(nullptr, catalogue, Plan())) {
                    failed = true;
                    return 0.0;
                }
                int rows = 0;
                const double ms = PeerOverlay(zones, TablePath(catalogue, "ogranichenie_cdb"), rows);
                if (rows != expected)
                    std::fprintf(stderr, "peer wrote %d rows\n", rows);
                return ms;
            });
        // PeerOverlay signals a table it can't open with a negative time and leaves the flag
        // alone, so both are tested.
        if (failed || peer < 0)
            return 1;
        line("zones_overlay: one 1 km² plot against 20,000 zone strips", ours, peer, 1.0);
    }
    {
        const QString source = QDir(dir.path()).filePath(QStringLiteral("трасса.tab"));
        if (!MakePolylineTable(source)) {
            std::fprintf(stderr, "polyline table not made\n");
            return 1;
        }
        // Each of the 19 spans is about 10.44 m long and so gets two stubs with two wings each, 6
        // lines. With 20 poles that is 134 objects a polyline and 268,000 in all.
        const int expected = Polylines * ((Vertices - 1) * 6 + Vertices);
        const auto [ours, peer] = bestInTurn(
            [&] {
                const QString target = folder("lep") + QStringLiteral(".tab");
                engine::Fields fields;
                fields.AddIntegerField(QStringLiteral("nnn"));
                if (!CreateTabFile(target, Plan(), fields, false)) {
                    failed = true;
                    return 0.0;
                }
                int objects = 0;
                const double ms = Convert(main, source, target, objects);
                if (objects != expected)
                    std::fprintf(stderr, "power lines made %d objects\n", objects);
                return ms;
            },
            [&] {
                int objects = 0;
                const double ms = PeerConvert(folder("peer") + QStringLiteral(".tab"), objects);
                if (objects != expected)
                    std::fprintf(stderr, "peer made %d objects\n", objects);
                return ms;
            });
        if (failed || peer < 0)
            return 1;
        line("power_lines: 2,000 polylines of 20 vertices", ours, peer, 1.0);
    }
    return 0;
}
