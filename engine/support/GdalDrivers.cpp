/*
 * Registers GDAL's drivers behind a once flag, so that look-ups by name may come first from any
 * thread; the image list is names alone and registers nothing, which is left to the code that
 * opens with it.
 */
#include "engine/support/GdalDrivers.h"

#include <gdal_priv.h>

#include <mutex>

namespace engine {

void RegisterGdalDrivers()
{
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

GDALDriver* GdalDriver(const char* name)
{
    RegisterGdalDrivers();
    return GetGDALDriverManager()->GetDriverByName(name);
}

const char* const* ImageRasterDrivers()
{
    // Names this GDAL lacks are passed over by GDALOpenEx.
    static const char* const drivers[] = {
        "GTiff",    "PNG",      "JPEG", "BMP",    "GIF",  "MrSID", "ECW", "JP2ECW", "JP2OpenJPEG", "JP2KAK",
        "JP2MrSID", "JPEG2000", "NITF", "RPFTOC", "ADRG", "SRP",   "HFA", "PCIDSK", "WEBP",        nullptr};
    return drivers;
}

} // namespace engine
