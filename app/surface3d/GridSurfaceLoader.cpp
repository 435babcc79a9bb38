#include "app/surface3d/GridSurfaceLoader.h"

#include "engine/support/GdalDrivers.h"
#include "engine/support/QuietGdalErrors.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace {

// Source cells read at once: a band of rows, cut into pieces of this many cells across, so that
// the buffer stays small however wide the raster claims to be.
constexpr int kChunkColumns = 1 << 16;
// Above this many source cells a grid is first read decimated (GDAL uses overviews when the file
// has them), so that a file claiming an enormous size cannot keep the window busy for hours.
constexpr double kMaxExactCells = 64.0 * 1024 * 1024;
// Above this many source cells a grid without overviews is refused: GDAL would visit every cell
// of it even for a decimated read (minutes for a file that claims billions of cells).
constexpr double kMaxCellsWithoutOverviews = 256.0 * 1024 * 1024;
// The decimated read's size along each axis.
constexpr int kDecimatedSamples = 2 * GridSurfaceLoader::MaxSamples;
// Reads of fewer cells stay on one thread (opening the file again costs more than it saves).
constexpr double kMinCellsForThreads = 256.0 * 1024;
constexpr int kMostThreads = 8;
constexpr int kMinRowsPerThread = 32;

struct GdalCloser {
    void operator()(GDALDataset* Dataset) const { GDALClose(Dataset); }
};

struct NoData {
    bool Has = false;
    double Value = 0;
    bool valid(double V) const { return std::isfinite(V) && !(Has && V == Value); }
};

// The first column (or row) of source cells that output sample I covers, of Count over Size.
int sourceStart(int I, int Count, int Size)
{
    return int((long long)I * Size / Count);
}

// Sums the valid cells of a source band of rows into the samples of one output row. The source
// columns of a sample are a run: each run is summed in a tight loop, then added to its sample.
class RowAverager {
public:
    RowAverager(int Columns, int SourceWidth) : Columns_(Columns), Sum_(Columns), Count_(Columns)
    {
        // Where each sample's run of source columns starts, once (Start_[Columns] = SourceWidth).
        Start_.resize(std::size_t(Columns) + 1);
        for (int c = 0; c <= Columns; ++c)
            Start_[std::size_t(c)] = sourceStart(c, Columns, SourceWidth);
    }
    void clear()
    {
        std::fill(Sum_.begin(), Sum_.end(), 0.0);
        std::fill(Count_.begin(), Count_.end(), 0);
    }
    template <class T> void add(const T* Values, int FirstColumn, int Width, const NoData& Nd)
    {
        const int last = FirstColumn + Width;
        // The sample of the first column: the last run that starts at or before it.
        int c = int(std::upper_bound(Start_.begin(), Start_.end(), FirstColumn) - Start_.begin()) - 1;
        for (int x = FirstColumn; x < last && c < Columns_; ++c) {
            const int end = std::min(last, Start_[std::size_t(c) + 1]);
            double sum = 0;
            int count = 0;
            if (Nd.Has) {
                for (; x < end; ++x)
                    if (const double v = double(Values[x - FirstColumn]); Nd.valid(v)) {
                        sum += v;
                        ++count;
                    }
            } else {
                for (; x < end; ++x)
                    if (const double v = double(Values[x - FirstColumn]); std::isfinite(v)) {
                        sum += v;
                        ++count;
                    }
            }
            Sum_[std::size_t(c)] += sum;
            Count_[std::size_t(c)] += count;
        }
    }
    // NaN marks a sample without a valid cell.
    void store(float* Row) const
    {
        for (int c = 0; c < Columns_; ++c)
            Row[c] = Count_[std::size_t(c)] ? float(Sum_[std::size_t(c)] / Count_[std::size_t(c)])
                                            : std::numeric_limits<float>::quiet_NaN();
    }

private:
    int Columns_;
    std::vector<double> Sum_;
    std::vector<int> Count_;
    std::vector<int> Start_;
};

// Averages output rows [FirstRow, EndRow) of Grid from the band read at BufWidth x BufHeight (the
// full size, or decimated), the cells read as T.
template <class T>
bool averageRowsAs(GDALRasterBand* Band, GDALDataType Type, int BufWidth, int BufHeight, const NoData& Nd,
                   int FirstRow, int EndRow, TGridSurface& Grid)
{
    const int width = Band->GetXSize();
    const int height = Band->GetYSize();
    const bool exact = BufWidth == width && BufHeight == height;
    RowAverager averager(Grid.Columns, BufWidth);
    std::vector<T> buffer;
    for (int r = FirstRow; r < EndRow; ++r) {
        averager.clear();
        const int y0 = sourceStart(r, Grid.Rows, BufHeight);
        const int y1 = sourceStart(r + 1, Grid.Rows, BufHeight);
        for (int x0 = 0; x0 < BufWidth; x0 += kChunkColumns) {
            const int w = std::min(kChunkColumns, BufWidth - x0);
            const int h = y1 - y0;
            buffer.resize(std::size_t(w) * std::size_t(h));
            CPLErr err;
            if (exact) {
                err = Band->RasterIO(GF_Read, x0, y0, w, h, buffer.data(), w, h, Type, 0, 0, nullptr);
            } else {
                // The decimated buffer's cells map back onto windows of the source.
                const double sx = double(width) / BufWidth;
                const double sy = double(height) / BufHeight;
                GDALRasterIOExtraArg extra;
                INIT_RASTERIO_EXTRA_ARG(extra);
                extra.eResampleAlg = GRIORA_NearestNeighbour;
                extra.bFloatingPointWindowValidity = TRUE;
                extra.dfXOff = x0 * sx;
                extra.dfYOff = y0 * sy;
                extra.dfXSize = w * sx;
                extra.dfYSize = h * sy;
                const int sx0 = int(extra.dfXOff);
                const int sy0 = int(extra.dfYOff);
                const int sw = std::clamp(int(std::ceil(extra.dfXOff + extra.dfXSize)) - sx0, 1, width - sx0);
                const int sh =
                    std::clamp(int(std::ceil(extra.dfYOff + extra.dfYSize)) - sy0, 1, height - sy0);
                err = Band->RasterIO(GF_Read, sx0, sy0, sw, sh, buffer.data(), w, h, Type, 0, 0, &extra);
            }
            if (err != CE_None)
                return false;
            for (int y = 0; y < h; ++y)
                averager.add(buffer.data() + std::size_t(y) * std::size_t(w), x0, w, Nd);
        }
        averager.store(Grid.Heights.data() + std::size_t(r) * std::size_t(Grid.Columns));
    }
    return true;
}

// Cells of types that single floats hold exactly are read as floats (half the bytes to move),
// the others as doubles.
bool averageRows(GDALRasterBand* Band, int BufWidth, int BufHeight, const NoData& Nd, int FirstRow,
                 int EndRow, TGridSurface& Grid)
{
    switch (Band->GetRasterDataType()) {
    case GDT_Byte:
    case GDT_Int16:
    case GDT_UInt16:
    case GDT_Float32:
        return averageRowsAs<float>(Band, GDT_Float32, BufWidth, BufHeight, Nd, FirstRow, EndRow, Grid);
    default:
        return averageRowsAs<double>(Band, GDT_Float64, BufWidth, BufHeight, Nd, FirstRow, EndRow, Grid);
    }
}

// How many threads share the reading: one for a small read, else one a core (at most
// kMostThreads), each with at least kMinRowsPerThread output rows.
int threadsFor(double CellsRead, int Rows)
{
    if (CellsRead < kMinCellsForThreads)
        return 1;
    const int cores = int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMostThreads)));
    return std::clamp(Rows / kMinRowsPerThread, 1, cores);
}

// Averages the band (Band, of the dataset opened from Path) read at BufWidth x BufHeight into
// Grid's samples. The output rows are shared out in bands among several threads, each reading its
// rows through a handle of its own (a GDAL handle serves one thread at a time); a share whose
// handle cannot be opened is read through Band afterwards.
bool averageBand(const QByteArray& Path, GDALRasterBand* Band, int BufWidth, int BufHeight, const NoData& Nd,
                 TGridSurface& Grid, QString& Error)
{
    const int threads = threadsFor(double(BufWidth) * double(BufHeight), Grid.Rows);
    struct Share {
        int First = 0, End = 0;
        bool Read = false; // read by its own thread
        bool Ok = true;
    };
    std::vector<Share> shares(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        shares[std::size_t(i)].First = int((long long)i * Grid.Rows / threads);
        shares[std::size_t(i)].End = int((long long)(i + 1) * Grid.Rows / threads);
    }
    std::vector<std::thread> helpers;
    helpers.reserve(shares.size());
    // The first share stays on this thread, through Band.
    for (std::size_t i = 1; i < shares.size(); ++i)
        helpers.emplace_back([&, i] {
            Share& share = shares[i];
            engine::QuietGdalErrors quiet;
            std::unique_ptr<GDALDataset, GdalCloser> own(GDALDataset::FromHandle(
                GDALOpenEx(Path.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
            GDALRasterBand* band = own && own->GetRasterCount() >= 1 ? own->GetRasterBand(1) : nullptr;
            if (!band || band->GetXSize() != Band->GetXSize() || band->GetYSize() != Band->GetYSize() ||
                band->GetRasterDataType() != Band->GetRasterDataType())
                return;
            share.Read = true;
            share.Ok = averageRows(band, BufWidth, BufHeight, Nd, share.First, share.End, Grid);
        });
    bool ok = averageRows(Band, BufWidth, BufHeight, Nd, shares[0].First, shares[0].End, Grid);
    for (std::thread& t : helpers)
        t.join();
    for (std::size_t i = 1; i < shares.size() && ok; ++i) {
        const Share& share = shares[i];
        ok = share.Read ? share.Ok : averageRows(Band, BufWidth, BufHeight, Nd, share.First, share.End, Grid);
    }
    if (!ok)
        Error = QStringLiteral("Ошибка чтения файла.");
    return ok;
}

} // namespace

bool GridSurfaceLoader::Load(const QString& FileName, TGridSurface& Grid, QString& Error)
{
    Grid = TGridSurface();
    Error.clear();
    engine::RegisterGdalDrivers();
    engine::QuietGdalErrors quiet;
    const QByteArray path = FileName.toUtf8();
    std::unique_ptr<GDALDataset, GdalCloser> dataset(GDALDataset::FromHandle(
        GDALOpenEx(path.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
    if (!dataset) {
        VSIStatBufL stat;
        Error = VSIStatL(path.constData(), &stat) != 0 ? QStringLiteral("Файл не найден.")
                                                       : QStringLiteral("Файл не является сеткой высот.");
        return false;
    }
    if (dataset->GetRasterCount() < 1) {
        Error = QStringLiteral("В файле нет ни одного слоя значений.");
        return false;
    }
    GDALRasterBand* band = dataset->GetRasterBand(1);
    const int width = band->GetXSize();
    const int height = band->GetYSize();
    if (width <= 0 || height <= 0) {
        Error = QStringLiteral("Неверный размер сетки.");
        return false;
    }
    const GDALDataType type = band->GetRasterDataType();
    if (type == GDT_Unknown || GDALDataTypeIsComplex(type)) {
        Error = QStringLiteral("Неподдерживаемый тип значений сетки.");
        return false;
    }

    const double cells = double(width) * double(height);
    if (cells > kMaxCellsWithoutOverviews && band->GetOverviewCount() == 0) {
        Error = QStringLiteral("Сетка слишком велика для показа (%1 x %2) и не имеет обзорных уровней.")
                    .arg(width)
                    .arg(height);
        return false;
    }

    NoData nd;
    int hasNoData = 0;
    nd.Value = band->GetNoDataValue(&hasNoData);
    nd.Has = hasNoData != 0;

    Grid.SourceWidth = width;
    Grid.SourceHeight = height;
    Grid.Columns = std::min(width, MaxSamples);
    Grid.Rows = std::min(height, MaxSamples);
    Grid.Heights.assign(std::size_t(Grid.Columns) * std::size_t(Grid.Rows), 0.0f);

    int bufWidth = width, bufHeight = height;
    if (cells > kMaxExactCells) {
        bufWidth = std::min(width, kDecimatedSamples);
        bufHeight = std::min(height, kDecimatedSamples);
    }
    if (!averageBand(path, band, bufWidth, bufHeight, nd, Grid, Error)) {
        Grid = TGridSurface();
        return false;
    }

    // Holes take the lowest valid height.
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    for (const float h : Grid.Heights)
        if (!std::isnan(h)) {
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        Grid = TGridSurface();
        Error = QStringLiteral("В файле нет ни одного значения высоты.");
        return false;
    }
    for (float& h : Grid.Heights)
        if (std::isnan(h))
            h = lo;
    Grid.MinHeight = lo;
    Grid.MaxHeight = hi;

    double gt[6] = {0, 1, 0, 0, 0, 1};
    const bool geo = dataset->GetGeoTransform(gt) == CE_None && gt[1] != 0 && gt[5] != 0 &&
                     std::isfinite(gt[0]) && std::isfinite(gt[1]) && std::isfinite(gt[3]) &&
                     std::isfinite(gt[5]);
    if (!geo) {
        gt[0] = 0, gt[1] = 1, gt[3] = 0, gt[5] = 1;
    }
    const double cellsX = double(width) / Grid.Columns;
    const double cellsY = double(height) / Grid.Rows;
    Grid.StepX = gt[1] * cellsX;
    Grid.StepY = gt[5] * cellsY;
    Grid.X0 = gt[0] + gt[1] * cellsX / 2;
    Grid.Y0 = gt[3] + gt[5] * cellsY / 2;
    return true;
}
