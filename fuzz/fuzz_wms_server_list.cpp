// The WMS server list: any bytes must read without a crash, and the servers taken must hold the
// list's rules (a description and a URL, no URL twice without regard to case, at most one default,
// no value 0).
#include "webmaps/wms/TWMSEngine.h"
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
    TWMSEngine engine{TWMSEngine::Unstarted{}};
    engine.ReadServers(doc.documentElement());
    int defaults = 0;
    for (qsizetype i = 0; i < engine.FServers.size(); ++i) {
        const TWMSServer& s = engine.FServers[i];
        if (s.Description.isEmpty() || s.Url.isEmpty() || s.Connect == 0 || s.Send == 0 || s.Receive == 0 ||
            s.MaxWidth == 0 || s.MaxHeight == 0 || !s.CapabilitiesFile.isEmpty())
            std::abort();
        defaults += s.IsDefault ? 1 : 0;
        for (qsizetype j = 0; j < i; ++j)
            if (engine.FServers[j].Url.compare(s.Url, Qt::CaseInsensitive) == 0)
                std::abort();
    }
    if (defaults > 1)
        std::abort();
    return 0;
}
