// Raster layers: MapInfo raster tables placed by their control points (rotation included), images
// placed by themselves, transparency, zoom range, and where the pixels land in a rendered view.
#include "view/MapRenderTestUtil.h"

#include "engine/MapEngineError.h"
#include "engine/storage/RasterImage.h"
#include "engine/storage/RasterTabFile.h"
#include "engine/support/Cp1251.h"
#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cmath>

using namespace engine;
using namespace rendertest;
using testsupport::ScratchDir;

namespace {

// Plain 0xRRGGBB with alpha left at zero. The RasterStyle colour and SetRegionColor take BGR
// instead; green reads the same in both orders, yellow does not.
constexpr QRgb Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF;

// 40 x 20 pixels: the left half red above and green below, the right half blue.
QImage testImage(int w = 40, int h = 20)
{
    // The three areas differ so that a mirrored or turned image shows a wrong colour at the
    // sampled points. With the default size, columns 0 to 19 are red or green, 20 to 39 blue, and
    // green begins at row 10.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? (y < h / 2 ? Red : Green) : Blue);
    return img;
}

// Ties a world position to an image position in columns and rows from the top-left corner. Pixel
// values name pixel corners, not centres: 40 is the right edge of an image whose last column is
// 39.
struct ControlPoint {
    double X, Y;
    int Px, Py;
};

// Returns the path, so a call can stand inside another expression; extra lines go last and carry
// the RasterStyle settings.
QString writeRasterTab(const QString& tabPath, const QString& imageName, const QList<ControlPoint>& pts,
                       const QString& clause = QStringLiteral("NonEarth Units \"m\""),
                       const QStringList& extra = {})
{
    QStringList lines = {QStringLiteral("!table"),
                         QStringLiteral("!version 300"),
                         QStringLiteral("!charset WindowsCyrillic"),
                         QString(),
                         QStringLiteral("Definition Table"),
                         QStringLiteral("  File \"%1\"").arg(imageName),
                         QStringLiteral("  Type \"RASTER\"")};
    for (int i = 0; i < pts.size(); ++i)
        lines << QStringLiteral("  (%1,%2) (%3,%4) Label \"Точка %5\"%6")
                     .arg(pts[i].X, 0, 'f', 6)
                     .arg(pts[i].Y, 0, 'f', 6)
                     .arg(pts[i].Px)
                     .arg(pts[i].Py)
                     .arg(i + 1)
                     .arg(i + 1 < pts.size() ? QStringLiteral(",") : QString());
    lines << QStringLiteral("  CoordSys ") + clause << QStringLiteral("  Units \"m\"");
    lines += extra;
    // The header declares WindowsCyrillic and the labels are Cyrillic, hence the encoding. EXPECT
    // rather than ASSERT, because ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(
        testsupport::writeBytes(tabPath, engine::Cp1251Encode(lines.join(QStringLiteral("\r\n")) + "\r\n")));
    return tabPath;
}

Layer& addRaster(Map& m, const QString& path, int position = 1)
{
    LayerInfo info(LayerInfo::Table);
    info.AddParameter(QStringLiteral("FileSpec"), path);
    return m.Layers().Add(info, position);
}

// Upright: 1 m per pixel, top-left corner at (1000, 2000).
const QList<ControlPoint> Upright = {{1000, 2000, 0, 0}, {1040, 2000, 40, 0}, {1000, 1980, 0, 20}};
// Turned a quarter: the image's rows run north, its columns east: world = (1000 + py, 2000 + px).
const QList<ControlPoint> Quarter = {{1000, 2000, 0, 0}, {1000, 2040, 40, 0}, {1020, 2000, 0, 20}};

QRgb colourAt(const QImage& img, const Map& m, double x, double y)
{
    const QPointF s = m.MapToScreen(Point(x, y));
    // floor, not a plain cast: a cast turns -0.5 into 0 and would sample the edge pixel for a
    // point just outside the view.
    return at(img, int(std::floor(s.x())), int(std::floor(s.y())));
}

} // namespace

TEST(RasterTabFile, ReadsEveryPartOfTheTable)
{
    const RasterTabFile t = RasterTabFile::Parse(
        {QStringLiteral("Definition Table"), QStringLiteral("  File \"scan.png\""),
         QStringLiteral("  Type \"RASTER\""), QStringLiteral("  (10.5,-3) (0,0) Label \"A\","),
         QStringLiteral("  (oops,1) (1,1) Label \"skipped\","),
         QStringLiteral("  (20,-3) (100,0) Label \"B\""), QStringLiteral("  CoordSys NonEarth Units \"m\""),
         QStringLiteral("  Units \"m\""), QStringLiteral("  RasterStyle 4 1"),
         QStringLiteral("  RasterStyle 7 65280")},
        QStringLiteral("/maps/scan.tab"));
    EXPECT_TRUE(t.HasTypeRaster);
    EXPECT_EQ(t.ImageFile, QStringLiteral("/maps/scan.png"));
    EXPECT_EQ(t.CoordSysClause, QStringLiteral("NonEarth Units \"m\""));
    EXPECT_EQ(t.Units, QStringLiteral("m"));
    // Two of the three point lines count: the one whose X is not a number is dropped, and B moves
    // up to index 1. ASSERT, since the lines below index the list.
    ASSERT_EQ(t.Points.size(), 2);
    EXPECT_DOUBLE_EQ(t.Points[0].X, 10.5);
    EXPECT_EQ(t.Points[1].PixelX, 100);
    EXPECT_EQ(t.Points[1].Label, QStringLiteral("B"));
    EXPECT_TRUE(t.TransparencyOn());
    EXPECT_EQ(t.TransparentColour(), 65280);
}

TEST(RasterLayer, RasterTableOpensThroughTheTablePathWithCornerBounds)
{
    ScratchDir dir;
    ASSERT_TRUE(testImage().save(dir.file(QStringLiteral("plan.png"))));
    const QString tab =
        writeRasterTab(dir.file(QStringLiteral("plan.tab")), QStringLiteral("plan.png"), Upright);
    EXPECT_TRUE(RasterImage::IsRasterFile(tab));
    Map m;
    Layer& l = addRaster(m, tab);
    EXPECT_EQ(l.Type(), 2);
    EXPECT_EQ(l.Name(), QStringLiteral("plan"));
    EXPECT_EQ(l.FileSpec(), tab);
    EXPECT_FALSE(l.CoordSys().IsEarth());
    EXPECT_EQ(l.FeatureCount(), 0);
    EXPECT_EQ(l.AllFeatures().Count(), 0);
    // From Upright: 40 columns at 1 m run from x 1000 to 1040, and 20 rows run down from y 2000 to
    // 1980.
    const Rectangle b = l.Bounds();
    EXPECT_NEAR(b.XMin, 1000, 1e-9);
    EXPECT_NEAR(b.YMin, 1980, 1e-9);
    EXPECT_NEAR(b.XMax, 1040, 1e-9);
    EXPECT_NEAR(b.YMax, 2000, 1e-9);
    // The map's extent takes rasters in.
    const Rectangle all = m.Layers().Bounds();
    EXPECT_NEAR(all.XMax, 1040, 1e-9);
    // A raster has no rows: no dataset is made for it, even when asked.
    LayerInfo info(LayerInfo::Table);
    info.AddParameter(QStringLiteral("FileSpec"), tab);
    info.AddParameter(QStringLiteral("Name"), QStringLiteral("second"));
    info.AddParameter(QStringLiteral("AutoCreateDataset"), QStringLiteral("1"));
    Layer& second = m.Layers().Add(info, 1);
    EXPECT_EQ(second.Type(), 2);
    // The two ways differ: AutoCreateDataset is passed over in silence and the layer still opens,
    // while an explicit Add throws.
    EXPECT_EQ(m.Datasets().Count(), 0);
    EXPECT_THROW(m.Datasets().Add(6, l, QStringLiteral("plan")), MapEngineError);
}

TEST(RasterLayer, ControlPointsTurnTheImage)
{
    ScratchDir dir;
    ASSERT_TRUE(testImage().save(dir.file(QStringLiteral("turned.png"))));
    // A quarter turn, and 30 degrees with four points (a least-squares fit of exact points).
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // Two world units per pixel, turned by 30 degrees; rows run downwards, hence the minus. Pixel
    // (40, 0) goes to about (569.28, 740) and (0, 20) to about (520, 665.36).
    auto turned = [&](double px, double py) {
        return Point(500 + 2 * (px * c + py * s), 700 + 2 * (px * s - py * c));
    };
    QList<ControlPoint> thirty;
    for (const QPoint& p : {QPoint(0, 0), QPoint(40, 0), QPoint(0, 20), QPoint(40, 20)})
        thirty.append({turned(p.x(), p.y()).X, turned(p.x(), p.y()).Y, p.x(), p.y()});

    // Starts as a rectangle of no size at the first corner and grows over the other three, to
    // about x 500 to 589.28 and y 665.36 to 740.
    Rectangle cornerBox(turned(0, 0).X, turned(0, 0).Y, turned(0, 0).X, turned(0, 0).Y);
    for (const QPoint& p : {QPoint(40, 0), QPoint(0, 20), QPoint(40, 20)})
        cornerBox = cornerBox.United(Rectangle(turned(p.x(), p.y()).X, turned(p.x(), p.y()).Y,
                                               turned(p.x(), p.y()).X, turned(p.x(), p.y()).Y));
    struct Case {
        const char* name;
        QList<ControlPoint> pts;
        Rectangle bounds;
        Point red, green, blue; // world points inside each colour
        // True when the turned image covers its bounding box completely; a quarter turn does, 30
        // degrees leaves empty corners.
        bool fillsBounds;
    };
    // In the quarter case the sides swap, so the box is 20 wide and 40 high. World (1015, 2005) is
    // row 15, column 5: green.
    const Case cases[] = {
        {"quarter", Quarter, Rectangle(1000, 2000, 1020, 2040), Point(1005, 2005), Point(1015, 2005),
         Point(1010, 2030), true},
        {"thirty", thirty, cornerBox, turned(5, 5), turned(5, 15), turned(30, 10), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString tab =
            writeRasterTab(dir.file(QStringLiteral("turned.tab")), QStringLiteral("turned.png"), k.pts);
        // The map lives for one case only, so the layer of the previous case is gone before
        // turned.tab is written again.
        Map m;
        Layer& l = addRaster(m, tab);
        const Rectangle b = l.Bounds();
        EXPECT_NEAR(b.XMin, k.bounds.XMin, 1e-6);
        EXPECT_NEAR(b.YMin, k.bounds.YMin, 1e-6);
        EXPECT_NEAR(b.XMax, k.bounds.XMax, 1e-6);
        EXPECT_NEAR(b.YMax, k.bounds.YMax, 1e-6);

        m.SetSize(300, 300);
        m.SetBounds(b);
        const QImage img = render(m);
        EXPECT_EQ(colourAt(img, m, k.red.X, k.red.Y), Red);
        EXPECT_EQ(colourAt(img, m, k.green.X, k.green.Y), Green);
        EXPECT_EQ(colourAt(img, m, k.blue.X, k.blue.Y), Blue);
        // A corner of the bounds that the turned image does not cover stays background.
        const QPointF corner = m.MapToScreen(Point(b.XMin + 0.5, b.YMin + 0.5));
        // One pixel right and one up, as screen y runs down, keeps the sample inside the box. For
        // the quarter turn this is next to pixel (0, 0), so red.
        EXPECT_EQ(at(img, int(corner.x()) + 1, int(corner.y()) - 1), k.fillsBounds ? Red : White);
    }
}

TEST(RasterLayer, RenderedPixelsTransparencyAndZoomRange)
{
    ScratchDir dir;
    ASSERT_TRUE(testImage().save(dir.file(QStringLiteral("plan.png"))));
    const QString plain =
        writeRasterTab(dir.file(QStringLiteral("plain.tab")), QStringLiteral("plan.png"), Upright);
    // Green (BGR 0x00FF00 = 65280) see-through.
    const QString clear =
        writeRasterTab(dir.file(QStringLiteral("clear.tab")), QStringLiteral("plan.png"), Upright,
                       QStringLiteral("NonEarth Units \"m\""),
                       {QStringLiteral("  RasterStyle 4 1"), QStringLiteral("  RasterStyle 7 65280")});
    Map m;
    m.SetSize(400, 200);
    m.ZoomTo(80, 1020, 1990); // 5 pixels per metre; the image covers x 100..300, y 50..150
    Layer& l = addRaster(m, plain);
    QImage img = render(m);
    // At 5 screen pixels per image pixel, (125, 75) is column (125 - 100) / 5 = 5, row (75 - 50) /
    // 5 = 5: red. (125, 125) is row 15: green.
    EXPECT_EQ(at(img, 125, 75), Red);
    EXPECT_EQ(at(img, 125, 125), Green);
    EXPECT_EQ(at(img, 250, 100), Blue);
    EXPECT_EQ(at(img, 50, 100), White);
    EXPECT_EQ(at(img, 350, 100), White);
    EXPECT_EQ(at(img, 200, 30), White);
    // Edges: the image begins at pixel 100 and ends before 300.
    EXPECT_EQ(at(img, 99, 100), White);
    // Screen y 100 is row (100 - 50) / 5 = 10, the first green row.
    EXPECT_EQ(at(img, 101, 100), Green);
    EXPECT_EQ(at(img, 298, 100), Blue);
    EXPECT_EQ(at(img, 301, 100), White);

    // Zoom range: drawn only within it.
    l.SetZoomLayer(true);
    // The view is 80 wide, below this minimum, so the raster is not drawn; lowering the minimum to
    // 10 brings 80 into the range.
    l.SetZoomMin(100);
    l.SetZoomMax(1000);
    EXPECT_EQ(at(render(m), 125, 75), White);
    l.SetZoomMin(10);
    EXPECT_EQ(at(render(m), 125, 75), Red);
    l.SetVisible(false);
    EXPECT_EQ(at(render(m), 125, 75), White);
    // Takes the first raster out, so that only the region can lie beneath the see-through one.
    m.Layers().RemoveAll();

    // Transparency: green pixels show what is under the raster.
    Layer& under = memoryLayer(m, QStringLiteral("under"));
    Style fill;
    fill.SetRegionPattern(2);
    fill.SetRegionColor(0x00FFFF); // yellow (BGR)
    fill.SetRegionBorderStyle(0);
    under.AddFeature(square(990, 1970, 60, fill));
    Layer& r = addRaster(m, clear, 1);
    ASSERT_EQ(r.RasterSource()->TransparentColour(), 65280);
    img = render(m);
    EXPECT_EQ(at(img, 125, 75), Red);
    EXPECT_EQ(at(img, 125, 125), 0xFFFF00u); // the yellow region through the raster
    EXPECT_EQ(at(img, 250, 100), Blue);
}

TEST(RasterLayer, LargeImageZoomedOutReadsAReducedImage)
{
    ScratchDir dir;
    ASSERT_TRUE(testImage(3000, 2000).save(dir.file(QStringLiteral("big.png"))));
    // One world unit per pixel, with y = 2000 - row. Shown in 300 x 200, each screen pixel stands
    // for 10 x 10 image pixels.
    const QString tab = writeRasterTab(dir.file(QStringLiteral("big.tab")), QStringLiteral("big.png"),
                                       {{0, 2000, 0, 0}, {3000, 2000, 3000, 0}, {0, 0, 0, 2000}});
    Map m;
    m.SetSize(300, 200);
    Layer& l = addRaster(m, tab);
    m.SetBounds(l.Bounds());
    const QImage img = render(m);
    EXPECT_EQ(colourAt(img, m, 500, 1500), Red);
    EXPECT_EQ(colourAt(img, m, 500, 500), Green);
    EXPECT_EQ(colourAt(img, m, 2500, 1000), Blue);
    // The last read matches the view, not the whole image.
    const QImage last = l.RasterSource()->Read(QRect(0, 0, 3000, 2000), QSize(300, 200));
    EXPECT_EQ(last.size(), QSize(300, 200));
    // Zoomed in, only the window under the view is read, at full resolution.
    m.ZoomTo(30, 1500, 1000);
    const QImage near = render(m);
    // 30 units over 300 screen pixels show x 1485 to 1515, so the two points lie either side of
    // column 1500, where blue begins. Y 1000 is row 1000, the first green row.
    EXPECT_EQ(colourAt(near, m, 1490, 1000), Green);
    EXPECT_EQ(colourAt(near, m, 1510, 1000), Blue);
}

TEST(RasterLayer, ImagesPlacedByThemselvesOpenDirectly)
{
    ScratchDir dir;
    // A PNG with a world file: 2 m per pixel, the top-left pixel's centre at (501, 799).
    ASSERT_TRUE(testImage().save(dir.file(QStringLiteral("photo.png"))));
    // Order of the lines: x size, two rotation terms, y size, then centre x and centre y of the
    // top-left pixel. Half a pixel outwards gives the corner (500, 800); 40 columns and 20 rows of
    // 2 m end at (580, 760).
    ASSERT_TRUE(testsupport::writeBytes(dir.file(QStringLiteral("photo.pgw")),
                                        "2\r\n0\r\n0\r\n-2\r\n501\r\n799\r\n"));
    Map m;
    Layer& l = addRaster(m, dir.file(QStringLiteral("photo.png")));
    EXPECT_EQ(l.Type(), 2);
    Rectangle b = l.Bounds();
    EXPECT_NEAR(b.XMin, 500, 1e-9);
    EXPECT_NEAR(b.YMin, 760, 1e-9);
    EXPECT_NEAR(b.XMax, 580, 1e-9);
    EXPECT_NEAR(b.YMax, 800, 1e-9);
    EXPECT_EQ(l.CoordSys(), m.NumericCoordSys()); // no system of its own

    // A GeoTIFF with its own projection (Pulkovo 1942 / Gauss-Kruger zone 7).
    const QByteArray tif = QFile::encodeName(dir.file(QStringLiteral("sheet.tif")));
    {
        GDALDriver* drv = engine::GdalDriver("GTiff");
        ASSERT_NE(drv, nullptr);
        GDALDataset* ds = drv->Create(tif.constData(), 20, 10, 3, GDT_Byte, nullptr);
        ASSERT_NE(ds, nullptr);
        // Here the origin is the outer corner of the top-left pixel, not its centre as in a world
        // file. 20 x 10 pixels of 10 m reach x 7500200 and y 5599900.
        double gt[6] = {7500000, 10, 0, 5600000, 0, -10};
        ds->SetGeoTransform(gt);
        OGRSpatialReference srs;
        srs.importFromEPSG(28407);
        ds->SetSpatialRef(&srs);
        // Closing writes the file out, so it has to come before the layer opens it.
        GDALClose(ds);
    }
    Layer& g = addRaster(m, dir.file(QStringLiteral("sheet.tif")));
    EXPECT_EQ(g.Type(), 2);
    EXPECT_TRUE(g.CoordSys().IsEarth());
    b = g.Bounds();
    EXPECT_NEAR(b.XMin, 7500000, 1e-6);
    EXPECT_NEAR(b.YMax, 5600000, 1e-6);
    EXPECT_NEAR(b.XMax, 7500200, 1e-6);
    EXPECT_NEAR(b.YMin, 5599900, 1e-6);
}

namespace {
// A CTable2 grid-shift file written by GDAL as "shift.tif" with a world file beside it.
QString gridShiftAsImage(ScratchDir& dir)
{
    const QString path = dir.file(QStringLiteral("shift.tif"));
    GDALDriver* drv = engine::GdalDriver("CTable2");
    // Without the driver the path names a file that does not exist, which a raster layer must
    // refuse too.
    if (!drv)
        return dir.file(QStringLiteral("missing.tif"));
    GDALDataset* ds = drv->Create(QFile::encodeName(path).constData(), 8, 6, 2, GDT_Float32, nullptr);
    EXPECT_NE(ds, nullptr);
    if (ds) {
        double gt[6] = {0, 0.01, 0, 0.06, 0, -0.01};
        ds->SetGeoTransform(gt);
        GDALClose(ds);
    }
    QFile world(dir.file(QStringLiteral("shift.tfw")));
    EXPECT_TRUE(world.open(QIODevice::WriteOnly));
    // A valid placement: 8 x 6 cells of size 1 cover x 0 to 8 and y 0 to 6. So the refusal cannot
    // come from a missing position.
    world.write("1\n0\n0\n-1\n0.5\n5.5\n");
    return path;
}
} // namespace

TEST(RasterLayer, UnusableRastersAreRefusedWithTheReason)
{
    ScratchDir dir;
    ASSERT_TRUE(testImage().save(dir.file(QStringLiteral("plan.png"))));
    ASSERT_TRUE(testImage().save(dir.file(QStringLiteral("loose.png"))));
    // reason is a piece of the message that must appear in the error text, so a refusal for some
    // other cause fails the case.
    struct Case {
        const char* name;
        QString path;
        const char* reason;
    };
    // The tables are written while this array is built. Three points on one line pass the count
    // but leave the scale across the line open; gone.png is never saved, and loose.png has no
    // world file.
    const Case cases[] = {
        {"collinear",
         writeRasterTab(dir.file(QStringLiteral("line.tab")), QStringLiteral("plan.png"),
                        {{0, 0, 0, 0}, {10, 10, 10, 10}, {20, 20, 20, 20}}),
         "на одной прямой"},
        {"two points",
         writeRasterTab(dir.file(QStringLiteral("two.tab")), QStringLiteral("plan.png"),
                        {{0, 0, 0, 0}, {10, 0, 10, 0}}),
         "менее 3-х"},
        {"no image",
         writeRasterTab(dir.file(QStringLiteral("gone.tab")), QStringLiteral("gone.png"), Upright),
         "gone.png"},
        {"bad system",
         writeRasterTab(dir.file(QStringLiteral("cs.tab")), QStringLiteral("plan.png"), Upright,
                        QStringLiteral("Nonsense 12")),
         "cs.tab"},
        {"image without placement", dir.file(QStringLiteral("loose.png")), "не привязан"},
        // A datum grid-shift file named like an image, with a world file: GDAL would read it as its
        // own kind of grid, a raster layer reads pictures only.
        {"grid named as image", gridShiftAsImage(dir), "Не удается открыть растр"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Map m;
        try {
            addRaster(m, k.path);
            ADD_FAILURE() << "opened";
        } catch (const MapEngineError& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(k.reason))) << e.text().toStdString();
        }
        EXPECT_EQ(m.Layers().Count(), 0);
    }
}

TEST(RasterLayer, RefreshRereadsTheTable)
{
    ScratchDir dir;
    ASSERT_TRUE(testImage().save(dir.file(QStringLiteral("plan.png"))));
    const QString tab =
        writeRasterTab(dir.file(QStringLiteral("plan.tab")), QStringLiteral("plan.png"), Upright);
    Map m;
    Layer& l = addRaster(m, tab);
    // Rewritten under the open layer. Upright tops out at y 2000 and Quarter at 2040, so the
    // bounds tell whether Refresh read the new points.
    writeRasterTab(tab, QStringLiteral("plan.png"), Quarter);
    l.Refresh();
    EXPECT_NEAR(l.Bounds().YMax, 2040, 1e-9);
    // A table broken meanwhile leaves the layer as it was.
    ASSERT_TRUE(testsupport::writeBytes(tab, "!table\r\nDefinition Table\r\n  Type \"RASTER\"\r\n"));
    // The table now names neither an image file nor control points, so the bounds checked next can
    // only be those kept from Quarter.
    EXPECT_THROW(l.Refresh(), MapEngineError);
    EXPECT_NEAR(l.Bounds().YMax, 2040, 1e-9);
}
