// The WMS table's references: any bytes (Windows-1251 lines) must read; the definition reference is
// one line's text, names a file below the table's folder (none when empty), and the clause comes
// from a CoordSys line.
#include "engine/support/Cp1251.h"
#include "webmaps/wms/WmsDefinition.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QRegularExpression ends(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = engine::Cp1251Decode(bytes).split(ends);
    QString ref, coordSys;
    ReadWmsTableLines(lines, ref, coordSys);
    if (ref.contains(QLatin1Char('\n')) || ref.contains(QLatin1Char('\r')) ||
        coordSys.contains(QLatin1Char('\n')))
        std::abort();
    if (!ref.isEmpty() && ref.size() >= bytes.size())
        std::abort();
    const QString path = DefinitionPathOf(QStringLiteral("/nonexistent/WMSСервер.tab"), ref);
    if (ref.isEmpty() ? !path.isEmpty() : !path.startsWith(QStringLiteral("/nonexistent/")))
        std::abort();
    return 0;
}
