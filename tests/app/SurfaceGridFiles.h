// Height grids written by GDAL itself for the 3D-surface tests: GeoTIFFs with a known height at
// every cell, and the counting main window those tests open them in.
#pragma once

#include "app/mainwindow/TFormMain.h"
#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace surfacetest {

// Cell origin and size of the test grids: north up, 2 m cells, the top left corner at (1000, 5000).
inline constexpr double kOriginX = 1000;
inline constexpr double kOriginY = 5000;
inline constexpr double kCell = 2;

// Writes a one-band GeoTIFF of Width x Height cells, Height(column, row) at each; false when GDAL
// refuses. Options are GTiff creation options ("COMPRESS=DEFLATE"...).
inline bool WriteGrid(const QString& Path, int Width, int Height, GDALDataType Type,
                      const std::function<double(int, int)>& Value, std::vector<const char*> Options = {},
                      const double* NoData = nullptr)
{
    GDALDriver* driver = engine::GdalDriver("GTiff");
    if (!driver)
        return false;
    Options.push_back(nullptr);
    std::unique_ptr<GDALDataset> ds(driver->Create(Path.toUtf8().constData(), Width, Height, 1, Type,
                                                   const_cast<char**>(Options.data())));
    if (!ds)
        return false;
    double gt[6] = {kOriginX, kCell, 0, kOriginY, 0, -kCell};
    ds->SetGeoTransform(gt);
    GDALRasterBand* band = ds->GetRasterBand(1);
    if (NoData)
        band->SetNoDataValue(*NoData);
    std::vector<double> row(static_cast<std::size_t>(Width));
    for (int r = 0; r < Height; ++r) {
        for (int c = 0; c < Width; ++c)
            row[static_cast<std::size_t>(c)] = Value(c, r);
        if (band->RasterIO(GF_Write, 0, r, Width, 1, row.data(), Width, 1, GDT_Float64, 0, 0, nullptr) !=
            CE_None)
            return false;
    }
    return true;
}

// The real main window, counting the window messages it receives.
class CountingMain : public TFormMain {
public:
    using TFormMain::TFormMain;
    QList<QPair<unsigned, quintptr>> Received;
    qintptr HandleWindowMessage(unsigned Msg, quintptr WParam, qintptr LParam) override
    {
        Received.append({Msg, WParam});
        return TFormMain::HandleWindowMessage(Msg, WParam, LParam);
    }
    int Count(unsigned Msg, quintptr WParam) const
    {
        int n = 0;
        for (const auto& r : Received)
            n += r.first == Msg && r.second == WParam ? 1 : 0;
        return n;
    }
};

} // namespace surfacetest
