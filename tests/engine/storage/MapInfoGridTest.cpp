// The integer grid of a MapInfo table's .map against GDAL itself: points written through GDAL's
// MapInfo writer on grids of many scales read back as exactly the numbers CoordGrid gives for
// their integers (Settle, before writing) and are kept as integers that read back the same
// (Encode); numbers no grid point reads back as are refused.
#include "common/TestSupport.h"
#include "engine/geometry/GridPoint.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace engine;
using testsupport::ScratchDir;

TEST(MapInfoGrid, PointsReadBackAsTheGridGivesThem)
{
    // Decimal scales, a scale between powers of ten (the reading is rounded to fewer places than
    // the grid holds), a finer reading than the grid (longitude/latitude), uneven axes, odd bounds.
    const char* bounds[] = {"-10000000,-10000000,10000000,10000000",
                            "0,0,100000,100000",
                            "-180,-90,180,90",
                            "0,0,3000,7000",
                            "-113000,1527000,1553000,3193000.5",
                            "0,0,1,1"};
    RegisterGdalDrivers();
    for (const char* b : bounds) {
        SCOPED_TRACE(b);
        ScratchDir dir;
        const QString path = dir.file(QStringLiteral("p.tab"));
        GDALDataset* ds =
            GdalDriver("MapInfo File")->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(ds, nullptr);
        CPLStringList lco;
        lco.SetNameValue("BOUNDS", b);
        OGRLayer* layer = ds->CreateLayer("p", nullptr, wkbPoint, lco.List());
        ASSERT_NE(layer, nullptr);
        OGRFieldDefn id("id", OFTInteger);
        ASSERT_EQ(layer->CreateField(&id), OGRERR_NONE);
        double lo[2], hi[2];
        ASSERT_EQ(std::sscanf(b, "%lf,%lf,%lf,%lf", &lo[0], &lo[1], &hi[0], &hi[1]), 4);
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> ux(lo[0], hi[0]), uy(lo[1], hi[1]);
        std::vector<Point> written;
        for (int i = 0; i < 3000; ++i) {
            Point p(ux(rng), uy(rng));
            if (i % 3 == 0) // round figures land on halves of the grid's steps
                p = Point(std::round(p.X * 1000) / 1000, std::round(p.Y * 1000) / 1000);
            written.push_back(p);
            OGRFeature* f = OGRFeature::CreateFeature(layer->GetLayerDefn());
            OGRPoint g(p.X, p.Y);
            f->SetGeometry(&g);
            f->SetField(0, i);
            ASSERT_EQ(layer->CreateFeature(f), OGRERR_NONE);
            OGRFeature::DestroyFeature(f);
        }
        GDALClose(ds);

        const auto grid =
            MapInfoTabHeader::ReadMapGrid(MapInfoTabHeader::Companion(path, QStringLiteral("map")));
        ASSERT_TRUE(grid.has_value());
        ds = GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY);
        ASSERT_NE(ds, nullptr);
        int i = 0, settledWrong = 0, notKept = 0, keptWrong = 0;
        for (auto& f : ds->GetLayer(0)) {
            const OGRPoint* g = f->GetGeometryRef()->toPoint();
            const Point read(g->getX(), g->getY());
            Point settled = written[size_t(i++)];
            ASSERT_TRUE(grid->Settle(settled));
            settledWrong += !(settled == read);
            GridPoint n;
            if (!grid->Encode(read, n))
                ++notKept;
            else
                keptWrong += !(grid->ToPoint(n) == read);
        }
        GDALClose(ds);
        EXPECT_EQ(i, 3000);
        EXPECT_EQ(settledWrong, 0);
        EXPECT_EQ(notKept, 0);
        EXPECT_EQ(keptWrong, 0);

        // Between two readings, or outside the grid: no integer gives the number.
        const Point centre((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2);
        Point on = centre;
        ASSERT_TRUE(grid->Settle(on));
        GridPoint n;
        EXPECT_TRUE(grid->Encode(on, n));
        EXPECT_FALSE(grid->Encode(Point(on.X + 0.3 / grid->XPrecision, on.Y), n));
        EXPECT_FALSE(grid->Encode(Point(lo[0] - (hi[0] - lo[0]) * 4, on.Y), n));
        Point outside(lo[0] - (hi[0] - lo[0]) * 4, on.Y);
        EXPECT_FALSE(grid->Settle(outside));
    }
}

TEST(MapInfoGrid, RoundingHalvesAwayFromZeroAsTheLibraryDoes)
{
    for (double v : {0.0, 0.5, -0.5, 1.5, -1.5, 2.5, 0.49999999999999994, -0.49999999999999994, 125499134.5,
                     -125499134.5, 4503599627370495.5, 1e300, -1e300, 123.4999999, 123.5000001})
        EXPECT_EQ(CoordGrid::RoundHalfAway(v), std::round(v)) << v;
}
