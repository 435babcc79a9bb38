// Map view drawing on a generated MapInfo table of 100,000 parcels (about 20 corners each):
// full-extent redraw against a plain QPainter loop over the same polygons, a 1 % window against
// our own full redraw, and the time to the first complete picture of a view against opening
// and loading the table.
#include "BenchParcels.h"
#include "engine/MapEngine.h"
#include "engine/support/GdalDrivers.h"
#include "engine/view/MapRenderer.h"
#include "engine/view/MapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace engine;

namespace {
using namespace bench;
constexpr int Side = 2000;

// The test table, written with plain GDAL.
bool makeTable(const QString& path)
{
    GDALDriver* driver = engine::GdalDriver("MapInfo File");
    GDALDataset* ds = driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!ds)
        return false;
    OGRSpatialReference srs;
    srs.SetLocalCS("Nonearth");
    CPLStringList lco;
    lco.SetNameValue("BOUNDS", "-10000000,-10000000,10000000,10000000");
    OGRLayer* layer = ds->CreateLayer("parcels", nullptr, wkbPolygon, lco.List());
    OGRFieldDefn id("obj_id", OFTInteger);
    OGRFieldDefn name("name", OFTString);
    name.SetWidth(30);
    OGRFieldDefn area("area", OFTReal);
    layer->CreateField(&id);
    layer->CreateField(&name);
    layer->CreateField(&area);
    std::mt19937 rng(7);
    for (int i = 0; i < Parcels; ++i) {
        OGRPolygon poly = parcel(i, rng);
        OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
        f->SetField(0, i + 1);
        f->SetField(1, "parcel");
        f->SetField(2, poly.get_Area());
        f->SetStyleString(
            "BRUSH(fc:#ffe0a0,bc:#ffffff,id:\"mapinfo-brush-2,ogr-brush-0\");PEN(w:1px,c:#000000,"
            "id:\"mapinfo-pen-2,ogr-pen-0\")");
        f->SetGeometry(&poly);
        if (layer->CreateFeature(f) != OGRERR_NONE) {
            OGRFeature::DestroyFeature(f);
            GDALClose(ds);
            return false;
        }
        OGRFeature::DestroyFeature(f);
    }
    GDALClose(ds);
    return true;
}

double renderOnce(Map& map)
{
    QImage img(map.Width(), map.Height(), QImage::Format_ARGB32_Premultiplied);
    const auto t = Clock::now();
    QPainter p(&img);
    MapRenderer r(map);
    r.Render(p, QRectF(0, 0, map.Width(), map.Height()));
    p.end();
    return msSince(t);
}

template <class F> double best(int runs, F&& f)
{
    double b = 1e300;
    for (int i = 0; i < runs; ++i)
        b = std::min(b, f());
    return b;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parcels.tab"));
    if (!makeTable(path)) {
        std::fprintf(stderr, "cannot write the test table\n");
        return 1;
    }

    // Open and load (the engine's own, as its part-1 bench measures it) against the first complete
    // picture of a new view (open, load, fit the layer, draw in steps), taken in turns so that
    // both see the same file cache; nothing else holds the table open meanwhile. Best of three.
    double load = 1e300, first = 1e300;
    for (int i = 0; i < 3; ++i) {
        {
            Map m;
            const auto t = Clock::now();
            Layer& l = m.Layers().Add(path);
            l.KeysInRectangle(Rectangle(0, 0, 1, 1)); // the spatial index is part of being loaded
            load = std::min(load, msSince(t));
        }
        const auto t = Clock::now();
        MapView view;
        view.resize(1000, 800);
        view.show();
        Layer& l = view.Map().Layers().Add(path);
        view.Map().SetBounds(l.Bounds());
        bool done = false;
        QObject::connect(&view, &MapView::RenderFinished, [&] { done = true; });
        while (!done)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        first = std::min(first, msSince(t));
    }

    Map map;
    Layer& layer = map.Layers().Add(path);
    const Rectangle extent = layer.Bounds();
    map.SetSize(Side, Side);
    map.SetBounds(extent);

    // Peer: the same polygons from memory, drawn with the same world transform.
    std::vector<QPolygonF> polys;
    polys.reserve(Parcels);
    for (const Feature& f : layer.AllFeatures()) {
        QPolygonF q;
        const GeometryData g = f.Geometry();
        for (const Point& p : g.Parts.first())
            q << QPointF(p.X, p.Y);
        polys.push_back(q);
    }
    const ViewTransform vt = ViewTransform::Of(map);
    QTransform world(vt.A, vt.C, vt.B, vt.D, vt.CenterPx - vt.A * vt.OriginX - vt.B * vt.OriginY,
                     vt.CenterPy - vt.C * vt.OriginX - vt.D * vt.OriginY);
    const double peerFull = best(3, [&] {
        QImage img(Side, Side, QImage::Format_ARGB32_Premultiplied);
        const auto t = Clock::now();
        QPainter p(&img);
        p.fillRect(img.rect(), Qt::white);
        p.setWorldTransform(world);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(QColor(0xff, 0xe0, 0xa0));
        for (const QPolygonF& q : polys)
            p.drawPolygon(q, Qt::OddEvenFill);
        p.end();
        return msSince(t);
    });
    const double oursFull = best(3, [&] { return renderOnce(map); });
    line("full-extent redraw 2000x2000", oursFull, peerFull);

    // A window of 10 % x 10 % of the extent: about 1 % of the parcels.
    map.SetBounds(Rectangle(extent.XMin + extent.Width() * 0.45, extent.YMin + extent.Height() * 0.45,
                            extent.XMin + extent.Width() * 0.55, extent.YMin + extent.Height() * 0.55));
    const double window = best(3, [&] { return renderOnce(map); });
    line("1% window redraw", window, oursFull);

    // Measured first, while no other map held the table open.
    line("first complete view picture", first, load);
    return 0;
}
