// Objects of a layer handed over in the map's numeric coordinate system and taken back into the
// table's own, and the bounds a plan table reports.
#include "common/TestSupport.h"
#include "engine/MapEngine.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/support/GdalDrivers.h"
#include "engine/view/MapRenderer.h"
#include "storage/MapInfoTestUtil.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QImage>
#include <QPainter>

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace engine;
using testsupport::ScratchDir;

namespace {

GeometryData squareAt(double x, double y, double side)
{
    GeometryData g;
    g.Type = FeatureType::Region;
    g.Parts << PointList{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
    return g;
}

GeometryData symbolAt(double x, double y)
{
    GeometryData g;
    g.Type = FeatureType::Symbol;
    g.Anchor = {x, y};
    return g;
}

// A table on disk in `cs` holding a square (1000 m side at (5000, 7000) in metres, or the
// same place in the table's own units) and a symbol.
QString makeTable(const ScratchDir& dir, const QString& name, const CoordSys& cs, const GeometryData& square,
                  const GeometryData& symbol)
{
    const QString path = dir.file(name);
    Fields f;
    f.AddIntegerField(QStringLiteral("id"));
    Map m;
    m.SetNumericCoordSys(cs); // the objects are given in the table's own system here
    Features fs;
    fs.Add(Feature(square));
    fs.Add(Feature(symbol));
    LayerInfo info(LayerInfo::NewTable);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    info.AddParameter(QStringLiteral("Fields"), f);
    info.AddParameter(QStringLiteral("Features"), fs);
    info.AddParameter(QStringLiteral("CoordSys"), cs);
    m.Layers().Add(info, 1);
    m.Layers().RemoveAll();
    return path;
}

Layer& openIn(Map& m, const QString& path)
{
    LayerInfo info(LayerInfo::Table);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    return m.Layers().Add(info, 1);
}

CoordSys planKm()
{
    return CoordSys::NonEarth(1, Rectangle(-10000, -10000, 10000, 10000));
}

CoordSys planM()
{
    return CoordSys::NonEarth(7, Rectangle(-1e7, -1e7, 1e7, 1e7));
}

// Pulkovo 1942 / Gauss-Kruger zone 7 and longitude/latitude on the same datum.
CoordSys gaussKruger7()
{
    return CoordSys::FromClause(QStringLiteral("CoordSys Earth Projection 8, 1001, \"m\", 39, 0, 1, 7500000, "
                                               "0 Bounds (6000000, 0) (9000000, 10000000)"));
}
CoordSys lonLat()
{
    return CoordSys::FromClause(QStringLiteral("CoordSys Earth Projection 1, 1001"));
}

} // namespace

// A table in metres read in a map counting in kilometres: numbers come divided by 1000, searches
// take kilometres, and what is written back lands in metres, exactly where it was.
TEST(LayerCoordinates, MetreTableInAKilometreMapRoundTrips)
{
    ScratchDir dir;
    const QString path =
        makeTable(dir, QStringLiteral("m.tab"), planM(), squareAt(5000, 7000, 1000), symbolAt(5500, 7200));
    Map m;
    m.SetNumericCoordSys(planKm());
    m.SetMapUnit(1);
    Layer& l = openIn(m, path);
    Feature sq = l.GetFeatureByID(1);
    mapinfotest::expectSameCoordinates(sq.Geometry(), squareAt(5, 7, 1), 1e-9);
    EXPECT_NEAR(l.GetFeatureByID(2).Point().X, 5.5, 1e-9);
    EXPECT_EQ(sq.CoordSys().Units(), 1);
    EXPECT_NEAR(sq.Area(21), 1e6, 1e-3); // the measure does not change with the units
    EXPECT_NEAR(sq.Perimeter(1), 4, 1e-9);
    const Rectangle b = l.Bounds();
    EXPECT_NEAR(b.XMin, 5, 1e-9);
    EXPECT_NEAR(b.YMax, 8, 1e-9);

    // Searches take the map's numbers.
    EXPECT_EQ(l.SearchAtPoint(Point(5.5, 7.5)).Count(), 1);
    EXPECT_EQ(l.SearchAtPoint(Point(5500, 7500)).Count(), 0);
    EXPECT_EQ(l.SearchWithinFeature(Feature(squareAt(5.4, 7.1, 0.2)), 1).Count(), 2);
    Variables vars;
    vars.Add(QStringLiteral("win"), Feature(squareAt(5.4, 7.1, 0.2)));
    EXPECT_EQ(l.Search(QStringLiteral("obj Intersects win"), vars).Count(), 2);
    vars.Add(QStringLiteral("win"), Feature(squareAt(9, 9, 0.2)));
    EXPECT_EQ(l.Search(QStringLiteral("obj Intersects win"), vars).Count(), 0);

    // Moved by 10 m (0.01 km) and written back: the file holds metres.
    sq.Offset(0.01, 0);
    sq.Update();
    mapinfotest::expectSameCoordinates(sq.Geometry(), squareAt(5.01, 7, 1), 1e-9);
    // A new object given in kilometres.
    const Feature added = l.AddFeature(Feature(symbolAt(6, 7)));
    EXPECT_NEAR(added.Point().X, 6, 1e-9);
    m.Layers().RemoveAll();

    auto t = MapInfoTable::Open(path, false);
    Record r;
    ASSERT_TRUE(t->ReadRow(1, r));
    mapinfotest::expectSameCoordinates(r.Geometry, squareAt(5010, 7000, 1000), 1e-6);
    ASSERT_TRUE(t->ReadRow(3, r));
    EXPECT_NEAR(r.Geometry.Anchor.X, 6000, 1e-6);
    EXPECT_NEAR(r.Geometry.Anchor.Y, 7000, 1e-6);
}

// Systems that agree pass numbers unchanged (the program's usual case), and a layer outside a map
// works in its own system.
TEST(LayerCoordinates, AgreeingSystemsPassNumbersUnchanged)
{
    ScratchDir dir;
    const QString path =
        makeTable(dir, QStringLiteral("m.tab"), planM(), squareAt(5000.123456, 7000, 1000), symbolAt(1, 2));
    Map m;
    // Another plan system in metres with other bounds, as the program sets round each point.
    m.SetNumericCoordSys(CoordSys::NonEarth(7, Rectangle(4000, 6000, 6000, 8000)));
    Layer& l = openIn(m, path);
    const GeometryData g = l.GetFeatureByID(1).Geometry();
    Record r;
    ASSERT_TRUE(l.Table()->Storage->ReadRow(1, r));
    EXPECT_EQ(g.Parts, r.Geometry.Parts);
    EXPECT_EQ(l.FeatureCoordSys(), l.CoordSys());
}

// Longitude/latitude numbers against a projected table: PROJ takes them there and back.
TEST(LayerCoordinates, LongitudeLatitudeMapOverAProjectedTable)
{
    ScratchDir dir;
    const QString path = makeTable(dir, QStringLiteral("gk.tab"), gaussKruger7(),
                                   squareAt(7400000, 6200000, 1000), symbolAt(7400500, 6200500));
    Map m;
    m.SetNumericCoordSys(lonLat());
    m.SetDisplayCoordSys(lonLat());
    Layer& l = openIn(m, path);
    Feature sym = l.GetFeatureByID(2);
    // Zone 7 is centred on 39°E; 100 km west of it at about 56°N.
    EXPECT_NEAR(sym.Point().X, 37.4, 0.1);
    EXPECT_NEAR(sym.Point().Y, 55.9, 0.2);
    Feature sq = l.GetFeatureByID(1);
    EXPECT_NEAR(sq.Area(21), 1e6, 1e4);                 // about a square kilometre, measured on the ellipsoid
    EXPECT_EQ(l.SearchAtPoint(sq.Center()).Count(), 2); // the symbol stands at its centre

    // Written back through the same conversion: the table keeps its metres.
    const Point moved(sym.Point().X, sym.Point().Y);
    sym.SetPoint(moved);
    sym.Update();
    m.Layers().RemoveAll();
    auto t = MapInfoTable::Open(path, false);
    Record r;
    ASSERT_TRUE(t->ReadRow(2, r));
    // (the table's grid holds about 5 mm in these bounds)
    EXPECT_NEAR(r.Geometry.Anchor.X, 7400500, 0.01);
    EXPECT_NEAR(r.Geometry.Anchor.Y, 6200500, 0.01);
    ASSERT_TRUE(t->ReadRow(1, r));
    mapinfotest::expectSameCoordinates(r.Geometry, squareAt(7400000, 6200000, 1000), 0.01);
}

// A plan table reports the bounds of its own grid, whatever they are, not the default ±10,000,000.
TEST(LayerCoordinates, PlanTableReportsItsOwnBounds)
{
    ScratchDir dir;
    struct Case {
        const char* name;
        Rectangle bounds;
    };
    const Case cases[] = {
        {"small.tab", Rectangle(0, 0, 1000, 1000)},
        {"wide.tab", Rectangle(-1e9, -1e9, 1e9, 1e9)},
        {"offset.tab", Rectangle(5400000, 7100000, 5500000, 7200000)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const CoordSys cs = CoordSys::NonEarth(7, k.bounds);
        const QString path = makeTable(dir, QString::fromLatin1(k.name), cs,
                                       squareAt(k.bounds.XMin + 10, k.bounds.YMin + 10, 100),
                                       symbolAt(k.bounds.XMin + 1, k.bounds.YMin + 1));
        Map m;
        const Rectangle b = openIn(m, path).CoordSys().Bounds();
        const double tol = k.bounds.Width() * 1e-6;
        EXPECT_NEAR(b.XMin, k.bounds.XMin, tol);
        EXPECT_NEAR(b.YMin, k.bounds.YMin, tol);
        EXPECT_NEAR(b.XMax, k.bounds.XMax, tol);
        EXPECT_NEAR(b.YMax, k.bounds.YMax, tol);
    }
    // An exchange file states its bounds in its header.
    const QString mif = dir.file(QStringLiteral("plan.mif"));
    ASSERT_TRUE(testsupport::writeBytes(mif,
                                        "Version 300\r\nCharset \"WindowsCyrillic\"\r\nDelimiter \",\"\r\n"
                                        "CoordSys NonEarth Units \"m\" Bounds (-50, 20) (950, 1020)\r\n"
                                        "Columns 1\r\n  id Integer\r\nData\r\n\r\nPoint 10 30\r\n"));
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("plan.mid")), "1\r\n"));
    Map m;
    EXPECT_EQ(openIn(m, mif).CoordSys().Bounds(), Rectangle(-50, 20, 950, 1020));
}

// A plan system and an earth system pass numbers unchanged (scaled by their units): a table in a
// projection keeps its plan metres in the program's plan numeric system.
TEST(LayerCoordinates, ProjectedTableInAPlanMapKeepsItsNumbers)
{
    ScratchDir dir;
    const QString path = makeTable(dir, QStringLiteral("gk.tab"), gaussKruger7(),
                                   squareAt(7400000, 6200000, 1000), symbolAt(7400500, 6200500));
    Map m;
    m.SetNumericCoordSys(planM());
    Layer& l = openIn(m, path);
    Record r;
    ASSERT_TRUE(l.Table()->Storage->ReadRow(2, r));
    EXPECT_NEAR(r.Geometry.Anchor.X, 7400500, 0.01);
    EXPECT_EQ(l.GetFeatureByID(2).Point().X, r.Geometry.Anchor.X);
    EXPECT_TRUE(l.GetFeatureByID(2).CoordSys().IsEarth()); // measured as the table's system says
    m.SetNumericCoordSys(planKm());
    EXPECT_DOUBLE_EQ(l.GetFeatureByID(2).Point().X, r.Geometry.Anchor.X / 1000);
}

// The view draws a selected object where the object is, whatever system the numbers are read in.
TEST(LayerCoordinates, SelectionDrawnWhereTheObjectIs)
{
    ScratchDir dir;
    const QString path =
        makeTable(dir, QStringLiteral("m.tab"), planM(), squareAt(5000, 7000, 1000), symbolAt(9000, 9000));
    Map m;
    m.SetNumericCoordSys(planKm());
    m.SetSize(200, 200);
    m.ZoomTo(2000, 5.5, 7.5); // 10 m per pixel: the square spans pixels 50..150
    Layer& l = openIn(m, path);
    l.Selection().Add(l.GetFeatureByID(1));
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    MapRenderer(m).Render(p, QRectF(0, 0, 200, 200));
    p.end();
    const QRgb edge = img.pixel(50, 100);
    EXPECT_GT(qBlue(edge), 200) << std::hex << edge;
    EXPECT_LT(qRed(edge), 100) << std::hex << edge;
}

namespace {
// Every stored coordinate of a table's objects as GDAL reads them, in full.
QList<double> gdalCoordinates(const QString& path)
{
    QList<double> out;
    RegisterGdalDrivers();
    GDALDataset* ds = GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY);
    if (ds == nullptr)
        return out;
    for (auto& f : ds->GetLayer(0)) {
        const OGRGeometry* g = f->GetGeometryRef();
        if (g == nullptr)
            continue;
        if (wkbFlatten(g->getGeometryType()) == wkbPoint)
            out << g->toPoint()->getX() << g->toPoint()->getY();
        else if (wkbFlatten(g->getGeometryType()) == wkbPolygon)
            for (const OGRLinearRing* ring : *g->toPolygon())
                for (const OGRPoint& p : *ring)
                    out << p.getX() << p.getY();
    }
    GDALClose(ds);
    return out;
}
} // namespace

// A table whose bounds differ from its system's default (made by ogr2ogr), in a map whose numeric
// system is longitude/latitude: copied into a new table with its objects, and written back with
// new values only, every object keeps its stored coordinates exactly as GDAL reads them; an object
// moved on the map is written where it was moved to, in the table's own system.
TEST(LayerCoordinates, CopiedAndRewrittenObjectsKeepTheirStoredCoordinates)
{
    struct Case {
        QByteArray Clause;
        QString Bounds; // layer creation option of ogr2ogr; empty: GDAL's default for the system
        double X, Y;    // the objects' corner
    };
    const QList<Case> cases = {
        {"Earth Projection 3, 1002, \"m\", 0, 46.8, 45.898918964419, 47.696014502038, 600000, 2200000",
         QString(), 600000, 2200000},
        {"Earth Projection 3, 1002, \"m\", 0, 46.8, 45.898918964419, 47.696014502038, 600000, 2200000",
         QStringLiteral("BOUNDS=75000,1000000,1275000,2700000"), 600000, 2200000},
        // Seven-parameter datum and a fine grid (a tenth of a millimetre).
        {"Earth Projection 8, 9999, 3, 23.92, -141.27, -80.9, 0, 0.35, 0.82, -0.12, 0, \"m\", 39, 0, 1, "
         "7500000, 0",
         QStringLiteral("BOUNDS=7400000,5500000,7600000,5700000"), 7500000, 5600000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Clause.toStdString() + " " + c.Bounds.toStdString());
        const QString& bounds = c.Bounds;
        auto xy = [&](double dx, double dy) {
            return QByteArray::number(c.X + dx, 'f', 5) + ' ' + QByteArray::number(c.Y + dy, 'f', 5);
        };
        ScratchDir dir;
        const QString mif = dir.file(QStringLiteral("ntf.mif"));
        QByteArray text = "Version 300\nCharset \"WindowsLatin1\"\nDelimiter \",\"\n"
                          "CoordSys " +
                          c.Clause + "\nColumns 1\n  ID Integer\nData\n\nRegion 1\n4\n" +
                          xy(1.00131, 1.00347) + '\n' + xy(902.00719, 3.00953) + '\n' +
                          xy(404.12345, 801.54321) + '\n' + xy(1.00131, 1.00347) + '\n';
        QByteArray mid = "0\n";
        for (int i = 1; i <= 20; ++i) {
            text += "Point " + xy(i * 1234.56789, i * 987.65432) + '\n';
            mid += QByteArray::number(i) + '\n';
        }
        QFile f(mif);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        QFile m(dir.file(QStringLiteral("ntf.mid")));
        ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        m.write(mid);
        m.close();
        const QString tab = dir.file(QStringLiteral("ntf.tab"));
        QStringList args = {QStringLiteral("-f"), QStringLiteral("MapInfo File"), tab, mif};
        if (!bounds.isEmpty())
            args << QStringLiteral("-lco") << bounds;
        QProcess ogr2ogr;
        ogr2ogr.start(QStringLiteral("ogr2ogr"), args);
        ASSERT_TRUE(ogr2ogr.waitForFinished(60000) && ogr2ogr.exitCode() == 0);
        const QList<double> before = gdalCoordinates(tab);
        ASSERT_EQ(before.size(), 8 + 40);

        const QString copy = dir.file(QStringLiteral("copy.tab"));
        {
            Map map;
            map.SetNumericCoordSys(CoordSys::FromClause(QStringLiteral("CoordSys Earth Projection 1, 104")));
            Layer& source = openIn(map, tab);
            Features all = source.AllFeatures();
            // The last point moved on the map by a thousandth of a degree east.
            Feature moved = source.GetFeatureByKey(QStringLiteral("21"));
            Point at = moved.Geometry().Anchor;
            ASSERT_GT(at.X, 2.0); // the map gives degrees
            at.X += 0.001;
            GeometryData g = moved.Geometry();
            g.Anchor = at;
            moved.SetGeometry(g);
            Features some(all);
            ASSERT_TRUE(some.RemoveKey(21));
            ASSERT_TRUE(some.Add(moved));
            Fields fields;
            fields.AddIntegerField(QStringLiteral("ID"));
            LayerInfo info(LayerInfo::NewTable);
            info.AddParameter(QStringLiteral("FileSpec"), copy);
            info.AddParameter(QStringLiteral("Fields"), fields);
            info.AddParameter(QStringLiteral("Features"), some);
            info.AddParameter(QStringLiteral("CoordSys"), source.CoordSys());
            map.Layers().Add(info, 1);

            Feature first = source.GetFeatureByKey(QStringLiteral("1"));
            source.UpdateFeature(first); // written back as it is
            map.Layers().RemoveAll();
        }
        EXPECT_EQ(gdalCoordinates(tab), before);
        const QList<double> copied = gdalCoordinates(copy);
        ASSERT_EQ(copied.size(), before.size());
        EXPECT_EQ(copied.mid(0, copied.size() - 2), before.mid(0, before.size() - 2));
        // A thousandth of a degree of longitude is about 76 m (France) or 63 m (Urals) here; the
        // point stays near its parallel.
        EXPECT_NEAR(copied[copied.size() - 2] - before[before.size() - 2], 70.0, 8.0);
        EXPECT_NEAR(copied.last(), before.last(), 3.0);
    }
}
