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

} // namespace engine
