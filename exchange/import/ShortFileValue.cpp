/*
 * Shortens a value for quoting, stepping back one character where the cut would split a surrogate
 * pair.
 */
#include "exchange/import/ShortFileValue.h"

QString ShortFileValue(QStringView Value)
{
    if (Value.size() <= ShortFileValueLength)
        return Value.toString();
    qsizetype length = ShortFileValueLength;
    if (Value[length - 1].isHighSurrogate())
        --length;
    return Value.first(length).toString() + QChar(0x2026);
}
