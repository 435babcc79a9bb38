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
    int SymbolType() const { return symbolType_; } // 0 font, 1 bitmap, 2 vector
    void SetSymbolType(int v);                     // throws on other values
    qint16 SymbolCharacter() const { return symbolCharacter_; }
    void SetSymbolCharacter(int v); // throws outside 16-bit range
    QString SymbolFontName() const { return symbolFontName_; }
    void SetSymbolFontName(const QString& v) { symbolFontName_ = v; }
    int SymbolFontSize() const { return symbolFontSize_; } // points
    void SetSymbolFontSize(int v);                         // throws outside 1..999
    bool SymbolFontBold() const { return symbolFontBold_; }
    void SetSymbolFontBold(bool v) { symbolFontBold_ = v; }
    bool SymbolFontItalic() const { return symbolFontItalic_; }
    void SetSymbolFontItalic(bool v) { symbolFontItalic_ = v; }
    QFont SymbolFont() const;
    void SetSymbolFont(const QFont& f); // name, size, bold, italic
    qint32 SymbolFontColor() const { return symbolFontColor_; }
    void SetSymbolFontColor(qint32 v) { symbolFontColor_ = v; }
    qint16 SymbolFontRotation() const { return symbolFontRotation_; } // degrees CCW
    void SetSymbolFontRotation(int v);
    bool SymbolFontHalo() const { return symbolFontHalo_; }
    void SetSymbolFontHalo(bool v) { symbolFontHalo_ = v; }
    bool SymbolFontOpaque() const { return symbolFontOpaque_; } // box
    void SetSymbolFontOpaque(bool v) { symbolFontOpaque_ = v; }
    qint32 SymbolFontBackColor() const { return symbolFontBackColor_; } // halo or box colour
    void SetSymbolFontBackColor(qint32 v) { symbolFontBackColor_ = v; }
    bool SymbolFontShadow() const { return symbolFontShadow_; }
    void SetSymbolFontShadow(bool v) { symbolFontShadow_ = v; }
    QString SymbolBitmapName() const { return symbolBitmapName_; }
    void SetSymbolBitmapName(const QString& v) { symbolBitmapName_ = v; }
    int SymbolBitmapSize() const { return symbolBitmapSize_; } // points
    void SetSymbolBitmapSize(int v);
    qint32 SymbolBitmapColor() const { return symbolBitmapColor_; }
    void SetSymbolBitmapColor(qint32 v) { symbolBitmapColor_ = v; }
    bool SymbolBitmapTransparent() const { return symbolBitmapTransparent_; }
    void SetSymbolBitmapTransparent(bool v) { symbolBitmapTransparent_ = v; }
    bool SymbolBitmapOverrideColor() const { return symbolBitmapOverrideColor_; }
    void SetSymbolBitmapOverrideColor(bool v) { symbolBitmapOverrideColor_ = v; }
    qint16 SymbolVectorSize() const { return symbolVectorSize_; } // points
    void SetSymbolVectorSize(int v);
    qint32 SymbolVectorColor() const { return symbolVectorColor_; }
    void SetSymbolVectorColor(qint32 v) { symbolVectorColor_ = v; }

    // ---- line group ----
    int LineStyle() const { return lineStyle_; }
    void SetLineStyle(int v); // throws MapEngineError for an unknown pattern
    qint32 LineColor() const { return lineColor_; }
    void SetLineColor(qint32 v) { lineColor_ = v; }
    qint16 LineWidth() const { return lineWidth_; }
    void SetLineWidth(int v); // throws outside 0..32767
    int LineWidthUnit() const { return lineWidthUnit_; }
    void SetLineWidthUnit(int v); // 0 pixels, 1 tenths of a point; throws otherwise
    bool LineInterleaved() const { return lineInterleaved_; } // copied with the line group only
    void SetLineInterleaved(bool v) { lineInterleaved_ = v; }

    // ---- region group ----
    int RegionPattern() const { return regionPattern_; }
    void SetRegionPattern(int v); // throws MapEngineError for an unknown pattern
    qint32 RegionColor() const { return regionColor_; }
    void SetRegionColor(qint32 v) { regionColor_ = v; }
    qint32 RegionBackColor() const { return regionBackColor_; }
    void SetRegionBackColor(qint32 v) { regionBackColor_ = v; }
    bool RegionTransparent() const { return regionTransparent_; }
    void SetRegionTransparent(bool v) { regionTransparent_ = v; }
    int RegionBorderStyle() const { return regionBorderStyle_; }
    void SetRegionBorderStyle(int v); // line pattern numbers; throws for an unknown one
    qint32 RegionBorderColor() const { return regionBorderColor_; }
    void SetRegionBorderColor(qint32 v) { regionBorderColor_ = v; }
    qint16 RegionBorderWidth() const { return regionBorderWidth_; }
    void SetRegionBorderWidth(int v);
    int RegionBorderWidthUnit() const { return regionBorderWidthUnit_; }
    void SetRegionBorderWidthUnit(int v);

    // ---- text group ----
    QString TextFontName() const { return textFontName_; }
    void SetTextFontName(const QString& v) { textFontName_ = v; }
    int TextFontSize() const { return textFontSize_; } // points
    void SetTextFontSize(int v);                       // throws outside 1..999
    bool TextFontBold() const { return textFontBold_; }
    void SetTextFontBold(bool v) { textFontBold_ = v; }
    bool TextFontItalic() const { return textFontItalic_; }
    void SetTextFontItalic(bool v) { textFontItalic_ = v; }
    bool TextFontUnderline() const { return textFontUnderline_; }
    void SetTextFontUnderline(bool v) { textFontUnderline_ = v; }
    bool TextFontStrikeOut() const { return textFontStrikeOut_; }
    void SetTextFontStrikeOut(bool v) { textFontStrikeOut_ = v; }
    QFont TextFont() const;
    void SetTextFont(const QFont& f); // name, size, bold, italic, underline, strike-out
    qint32 TextFontColor() const { return textFontColor_; }
    void SetTextFontColor(qint32 v) { textFontColor_ = v; }
    qint32 TextFontBackColor() const { return textFontBackColor_; }
    void SetTextFontBackColor(qint32 v) { textFontBackColor_ = v; }
    bool TextFontOpaque() const { return textFontOpaque_; } // background box
    void SetTextFontOpaque(bool v) { textFontOpaque_ = v; }
    bool TextFontHalo() const { return textFontHalo_; }
    void SetTextFontHalo(bool v) { textFontHalo_ = v; }
    bool TextFontShadow() const { return textFontShadow_; }
    void SetTextFontShadow(bool v) { textFontShadow_ = v; }
    bool TextFontAllCaps() const { return textFontAllCaps_; }
    void SetTextFontAllCaps(bool v) { textFontAllCaps_ = v; }
    bool TextFontDblSpace() const { return textFontDblSpace_; } // expanded letter spacing
    void SetTextFontDblSpace(bool v) { textFontDblSpace_ = v; }
    qint16 TextRotation() const { return textRotation_; } // degrees CCW from east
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

    friend bool operator==(const Style&, const Style&) = default;

private:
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
};

} // namespace engine
