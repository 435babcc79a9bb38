/*
 * Reads and writes the border lines of an object's block, one key at a time when reading and all
 * three together when writing.
 */
#include "templates/objects/BorderProperties.h"

#include "core/base/Strings.h"
#include "core/templates/TemplateColors.h"
#include "core/templates/TemplateNames.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateValues.h"

#include <algorithm>

bool ReadBorderProperty(const QString& Key, const QString& Value, TTemplBorder& Border)
{
    if (Key == QStringLiteral("Border.Color")) {
        Border.Color = ReadColorValue(Value, Border.Color);
    } else if (Key == QStringLiteral("Border.Width")) {
        const double limit = MaxTemplateLength;
        // A width of 25000 is held at 10000; a text that is no number leaves the present width.
        Border.Width = std::clamp(ReadFloatValue(Value, Border.Width), -limit, limit);
    } else if (Key == QStringLiteral("Border.Style")) {
        Border.Style = quint8(PenStyleFromName(Value, Border.Style));
    } else {
        // False means only that the key is not a border key; a known key with a bad value still
        // gives true.
        return false;
    }
    return true;
}

void WriteBorderProperties(TTemplLineWriter& F, const TTemplBorder& Border)
{
    F.WriteValue(QStringLiteral("Border.Color"), ColorValueText(Border.Color));
    F.WriteValue(QStringLiteral("Border.Width"), FormatFloatMask(QStringLiteral("#0.0"), Border.Width));
    F.WriteValue(QStringLiteral("Border.Style"), PenStyleName(Border.Style));
}
