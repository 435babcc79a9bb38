/*
 * Hands over what GDAL reported, from this thread's innermost collecting scope if there is one and
 * otherwise from GDAL's last error, and trims such text to its reason.
 */
#include "engine/storage/RemoteGdalMessages.h"

namespace engine::remote {

thread_local GdalMessages* GdalMessages::current_ = nullptr;

QString lastGdalMessage()
{
    // Take empties the scope, so a second call without new failures returns an empty text.
    if (GdalMessages* m = GdalMessages::Current())
        return m->Take();
    return QString::fromUtf8(CPLGetLastErrorMsg()).trimmed();
}

QString reasonOnly(QString message)
{
    for (const char* tail : {"Command:", "DETAIL:", "LINE 1:"}) {
        const qsizetype at = message.indexOf(QLatin1String(tail));
        if (at >= 0)
            message.truncate(at);
    }
    return message.simplified();
}

} // namespace engine::remote
