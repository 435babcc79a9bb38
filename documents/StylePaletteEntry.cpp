/*
 * Converts a palette entry between its one-line stored text and three separate strings, and builds
 * a real style from the middle one on request.
 */
#include "documents/StylePaletteEntry.h"

#include "core/settings/CodeTables.h"
#include "core/base/Strings.h"
#include "core/settings/StyleText.h"

TStylePaletteEntry TStylePaletteEntry::FromText(const QString& Text)
{
    const QString sep = QStringLiteral("|");
    TStylePaletteEntry e;
    e.Kind = ExtractField(Text, sep, QString(), 1, false);
    e.StyleText = ExtractField(Text, sep, QString(), 2, false);
    e.Caption = ExtractField(Text, sep, QString(), 3, false);
    return e;
}

QString TStylePaletteEntry::ToText() const
{
    if (IsEmpty())
        return QString();
    // Blank fields keep their separators so positions survive: kind "2", no style text and caption
    // "Road" give "2||Road".
    return Kind + QLatin1Char('|') + StyleText + QLatin1Char('|') + Caption;
}

int TStylePaletteEntry::Part() const
{
    return StylePartFromText(Kind);
}

engine::Style TStylePaletteEntry::BuildStyle(const engine::Style& Base) const
{
    return TextToStyle(StyleText, Base);
}
