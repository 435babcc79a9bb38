// The Google loader's request intake and its page: any request bytes read; a request that passes its
// checks gives a page in which no text of the request stands outside a JSON string literal (the
// centre texts appear only as Number("...") arguments, escaped so that no "<" or quote breaks out),
// and whose numbers are the checked ones.
#include "snapshot/GooglePage.h"
#include "webmaps/ck63/ScriptText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TSnapshotRequestText request = SnapshotRequestFromBytes(bytes);
    TGooglePageValues values;
    values.Api = QStringLiteral("https://maps.example.test");
    values.Key = QStringLiteral("key");
    QString reason;
    if (!GooglePageValuesOf(request, values, reason)) {
        if (reason.isEmpty())
            std::abort();
        return 0;
    }
    if (values.W < 1 || values.W > SnapshotMaxPixels || values.H < 1 || values.H > SnapshotMaxPixels ||
        values.Zoom < -1 || values.Zoom > GoogleMaxZoom || values.MapId < -1 ||
        values.MapId >= GoogleMapTypeCount)
        std::abort();
    const QStringList page = GooglePageLines(values);
    const bool map = values.Zoom >= 0 && values.MapId >= 0;
    if (page.size() != (map ? 35 : 11))
        std::abort();
    if (map) {
        const QString centre = QStringLiteral("  var latlng = new google.maps.LatLng(Number(") +
                               JsonStringLiteral(request.Lat) + QStringLiteral("),Number(") +
                               JsonStringLiteral(request.Lon) + QStringLiteral("));");
        if (page[8] != centre)
            std::abort();
        // Inside the literals no quote ends them early and no tag can begin.
        for (const QString& literal : {JsonStringLiteral(request.Lat), JsonStringLiteral(request.Lon)}) {
            const QString inner = literal.mid(1, literal.size() - 2);
            for (qsizetype i = 0; i < inner.size(); ++i) {
                if (inner[i] == QLatin1Char('\\')) {
                    ++i;
                    continue;
                }
                if (inner[i] == QLatin1Char('"') || inner[i] == QLatin1Char('<') ||
                    inner[i] == QLatin1Char('>') || inner[i] == QChar(0x2028) || inner[i] == QChar(0x2029) ||
                    inner[i].unicode() < 0x20)
                    std::abort();
            }
        }
    }
    // The rest of the page does not depend on the centre's texts at all.
    TGooglePageValues blank = values;
    blank.Lat.clear();
    blank.Lon.clear();
    QStringList rest = page, blankRest = GooglePageLines(blank);
    if (map) {
        rest.removeAt(8);
        blankRest.removeAt(8);
    }
    if (rest != blankRest)
        std::abort();
    return 0;
}
