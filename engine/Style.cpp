/*
 * Keeps the drawing style of map objects as a copy-on-write value and turns it into OGR style
 * strings and back. The setters here check their input before they ask mut() for a writable block,
 * while getters read the style's own block or the common defaults. For writing, styleString picks
 * the pen, brush, symbol or label builders by feature type. For reading, parseStyleString cuts the
 * text into Tool records, and FromOgrStyleString lays the parameters it recognises over a base
 * style, storing into the members directly and not through the setters. The caption and placement
 * of a label are read separately, into the geometry.
 */
#include "engine/Style.h"

#include "engine/MapEngineError.h"

#include <QList>
#include <QPair>
#include <cmath>
#include <limits>

namespace engine {

// Alpha is dropped, so a colour that goes through qint32 and back comes out opaque. Red 255, green
// 128, blue 0 gives 128 * 256 + 255 = 33023.
qint32 ColorFromQColor(const QColor& c)
{
    return ColorFromRgb(c.red(), c.green(), c.blue());
}

QColor ColorToQColor(qint32 c)
{
    // The masks after the shifts keep each channel in 0..255 even when the high byte of c is set
    // or c is negative.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

namespace {

// Both bounds are inclusive. The message puts `what` after the word for "value", so callers pass a
// phrase in the genitive case.
void checkRange(int v, int lo, int hi, const QString& what)
{
    if (v < lo || v > hi)
        throw MapEngineError(QStringLiteral("Недопустимое значение %1 стиля: %2").arg(what).arg(v));
}

// Checks before narrowing, so an out-of-range number throws and does not wrap into another
// valid-looking value.
qint16 int16Value(int v, const QString& what)
{
    checkRange(v, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), what);
    return static_cast<qint16>(v);
}

// "#rrggbb" from a colour with red in the low byte.
QString hexColor(qint32 c)
{
    // Each channel is padded to two hex digits, because parseColor accepts only fixed lengths. The
    // colour 255 (pure red) gives "#ff0000".
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// "#rrggbb" or "#rrggbbaa" to a colour; false when malformed.
bool parseColor(const QString& text, qint32& out)
{
    // `out` is written only on success, so callers can keep the old colour when the text is
    // missing or malformed.
    QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('#')) || (t.size() != 7 && t.size() != 9))
        return false;
    bool ok = false;
    // Takes the six digits after '#', so the alpha pair of the nine-character form is ignored. The
    // text has red first while the stored value has red in the low byte, hence the reordering
    // through ColorFromRgb.
    const uint v = t.mid(1, 6).toUInt(&ok, 16);
    if (!ok)
        return false;
    out = ColorFromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

// Wraps a string for a style parameter in the form parseStyleString undoes: there a backslash
// makes the next character literal.
QString quoted(const QString& s)
{
    QString e = s;
    // Backslashes must be doubled before quotes are escaped; in the other order the backslashes
    // added for the quotes would be doubled too, and the quote would end the value early.
    e.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    e.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + e + QLatin1Char('"');
}

// One tool of an OGR style string: its name and its parameters in order.
struct Tool {
    QString Name;
    // Kept as a list, so repeated keys stay in it; lookups return the first one. Keys are stored
    // in lower case by parseStyleString, so lookups must use lower case.
    QList<QPair<QString, QString>> Params;
    // An absent key and a key with an empty value both give an empty string; has() tells them
    // apart.
    QString value(const QString& key) const
    {
        for (const auto& p : Params)
            if (p.first == key)
                return p.second;
        return {};
    }
    bool has(const QString& key) const
    {
        for (const auto& p : Params)
            if (p.first == key)
                return true;
        return false;
    }
};

// Splits "PEN(w:1px,c:#ff0000,id:\"a,b\");BRUSH(...)" into tools; quoted values may hold ',', ';'
// and escaped quotes. Malformed pieces are skipped.
QList<Tool> parseStyleString(const QString& text)
{
    QList<Tool> tools;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        // Also steps over the ';' at which a piece without parentheses stopped, which is what lets
        // the outer loop move on after the `continue` below.
        while (i < n && (text[i] == QLatin1Char(';') || text[i].isSpace()))
            ++i;
        int nameStart = i;
        while (i < n && text[i] != QLatin1Char('(') && text[i] != QLatin1Char(';'))
            ++i;
        // No '(' before the next ';' or the end of the text: the piece is not a tool and is
        // dropped. "abc;PEN(w:1px)" yields only the PEN.
        if (i >= n || text[i] != QLatin1Char('(')) {
            continue;
        }
        Tool tool;
        // Names go to upper case and keys to lower case, so the readers can compare them exactly
        // whatever the case in the text.
        tool.Name = text.mid(nameStart, i - nameStart).trimmed().toUpper();
        ++i; // '('
        bool closed = false;
        // Each pass reads one "key:value" and then consumes the ',' or ')' behind it, so the
        // position always advances. When the text ends before ')', the loop ends too and the tool
        // keeps the parameters read so far.
        while (i < n && !closed) {
            while (i < n && text[i].isSpace())
                ++i;
            int keyStart = i;
            while (i < n && text[i] != QLatin1Char(':') && text[i] != QLatin1Char(',') &&
                   text[i] != QLatin1Char(')'))
                ++i;
            QString key = text.mid(keyStart, i - keyStart).trimmed().toLower();
            QString value;
            // A parameter without ':' is kept with an empty value, so has() still reports it.
            if (i < n && text[i] == QLatin1Char(':')) {
                ++i;
                while (i < n && text[i].isSpace())
                    ++i;
                if (i < n && text[i] == QLatin1Char('"')) {
                    ++i;
                    while (i < n && text[i] != QLatin1Char('"')) {
                        // Skips the backslash and takes the next character literally, so an
                        // escaped quote does not end the value. A backslash that is the very last
                        // character of the text is kept as it is.
                        if (text[i] == QLatin1Char('\\') && i + 1 < n)
                            ++i;
                        value += text[i];
                        ++i;
                    }
                    if (i < n)
                        ++i; // closing quote
                    // Anything between the closing quote and the next ',' or ')' is ignored.
                    while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char(')'))
                        ++i;
                } else {
                    int vs = i;
                    while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char(')'))
                        ++i;
                    value = text.mid(vs, i - vs).trimmed();
                }
            }
            // Empty keys, as in "PEN(,w:1px)" or "PEN()", add no parameter.
            if (!key.isEmpty())
                tool.Params.append({key, value});
            if (i < n && text[i] == QLatin1Char(','))
                ++i;
            else if (i < n && text[i] == QLatin1Char(')')) {
                ++i;
                closed = true;
            }
        }
        if (!tool.Name.isEmpty())
            tools.append(tool);
    }
    return tools;
}

// Number and unit of "2.5pt", "3px", "1.2g", "12".
bool parseMeasure(const QString& text, double& value, QString& unit)
{
    // Walks back over trailing letters to split number from unit: "2.5pt" stops at k = 3 and gives
    // 2.5 and "pt", while "12" gives an empty unit. Empty text or a word without digits fails the
    // conversion. Value and unit are overwritten even when the result is false, so use them only
    // after success.
    QString t = text.trimmed();
    int k = t.size();
    while (k > 0 && t[k - 1].isLetter())
        --k;
    unit = t.mid(k).toLower();
    bool ok = false;
    value = t.left(k).toDouble(&ok);
    return ok && std::isfinite(value);
}

// The number after a prefix inside a comma-separated id list ("mapinfo-pen-5,ogr-pen-3").
bool idNumber(const QString& ids, const QString& prefix, int& out)
{
    // The first id that has the prefix and a whole number behind it wins; one with another tail is
    // passed over and the search goes on. With the prefix "ogr-pen-" the list
    // "mapinfo-pen-5,ogr-pen-3" gives 3. `out` stays untouched when nothing matches.
    for (const QString& id : ids.split(QLatin1Char(','))) {
        QString t = id.trimmed();
        if (t.startsWith(prefix)) {
            bool ok = false;
            int v = t.mid(prefix.size()).toInt(&ok);
            if (ok) {
                out = v;
                return true;
            }
        }
    }
    return false;
}

// A flag is on when its key is present with anything but "0" or "false": "bo:1" and a bare "bo"
// are on, "bo:0" and a missing key are off.
bool flagValue(const Tool& t, const QString& key)
{
    QString v = t.value(key);
    return t.has(key) && v != QLatin1String("0") &&
           v.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// Text justification: where the text lies relative to its anchor (0 centre, 1 top-left ... 8
// bottom-right) <-> the horizontal alignment MapInfo keeps (OGR anchors 1 left, 2 centre, 3 right).
int ogrAnchorOfPosition(int position)
{
    switch (position) {
    case 1:
    case 4:
    case 6:
        return 3; // text to the left of the point: right-aligned
    case 3:
    case 5:
    case 8:
        return 1; // text to the right of the point: left-aligned
    default:
        return 2;
    }
}

int positionOfOgrAnchor(int anchor)
{
    // Anchors come in rows of three, left, centre, right, so the remainder gives the column and
    // the row is dropped: anchor 11 gives 10 % 3 = 1, centred. Only the horizontal side survives a
    // round trip: position 8 is written as anchor 1 and read back as 5.
    switch ((anchor - 1) % 3) {
    case 0:
        return 5;
    case 2:
        return 4;
    default:
        return 0;
    }
}

QString penTool(int pattern, qint32 color, int width, int unit)
{
    QString w;
    // Unit 1 counts tenths of a point, so a width of 25 is written as "2.5pt"; readPen multiplies
    // by ten again.
    if (unit == 1)
        w = QString::number(width / 10.0, 'g', 6) + QStringLiteral("pt");
    else
        w = QString::number(width) + QStringLiteral("px");
    // The id carries the MapInfo number, which is one above the pattern: solid pattern 1 becomes
    // "mapinfo-pen-2".
    return QStringLiteral("PEN(w:%1,c:%2,id:\"mapinfo-pen-%3\")")
        .arg(w, hexColor(color))
        .arg(Style::MapInfoPen(pattern));
}

} // namespace

// One constant block, built on first use, serves each style that holds no block of its own. It
// must stay equal to a fresh Shared, which it does because both take the initialisers in Members.
const Style::Members& Style::defaults()
{
    static const Members d;
    return d;
}

// Drawing threads read and copy the styles of one table at once: the count of a block's sharers
// is atomic (QSharedData), reading never writes, and a change first takes a block of its own
// unless no other copy shares it, so it never reaches a block that other copies read.
Style::Members& Style::mut()
{
    // A style without a block gets a new one filled with the same default values it showed before,
    // so the first change alters only the member being set. The returned reference belongs to this
    // style alone only until the style is copied; do not keep it across a copy.
    if (!d_)
        d_ = new Shared;
    else
        d_.detach();
    return *d_;
}

void Style::SetSymbolType(int v)
{
    // The check comes before mut(), here and in the setters below, so a rejected value leaves the
    // style unchanged and still sharing its block.
    checkRange(v, 0, 2, QStringLiteral("типа символа"));
    mut().symbolType_ = v;
}
void Style::SetSymbolCharacter(int v)
{
    mut().symbolCharacter_ = int16Value(v, QStringLiteral("номера символа"));
}
void Style::SetSymbolFontSize(int v)
{
    checkRange(v, 1, 999, QStringLiteral("размера шрифта символа"));
    mut().symbolFontSize_ = v;
}
QFont Style::SymbolFont() const
{
    // The size is valid for setPointSize, which needs a positive number: both the setter and the
    // string reader keep it within 1..999.
    const Members& s = data();
    QFont f(s.symbolFontName_);
    f.setPointSize(s.symbolFontSize_);
    f.setBold(s.symbolFontBold_);
    f.setItalic(s.symbolFontItalic_);
    return f;
}
void Style::SetSymbolFont(const QFont& f)
{
    // Qt reports -1 for both point sizes when a font was sized in pixels, so such a font fails the
    // range check in the next call. The size goes first so that a throw leaves name and flags
    // untouched.
    const int size = f.pointSize() > 0 ? f.pointSize() : static_cast<int>(std::lround(f.pointSizeF()));
    SetSymbolFontSize(size);
    mut().symbolFontName_ = f.family();
    mut().symbolFontBold_ = f.bold();
    mut().symbolFontItalic_ = f.italic();
}
void Style::SetSymbolFontRotation(int v)
{
    mut().symbolFontRotation_ = int16Value(v, QStringLiteral("поворота символа"));
}
void Style::SetSymbolBitmapSize(int v)
{
    checkRange(v, 0, std::numeric_limits<qint16>::max(), QStringLiteral("размера значка"));
    mut().symbolBitmapSize_ = v;
}
void Style::SetSymbolVectorSize(int v)
{
    checkRange(v, 0, std::numeric_limits<qint16>::max(), QStringLiteral("размера символа"));
    mut().symbolVectorSize_ = static_cast<qint16>(v);
}

void Style::SetLineStyle(int v)
{
    // Patterns run from 0 to MaxLinePattern without gaps, unlike region patterns.
    if (!IsValidLinePattern(v))
        throw MapEngineError(QStringLiteral("Неизвестный тип линии: %1").arg(v));
    mut().lineStyle_ = v;
}
void Style::SetLineWidth(int v)
{
    checkRange(v, 0, std::numeric_limits<qint16>::max(), QStringLiteral("толщины линии"));
    mut().lineWidth_ = static_cast<qint16>(v);
}
void Style::SetLineWidthUnit(int v)
{
    // Changes only how the stored width is read and converts nothing: a width of 25 is 2.5 points
    // under unit 1 and 25 pixels under unit 0.
    checkRange(v, 0, 1, QStringLiteral("единицы толщины линии"));
    mut().lineWidthUnit_ = v;
}

void Style::SetRegionPattern(int v)
{
    // Rejects the gap 9..11 as well as numbers outside 0..MaxRegionPattern. Pattern 1 is accepted
    // and kept, but is written as brush 1, which is read back as 0.
    if (!IsValidRegionPattern(v))
        throw MapEngineError(QStringLiteral("Неизвестный тип заливки: %1").arg(v));
    mut().regionPattern_ = v;
}
void Style::SetRegionBorderStyle(int v)
{
    if (!IsValidLinePattern(v))
        throw MapEngineError(QStringLiteral("Неизвестный тип линии границы: %1").arg(v));
    mut().regionBorderStyle_ = v;
}
void Style::SetRegionBorderWidth(int v)
{
    checkRange(v, 0, std::numeric_limits<qint16>::max(), QStringLiteral("толщины границы"));
    mut().regionBorderWidth_ = static_cast<qint16>(v);
}
void Style::SetRegionBorderWidthUnit(int v)
{
    checkRange(v, 0, 1, QStringLiteral("единицы толщины границы"));
    mut().regionBorderWidthUnit_ = v;
}

void Style::SetTextFontSize(int v)
{
    checkRange(v, 1, 999, QStringLiteral("размера шрифта"));
    mut().textFontSize_ = v;
}
QFont Style::TextFont() const
{
    const Members& s = data();
    QFont f(s.textFontName_);
    f.setPointSize(s.textFontSize_);
    f.setBold(s.textFontBold_);
    f.setItalic(s.textFontItalic_);
    f.setUnderline(s.textFontUnderline_);
    f.setStrikeOut(s.textFontStrikeOut_);
    return f;
}
void Style::SetTextFont(const QFont& f)
{
    // As in SetSymbolFont, the size is checked and stored first, so a font without a usable point
    // size throws before any other member changes.
    const int size = f.pointSize() > 0 ? f.pointSize() : static_cast<int>(std::lround(f.pointSizeF()));
    SetTextFontSize(size);
    mut().textFontName_ = f.family();
    mut().textFontBold_ = f.bold();
    mut().textFontItalic_ = f.italic();
    mut().textFontUnderline_ = f.underline();
    mut().textFontStrikeOut_ = f.strikeOut();
}
void Style::SetTextRotation(int v)
{
    mut().textRotation_ = int16Value(v, QStringLiteral("поворота текста"));
}

void Style::CopyGroup(const Style& source, int group)
{
    // The writable block is taken before the source is read, so when source is this same style
    // both references name one block and the copy changes nothing. An unknown group throws after
    // this point, with the values still as they were.
    Members& d = mut();
    const Members& s = source.data();
    // The members are listed by hand: a new member in Members must be added to its group here as
    // well, or CopyGroup will leave it behind.
    switch (group) {
    case 0:
        d.symbolType_ = s.symbolType_;
        d.symbolCharacter_ = s.symbolCharacter_;
        d.symbolFontName_ = s.symbolFontName_;
        d.symbolFontSize_ = s.symbolFontSize_;
        d.symbolFontBold_ = s.symbolFontBold_;
        d.symbolFontItalic_ = s.symbolFontItalic_;
        d.symbolFontColor_ = s.symbolFontColor_;
        d.symbolFontRotation_ = s.symbolFontRotation_;
        d.symbolFontHalo_ = s.symbolFontHalo_;
        d.symbolFontOpaque_ = s.symbolFontOpaque_;
        d.symbolFontBackColor_ = s.symbolFontBackColor_;
        d.symbolFontShadow_ = s.symbolFontShadow_;
        d.symbolBitmapName_ = s.symbolBitmapName_;
        d.symbolBitmapSize_ = s.symbolBitmapSize_;
        d.symbolBitmapColor_ = s.symbolBitmapColor_;
        d.symbolBitmapTransparent_ = s.symbolBitmapTransparent_;
        d.symbolBitmapOverrideColor_ = s.symbolBitmapOverrideColor_;
        d.symbolVectorSize_ = s.symbolVectorSize_;
        d.symbolVectorColor_ = s.symbolVectorColor_;
        break;
    case 1:
        d.lineStyle_ = s.lineStyle_;
        d.lineColor_ = s.lineColor_;
        d.lineWidth_ = s.lineWidth_;
        d.lineWidthUnit_ = s.lineWidthUnit_;
        d.lineInterleaved_ = s.lineInterleaved_;
        break;
    case 2:
        d.regionPattern_ = s.regionPattern_;
        d.regionColor_ = s.regionColor_;
        d.regionBackColor_ = s.regionBackColor_;
        d.regionTransparent_ = s.regionTransparent_;
        d.regionBorderStyle_ = s.regionBorderStyle_;
        d.regionBorderColor_ = s.regionBorderColor_;
        d.regionBorderWidth_ = s.regionBorderWidth_;
        d.regionBorderWidthUnit_ = s.regionBorderWidthUnit_;
        break;
    case 3:
        d.textFontName_ = s.textFontName_;
        d.textFontSize_ = s.textFontSize_;
        d.textFontBold_ = s.textFontBold_;
        d.textFontItalic_ = s.textFontItalic_;
        d.textFontUnderline_ = s.textFontUnderline_;
        d.textFontStrikeOut_ = s.textFontStrikeOut_;
        d.textFontColor_ = s.textFontColor_;
        d.textFontBackColor_ = s.textFontBackColor_;
        d.textFontOpaque_ = s.textFontOpaque_;
        d.textFontHalo_ = s.textFontHalo_;
        d.textFontShadow_ = s.textFontShadow_;
        d.textFontAllCaps_ = s.textFontAllCaps_;
        d.textFontDblSpace_ = s.textFontDblSpace_;
        break; // the rotation belongs to the object, not to the group
    default:
        throw MapEngineError(QStringLiteral("Неизвестная группа стиля: %1").arg(group));
    }
}

namespace {

QString symbolTool(const Style& s)
{
    // The type decides which members are written; those of the other two symbol types do not reach
    // the string.
    switch (s.SymbolType()) {
    case 0: {
        // Font symbols: glyph number and font; the outline colour marks halo (white) or box
        // (black) as MapInfo does.
        QString outline;
        if (s.SymbolFontOpaque())
            outline = QStringLiteral(",o:#000000");
        else if (s.SymbolFontHalo())
            outline = QStringLiteral(",o:#ffffff");
        // The character goes through quint16 so that a negative stored value is written as a
        // positive number: -1 becomes 65535, which the reader casts back to -1. Outline and font
        // name are filled in by one last arg call, so a '%' sequence in the font name is not taken
        // for a placeholder.
        return QStringLiteral("SYMBOL(a:%1,c:%2,s:%3pt,id:\"font-sym-%4,ogr-sym-9\"%5,f:%6)")
            .arg(s.SymbolFontRotation())
            .arg(hexColor(s.SymbolFontColor()))
            .arg(s.SymbolFontSize())
            .arg(static_cast<int>(static_cast<quint16>(s.SymbolCharacter())))
            .arg(outline, quoted(s.SymbolFontName()));
    }
    case 1: {
        // Bitmap symbols: MapInfo's custom symbol style bits are 1 "show background" and
        // 2 "apply colour".
        const int bits = (s.SymbolBitmapTransparent() ? 0 : 1) | (s.SymbolBitmapOverrideColor() ? 2 : 0);
        // The name sits inside a quoted, comma-separated id list. A quote would end the value and
        // a comma would cut the name on reading, so both are removed and such a name does not come
        // back unchanged.
        QString name = s.SymbolBitmapName();
        name.remove(QLatin1Char('"'));
        name.remove(QLatin1Char(','));
        return QStringLiteral("SYMBOL(a:0,c:%1,s:%2pt,id:\"mapinfo-custom-sym-%3-%4,ogr-sym-9\")")
            .arg(hexColor(s.SymbolBitmapColor()))
            .arg(s.SymbolBitmapSize())
            .arg(bits)
            .arg(name);
    }
    default:
        return QStringLiteral("SYMBOL(a:0,c:%1,s:%2pt,id:\"mapinfo-sym-%3\")")
            .arg(hexColor(s.SymbolVectorColor()))
            .arg(s.SymbolVectorSize())
            .arg(s.SymbolCharacter());
    }
}

QString brushTool(const Style& s)
{
    // Leaving out "bc" is how transparency is expressed: FromOgrStyleString reads a brush without
    // a back colour as transparent.
    QString bc;
    if (!s.RegionTransparent())
        bc = QStringLiteral(",bc:") + hexColor(s.RegionBackColor());
    return QStringLiteral("BRUSH(fc:%1%2,id:\"mapinfo-brush-%3\")")
        .arg(hexColor(s.RegionColor()), bc)
        .arg(Style::MapInfoBrush(s.RegionPattern()));
}

QString labelTool(const Style& s, const GeometryData* g)
{
    QStringList parts;
    // With a geometry the caption, height, angle and anchor come from the object; without one only
    // the style's whole-degree rotation is known. The 17 digits let a double be read back exactly,
    // and the unit "g" marks the height as ground units, which the style reader does not take for
    // a font size.
    if (g) {
        parts << QStringLiteral("t:") + quoted(g->Caption);
        parts << QStringLiteral("s:") + QString::number(g->TextHeight, 'g', 17) + QStringLiteral("g");
        parts << QStringLiteral("a:") + QString::number(g->TextAngle, 'g', 17);
        parts << QStringLiteral("p:%1").arg(ogrAnchorOfPosition(g->TextPosition));
    } else {
        parts << QStringLiteral("a:%1").arg(s.TextRotation());
    }
    parts << QStringLiteral("c:") + hexColor(s.TextFontColor());
    // Box and halo share the back colour; MapInfo keeps the colour with the box only.
    if (s.TextFontOpaque())
        parts << QStringLiteral("b:") + hexColor(s.TextFontBackColor());
    if (s.TextFontHalo())
        parts << QStringLiteral("o:") + hexColor(s.TextFontBackColor());
    if (s.TextFontBold())
        parts << QStringLiteral("bo:1");
    if (s.TextFontItalic())
        parts << QStringLiteral("it:1");
    if (s.TextFontUnderline())
        parts << QStringLiteral("un:1");
    if (s.TextFontStrikeOut())
        parts << QStringLiteral("st:1");
    if (s.TextFontShadow())
        parts << QStringLiteral("h:#808080");
    parts << QStringLiteral("f:") + quoted(s.TextFontName());
    // Joined as text and not through arg, so '%' in a caption or font name stays literal.
    return QStringLiteral("LABEL(") + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString styleString(const Style& s, FeatureType type, const GeometryData* g)
{
    // `g` may be null and is used only for texts. Both pens are built up front; the line pen is
    // used for polylines only, and the border accompanies the brush.
    const QString pen = penTool(s.LineStyle(), s.LineColor(), s.LineWidth(), s.LineWidthUnit());
    const QString border = penTool(s.RegionBorderStyle(), s.RegionBorderColor(), s.RegionBorderWidth(),
                                   s.RegionBorderWidthUnit());
    switch (type) {
    case FeatureType::Region:
        return brushTool(s) + QLatin1Char(';') + border;
    case FeatureType::Polyline:
        return pen;
    case FeatureType::Symbol:
    case FeatureType::MultiPoint:
        return symbolTool(s);
    case FeatureType::Text:
        return labelTool(s, g);
    default:
        // With no single kind to go by, the string carries brush, border and symbol, in that
        // order.
        return brushTool(s) + QLatin1Char(';') + border + QLatin1Char(';') + symbolTool(s);
    }
}

// Applies a PEN tool to a line pattern, colour, width and unit.
void readPen(const Tool& t, int& pattern, qint32& color, qint16& width, int& unit)
{
    // Changes only what the tool states in readable form, so the four outputs must already hold
    // the values to fall back on. A MapInfo id takes precedence: if its number gives an unknown
    // pattern, the old pattern stays and the OGR id is not consulted.
    int pen = 0;
    if (idNumber(t.value(QStringLiteral("id")), QStringLiteral("mapinfo-pen-"), pen)) {
        const int p = Style::LinePatternFromMapInfoPen(pen);
        if (Style::IsValidLinePattern(p))
            pattern = p;
    } else if (idNumber(t.value(QStringLiteral("id")), QStringLiteral("ogr-pen-"), pen)) {
        pattern = pen == 1 ? 0 : 1; // OGR's own ids: 1 none, anything else drawn solid
    }
    qint32 c = 0;
    if (parseColor(t.value(QStringLiteral("c")), c))
        color = c;
    double w = 0;
    QString u;
    if (t.has(QStringLiteral("w")) && parseMeasure(t.value(QStringLiteral("w")), w, u) && w >= 0) {
        if (u == QLatin1String("pt")) {
            unit = 1;
            // The clamp precedes the cast because converting a double beyond the qint16 range is
            // undefined. "2.5pt" gives unit 1 and width 25; "3px" or a plain "3" gives unit 0 and
            // width 3.
            width = static_cast<qint16>(std::min(32767.0, std::round(w * 10.0)));
        } else {
            unit = 0;
            width = static_cast<qint16>(std::min(32767.0, std::round(w)));
        }
    }
}

} // namespace

QString Style::ToOgrStyleString(FeatureType type) const
{
    return styleString(*this, type, nullptr);
}

QString Style::ToOgrStyleString(const GeometryData& g) const
{
    if (g.Type == FeatureType::Collection) {
        // A collection holds a region, a polyline and points at once: every tool, the line's own
        // pen after the border so that each finds its place on reading.
        return brushTool(*this) + QLatin1Char(';') +
               penTool(RegionBorderStyle(), RegionBorderColor(), RegionBorderWidth(),
                       RegionBorderWidthUnit()) +
               QLatin1Char(';') + symbolTool(*this);
    }
    return styleString(*this, g.Type, &g);
}

Style Style::FromOgrStyleString(const QString& text)
{
    // With an unknown type the tools themselves decide: a PEN next to a BRUSH sets the border, a
    // lone PEN the line.
    return FromOgrStyleString(text, Style(), FeatureType::Unknown);
}

Style Style::FromOgrStyleString(const QString& text, const Style& base, FeatureType type)
{
    Style out = base;
    const QList<Tool> tools = parseStyleString(text);
    // Text without a single tool returns the base as it is, still sharing its block.
    if (tools.isEmpty())
        return out;
    // The reference stays valid for writing through the whole loop because `out` is not copied
    // until it is returned.
    Members& s = out.mut();
    bool hasBrush = false;
    // Looked up ahead of the main loop because the meaning of a PEN depends on a BRUSH that may
    // come after it.
    for (const Tool& t : tools)
        if (t.Name == QLatin1String("BRUSH"))
            hasBrush = true;
    // A region's PEN is its border and a polyline's PEN its line, whatever else is present. For
    // other types a BRUSH turns the PEN into a border. A collection is the case where both can
    // hold: with a BRUSH, each PEN sets line and border alike, and the last one wins.
    const bool penIsBorder = type == FeatureType::Region || (type != FeatureType::Polyline && hasBrush);
    const bool penIsLine = type == FeatureType::Polyline || type == FeatureType::Collection || !penIsBorder;

    for (const Tool& t : tools) {
        if (t.Name == QLatin1String("PEN")) {
            if (penIsBorder)
                readPen(t, s.regionBorderStyle_, s.regionBorderColor_, s.regionBorderWidth_,
                        s.regionBorderWidthUnit_);
            if (penIsLine)
                readPen(t, s.lineStyle_, s.lineColor_, s.lineWidth_, s.lineWidthUnit_);
        } else if (t.Name == QLatin1String("BRUSH")) {
            int brush = 0;
            if (idNumber(t.value(QStringLiteral("id")), QStringLiteral("mapinfo-brush-"), brush)) {
                // Brush 1 becomes pattern 0, and a number without a pattern, such as 10, keeps the
                // base pattern.
                const int p = RegionPatternFromMapInfoBrush(brush);
                if (IsValidRegionPattern(p))
                    s.regionPattern_ = p;
            } else if (idNumber(t.value(QStringLiteral("id")), QStringLiteral("ogr-brush-"), brush)) {
                // OGR's own brush ids reduce to two cases: 1 is no fill, and the others become
                // solid, pattern 2.
                s.regionPattern_ = brush == 1 ? 0 : 2;
            }
            qint32 c = 0;
            if (parseColor(t.value(QStringLiteral("fc")), c))
                s.regionColor_ = c;
            // A missing or malformed back colour makes the region transparent, mirroring
            // brushTool; the back colour of the base is then kept.
            if (parseColor(t.value(QStringLiteral("bc")), c)) {
                s.regionBackColor_ = c;
                s.regionTransparent_ = false;
            } else {
                s.regionTransparent_ = true;
            }
        } else if (t.Name == QLatin1String("SYMBOL")) {
            const QString ids = t.value(QStringLiteral("id"));
            qint32 c = 0;
            const bool hasColor = parseColor(t.value(QStringLiteral("c")), c);
            double size = 0;
            QString unit;
            // The members are stored without their setters, so the 1..999 limit is applied here. A
            // size outside it, or none, keeps the base value; the unit is not examined.
            const bool hasSize =
                parseMeasure(t.value(QStringLiteral("s")), size, unit) && size >= 1 && size <= 999;
            double angle = 0;
            const bool hasAngle =
                parseMeasure(t.value(QStringLiteral("a")), angle, unit) && std::abs(angle) < 32768;
            int number = 0;
            if (idNumber(ids, QStringLiteral("font-sym-"), number)) {
                s.symbolType_ = 0;
                // Undoes the quint16 cast in symbolTool: 65535 becomes -1 again.
                s.symbolCharacter_ = static_cast<qint16>(number);
                if (t.has(QStringLiteral("f")))
                    s.symbolFontName_ = t.value(QStringLiteral("f"));
                if (hasColor)
                    s.symbolFontColor_ = c;
                if (hasSize)
                    s.symbolFontSize_ = static_cast<int>(std::lround(size));
                if (hasAngle)
                    s.symbolFontRotation_ = static_cast<qint16>(std::lround(angle));
                qint32 o = 0;
                // Both flags are cleared first because no outline means neither box nor halo,
                // whatever the base had. Black selects the box and other colours the halo; the
                // colour itself is not stored, so the base's back colour stays.
                s.symbolFontHalo_ = false;
                s.symbolFontOpaque_ = false;
                if (parseColor(t.value(QStringLiteral("o")), o)) {
                    if (o == 0)
                        s.symbolFontOpaque_ = true;
                    else
                        s.symbolFontHalo_ = true;
                }
            } else if (ids.contains(QLatin1String("mapinfo-custom-sym-"))) {
                // "mapinfo-custom-sym-<bits>-<file name>"
                const int at = ids.indexOf(QLatin1String("mapinfo-custom-sym-")) + 19;
                QString rest = ids.mid(at).section(QLatin1Char(','), 0, 0);
                // Only the first dash separates the bits, so file names may contain dashes:
                // "3-pin-64.bmp" gives bits 3 and the name "pin-64.bmp". With no number before a
                // dash the two flags keep their base values.
                const int dash = rest.indexOf(QLatin1Char('-'));
                bool ok = false;
                const int bits = dash > 0 ? rest.left(dash).toInt(&ok) : 0;
                s.symbolType_ = 1;
                if (ok) {
                    s.symbolBitmapTransparent_ = (bits & 1) == 0;
                    s.symbolBitmapOverrideColor_ = (bits & 2) != 0;
                }
                s.symbolBitmapName_ = dash >= 0 ? rest.mid(dash + 1) : rest;
                if (hasColor)
                    s.symbolBitmapColor_ = c;
                if (hasSize)
                    s.symbolBitmapSize_ = static_cast<int>(std::lround(size));
            } else if (idNumber(ids, QStringLiteral("mapinfo-sym-"), number)) {
                s.symbolType_ = 2;
                s.symbolCharacter_ = static_cast<qint16>(number);
                if (hasColor)
                    s.symbolVectorColor_ = c;
                if (hasSize)
                    s.symbolVectorSize_ = static_cast<qint16>(std::lround(size));
            } else {
                // No known id: colour and size still go to the vector members, while symbol type
                // and character stay as in the base.
                if (hasColor)
                    s.symbolVectorColor_ = c;
                if (hasSize)
                    s.symbolVectorSize_ = static_cast<qint16>(std::lround(size));
            }
        } else if (t.Name == QLatin1String("LABEL")) {
            if (t.has(QStringLiteral("f")))
                s.textFontName_ = t.value(QStringLiteral("f"));
            qint32 c = 0;
            if (parseColor(t.value(QStringLiteral("c")), c))
                s.textFontColor_ = c;
            s.textFontOpaque_ = false;
            s.textFontHalo_ = false;
            // The halo is read before the box because both write the one back colour: when a label
            // has both, the box colour remains.
            if (parseColor(t.value(QStringLiteral("o")), c)) {
                s.textFontHalo_ = true;
                s.textFontBackColor_ = c;
            }
            if (parseColor(t.value(QStringLiteral("b")), c)) {
                s.textFontOpaque_ = true;
                s.textFontBackColor_ = c;
            }
            // A LABEL states all of these flags, so one that is missing is switched off even if
            // the base had it on.
            s.textFontBold_ = flagValue(t, QStringLiteral("bo"));
            s.textFontItalic_ = flagValue(t, QStringLiteral("it"));
            s.textFontUnderline_ = flagValue(t, QStringLiteral("un"));
            s.textFontStrikeOut_ = flagValue(t, QStringLiteral("st"));
            s.textFontShadow_ = t.has(QStringLiteral("h"));
            double a = 0;
            QString unit;
            if (parseMeasure(t.value(QStringLiteral("a")), a, unit) && std::abs(a) < 32768)
                s.textRotation_ = static_cast<qint16>(std::lround(a));
            double size = 0;
            // Only a size in points is a font size: "s:12pt" sets 12, while "s:150g" is a map
            // height that TextFromOgrStyleString puts into the geometry.
            if (parseMeasure(t.value(QStringLiteral("s")), size, unit) && unit == QLatin1String("pt") &&
                size >= 1 && size <= 999)
                s.textFontSize_ = static_cast<int>(std::lround(size));
        }
    }
    return out;
}

bool Style::TextFromOgrStyleString(const QString& text, GeometryData& g)
{
    for (const Tool& t : parseStyleString(text)) {
        if (t.Name != QLatin1String("LABEL"))
            continue;
        // Each value is set only if it is present and readable, so the geometry must already hold
        // what should remain otherwise.
        if (t.has(QStringLiteral("t")))
            g.Caption = t.value(QStringLiteral("t"));
        double v = 0;
        QString unit;
        // Accepts the complement of what the style reader takes: ground units or a bare number,
        // above zero. A height in points is left alone.
        if (parseMeasure(t.value(QStringLiteral("s")), v, unit) && v > 0 &&
            (unit == QLatin1String("g") || unit.isEmpty()))
            g.TextHeight = v;
        if (parseMeasure(t.value(QStringLiteral("a")), v, unit))
            g.TextAngle = v;
        bool ok = false;
        const int anchor = t.value(QStringLiteral("p")).toInt(&ok);
        // OGR anchors run from 1 to 12; the check also keeps the remainder in positionOfOgrAnchor
        // from going negative.
        if (ok && anchor >= 1 && anchor <= 12)
            g.TextPosition = positionOfOgrAnchor(anchor);
        // Stops at the first LABEL and reports success even when none of its parameters could be
        // used.
        return true;
    }
    return false;
}

} // namespace engine
