/*
 * Converts drawing styles and label properties to comma-separated texts and back. A style is a row
 * of 43 numbered values in four groups, and writer and reader share these numbers, so a text
 * written for one part has to be read back with the same part. Writing refuses a name that
 * contains a comma by returning false with LastMessage set, whereas reading throws MapEngineError
 * on a value that does not convert, the line and region patterns excepted. Both readers fill a
 * copy of a base object and assign the result last, so a throw leaves the caller's output as it
 * was.
 */
#include "core/settings/StyleText.h"

#include "core/settings/MapGlobal.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "engine/MapEngineError.h"

#include <QList>

#include <cmath>

using engine::MapEngineError;
using engine::Style;

namespace {

// Value numbers (from 1) of the first and last value of each group in a whole style text.
struct GroupRange {
    int first;
    int last;
};
// The four ranges follow each other without a gap (19 + 4 + 8 + 12 = 43 values). A whole text can
// therefore be read as the single range from kSymbol.first to kText.last; a gap or overlap here
// would shift the meaning of texts already stored.
constexpr GroupRange kSymbol{1, 19};
constexpr GroupRange kLine{20, 23};
constexpr GroupRange kRegion{24, 31};
constexpr GroupRange kText{32, 43};

// Part 0 is the region, 1 the line and 3 the text; 2 and any other number fall to the symbol. That
// includes -1, the number for a whole style, so callers have to handle -1 before they call this.
GroupRange rangeOfPart(int part)
{
    switch (part) {
    case 1:
        return kLine;
    case 0:
        return kRegion;
    case 3:
        return kText;
    default:
        return kSymbol;
    }
}

// True is written as 1 here but as -1 in the label text; TryTextToBool reads any non-zero integer
// as true, so both forms come back alike.
QString boolText(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

QString num(qint64 v)
{
    return QString::number(v);
}

// The text of value n (1..43) of a style.
QString valueText(const Style& s, int n)
{
    // The case numbers are the text format itself: each must name the same member as the case in
    // applyValue. A value inserted in the middle would renumber those after it and make stored
    // texts read wrongly.
    switch (n) {
    case 1:
        return num(s.SymbolType());
    case 2:
        return num(s.SymbolCharacter());
    case 3:
        return s.SymbolFontName();
    case 4:
        return num(s.SymbolFontSize());
    case 5:
        return num(s.SymbolFontColor());
    case 6:
        return num(s.SymbolFontRotation());
    case 7:
        return boolText(s.SymbolFontHalo());
    case 8:
        return boolText(s.SymbolFontOpaque());
    case 9:
        return num(s.SymbolFontBackColor());
    case 10:
        return boolText(s.SymbolFontBold());
    case 11:
        return boolText(s.SymbolFontItalic());
    case 12:
        return boolText(s.SymbolFontShadow());
    case 13:
        return s.SymbolBitmapName();
    case 14:
        return num(s.SymbolBitmapSize());
    case 15:
        return num(s.SymbolBitmapColor());
    case 16:
        return boolText(s.SymbolBitmapTransparent());
    case 17:
        return boolText(s.SymbolBitmapOverrideColor());
    case 18:
        return num(s.SymbolVectorSize());
    case 19:
        return num(s.SymbolVectorColor());
    case 20:
        return num(s.LineStyle());
    case 21:
        return num(s.LineColor());
    case 22:
        return num(s.LineWidth());
    case 23:
        return num(s.LineWidthUnit());
    case 24:
        return num(s.RegionPattern());
    case 25:
        return num(s.RegionColor());
    case 26:
        return num(s.RegionBackColor());
    case 27:
        return boolText(s.RegionTransparent());
    case 28:
        return num(s.RegionBorderStyle());
    case 29:
        return num(s.RegionBorderColor());
    case 30:
        return num(s.RegionBorderWidth());
    case 31:
        return num(s.RegionBorderWidthUnit());
    case 32:
        return s.TextFontName();
    case 33:
        return num(s.TextFontSize());
    case 34:
        return num(s.TextFontColor());
    case 35:
        return boolText(s.TextFontHalo());
    case 36:
        return boolText(s.TextFontOpaque());
    case 37:
        return num(s.TextFontBackColor());
    case 38:
        return boolText(s.TextFontBold());
    case 39:
        return boolText(s.TextFontItalic());
    case 40:
        return boolText(s.TextFontUnderline());
    case 41:
        return boolText(s.TextFontAllCaps());
    case 42:
        return boolText(s.TextFontShadow());
    case 43:
        return boolText(s.TextFontDblSpace());
    default:
        return QString();
    }
}

// Text and description go in through one two-argument arg call, which replaces both places in a
// single pass. With separate calls, a value that itself contains "%3" would have the description
// inserted into it.
[[noreturn]] void badValue(int n, const QString& v, const QString& what)
{
    throw MapEngineError(
        QStringLiteral("Значение %1 текста стиля \"%2\" не является %3.").arg(n).arg(v, what));
}

// Text such as "12a" or an empty piece between two commas ends in badValue, which does not return,
// so the result is handed back only after a successful conversion.
int intValue(int n, const QString& v)
{
    int r = 0;
    if (!TryTextToInt(v, r))
        badValue(n, v, QStringLiteral("целым числом"));
    return r;
}

bool boolValue(int n, const QString& v)
{
    bool r = false;
    if (!TryTextToBool(v, r))
        badValue(n, v, QStringLiteral("логическим значением"));
    return r;
}

// Applies value n (1..43) to a style. The two patterns ignore a value that does not convert or that
// the engine refuses; every other bad value throws.
void applyValue(Style& s, int n, const QString& v)
{
    switch (n) {
    case 1:
        s.SetSymbolType(intValue(n, v));
        break;
    case 2:
        s.SetSymbolCharacter(intValue(n, v));
        break;
    case 3:
        s.SetSymbolFontName(v);
        break;
    case 4:
        s.SetSymbolFontSize(intValue(n, v));
        break;
    case 5:
        s.SetSymbolFontColor(intValue(n, v));
        break;
    case 6:
        s.SetSymbolFontRotation(intValue(n, v));
        break;
    case 7:
        s.SetSymbolFontHalo(boolValue(n, v));
        break;
    case 8:
        s.SetSymbolFontOpaque(boolValue(n, v));
        break;
    case 9:
        s.SetSymbolFontBackColor(intValue(n, v));
        break;
    case 10:
        s.SetSymbolFontBold(boolValue(n, v));
        break;
    case 11:
        s.SetSymbolFontItalic(boolValue(n, v));
        break;
    case 12:
        s.SetSymbolFontShadow(boolValue(n, v));
        break;
    case 13:
        s.SetSymbolBitmapName(v);
        break;
    case 14:
        s.SetSymbolBitmapSize(intValue(n, v));
        break;
    case 15:
        s.SetSymbolBitmapColor(intValue(n, v));
        break;
    case 16:
        s.SetSymbolBitmapTransparent(boolValue(n, v));
        break;
    case 17:
        s.SetSymbolBitmapOverrideColor(boolValue(n, v));
        break;
    case 18:
        s.SetSymbolVectorSize(intValue(n, v));
        break;
    case 19:
        s.SetSymbolVectorColor(intValue(n, v));
        break;
    case 20: {
        int p = 0;
        if (TryTextToInt(v, p) && Style::IsValidLinePattern(p))
            s.SetLineStyle(p);
        break;
    }
    case 21:
        s.SetLineColor(intValue(n, v));
        break;
    case 22:
        s.SetLineWidth(intValue(n, v));
        break;
    case 23:
        s.SetLineWidthUnit(intValue(n, v));
        break;
    case 24: {
        int p = 0;
        if (TryTextToInt(v, p) && Style::IsValidRegionPattern(p))
            s.SetRegionPattern(p);
        break;
    }
    case 25:
        s.SetRegionColor(intValue(n, v));
        break;
    case 26:
        s.SetRegionBackColor(intValue(n, v));
        break;
    case 27:
        s.SetRegionTransparent(boolValue(n, v));
        break;
    case 28:
        s.SetRegionBorderStyle(intValue(n, v));
        break;
    case 29:
        s.SetRegionBorderColor(intValue(n, v));
        break;
    case 30:
        s.SetRegionBorderWidth(intValue(n, v));
        break;
    case 31:
        s.SetRegionBorderWidthUnit(intValue(n, v));
        break;
    case 32:
        s.SetTextFontName(v);
        // The font's style is cleared with the font: the text carries no strike-out.
        s.SetTextFontStrikeOut(false);
        break;
    case 33:
        s.SetTextFontSize(intValue(n, v));
        break;
    case 34:
        s.SetTextFontColor(intValue(n, v));
        break;
    case 35:
        s.SetTextFontHalo(boolValue(n, v));
        break;
    case 36:
        s.SetTextFontOpaque(boolValue(n, v));
        break;
    case 37:
        s.SetTextFontBackColor(intValue(n, v));
        break;
    case 38:
        s.SetTextFontBold(boolValue(n, v));
        break;
    case 39:
        s.SetTextFontItalic(boolValue(n, v));
        break;
    case 40:
        s.SetTextFontUnderline(boolValue(n, v));
        break;
    case 41:
        s.SetTextFontAllCaps(boolValue(n, v));
        break;
    case 42:
        s.SetTextFontShadow(boolValue(n, v));
        break;
    case 43:
        s.SetTextFontDblSpace(boolValue(n, v));
        break;
    default:
        break;
    }
}

// The value numbers of a range in the order they are applied: a width unit before its width, so
// that the width is taken in the new unit.
QList<int> applyOrder(GroupRange r)
{
    QList<int> order;
    for (int n = r.first; n <= r.last; ++n)
        order.append(n);
    // Exchanges two neighbouring entries if the range holds both. The line range becomes 20, 21,
    // 23, 22 and the region range ends in 29, 31, 30; for the symbol and text ranges indexOf gives
    // -1 and the order stays ascending.
    const auto swapPair = [&order](int width, int unit) {
        const qsizetype a = order.indexOf(width);
        const qsizetype b = order.indexOf(unit);
        if (a >= 0 && b >= 0)
            order.swapItemsAt(a, b);
    };
    swapPair(22, 23);
    swapPair(30, 31);
    return order;
}

QString commaRefusal(const QString& what, const QString& name)
{
    return QStringLiteral("%1 \"%2\" содержит запятую и не может быть записано в текст стиля.")
        .arg(what, name);
}

// These two texts mean "keep the base". The comparison is exact, without trimming: a single blank
// is not a keep text and would be split and converted as a value.
bool isKeepText(const QString& Text)
{
    return Text.isEmpty() || Text == QLatin1String("-");
}

// Applies the values of a text (split at ",") to the members of a range, value k of the text to
// member first + k - 1; values beyond the end of the text leave their members as they are.
void applyRange(const QString& Text, GroupRange range, Style& s)
{
    // "1,2," splits into "1", "2" and an empty piece, and only that last piece is dropped. Empty
    // pieces further in stay, because they hold the place of their value, for instance an empty
    // font name.
    QStringList values = Text.split(QLatin1Char(','));
    // Every value is followed by ",": the piece after the last one is no value.
    if (Text.endsWith(QLatin1Char(',')))
        values.removeLast();
    // The position in the text depends on the value number, not on the order of application. With
    // the line text "2,255,3,1," value 20 gets 2, 21 gets 255, then 23 gets 1 and last 22 gets 3.
    // If the text stops after three values, the width is taken in the unit the base style already
    // has.
    for (int n : applyOrder(range)) {
        const int index = n - range.first;
        if (index < values.size())
            applyValue(s, n, values.at(index));
    }
}

} // namespace

// Part -1 writes the whole style, any other number one group. Text is cleared first, so after a
// refusal it is empty and holds no half-written style.
bool StyleToText(const Style& S, int Part, QString& Text)
{
    Text.clear();
    const auto refuse = [](const QString& reason) {
        LastMessage = reason;
        return false;
    };
    // The test goes through rangeOfPart so that each part number that is written as a symbol also
    // has its names checked. A name like "A,B" would be read back as two values and move all later
    // ones by one place.
    const bool symbol = Part == -1 || rangeOfPart(Part).first == kSymbol.first;
    const bool text = Part == -1 || Part == 3;
    if (symbol && S.SymbolFontName().contains(QLatin1Char(',')))
        return refuse(commaRefusal(QStringLiteral("Имя шрифта символа"), S.SymbolFontName()));
    if (symbol && S.SymbolBitmapName().contains(QLatin1Char(',')))
        return refuse(commaRefusal(QStringLiteral("Имя значка"), S.SymbolBitmapName()));
    if (text && S.TextFontName().contains(QLatin1Char(',')))
        return refuse(commaRefusal(QStringLiteral("Имя шрифта текста"), S.TextFontName()));

    // The groups must stand in ascending value order, since a whole text is read back as one run
    // from 1 to 43.
    const QList<GroupRange> ranges =
        Part == -1 ? QList<GroupRange>{kSymbol, kLine, kRegion, kText} : QList<GroupRange>{rangeOfPart(Part)};
    QString out;
    out.reserve(256);
    // The comma follows the last value too, so a whole style has 43 commas; applyRange relies on
    // this when it drops the piece after the final one.
    for (const GroupRange& r : ranges)
        for (int n = r.first; n <= r.last; ++n)
            out += valueText(S, n) + QLatin1Char(',');
    Text = out;
    return true;
}

// A null style is no failure: it gives an empty text and true, and reading that text later yields
// the base style unchanged.
bool StyleToText(const Style* S, int Part, QString& Text)
{
    if (!S) {
        Text.clear();
        return true;
    }
    return StyleToText(*S, Part, Text);
}

// A null BaseStyle means CurrentStyle. The work is done on a local copy, so Result may be the same
// object as the base.
void TextToStylePart(const QString& Text, int Part, const Style* BaseStyle, Style& Result)
{
    Style s = BaseStyle ? *BaseStyle : CurrentStyle;
    if (!isKeepText(Text)) {
        // A part's text begins with the first value of its own group. A whole text passed with
        // Part 1 would have its first four values, which belong to the symbol, taken as line
        // values.
        if (Part == -1)
            applyRange(Text, GroupRange{kSymbol.first, kText.last}, s);
        else
            applyRange(Text, rangeOfPart(Part), s);
    }
    Result = s;
}

void TextToStyle(const QString& Text, const Style* BaseStyle, Style& Result)
{
    TextToStylePart(Text, -1, BaseStyle, Result);
}

Style TextToStyle(const QString& Text, const Style& BaseStyle)
{
    Style s;
    TextToStylePart(Text, -1, &BaseStyle, s);
    return s;
}

// Takes only parts 0 to 3; unlike in the text functions, -1 does not mean the whole style here,
// and Dest is left alone.
void CopyStylePart(const Style& Source, Style& Dest, int Part)
{
    if (Part < 0 || Part > 3)
        return;
    // Read before the copy, because the angle belongs to the destination object: it is put back
    // after the text group is copied, so taking over a font does not turn a label.
    const qint16 rotation = Dest.TextRotation();
    Dest.CopyGroup(Source, Part);
    if (Part == 3)
        Dest.SetTextRotation(rotation);
}

// Writes 15 values with commas only between them, without the closing comma of a style text. The
// data field is the one free text among them, hence the only one tested for a comma.
bool LabelPropertiesToText(const engine::LabelProperties& P, QString& Text)
{
    Text.clear();
    if (P.DataField().contains(QLatin1Char(','))) {
        LastMessage = QStringLiteral("Имя поля подписи \"%1\" содержит запятую и не может быть записано в "
                                     "текст свойств подписи.")
                          .arg(P.DataField());
        return false;
    }
    const auto b = [](bool v) { return v ? QStringLiteral("-1") : QStringLiteral("0"); };
    // The decimal mark has to be a point: a decimal comma would split the number into two values,
    // and TryTextToFloat does not accept one.
    const auto real = [](double v) { return FormatFloatMask(QStringLiteral("0.#######"), v); };
    // The order is the format: the nth entry must match case n in TextToLabelProperties.
    const QStringList values{b(P.Visible()),
                             b(P.LabelZoom()),
                             real(P.LabelZoomMin()),
                             real(P.LabelZoomMax()),
                             QString::number(P.LineType()),
                             QString::number(P.Offset()),
                             b(P.Parallel()),
                             b(P.Duplicate()),
                             b(P.Overlap()),
                             QString::number(P.LabelMax()),
                             P.DataField(),
                             QString::number(P.Position()),
                             b(P.ExtraFlag()),
                             b(P.LabelPartialObjects()),
                             QString::number(P.ExtraMode())};
    Text = values.join(QLatin1Char(','));
    return true;
}

// Values the text does not reach keep those of Defaults. A closing comma is not dropped here as it
// is for styles: "1,0,5," has an empty fourth piece, which throws because value 4 must be a
// number.
void TextToLabelProperties(const QString& Text, const engine::LabelProperties& Defaults,
                           engine::LabelProperties& Props)
{
    engine::LabelProperties p = Defaults;
    if (!isKeepText(Text)) {
        const QStringList v = Text.split(QLatin1Char(','));
        const auto bad = [](int n, const QString& s, const QString& what) {
            throw MapEngineError(QStringLiteral("Значение %1 текста свойств подписи \"%2\" не является %3.")
                                     .arg(n)
                                     .arg(s, what));
        };
        // The three converters count from 1, like the cases below, and index the list without a
        // check of their own; the loop bounds keep n within it. Since bad throws, the return is
        // reached only with a converted value.
        const auto b = [&](int n) {
            bool r = false;
            if (!TryTextToBool(v.at(n - 1), r))
                bad(n, v.at(n - 1), QStringLiteral("логическим значением"));
            return r;
        };
        const auto i = [&](int n) {
            int r = 0;
            if (!TryTextToInt(v.at(n - 1), r))
                bad(n, v.at(n - 1), QStringLiteral("целым числом"));
            return r;
        };
        const auto f = [&](int n) {
            double r = 0;
            if (!TryTextToFloat(v.at(n - 1), r))
                bad(n, v.at(n - 1), QStringLiteral("числом"));
            return r;
        };
        const int count = static_cast<int>(v.size());
        // Bounded on both sides: a short text ends the loop early, and pieces beyond
        // LabelTextValueCount are ignored.
        for (int n = 1; n <= LabelTextValueCount && n <= count; ++n) {
            switch (n) {
            case 1:
                p.SetVisible(b(n));
                break;
            case 2:
                p.SetLabelZoom(b(n));
                break;
            case 3:
                p.SetLabelZoomMin(f(n));
                break;
            case 4:
                p.SetLabelZoomMax(f(n));
                break;
            case 5:
                p.SetLineType(i(n));
                break;
            case 6:
                p.SetOffset(i(n));
                break;
            case 7:
                p.SetParallel(b(n));
                break;
            case 8:
                p.SetDuplicate(b(n));
                break;
            case 9:
                p.SetOverlap(b(n));
                break;
            case 10:
                p.SetLabelMax(i(n));
                break;
            case 11:
                p.SetDataField(v.at(n - 1));
                break;
            case 12:
                p.SetPosition(i(n));
                break;
            case 13:
                p.SetExtraFlag(b(n));
                break;
            case 14:
                p.SetLabelPartialObjects(b(n));
                break;
            case 15:
                p.SetExtraMode(i(n));
                break;
            default:
                break;
            }
        }
    }
    Props = p;
}

// Gives the size in whole points. QFont reports -1 for both point sizes when the font was set in
// pixels, so such a font reaches the last line, where 16 pixels become 16 * 72 / 96 = 12 points.
int GetOleFontSize(const QFont& Font)
{
    if (Font.pointSize() > 0)
        return Font.pointSize();
    if (Font.pointSizeF() > 0)
        return static_cast<int>(std::lround(Font.pointSizeF()));
    // A size in pixels: points at the 96 dpi of the map engine's paper.
    return static_cast<int>(std::lround(Font.pixelSize() * 72.0 / 96.0));
}

// Zero or a negative size leaves the font as it is, because QFont accepts only point sizes above
// zero. A valid size also replaces a size given in pixels.
void SetOleFontSize(QFont& Font, int Size)
{
    if (Size > 0)
        Font.setPointSize(Size);
}

// Accepts "true" and "false" in any case, or a decimal integer, where everything but 0 is true;
// blanks around it are ignored. Other words and empty text return false and leave Value untouched.
bool TryTextToBool(const QString& S, bool& Value)
{
    const QString t = S.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        Value = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        Value = false;
        return true;
    }
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    Value = n != 0;
    return true;
}

// Returns false for empty text, for a fraction such as "1.5" and for a number outside the range of
// int, and then leaves Value alone. The base is fixed at 10: "010" is ten and "0x10" is refused.
bool TryTextToInt(const QString& S, int& Value)
{
    bool ok = false;
    const int n = S.trimmed().toInt(&ok, 10);
    if (!ok)
        return false;
    Value = n;
    return true;
}

bool TryTextToFloat(const QString& S, double& Value)
{
    const QString t = S.trimmed();
    // Only digits, one point, a sign and an exponent: QString::toDouble would also take "inf" and "nan".
    for (QChar c : t)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    Value = d;
    return true;
}
