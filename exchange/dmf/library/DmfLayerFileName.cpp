/*
 * Turns a layer name into a file name by replacing characters one for one, so different names can
 * give the same result: "a/b" and "a:b" both become "a_b".
 */
#include "exchange/dmf/library/DmfLayerFileName.h"

namespace {

bool replaced(QChar C)
{
    const char16_t u = C.unicode();
    if (u < 32)
        return true;
    if ((u >= 33 && u <= 39) || (u >= 42 && u <= 44) || u == 47 || (u >= 58 && u <= 60) ||
        (u >= 62 && u <= 64) || u == 92 || u == 94 || u == 96 || (u >= 123 && u <= 126))
        return true;
    return u == u'\u2116'; // "№"
}

// True for an empty string as well, which covers a name of blanks.
bool onlyDots(const QString& S)
{
    for (QChar c : S)
        if (c != QLatin1Char('.'))
            return false;
    return true;
}

} // namespace

QString MakeDmfLayerFileName(const QString& Name)
{
    QString result = Name.trimmed();
    for (QChar& c : result)
        if (replaced(c))
            c = QLatin1Char('_');
    if (onlyDots(result))
        return QStringLiteral("_");
    return result;
}
