// Arbitrary bytes opened as a height grid through GDAL's in-memory files: the loader must end with
// a bounded grid of valid heights or with a reason, never a crash or an unbounded allocation.
#include "app/surface3d/GridSurfaceLoader.h"

#include <cpl_vsi.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const path = "/vsimem/fuzz_grid.mig";
    VSILFILE* f = VSIFileFromMemBuffer(path, const_cast<GByte*>(data), vsi_l_offset(size), FALSE);
    if (!f)
        return 0;
    VSIFCloseL(f);
    TGridSurface grid;
    QString error;
    const bool ok = GridSurfaceLoader::Load(QString::fromLatin1(path), grid, error);
    VSIUnlink(path);
    if (ok) {
        if (grid.Columns < 1 || grid.Rows < 1 || grid.Columns > GridSurfaceLoader::MaxSamples ||
            grid.Rows > GridSurfaceLoader::MaxSamples ||
            grid.Heights.size() != std::size_t(grid.Columns) * std::size_t(grid.Rows))
            std::abort();
        for (const float h : grid.Heights)
            if (!std::isfinite(h) || h < grid.MinHeight || h > grid.MaxHeight)
                std::abort();
    } else if (error.isEmpty()) {
        std::abort();
    }
    return 0;
}
