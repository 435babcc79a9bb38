/*
 * Reads and writes the font lines of an object's block. Colour and size have their own rules,
 * while the four styles share one table that serves both directions, so a style read is also a
 * style written.
 */
#include "templates/objects/FontProperties.h"

#include "core/templates/TemplateColors.h"
#include "templates/format/TemplLineWriter.h"
#include "templates/names/TemplateValues.h"

namespace {

// The font style keys of the file block and the styles they stand for.
struct FontStyleKey {
    const char* Key;
    // Pointers to the QFont getter and setter let one loop handle every style; a further style
    // needs only a new row.
    bool (QFont::*Get)() const;
    void (QFont::*Set)(bool);
};

const FontStyleKey FontStyleKeys[] = {
    {"Font.Bold", &QFont::bold, &QFont::setBold},
    {"Font.Italic", &QFont::italic, &QFont::setItalic},
    {"Font.StrikeOut", &QFont::strikeOut, &QFont::setStrikeOut},
    {"Font.UnderLine", &QFont::underline, &QFont::setUnderline},
};

} // namespace

bool ReadFontProperty(const QString& Key, const QString& Value, QFont& Font, qint32& Colour)
{
    if (Key == QStringLiteral("Font.Color")) {
        Colour = ReadColorValue(Value, Colour);
    } else if (Key == QStringLiteral("Font.Size")) {
        // A page variable such as "$1" comes back as the negative VariableMarker, and a font sized
        // in pixels has a pointSize of -1; the test for a positive size keeps both out of
        // setPointSize.
        const int size = ReadIntValue(Value, Font.pointSize());
        if (size > 0)
            Font.setPointSize(size);
    } else if (Key == QStringLiteral("Font.Name")) {
        Font.setFamily(Value);
    } else {
        for (const FontStyleKey& s : FontStyleKeys)
            if (Key == QLatin1String(s.Key)) {
                if (YesNoToBool(Value, false))
                    (Font.*s.Set)(true);
                // The key counts as taken even when the value was not "Да", so the caller does not
                // treat it as unknown.
                return true;
            }
        return false;
    }
    return true;
}

void WriteFontProperties(TTemplLineWriter& F, const QFont& Font, qint32 Colour)
{
    F.WriteValue(QStringLiteral("Font.Color"), ColorValueText(Colour));
    F.WriteValue(QStringLiteral("Font.Size"), Font.pointSize());
    F.WriteValue(QStringLiteral("Font.Name"), Font.family());
    for (const FontStyleKey& s : FontStyleKeys)
        F.WriteValue(QLatin1String(s.Key), BoolToYesNo((Font.*s.Get)()));
}
