#include "core/templates/TemplateColors.h"

#include <cstdint>

namespace {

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

bool readHex(QStringView Digits, qint32& Value)
{
    if (Digits.isEmpty() || Digits.size() > 8)
        return false;
    quint32 v = 0;
    for (QChar c : Digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return false;
        v = v << 4 | quint32(d);
    }
    Value = qint32(v);
    return true;
}

bool readDecimal(QStringView Text, qint32& Value)
{
    bool negative = false;
    if (!Text.isEmpty() && (Text.front() == u'-' || Text.front() == u'+')) {
        negative = Text.front() == u'-';
        Text = Text.mid(1);
    }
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
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    Value = qint32(v);
    return true;
}

} // namespace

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
    return QStringLiteral("$%1").arg(quint32(Colour), 8, 16, QLatin1Char('0')).toUpper();
}
