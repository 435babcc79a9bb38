// The drawing style of a map object: one value type with the symbol, line, region and text
// groups, copied freely (getters of the engine hand out copies), convertible to and from the
// OGR style strings that GDAL's MapInfo driver reads and writes.
//
// Defaults of a new style (the engine's own choice):
//   symbol: vector symbol (type 2) 35 in black, 12 pt; symbol font "Arial" 12 pt, black;
//   line:   solid (pattern 1), black, width 1 pixel (unit 0);
//   region: no fill (pattern 0), white fill and back colour, opaque background;
//           solid black border 1 pixel wide;
//   text:   "Arial" 10 pt, black on white, no flags, rotation 0.
//
// Pattern numbers (how the program counts them; they travel in OGR strings as MapInfo numbers):
//   line and border pattern: 0 none, 1 solid, 2..117 the MapInfo pen patterns: pattern p is
//     MapInfo pen p + 1 ("mapinfo-pen-N" with N = p + 1), so that every value round-trips;
//   region pattern: 0 none, 1 also none (MapInfo's hollow brush), 2 solid, 3..8 and 12..71 the
//     MapInfo brush patterns with the same number ("mapinfo-brush-N"; 9..11 do not exist);
//     a stored hollow brush reads back 0;
//   symbol: vector (type 2) characters 31..LastVectorSymbol are MapInfo symbols ("mapinfo-sym-N");
//     font symbols (type 0) travel as "font-sym-N" with the font name, bitmap symbols (type 1) as
//     "custom-sym" with the bitmap file name.
// Through a .tab file (GDAL's "MapInfo File" driver) these members survive: line pattern, colour
// and width in pixels (MapInfo clamps to 1..7); region pattern, colours, transparency (a
// transparent brush keeps no back colour) and the border pen; vector symbols (character, colour,
// size); font symbols (character, font name, size, colour); bitmap symbols (file name, size,
// colour, transparency and colour override); text font name, colour, box or halo with the back
// colour (a halo's colour reads back white), bold, italic, underline and rotation. GDAL carries
// no style bits of font symbols (bold, italic, halo, box, shadow, rotation), widths in points, text
// shadow, strike-out, capitals and spacing, nor LineInterleaved: those keep their values in this
// type and in the program's own style texts only.
// The program's member numbers: symbol 37 SymbolType, 1 SymbolCharacter, 12 SymbolFont*, 15
// SymbolFontColor, 40 SymbolFontRotation, 19 SymbolFontHalo, 17 SymbolFontOpaque (box), 16
// SymbolFontBackColor (halo or box colour), 20 SymbolFontShadow, 36 SymbolBitmapName, 38
// SymbolBitmapSize, 35 SymbolBitmapColor, 33 SymbolBitmapTransparent, 34 SymbolBitmapOverrideColor,
// 54 SymbolVectorSize, 53 SymbolVectorColor; line 3 LineStyle, 2 LineColor, 4 LineWidth, 45
// LineWidthUnit, 44 LineInterleaved; region 6 RegionPattern, 5 RegionColor, 7 RegionBackColor, 43
// RegionTransparent, 8 RegionBorderStyle, 9 RegionBorderColor, 10 RegionBorderWidth, 46
// RegionBorderWidthUnit; text 11 TextFont*, 13 TextFontColor, 14 TextFontBackColor, 18
// TextFontOpaque, 21 TextFontHalo, 22 TextFontShadow, 23 TextFontAllCaps, 24 TextFontDblSpace,
// 48 TextRotation. Flags whose drawing is not settled yet are kept and travel unchanged.
// Width units: 0 pixels (1..7 in MapInfo files), 1 tenths of a point (MapInfo keeps point widths
// that way); set the unit before the width: the width is taken in the unit current when it is set.
#pragma once

#include "engine/geometry/GeometryData.h"

#include <QColor>
#include <QFont>
#include <QSharedData>
#include <QString>
#include <QtGlobal>

namespace engine {

// Colours are int32 with red in the low byte: b * 65536 + g * 256 + r.
qint32 ColorFromQColor(const QColor& c);
QColor ColorToQColor(qint32 c);
inline qint32 ColorFromRgb(int r, int g, int b)
{
    return (b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF);
}

class Style {
public:
    static constexpr int LastVectorSymbol = 67;
    static constexpr int FirstVectorSymbol = 31;
    static constexpr int MaxLinePattern = 117;
    static constexpr int MaxRegionPattern = 71;

    Style() = default;
    Style Clone() const { return *this; }

    // ---- symbol group ----
    int SymbolType() const { return data().symbolType_; } // 0 font, 1 bitmap, 2 vector
    void SetSymbolType(int v);                            // throws on other values
    qint16 SymbolCharacter() const { return data().symbolCharacter_; }
    void SetSymbolCharacter(int v); // throws outside 16-bit range
    QString SymbolFontName() const { return data().symbolFontName_; }
    void SetSymbolFontName(const QString& v) { mut().symbolFontName_ = v; }
    int SymbolFontSize() const { return data().symbolFontSize_; } // points
    void SetSymbolFontSize(int v);                                // throws outside 1..999
    bool SymbolFontBold() const { return data().symbolFontBold_; }
    void SetSymbolFontBold(bool v) { mut().symbolFontBold_ = v; }
    bool SymbolFontItalic() const { return data().symbolFontItalic_; }
    void SetSymbolFontItalic(bool v) { mut().symbolFontItalic_ = v; }
    QFont SymbolFont() const;
    void SetSymbolFont(const QFont& f); // name, size, bold, italic
    qint32 SymbolFontColor() const { return data().symbolFontColor_; }
    void SetSymbolFontColor(qint32 v) { mut().symbolFontColor_ = v; }
    qint16 SymbolFontRotation() const { return data().symbolFontRotation_; } // degrees CCW
    void SetSymbolFontRotation(int v);
    bool SymbolFontHalo() const { return data().symbolFontHalo_; }
    void SetSymbolFontHalo(bool v) { mut().symbolFontHalo_ = v; }
    bool SymbolFontOpaque() const { return data().symbolFontOpaque_; } // box
    void SetSymbolFontOpaque(bool v) { mut().symbolFontOpaque_ = v; }
    qint32 SymbolFontBackColor() const { return data().symbolFontBackColor_; } // halo or box colour
    void SetSymbolFontBackColor(qint32 v) { mut().symbolFontBackColor_ = v; }
    bool SymbolFontShadow() const { return data().symbolFontShadow_; }
    void SetSymbolFontShadow(bool v) { mut().symbolFontShadow_ = v; }
    QString SymbolBitmapName() const { return data().symbolBitmapName_; }
    void SetSymbolBitmapName(const QString& v) { mut().symbolBitmapName_ = v; }
    int SymbolBitmapSize() const { return data().symbolBitmapSize_; } // points
    void SetSymbolBitmapSize(int v);
    qint32 SymbolBitmapColor() const { return data().symbolBitmapColor_; }
    void SetSymbolBitmapColor(qint32 v) { mut().symbolBitmapColor_ = v; }
    bool SymbolBitmapTransparent() const { return data().symbolBitmapTransparent_; }
    void SetSymbolBitmapTransparent(bool v) { mut().symbolBitmapTransparent_ = v; }
    bool SymbolBitmapOverrideColor() const { return data().symbolBitmapOverrideColor_; }
    void SetSymbolBitmapOverrideColor(bool v) { mut().symbolBitmapOverrideColor_ = v; }
    qint16 SymbolVectorSize() const { return data().symbolVectorSize_; } // points
    void SetSymbolVectorSize(int v);
    qint32 SymbolVectorColor() const { return data().symbolVectorColor_; }
    void SetSymbolVectorColor(qint32 v) { mut().symbolVectorColor_ = v; }

    // ---- line group ----
    int LineStyle() const { return data().lineStyle_; }
    void SetLineStyle(int v); // throws MapEngineError for an unknown pattern
    qint32 LineColor() const { return data().lineColor_; }
    void SetLineColor(qint32 v) { mut().lineColor_ = v; }
    qint16 LineWidth() const { return data().lineWidth_; }
    void SetLineWidth(int v); // throws outside 0..32767
    int LineWidthUnit() const { return data().lineWidthUnit_; }
    void SetLineWidthUnit(int v); // 0 pixels, 1 tenths of a point; throws otherwise
    bool LineInterleaved() const { return data().lineInterleaved_; } // copied with the line group only
    void SetLineInterleaved(bool v) { mut().lineInterleaved_ = v; }

    // ---- region group ----
    int RegionPattern() const { return data().regionPattern_; }
    void SetRegionPattern(int v); // throws MapEngineError for an unknown pattern
    qint32 RegionColor() const { return data().regionColor_; }
    void SetRegionColor(qint32 v) { mut().regionColor_ = v; }
    qint32 RegionBackColor() const { return data().regionBackColor_; }
    void SetRegionBackColor(qint32 v) { mut().regionBackColor_ = v; }
    bool RegionTransparent() const { return data().regionTransparent_; }
    void SetRegionTransparent(bool v) { mut().regionTransparent_ = v; }
    int RegionBorderStyle() const { return data().regionBorderStyle_; }
    void SetRegionBorderStyle(int v); // line pattern numbers; throws for an unknown one
    qint32 RegionBorderColor() const { return data().regionBorderColor_; }
    void SetRegionBorderColor(qint32 v) { mut().regionBorderColor_ = v; }
    qint16 RegionBorderWidth() const { return data().regionBorderWidth_; }
    void SetRegionBorderWidth(int v);
    int RegionBorderWidthUnit() const { return data().regionBorderWidthUnit_; }
    void SetRegionBorderWidthUnit(int v);

    // ---- text group ----
    QString TextFontName() const { return data().textFontName_; }
    void SetTextFontName(const QString& v) { mut().textFontName_ = v; }
    int TextFontSize() const { return data().textFontSize_; } // points
    void SetTextFontSize(int v);                              // throws outside 1..999
    bool TextFontBold() const { return data().textFontBold_; }
    void SetTextFontBold(bool v) { mut().textFontBold_ = v; }
    bool TextFontItalic() const { return data().textFontItalic_; }
    void SetTextFontItalic(bool v) { mut().textFontItalic_ = v; }
    bool TextFontUnderline() const { return data().textFontUnderline_; }
    void SetTextFontUnderline(bool v) { mut().textFontUnderline_ = v; }
    bool TextFontStrikeOut() const { return data().textFontStrikeOut_; }
    void SetTextFontStrikeOut(bool v) { mut().textFontStrikeOut_ = v; }
    QFont TextFont() const;
    void SetTextFont(const QFont& f); // name, size, bold, italic, underline, strike-out
    qint32 TextFontColor() const { return data().textFontColor_; }
    void SetTextFontColor(qint32 v) { mut().textFontColor_ = v; }
    qint32 TextFontBackColor() const { return data().textFontBackColor_; }
    void SetTextFontBackColor(qint32 v) { mut().textFontBackColor_ = v; }
    bool TextFontOpaque() const { return data().textFontOpaque_; } // background box
    void SetTextFontOpaque(bool v) { mut().textFontOpaque_ = v; }
    bool TextFontHalo() const { return data().textFontHalo_; }
    void SetTextFontHalo(bool v) { mut().textFontHalo_ = v; }
    bool TextFontShadow() const { return data().textFontShadow_; }
    void SetTextFontShadow(bool v) { mut().textFontShadow_ = v; }
    bool TextFontAllCaps() const { return data().textFontAllCaps_; }
    void SetTextFontAllCaps(bool v) { mut().textFontAllCaps_ = v; }
    bool TextFontDblSpace() const { return data().textFontDblSpace_; } // expanded letter spacing
    void SetTextFontDblSpace(bool v) { mut().textFontDblSpace_ = v; }
    qint16 TextRotation() const { return data().textRotation_; } // degrees CCW from east
    void SetTextRotation(int v);

    // Copies one group of members from `source`: 0 symbol, 1 line (LineInterleaved included),
    // 2 region, 3 text (font, colours and flags; not TextRotation). Throws for other numbers.
    void CopyGroup(const Style& source, int group);

    // OGR style string for an object of the given type as GDAL's MapInfo driver writes it:
    // regions PEN (border) + BRUSH, polylines PEN, symbols and multipoints SYMBOL, texts LABEL,
    // collections all of them.
    QString ToOgrStyleString(FeatureType type) const;
    // Same for an object: texts also get their caption ("t"), map height ("s" in ground units),
    // angle and justification from the geometry.
    QString ToOgrStyleString(const GeometryData& g) const;
    // The caption, height, angle and justification of a LABEL tool set on a text geometry (other
    // members untouched); false when the string holds no LABEL.
    static bool TextFromOgrStyleString(const QString& text, GeometryData& g);

    // Pattern numbers <-> MapInfo pen and brush numbers (see the top of this file).
    static int MapInfoPen(int linePattern) { return linePattern + 1; }
    static int LinePatternFromMapInfoPen(int pen) { return pen >= 1 ? pen - 1 : 0; }
    static int MapInfoBrush(int regionPattern) { return regionPattern <= 1 ? 1 : regionPattern; }
    static int RegionPatternFromMapInfoBrush(int brush) { return brush <= 1 ? 0 : brush; }
    static bool IsValidLinePattern(int v) { return v >= 0 && v <= MaxLinePattern; }
    static bool IsValidRegionPattern(int v) { return v >= 0 && v <= MaxRegionPattern && (v < 9 || v > 11); }

    // Reads the tools present in an OGR style string onto a default style: PEN sets the line
    // and (with a BRUSH, or alone for regions) the border; BRUSH the region; SYMBOL the symbol;
    // LABEL the text. Unknown ids and malformed parts leave the defaults.
    static Style FromOgrStyleString(const QString& text);
    // Same, but starting from `base` and telling whether the string is for a region, so that a
    // lone PEN goes to the border.
    static Style FromOgrStyleString(const QString& text, const Style& base, FeatureType type);

    friend bool operator==(const Style& a, const Style& b) { return a.d_ == b.d_ || a.data() == b.data(); }

private:
    // The members, kept apart from the object: styles are copied far more often than changed,
    // and most objects of a table share a handful of them. A default style holds no block at all;
    // a change gives the style a block of its own (copy on write).
    struct Members {
        int symbolType_ = 2;
        qint16 symbolCharacter_ = 35;
        QString symbolFontName_ = QStringLiteral("Arial");
        int symbolFontSize_ = 12;
        bool symbolFontBold_ = false;
        bool symbolFontItalic_ = false;
        qint32 symbolFontColor_ = 0;
        qint16 symbolFontRotation_ = 0;
        bool symbolFontHalo_ = false;
        bool symbolFontOpaque_ = false;
        qint32 symbolFontBackColor_ = 0xFFFFFF;
        bool symbolFontShadow_ = false;
        QString symbolBitmapName_;
        int symbolBitmapSize_ = 12;
        qint32 symbolBitmapColor_ = 0;
        bool symbolBitmapTransparent_ = false;
        bool symbolBitmapOverrideColor_ = false;
        qint16 symbolVectorSize_ = 12;
        qint32 symbolVectorColor_ = 0;

        int lineStyle_ = 1;
        qint32 lineColor_ = 0;
        qint16 lineWidth_ = 1;
        int lineWidthUnit_ = 0;
        bool lineInterleaved_ = false;

        int regionPattern_ = 0;
        qint32 regionColor_ = 0xFFFFFF;
        qint32 regionBackColor_ = 0xFFFFFF;
        bool regionTransparent_ = false;
        int regionBorderStyle_ = 1;
        qint32 regionBorderColor_ = 0;
        qint16 regionBorderWidth_ = 1;
        int regionBorderWidthUnit_ = 0;

        QString textFontName_ = QStringLiteral("Arial");
        int textFontSize_ = 10;
        bool textFontBold_ = false;
        bool textFontItalic_ = false;
        bool textFontUnderline_ = false;
        bool textFontStrikeOut_ = false;
        qint32 textFontColor_ = 0;
        qint32 textFontBackColor_ = 0xFFFFFF;
        bool textFontOpaque_ = false;
        bool textFontHalo_ = false;
        bool textFontShadow_ = false;
        bool textFontAllCaps_ = false;
        bool textFontDblSpace_ = false;
        qint16 textRotation_ = 0;

        friend bool operator==(const Members&, const Members&) = default;
    };
    struct Shared : QSharedData, Members {};

    static const Members& defaults();
    const Members& data() const { return d_ ? *d_ : defaults(); }
    Members& mut();

    QExplicitlySharedDataPointer<Shared> d_;
};

} // namespace engine
