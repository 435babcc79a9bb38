// SetRasterTransparency: one colour of a raster layer of the map window made transparent (or the
// transparency taken off) through the "RasterStyle" lines of the raster's table, which is made
// first for a GeoTIFF opened without one; the layer is then read again at the same position.
//
// Decisions:
// - The table is rewritten whole under a temporary name and renamed into place, so a failed write
//   leaves the old table.
// - Only GeoTIFF images get a table made; any other image without a table is refused.
#pragma once

class MapWindowContext;

// "Подстройка растра" on map window M.
void SetRasterTransparency(MapWindowContext& M);
