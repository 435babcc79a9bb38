// A MapInfo table's coordinates through the program: every object kind a table holds as one row
// (point, line, polyline of one and of several sections, region with a hole and a second outer
// ring, arc, ellipse, rectangle, rounded rectangle, text) written by GDAL, opened in a map, drawn,
// one object moved and one added, the table written anew: at every step the layer gives exactly
// the numbers GDAL reads from the files (and ogrinfo prints), and the picture is the picture of
// those numbers. Multipoints and collections are kept in the side file, not on the table's grid.
#include "MapInfoTestUtil.h"
#include "common/TestSupport.h"
#include "engine/MapEngine.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/storage/MapInfoTable.h"
#include "engine/support/GdalDrivers.h"
#include "engine/view/MapRenderer.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <map>
#include <random>
#include <vector>

using namespace engine;
using testsupport::ScratchDir;

namespace {

struct GridCase {
    const char* Name;
    const char* CoordSys; // the .mif's clause
    const char* Bounds;   // the .tab's grid ("minX,minY,maxX,maxY")
    double X0, Y0;        // where the objects lie
    double Unit;          // their size
};

// Fine and coarse plan grids, a grid offset far from the origin and a longitude/latitude one.
const GridCase kCases[] = {
    {"plan, fine grid", "CoordSys NonEarth Units \"m\" Bounds (0, 0) (100000, 100000)", "0,0,100000,100000",
     12345.678901234, 23456.789012345, 10.0},
    {"plan, the program's wide grid",
     "CoordSys NonEarth Units \"m\" Bounds (-10000000, -10000000) (10000000, 10000000)",
     "-10000000,-10000000,10000000,10000000", 512345.678901234, 2234567.891234567, 25.0},
    {"plan, offset grid", "CoordSys NonEarth Units \"m\" Bounds (599000, 2199000) (601000, 2201000)",
     "599000,2199000,601000,2201000", 600123.456789123, 2200456.123456789, 3.0},
    {"longitude/latitude", "CoordSys Earth Projection 1, 104", "-180,-90,180,90", 30.123456789123,
     50.456789123456, 0.0007},
};

// One row's stored numbers as GDAL gives them: its OGR type and every coordinate in stored order.
struct GdalRow {
    OGRwkbGeometryType Type = wkbUnknown;
    QList<double> Numbers;
};

void appendNumbers(const OGRGeometry& g, QList<double>& out)
{
    switch (wkbFlatten(g.getGeometryType())) {
    case wkbPoint:
        out << g.toPoint()->getX() << g.toPoint()->getY();
        break;
    case wkbLineString:
    case wkbLinearRing:
        for (const OGRPoint& p : *g.toLineString())
            out << p.getX() << p.getY();
        break;
    case wkbPolygon:
        for (const OGRLinearRing* ring : *g.toPolygon())
            appendNumbers(*ring, out);
        break;
    default:
        if (const OGRGeometryCollection* c = dynamic_cast<const OGRGeometryCollection*>(&g))
            for (const OGRGeometry* part : *c)
                appendNumbers(*part, out);
        break;
    }
}

std::map<int, GdalRow> gdalRows(const QString& path)
{
    std::map<int, GdalRow> out;
    RegisterGdalDrivers();
    GDALDataset* ds = GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY);
    if (ds == nullptr)
        return out;
    for (auto& f : ds->GetLayer(0)) {
        GdalRow& row = out[int(f->GetFID())];
        if (const OGRGeometry* g = f->GetGeometryRef()) {
            row.Type = wkbFlatten(g->getGeometryType());
            appendNumbers(*g, row.Numbers);
        }
    }
    GDALClose(ds);
    return out;
}

// The numbers of every geometry ogrinfo prints, by row.
std::map<int, QList<double>> ogrinfoRows(const QString& path)
{
    std::map<int, QList<double>> out;
    const QString text = mapinfotest::ogrinfo({QStringLiteral("-al"), QStringLiteral("-q"), path});
    int fid = -1;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (t.startsWith(QStringLiteral("OGRFeature(")))
            fid = t.section(QLatin1Char(':'), 1).section(QLatin1Char(')'), 0, 0).toInt();
        else if (fid >= 0 &&
                 (t.startsWith(QStringLiteral("POINT")) || t.startsWith(QStringLiteral("LINESTRING")) ||
                  t.startsWith(QStringLiteral("MULTI")) || t.startsWith(QStringLiteral("POLYGON"))))
            out[fid] = mapinfotest::wktNumbers(t);
    }
    return out;
}

// The table the objects come from: a .mif in the case's system, one object a row, made into a
// .tab on the case's grid by ogr2ogr.
QString writeTable(const ScratchDir& dir, const GridCase& c)
{
    const double u = c.Unit;
    auto xy = [&](double dx, double dy) {
        return QStringLiteral("%1 %2").arg(c.X0 + dx * u, 0, 'g', 17).arg(c.Y0 + dy * u, 0, 'g', 17);
    };
    QString mif;
    QTextStream s(&mif);
    s << "Version 300\nCharset \"Neutral\"\nDelimiter \",\"\n"
      << c.CoordSys << "\nColumns 1\n  Kind Char(20)\nData\n\n";
    QStringList kinds;
    s << "Point " << xy(0.1234567, 0.7654321) << "\n    Symbol (35,0,12)\n";
    kinds << "point";
    s << "Line " << xy(1.0101, 2.0202) << " " << xy(3.3033, 4.4044) << "\n    Pen (1,2,0)\n";
    kinds << "line";
    s << "Pline 4\n"
      << xy(5.11, 0.13) << "\n"
      << xy(6.17, 1.19) << "\n"
      << xy(7.23, 0.29) << "\n"
      << xy(8.31, 1.37) << "\n    Pen (2,2,255)\n";
    kinds << "polyline";
    s << "Pline Multiple 2\n  3\n"
      << xy(0.41, 5.43) << "\n"
      << xy(1.47, 6.53) << "\n"
      << xy(2.59, 5.61) << "\n  2\n"
      << xy(3.67, 5.71) << "\n"
      << xy(4.73, 6.79) << "\n    Pen (1,2,0)\n";
    kinds << "polyline, sections";
    // An outer ring with a hole, and a second outer ring.
    s << "Region 3\n  5\n"
      << xy(10.01, 10.03) << "\n"
      << xy(14.07, 10.09) << "\n"
      << xy(14.11, 14.13) << "\n"
      << xy(10.17, 14.19) << "\n"
      << xy(10.01, 10.03) << "\n  4\n"
      << xy(11.23, 11.29) << "\n"
      << xy(12.31, 11.37) << "\n"
      << xy(11.41, 12.43) << "\n"
      << xy(11.23, 11.29) << "\n  4\n"
      << xy(16.47, 10.53) << "\n"
      << xy(18.59, 10.61) << "\n"
      << xy(17.67, 12.71) << "\n"
      << xy(16.47, 10.53) << "\n    Pen (1,2,0)\n    Brush (2,16711680,16777215)\n";
    kinds << "region, hole";
    s << "Region 1\n  4\n"
      << xy(20.3, 20.7) << "\n"
      << xy(23.1, 20.9) << "\n"
      << xy(21.9, 23.3) << "\n"
      << xy(20.3, 20.7) << "\n    Pen (1,2,0)\n    Brush (2,65280,16777215)\n";
    kinds << "region";
    s << "Arc " << xy(30.12, 30.34) << " " << xy(34.56, 33.78) << "\n  15 160\n    Pen (1,2,0)\n";
    kinds << "arc";
    s << "Ellipse " << xy(40.12, 40.34) << " " << xy(44.56, 42.78)
      << "\n    Pen (1,2,0)\n    Brush (2,255,16777215)\n";
    kinds << "ellipse";
    s << "Rect " << xy(50.12, 50.34) << " " << xy(53.56, 52.78)
      << "\n    Pen (1,2,0)\n    Brush (2,16776960,16777215)\n";
    kinds << "rectangle";
    s << "Roundrect " << xy(60.12, 60.34) << " " << xy(64.56, 63.78) << "\n  " << 0.5 * u
      << "\n    Pen (1,2,0)\n    Brush (2,65535,16777215)\n";
    kinds << "rounded rectangle";
    s << "Text\n    \"Участок 5\"\n    " << xy(70.12, 70.34) << " " << xy(74.56, 71.78)
      << "\n    Font (\"Arial\",0,0,0)\n    Angle 30\n";
    kinds << "text";
    s.flush();
    QString mid;
    for (const QString& k : kinds)
        mid += QLatin1Char('"') + k + QStringLiteral("\"\n");
    const QString base = dir.file(QStringLiteral("source"));
    for (const auto& [ext, text] : {std::pair{".mif", mif}, std::pair{".mid", mid}}) {
        QFile f(base + QLatin1String(ext));
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toLatin1()) != text.size())
            ADD_FAILURE() << "cannot write " << ext;
    }
    const QString tab = dir.file(QStringLiteral("objects.tab"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("ogr2ogr"),
            {QStringLiteral("-f"), QStringLiteral("MapInfo File"), QStringLiteral("-lco"),
             QStringLiteral("BOUNDS=") + QLatin1String(c.Bounds), tab, base + QStringLiteral(".mif")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        ADD_FAILURE() << p.readAll().toStdString();
    return tab;
}

// The layer's numbers of a row: anchor for symbols and texts, else every point of every part.
QList<double> layerNumbers(Layer& l, int key)
{
    return mapinfotest::coordinates(l.GetFeatureByID(key).Geometry());
}

// Every live row of the layer gives exactly GDAL's numbers of the files, and ogrinfo prints them.
void expectFilesNumbers(Layer& l, const QString& tab, const char* step)
{
    const std::map<int, GdalRow> rows = gdalRows(tab);
    const std::map<int, QList<double>> printed = ogrinfoRows(tab);
    ASSERT_EQ(int(rows.size()), l.FeatureCount()) << step;
    for (const auto& [key, row] : rows) {
        SCOPED_TRACE(testing::Message() << step << ", row " << key);
        ASSERT_FALSE(row.Numbers.isEmpty());
        const QList<double> ours = layerNumbers(l, key);
        ASSERT_EQ(ours.size(), row.Numbers.size());
        for (qsizetype i = 0; i < ours.size(); ++i)
            EXPECT_EQ(ours[i], row.Numbers[i])
                << "number " << i << std::setprecision(17) << ": " << ours[i] << " against "
                << row.Numbers[i]; // exactly: the file cannot hold more
        const auto text = printed.find(key);
        ASSERT_NE(text, printed.end());
        ASSERT_EQ(text->second.size(), ours.size());
        for (qsizetype i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(text->second[i], ours[i], 1e-9 * std::max(1.0, std::abs(ours[i]))) << "printed " << i;
    }
}

QImage draw(Map& m, const Rectangle& view)
{
    MapRenderer::DrawThreads one(1, 1 << 30, 1 << 30);
    m.SetSize(300, 240);
    m.SetBounds(view);
    QImage img(m.Width(), m.Height(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    MapRenderer(m).Render(p, QRectF(0, 0, m.Width(), m.Height()));
    p.end();
    return img;
}

// The layer drawn is the picture of GDAL's numbers: the same objects with those numbers, held in
// memory and drawn one by one, give every pixel. Over all the objects and close up to a corner of
// the region, where a step of the grid is several pixels.
void expectSamePicture(Map& m, Layer& l, const QString& tab, const char* step)
{
    SCOPED_TRACE(step);
    Map reference;
    reference.SetNumericCoordSys(l.CoordSys());
    reference.SetDisplayCoordSys(l.CoordSys());
    m.SetDisplayCoordSys(l.CoordSys());
    LayerInfo info(LayerInfo::Temporary);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("reference"));
    info.AddParameter(QStringLiteral("TableStorageType"), QStringLiteral("MemTable"));
    Fields fields;
    fields.AddIntegerField(QStringLiteral("id"));
    info.AddParameter(QStringLiteral("Fields"), fields);
    Layer& copy = reference.Layers().Add(info, 1);
    for (const auto& [key, row] : gdalRows(tab)) {
        const Feature f = l.GetFeatureByID(key);
        GeometryData g = f.Geometry();
        qsizetype at = 0;
        if (g.Type == FeatureType::Symbol || g.Type == FeatureType::Text) {
            g.Anchor = Point(row.Numbers[0], row.Numbers[1]);
        } else {
            for (PointList& part : g.Parts)
                for (Point& p : part) {
                    p = Point(row.Numbers[at], row.Numbers[at + 1]);
                    at += 2;
                }
        }
        copy.AddFeature(Feature(g, f.Style()));
    }
    const Rectangle all = l.Bounds();
    const Point corner = l.GetFeatureByID(6).Geometry().Parts.first()[1]; // the plain region
    const auto grid = MapInfoTabHeader::ReadMapGrid(MapInfoTabHeader::Companion(tab, QStringLiteral("map")));
    ASSERT_TRUE(grid.has_value());
    const double close = 40.0 / grid->XScale;
    for (const Rectangle& view :
         {all, Rectangle(corner.X - close, corner.Y - close, corner.X + close, corner.Y + close)}) {
        const QImage ours = draw(m, view), theirs = draw(reference, view);
        ASSERT_EQ(ours.size(), theirs.size());
        int differ = 0, inked = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                differ += ours.pixel(x, y) != theirs.pixel(x, y);
                inked += ours.pixel(x, y) != qRgb(255, 255, 255);
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(inked, 100) << "nothing drawn to compare";
    }
}

} // namespace

TEST(MapInfoCoordinateRoundTrip, EveryKindReadDrawnEditedAndWrittenGivesTheFilesNumbers)
{
    for (const GridCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        ScratchDir dir;
        const QString tab = writeTable(dir, c);
        const std::map<int, GdalRow> written = gdalRows(tab);
        ASSERT_EQ(written.size(), 11u);
        // GDAL's reading of the arc, ellipse and rectangles: lines and regions of many corners.
        EXPECT_EQ(written.at(7).Type, wkbLineString);
        EXPECT_GT(written.at(7).Numbers.size(), 10);
        EXPECT_EQ(written.at(5).Type, wkbMultiPolygon); // the region with a hole and a second ring
        for (int key : {8, 9, 10})
            EXPECT_EQ(written.at(key).Type, wkbPolygon) << key;

        Map m;
        LayerInfo info(LayerInfo::Table);
        info.AddParameter(QStringLiteral("FileSpec"), tab);
        Layer& l = m.Layers().Add(info, 1);
        m.SetNumericCoordSys(l.CoordSys()); // the table's own numbers
        const QList<FeatureType> types = {FeatureType::Symbol,   FeatureType::Polyline, FeatureType::Polyline,
                                          FeatureType::Polyline, FeatureType::Region,   FeatureType::Region,
                                          FeatureType::Polyline, FeatureType::Region,   FeatureType::Region,
                                          FeatureType::Region,   FeatureType::Text};
        for (int key = 1; key <= 11; ++key)
            EXPECT_EQ(l.GetFeatureByID(key).Type(), types[key - 1]) << key;
        EXPECT_EQ(l.GetFeatureByID(4).Parts().Count(), 2);
        EXPECT_EQ(l.GetFeatureByID(5).Parts().Count(), 3);
        expectFilesNumbers(l, tab, "as opened");
        expectSamePicture(m, l, tab, "as opened");

        // The plain region moved by an amount off the grid, a polyline added off the grid: both
        // kept as the file keeps them.
        Feature region = l.GetFeatureByID(6);
        region.Offset(c.Unit * 0.123456789, -c.Unit * 0.987654321);
        region.Update();
        GeometryData added;
        added.Type = FeatureType::Polyline;
        added.Parts << PointList{{c.X0 + c.Unit / 3, c.Y0 + c.Unit / 7},
                                 {c.X0 + c.Unit * 2 / 3, c.Y0 - c.Unit / 9},
                                 {c.X0 + c.Unit * 5 / 11, c.Y0 + c.Unit / 13}};
        EXPECT_EQ(l.AddFeature(Feature(added)).FeatureKey(), 12);
        const std::map<int, GdalRow> edited = gdalRows(tab);
        ASSERT_EQ(edited.size(), 12u);
        EXPECT_NE(edited.at(6).Numbers, written.at(6).Numbers);
        for (const auto& [key, row] : written)
            if (key != 6) {
                EXPECT_EQ(edited.at(key).Numbers, row.Numbers) << "row " << key << " untouched";
            }
        expectFilesNumbers(l, tab, "edited");
        expectSamePicture(m, l, tab, "edited");

        // Written anew: the numbers stay; opened again: the same.
        l.Pack();
        EXPECT_EQ(gdalRows(tab).size(), 12u);
        for (const auto& [key, row] : gdalRows(tab))
            EXPECT_EQ(row.Numbers, edited.at(key).Numbers) << "row " << key << " written anew";
        expectFilesNumbers(l, tab, "packed");
        m.Layers().RemoveAll();
        MapInfoTable::LoadThreads threads(3, 1); // read by several threads this time
        Layer& again = m.Layers().Add(info, 1);
        expectFilesNumbers(again, tab, "opened again");
        expectSamePicture(m, again, tab, "opened again");
    }
}

// Loaded tables keep their corners as the grid's integers: four bytes a corner for objects of up
// to 65535 steps of the grid each way, eight for larger ones, read in order or by several threads
// alike, and every number read back is GDAL's.
TEST(MapInfoCoordinateRoundTrip, CornersAreKeptAsTheGridsIntegers)
{
    constexpr int kParcels = 3000;
    struct Case {
        const char* Bounds;
        double Size;         // of a parcel
        size_t BytesACorner; // at most
    };
    // 100 m parcels on a 1 cm grid: 10,000 steps; on a 0.05 mm grid: 2,000,000 steps.
    for (const Case& c :
         {Case{"-10000000,-10000000,10000000,10000000", 100.0, 4}, Case{"0,0,100000,100000", 100.0, 8}}) {
        SCOPED_TRACE(c.Bounds);
        ScratchDir dir;
        const QString tab = dir.file(QStringLiteral("parcels.tab"));
        RegisterGdalDrivers();
        {
            GDALDataset* ds =
                GdalDriver("MapInfo File")->Create(tab.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
            ASSERT_NE(ds, nullptr);
            CPLStringList lco;
            lco.SetNameValue("BOUNDS", c.Bounds);
            OGRLayer* layer = ds->CreateLayer("parcels", nullptr, wkbPolygon, lco.List());
            OGRFieldDefn id("id", OFTInteger);
            ASSERT_EQ(layer->CreateField(&id), OGRERR_NONE);
            std::mt19937 rng(5);
            std::uniform_real_distribution<double> jitter(0.7, 1.0);
            for (int i = 0; i < kParcels; ++i) {
                const double cx = 50000.0 + (i % 100) * c.Size, cy = 60000.0 + (i / 100) * c.Size;
                OGRLinearRing ring;
                for (int k = 0; k < 12; ++k) {
                    const double a = 2 * M_PI * k / 12, r = c.Size / 2 * jitter(rng);
                    ring.addPoint(cx + r * std::cos(a), cy + r * std::sin(a));
                }
                ring.closeRings();
                OGRPolygon poly;
                poly.addRing(&ring);
                OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
                f->SetField(0, i);
                f->SetGeometry(&poly);
                ASSERT_EQ(layer->CreateFeature(f), OGRERR_NONE);
                OGRFeature::DestroyFeature(f);
            }
            GDALClose(ds);
        }
        const std::map<int, GdalRow> rows = gdalRows(tab);
        ASSERT_EQ(rows.size(), size_t(kParcels));
        const size_t corners = kParcels * 13;
        for (int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            MapInfoTable::LoadThreads scope(threads, 1);
            auto t = MapInfoTable::Open(tab, true);
            // Each loading thread takes its room 16 KB at a time.
            const size_t most = corners * c.BytesACorner + size_t(threads) * 16384;
            EXPECT_LE(t->CornerBytes(), most);
            EXPECT_GT(t->CornerBytes(), corners * c.BytesACorner / 2);
            for (const auto& [key, row] : rows) {
                Record r;
                ASSERT_TRUE(t->ReadRow(key, r));
                EXPECT_EQ(mapinfotest::coordinates(r.Geometry), row.Numbers) << key;
                PlainObject plain;
                ASSERT_TRUE(t->ReadPlain(key, plain));
                std::vector<Point> read;
                const Point* p = plain.Points(read);
                ASSERT_EQ(plain.Count, 13u);
                EXPECT_EQ(p[3].X, row.Numbers[6]) << key;
                EXPECT_EQ(p[3].Y, row.Numbers[7]) << key;
                Rectangle b;
                ASSERT_TRUE(t->RowBounds(key, b));
                double least = row.Numbers[1];
                for (qsizetype i = 1; i < row.Numbers.size(); i += 2)
                    least = std::min(least, row.Numbers[i]);
                EXPECT_EQ(b.YMin, least) << key;
            }

            // Written off the grid in a batch of many rows: kept as the files will keep them from
            // the write on (as a row written alone is), though they reach the files only when the
            // batch ends; the table need not be read again after it.
            if (threads == 4) {
                Record off;
                ASSERT_TRUE(t->ReadRow(1, off));
                for (PointList& part : off.Geometry.Parts)
                    for (Point& p : part)
                        p = Point(p.X + 1.0 / 3e6, p.Y - 1.0 / 7e6);
                t->BeginBatch();
                t->ExpectWrites(kParcels);
                for (int key = 1; key <= 300; ++key)
                    t->UpdateRow(key, off);
                Record back;
                ASSERT_TRUE(t->ReadRow(300, back));
                const QList<double> kept = mapinfotest::coordinates(back.Geometry);
                EXPECT_NE(kept, mapinfotest::coordinates(off.Geometry));
                t->EndBatch();
                EXPECT_TRUE(t->MatchesFiles());
                auto again = MapInfoTable::Open(tab, false);
                ASSERT_TRUE(again->ReadRow(300, back));
                const QList<double> stored = gdalRows(tab).at(300).Numbers;
                EXPECT_EQ(kept, stored);
                EXPECT_EQ(mapinfotest::coordinates(back.Geometry), stored);
                EXPECT_NE(mapinfotest::coordinates(back.Geometry), mapinfotest::coordinates(off.Geometry));
                EXPECT_LE(again->CornerBytes(), most);
            }
        }
    }
}
