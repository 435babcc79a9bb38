/*
 * Converts the fill settings to one comma-separated text and back; both directions must keep the
 * same field order.
 */
#include "exchange/dmf/library/TDMFFillFlags.h"

#include <QStringList>

namespace {

QString boolText(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

int intField(const QStringList& Fields, int Index)
{
    bool ok = false;
    // value() gives an empty string beyond the end of the list, so a short text needs no check of
    // its own.
    const int value = Fields.value(Index).trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString FillFlagsToText(const TDMFFillFlags& Flags)
{
    return QStringList{boolText(Flags.Fill), QString::number(Flags.GridX), QString::number(Flags.GridY),
                       boolText(Flags.Chess), boolText(Flags.Nodes)}
        .join(QLatin1Char(','));
}

TDMFFillFlags TextToFillFlags(const QString& Text)
{
    // For example, "1,4,x" gives Fill true, GridX 4, GridY 0, Chess and Nodes false.
    const QStringList fields = Text.split(QLatin1Char(','));
    TDMFFillFlags flags;
    flags.Fill = fields.value(0) == QLatin1String("1");
    flags.GridX = intField(fields, 1);
    flags.GridY = intField(fields, 2);
    flags.Chess = fields.value(3) == QLatin1String("1");
    flags.Nodes = fields.value(4) == QLatin1String("1");
    return flags;
}
