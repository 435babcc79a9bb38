// The result file of a snapshot loader: any bytes must read, the status must fall into one of its
// three kinds, and a place taken from them must hold the rules (finite centre, 1 to 20000 pixels);
// a refused place leaves the defaults and names its reason.
#include "webmaps/ck63/SnapshotFiles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TSnapshotResult result = SnapshotResultFromBytes(bytes);
    const TSnapshotStatus status = SnapshotStatusOf(result.Status);
    if (status == TSnapshotStatus::Cancel &&
        result.Status.compare(QStringLiteral("cancel"), Qt::CaseInsensitive))
        std::abort();
    const TSnapshotPlace defaults{5313463.8, 5306079.2, 800, 600};
    TSnapshotPlace place = defaults;
    QString reason;
    if (ReadSnapshotPlace(result, place, reason)) {
        if (!reason.isEmpty() || !std::isfinite(place.X) || !std::isfinite(place.Y) || place.W < 1 ||
            place.W > SnapshotMaxPixels || place.H < 1 || place.H > SnapshotMaxPixels)
            std::abort();
    } else if (reason.isEmpty() || place.X != defaults.X || place.Y != defaults.Y || place.W != defaults.W ||
               place.H != defaults.H) {
        std::abort();
    }
    return 0;
}
