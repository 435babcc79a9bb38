// A WMS map definition read into its GetMap request: any bytes must read without a crash, and the
// address built always carries its fixed parts in order after the base and names a layer.
#include "webmaps/wms/WmsDefinition.h"
#include "webmaps/wms/WmsXml.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QDomDocument doc;
    QString error;
    if (!LoadXmlText(bytes, doc, error))
        return 0;
    TWmsRequestParts parts;
    if (!ReadWmsRequestParts(doc.documentElement(), parts, error))
        return 0;
    if (!parts.LayersParam.startsWith(QStringLiteral("LAYERS=")) || parts.LayersParam.size() == 7 ||
        !parts.StylesParam.startsWith(QStringLiteral("STYLES=")) || parts.Version.size() > 255 ||
        !(parts.CrsParam.startsWith(QStringLiteral("CRS=")) ||
          parts.CrsParam.startsWith(QStringLiteral("SRS="))))
        std::abort();
    const QString bbox = WmsBboxParam(parts.Version, parts.CrsCode, 1, 2, 3, 4);
    const QString url = WmsGetMapUrl(parts, bbox, 800, 600, WmsColorParam(parts.BgColor));
    if (!url.startsWith(parts.Base + QStringLiteral("VERSION=")) ||
        !url.contains(QStringLiteral("&REQUEST=GetMap&") + parts.CrsParam + QLatin1Char('&') + bbox +
                      QStringLiteral("&WIDTH=800&HEIGHT=600&")))
        std::abort();
    if (!parts.Base.isEmpty() && !parts.Base.contains(QLatin1Char('?')))
        std::abort();
    return 0;
}
