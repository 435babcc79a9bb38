/*
 * Converts colours between template text, 32-bit numbers and Qt colours. One table of names serves
 * both text directions: reading tries the names first and then the number forms, and writing looks
 * for a name before it falls back to hexadecimal. Drawing takes the number alone and splits it
 * three ways: no colour, a system colour looked up in the palette, or plain red, green and blue
 * bytes. Numbers travel as signed 32-bit values, so system colours are negative and are cast to
 * unsigned before their bytes are examined.
 */
#include "core/templates/TemplateColors.h"

#include <QGuiApplication>
#include <QPalette>

#include <cstdint>

namespace {

// Value is unsigned so that the system colours can be written as they look in hexadecimal; users
// cast it to qint32 to compare or return it.
struct NamedColour {
    const char* Name;
    quint32 Value;
};

// The sixteen basic colours, the four extra ones, the system colours (0xFF000000 + the system's
// colour index) and the two markers, in the order a name is chosen for a number.
constexpr NamedColour Colours[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},
    {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013},
    {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},
    {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clWindowText", 0xFF000008},
};

// Gives 0 to 15, or -1 for any other character, which readHex takes as a failure of the whole
// text.
int hexDigit(QChar C)
{
    const char16_t c = C.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Value is written only on success. Eight digits fill 32 bits exactly, so the shift below never
// pushes a digit out.
bool readHex(QStringView Digits, qint32& Value)
{
    if (Digits.isEmpty() || Digits.size() > 8)
        return false;
    quint32 v = 0;
    for (QChar c : Digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return false;
        // Each digit moves the earlier ones up four bits: "FF" goes 0, 15, 255.
        v = v << 4 | quint32(d);
    }
    // Keeps the bit pattern: "FF00000F" becomes a negative number that equals the table's
    // clBtnFace after the same cast.
    Value = qint32(v);
    return true;
}

// Takes one optional sign and then ASCII digits only; Value stays untouched on failure.
bool readDecimal(QStringView Text, qint32& Value)
{
    bool negative = false;
    if (!Text.isEmpty() && (Text.front() == u'-' || Text.front() == u'+')) {
        negative = Text.front() == u'-';
        Text = Text.mid(1);
    }
    // Ten digits are enough for any 32-bit number and cannot overflow the 64-bit sum. Leading
    // zeros count too, so eleven digits fail whatever their value.
    if (Text.isEmpty() || Text.size() > 10)
        return false;
    qint64 v = 0;
    for (QChar c : Text) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    if (negative)
        v = -v;
    // Checked after the sign is applied, since the range is not symmetric: -2147483648 passes and
    // 2147483648 does not.
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    Value = qint32(v);
    return true;
}

constexpr quint32 NoColour = 0x1FFFFFFF; // "clNone"

struct SystemColourRole {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// The palette role of each system colour index (0 scroll bar .. 30 menu bar).
SystemColourRole systemColourRole(int Index)
{
    constexpr QPalette::ColorGroup a = QPalette::Active;
    // Several indexes share a role because the palette has fewer roles than there are system
    // colours. The Active group is used except for 17 and 19, which take the Disabled group to
    // look greyed.
    switch (Index) {
    case 1:  // background (desktop)
    case 12: // application work space
    case 16: // button shadow
        return {a, QPalette::Dark};
    case 2:  // active caption
    case 13: // highlight
    case 27: // gradient active caption
    case 29: // menu highlight
        return {a, QPalette::Highlight};
    case 3:  // inactive caption
    case 28: // gradient inactive caption
        return {a, QPalette::Mid};
    case 4:  // menu
    case 30: // menu bar
        return {a, QPalette::Window};
    case 5: // window
        return {a, QPalette::Base};
    case 6:  // window frame
    case 21: // 3D dark shadow
        return {a, QPalette::Shadow};
    case 7: // menu text
        return {a, QPalette::WindowText};
    case 8: // window text
        return {a, QPalette::Text};
    case 9:  // caption text
    case 14: // highlight text
        return {a, QPalette::HighlightedText};
    case 17: // grey text
        return {QPalette::Disabled, QPalette::Text};
    case 18: // button text
        return {a, QPalette::ButtonText};
    case 19: // inactive caption text
        return {QPalette::Disabled, QPalette::WindowText};
    case 20: // button highlight
        return {a, QPalette::Light};
    case 22: // 3D light
        return {a, QPalette::Midlight};
    case 23: // tool tip text
        return {a, QPalette::ToolTipText};
    case 24: // tool tip background
        return {a, QPalette::ToolTipBase};
    case 26: // hot light
        return {a, QPalette::Link};
    // Reached by 0, 10, 11, 15, 25 and every index above 30, so a number from a file always gets
    // some colour.
    default: // scroll bar, borders, button face and indexes without a colour of their own
        return {a, QPalette::Button};
    }
}

} // namespace

QColor TemplateQColor(qint32 Colour)
{
    const quint32 c = quint32(Colour);
    // Must come before the byte split: the low three bytes of this number are all FF and would be
    // drawn as white.
    if (c == NoColour)
        return QColor();
    if ((c & 0xFF000000u) == 0xFF000000u) {
        const SystemColourRole role = systemColourRole(int(c & 0xFFu));
        // The application's palette is asked for only when a QGuiApplication exists; otherwise a
        // default-built palette stands in.
        const QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                     ? QGuiApplication::palette()
                                     : QPalette();
        return palette.color(role.Group, role.Role);
    }
    // Red comes from the lowest byte: clSkyBlue, 0xF0CAA6, gives red 166, green 202, blue 240. A
    // high byte other than 0xFF has no effect here.
    return QColor(int(c & 0xFFu), int(c >> 8 & 0xFFu), int(c >> 16 & 0xFFu));
}

// The prefix settles the form: once "$" or "0x" is seen, bad digits give Default and no other form
// is tried, so "$12G" is not read as a decimal.
qint32 ReadColorValue(const QString& Text, qint32 Default)
{
    const QStringView t = QStringView(Text).trimmed();
    for (const NamedColour& c : Colours)
        if (t.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
            return qint32(c.Value);
    qint32 value = 0;
    if (t.startsWith(u'$'))
        return readHex(t.mid(1), value) ? value : Default;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return readHex(t.mid(2), value) ? value : Default;
    return readDecimal(t, value) ? value : Default;
}

QString ColorValueText(qint32 Colour)
{
    for (const NamedColour& c : Colours)
        if (qint32(c.Value) == Colour)
            return QLatin1String(c.Name);
    // Cast to unsigned so that a negative number prints as its eight digits and not with a minus
    // sign: 254 gives "$000000FE". ReadColorValue reads the result back to the same number.
    return QStringLiteral("$%1").arg(quint32(Colour), 8, 16, QLatin1Char('0')).toUpper();
}
