// Settings-file parser: any bytes must parse, every key found must be readable, and a written value must
// read back after a round trip through the file bytes.
#include "core/base/IniDocument.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniDocument doc = IniDocument::fromBytes(bytes);
    for (const QString& section : doc.sectionNames()) {
        for (const QString& key : doc.keys(section)) {
            QString value;
            if (!doc.findValue(section, key, value))
                std::abort();
        }
    }
    const QString written = QString::fromUtf8("Значение \"x\" = 1");
    doc.setValue(QStringLiteral("Fuzz"), QStringLiteral("Key"), written);
    const IniDocument again = IniDocument::fromBytes(doc.toBytes());
    if (again.value(QStringLiteral("FUZZ"), QStringLiteral("key"), QString()) != written)
        std::abort();
    if (again.toBytes() != doc.toBytes())
        std::abort();
    doc.eraseSection(QStringLiteral("fuzz"));
    if (doc.value(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("none")) !=
        QLatin1String("none"))
        std::abort();
    return 0;
}
