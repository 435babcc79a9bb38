// A WMS capabilities document: any bytes must read without a crash; the formats offered are image
// formats, the layer tree stays within its depth and a requestable picture only marks named layers.
#include "webmaps/wms/WmsCapabilities.h"
#include "webmaps/wms/WmsXml.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkNode(const TWmsLayerNode& Node, int Depth)
{
    if (Depth > 65 || (Node.Image == 0 && !Node.IsNamed) || (Node.Image != 0 && Node.Image != 1))
        std::abort();
    if (!Node.StyleNames.isEmpty() && !Node.StyleNames.startsWith(QLatin1Char('@')))
        std::abort();
    if (MakeLayerRecord(Node).Name != Node.Name)
        std::abort();
    for (const TWmsLayerNode& child : Node.Children)
        checkNode(child, Depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QDomDocument doc;
    QString error;
    if (!LoadXmlText(bytes, doc, error))
        return 0;
    TWmsCapabilities caps;
    if (!ParseCapabilities(doc.documentElement(), caps, error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    for (const QString& format : caps.Formats)
        if (!format.startsWith(QStringLiteral("image/")))
            std::abort();
    if (!caps.Formats.isEmpty() && !caps.Formats.contains(PreferredFormat(caps.Formats)))
        std::abort();
    if (!caps.Crs.isEmpty() && !caps.Crs.contains(PreferredCrs(caps.Crs)))
        std::abort();
    checkNode(caps.TopLayer, 0);
    return 0;
}
