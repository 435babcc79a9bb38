// The integer grid of a MapInfo table's .map against GDAL itself: points written through GDAL's
// MapInfo writer on grids of many scales read back as exactly the numbers CoordGrid gives for
// their integers (Settle, before writing) and are kept as integers that read back the same
// (Encode, one by one and a run at a time; Read, and ReadNear for drawing); numbers no grid point
// reads back as are refused.
#include "common/TestSupport.h"
#include "engine/geometry/GridPoint.h"
#include "engine/storage/MapInfoTabHeader.h"
#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
        std::vector<Point> allRead;
        std::vector<GridPoint> allKept;
        for (auto& f : ds->GetLayer(0)) {
            const OGRPoint* g = f->GetGeometryRef()->toPoint();
            const Point read(g->getX(), g->getY());
            allRead.push_back(read);
            Point settled = written[size_t(i++)];
            ASSERT_TRUE(grid->Settle(settled));
            settledWrong += !(settled == read);
            GridPoint n;
            if (!grid->Encode(read, n))
                ++notKept;
            else
                keptWrong += !(grid->ToPoint(n) == read);
            allKept.push_back(n);
        }
        GDALClose(ds);
        EXPECT_EQ(i, 3000);
        EXPECT_EQ(settledWrong, 0);
        EXPECT_EQ(notKept, 0);
        EXPECT_EQ(keptWrong, 0);

        // A whole run of corners at once gives the same integers; one corner off the grid in it
        // (between two readings) refuses the run.
        std::vector<GridPoint> run(allRead.size());
        ASSERT_TRUE(grid->EncodeRun(allRead.data(), allRead.size(), run.data()));
        int runWrong = 0;
        for (size_t k = 0; k < run.size(); ++k)
            runWrong += !(run[k].X == allKept[k].X && run[k].Y == allKept[k].Y);
        EXPECT_EQ(runWrong, 0);
        std::vector<Point> offGrid = allRead;
        offGrid[1500].Y += 0.3 / grid->YPrecision;
        EXPECT_FALSE(grid->EncodeRun(offGrid.data(), offGrid.size(), run.data()));
        offGrid[1500] = Point(lo[0] - (hi[0] - lo[0]) * 4, allRead[1500].Y);
        EXPECT_FALSE(grid->EncodeRun(offGrid.data(), offGrid.size(), run.data()));

        // Read back from words, as a row keeps them: exactly (Read) and, for drawing, to within
        // a few units of the last place (ReadNear), two words a corner and compact from a base.
        std::vector<quint32> words;
        for (const GridPoint& k : allKept) {
            words.push_back(quint32(k.X));
            words.push_back(quint32(k.Y));
        }
        std::vector<Point> back(allKept.size()), near(allKept.size());
        grid->Read(words.data(), allKept.size(), false, GridPoint{}, back.data());
        grid->ReadNear(words.data(), allKept.size(), false, GridPoint{}, near.data());
        auto withinUlp = [](double a, double b) { // a few units of the last place
            return std::abs(a - b) <= 4 * std::numeric_limits<double>::epsilon() * std::abs(b);
        };
        int readWrong = 0, nearWrong = 0;
        for (size_t k = 0; k < allKept.size(); ++k) {
            readWrong += !(back[k] == allRead[k]);
            nearWrong += !(withinUlp(near[k].X, allRead[k].X) && withinUlp(near[k].Y, allRead[k].Y));
        }
        EXPECT_EQ(readWrong, 0);
        EXPECT_EQ(nearWrong, 0);
        // Compact: steps of up to 65535 each way from a corner.
        const GridPoint base = allKept[0];
        std::vector<quint32> compact;
        for (quint32 k = 0; k < 64; ++k)
            compact.push_back((k * 1021u) % 65536u | ((65535u - k * 977u) % 65536u) << 16);
        back.resize(compact.size());
        near.resize(compact.size());
        grid->Read(compact.data(), compact.size(), true, base, back.data());
        grid->ReadNear(compact.data(), compact.size(), true, base, near.data());
        for (size_t k = 0; k < compact.size(); ++k) {
            const Point exact(grid->X(base.X + qint32(compact[k] & 0xFFFF)),
                              grid->Y(base.Y + qint32(compact[k] >> 16)));
            EXPECT_TRUE(back[k] == exact) << k;
            EXPECT_TRUE(withinUlp(near[k].X, exact.X) && withinUlp(near[k].Y, exact.Y)) << k;
        }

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
