// Reads a height grid for the 3D-surface window: any raster GDAL opens, whatever its extension,
// its first band giving the heights, averaged down to at most MaxSamples x MaxSamples over the
// full extent.
// Decisions:
// - The file is outside input: its size and data type are checked before anything is allocated,
//   the memory used is bounded by the display grid (and one band of source rows a reading
//   thread), whatever the file claims. Complex values are refused. Above 64 M cells the grid is read
//   decimated (GDAL takes its overviews when it has some); above 256 M cells a grid without overviews is
//   refused, as reading it would take minutes.
// - The band's no-data value, NaN and infinite values count as no data; a sample without a valid
//   cell takes the lowest valid height (a surface cannot leave holes); a grid without a single
//   valid height is refused.
// - A large read is shared out among several threads (one a core, at most eight), each reading
//   a band of output rows through a handle of its own; the result is the same as one thread's.
// - Positions come from the raster's georeference (origin and cell size; rotation terms are not
//   used), or from cell numbers when it has none.
#pragma once

#include <QString>
#include <vector>

struct TGridSurface {
    int Columns = 0; // samples across
    int Rows = 0;    // samples down, in the raster's line order
    int SourceWidth = 0;
    int SourceHeight = 0;
    // Centre position of sample column 0 and row 0, and the step between samples (either may be
    // negative: a north-up raster steps down in Y).
    double X0 = 0, Y0 = 0, StepX = 1, StepY = 1;
    double MinHeight = 0, MaxHeight = 0;
    std::vector<float> Heights; // Rows x Columns, row after row

    float At(int Row, int Column) const
    {
        return Heights[std::size_t(Row) * std::size_t(Columns) + std::size_t(Column)];
    }
};

class GridSurfaceLoader {
public:
    static constexpr int MaxSamples = 512;

    // Loads FileName (a GDAL path: /vsimem/ names too); false with Error in the program's words.
    static bool Load(const QString& FileName, TGridSurface& Grid, QString& Error);
};
