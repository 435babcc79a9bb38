// Opening a height grid for the 3D-surface window: a 4000 x 4000 Float32 GeoTIFF loaded into the
// surface's samples (averaged down to 512 x 512, no drawing) against one RasterIO call reading the
// band averaged down to the same 512 x 512. Each figure is the best of five runs, taken in turn.
#include "BenchParcels.h"
#include "app/surface3d/GridSurfaceLoader.h"

#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int Side = 4000;

// Returns false if the driver is absent or if creating the file or writing a row fails. The
// dataset closes when its owner goes out of scope, which flushes the last blocks, so the file is
// complete before main opens it.
bool writeGrid(const QString& Path)
{
    GDALDriver* driver = engine::GdalDriver("GTiff");
    if (!driver)
        return false;
    std::unique_ptr<GDALDataset> ds(
        driver->Create(Path.toUtf8().constData(), Side, Side, 1, GDT_Float32, nullptr));
    if (!ds)
        return false;
    // North-up with square cells of 1 unit: the top left corner is at (500000, 6000000) and the
    // bottom right at (504000, 5996000).
    double gt[6] = {500000, 1, 0, 6000000, 0, -1};
    ds->SetGeoTransform(gt);
    std::vector<float> row(Side);
    for (int y = 0; y < Side; ++y) {
        // Smooth waves of at most 10 either way around 100, plus a ramp reaching 3.999 at x =
        // 3999, keep every height between 90 and 114.
        for (int x = 0; x < Side; ++x)
            row[std::size_t(x)] = float(100 + 10 * std::sin(x * 0.01) * std::cos(y * 0.013) + 0.001 * x);
        if (ds->GetRasterBand(1)->RasterIO(GF_Write, 0, y, Side, 1, row.data(), Side, 1, GDT_Float32, 0, 0,
                                           nullptr) != CE_None)
            return false;
    }
    return true;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("heights.tif"));
    if (!dir.isValid() || !writeGrid(path)) {
        std::fprintf(stderr, "cannot write the test grid\n");
        return 1;
    }
    double ours = 1e300, peer = 1e300;
    for (int run = 0; run < 5; ++run) {
        auto t = bench::Clock::now();
        TGridSurface grid;
        QString error;
        // The peer takes its output size from this grid, so a load of another width would change
        // the work compared.
        if (!GridSurfaceLoader::Load(path, grid, error) || grid.Columns != 512) {
            std::fprintf(stderr, "the grid did not load: %s\n", qPrintable(error));
            return 1;
        }
        ours = std::min(ours, bench::msSince(t));

        // Opening the file and allocating the buffer count in the peer's time; closing does not,
        // as ds lives until the run ends.
        t = bench::Clock::now();
        std::unique_ptr<GDALDataset> ds(GDALDataset::FromHandle(GDALOpenEx(
            path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
        std::vector<float> samples(std::size_t(grid.Columns) * std::size_t(grid.Rows));
        GDALRasterIOExtraArg extra;
        // Must come before the algorithm is set, since it resets the whole struct to defaults,
        // nearest neighbour among them. Averaging makes the peer read every source cell, about 7.8
        // x 7.8 per sample (4000 / 512).
        INIT_RASTERIO_EXTRA_ARG(extra);
        extra.eResampleAlg = GRIORA_Average;
        if (!ds || ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, Side, Side, samples.data(), grid.Columns,
                                                  grid.Rows, GDT_Float32, 0, 0, &extra) != CE_None) {
            std::fprintf(stderr, "the peer could not read the grid\n");
            return 1;
        }
        peer = std::min(peer, bench::msSince(t));
    }
    bench::line("grid3d_load", ours, peer, 1.0);
    return 0;
}
