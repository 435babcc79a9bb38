// Keeps GDAL's messages off the console for a scope: they stay in GDAL's last-error text,
// which the caller reports in the program's own words.
#pragma once

#include <cpl_error.h>

namespace engine {

struct QuietGdalErrors {
    QuietGdalErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietGdalErrors() { CPLPopErrorHandler(); }
    QuietGdalErrors(const QuietGdalErrors&) = delete;
    QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;
};

} // namespace engine
