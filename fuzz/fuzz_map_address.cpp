// What the public map's address says of its zoom and centre: any address splits into prefix and
// query that make it again; an address at full zoom names z=16 in its second field; the reload
// address of any other is at full zoom; the centre texts are taken from the first field.
#include "snapshot/PublicMapRoutines.h"

#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString address = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TMapAddress split = SplitMapAddress(address);
    const QString again = split.Query.isEmpty() && !address.contains(QLatin1Char('?'))
                              ? split.Prefix
                              : split.Prefix + QLatin1Char('?') + split.Query;
    if (again != address)
        std::abort();
    if (!HasFullZoom(split)) {
        const TMapAddress reload = SplitMapAddress(FullZoomAddress(split));
        if (!HasFullZoom(reload) || reload.Prefix != split.Prefix)
            std::abort();
    } else if (split.Query.split(QLatin1Char('&')).value(1).split(QLatin1Char('=')).value(1) !=
               QLatin1String("16")) {
        std::abort();
    }
    QString xm, ym;
    AddressCentre(split, xm, ym);
    const QString first = split.Query.split(QLatin1Char('&')).value(0);
    if (!first.contains(xm) || (ym != QLatin1String("0") && !first.contains(ym)))
        std::abort();
    return 0;
}
