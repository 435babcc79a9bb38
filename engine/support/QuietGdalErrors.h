// Keeps GDAL's messages off the console for a scope: they stay in GDAL's last-error state, which
// the caller reads through Failed and Message and reports in the program's own words. The state
// is cleared when the scope starts, so that it speaks of this scope only (it is per thread).
#pragma once

#include <cpl_error.h>

#include <QString>

namespace engine {

class QuietGdalErrors {
public:
    QuietGdalErrors()
    {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdalErrors() { CPLPopErrorHandler(); }
    QuietGdalErrors(const QuietGdalErrors&) = delete;
    QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;

    // GDAL reported a failure (not a warning) since the scope started.
    bool Failed() const { return CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal; }
    // GDAL's text of the last message, empty when there was none.
    QString Message() const { return QString::fromUtf8(CPLGetLastErrorMsg()); }
};

} // namespace engine
