// The land-use code mapping ("code_6zem1051.txt"): any bytes as the file and any typed code give a
// lookup that never fails; a found code is the right side of the first line whose left side is the
// looked-up code, and a code in the new form is never looked up.
#include "cadastre/LandUseCode1051.h"
#include "core/base/Strings.h"
#include "engine/support/Cp1251.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first line is the typed code, the rest the mapping file.
    QString text = engine::Cp1251Decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString code = lines.takeFirst();
    QString found = QStringLiteral("unset");
    const TCode1051Lookup result = LookupCode1051(code, lines, found);
    switch (result) {
    case TCode1051Lookup::Empty:
        if (!code.isEmpty())
            std::abort();
        break;
    case TCode1051Lookup::AlreadyNew:
        if (code.indexOf(QLatin1Char('.')) != 3)
            std::abort();
        break;
    case TCode1051Lookup::Found:
    case TCode1051Lookup::NotFound: {
        const QString key = NormalizeOldLandUseCode(code);
        if (key.startsWith(QLatin1Char(' ')) || key.endsWith(QLatin1Char('.')) || key.size() == 1)
            std::abort();
        bool expected = false;
        for (const QString& line : lines) {
            const qsizetype sep = line.indexOf(QStringLiteral(" - "));
            const QString left = sep < 0 ? line : line.left(sep);
            if (!key.isEmpty() && left == key) {
                if (result != TCode1051Lookup::Found || found != (sep < 0 ? QString() : line.mid(sep + 3)))
                    std::abort();
                expected = true;
                break;
            }
        }
        if (!expected && (result != TCode1051Lookup::NotFound || found != QStringLiteral("unset")))
            std::abort();
        break;
    }
    }
    return 0;
}
