// GDAL's drivers, registered once for the whole process: every reader and writer of files through
// GDAL (tables, rasters, exports, tests) asks here instead of registering on its own.
#pragma once

class GDALDriver;

namespace engine {

// Registers every driver GDAL was built with; only the first call does the work, from any thread.
void RegisterGdalDrivers();
// The driver of that name ("MapInfo File", "GTiff", "MEM"...), registering first; nullptr when
// this GDAL lacks it.
GDALDriver* GdalDriver(const char* name);
// The drivers a raster layer's image may be read by (a null-terminated list for GDALOpenEx): the
// picture and map-image formats, not GDAL's many data grids, which would take any bytes named
// like an image for their own files.
const char* const* ImageRasterDrivers();

} // namespace engine
