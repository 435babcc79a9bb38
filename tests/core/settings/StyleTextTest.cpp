/*
 * Checks the comma-separated texts in which styles and label properties are stored, and the strict
 * conversions of numbers, Booleans and font sizes beside them. Most tests write a fully set style
 * to text, change one value or cut the text, and read it back over a base style that supplies
 * whatever the text lacks. Values go by position, so a name containing a comma is refused on
 * writing. On reading, a bad line or region pattern is skipped, while other bad values throw and
 * leave the result alone. CurrentStyle, LastMessage and the default locale are shared state, which
 * tests reset around their use.
 */
#include "core/settings/StyleText.h"
#include "core/settings/MapGlobal.h"
#include "core/base/Messages.h"
#include "engine/MapEngineError.h"

#include "common/TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

using engine::MapEngineError;
using engine::Style;

// Makes failed comparisons show the QString as readable UTF-8 text.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

// A style whose every member stored in the style text differs from a new style's.
Style fullStyle()
{
    // The setters follow the order of the values in the text. Text rotation, line interleaving and
    // strike-out are left alone because the text does not carry them; setting them here would
    // break the whole-style comparisons after a round trip.
    Style s;
    s.SetSymbolType(0);
    s.SetSymbolCharacter(-300);
    s.SetSymbolFontName(QStringLiteral("Times New Roman"));
    s.SetSymbolFontSize(17);
    s.SetSymbolFontColor(0x102030);
    s.SetSymbolFontRotation(-45);
    s.SetSymbolFontHalo(true);
    s.SetSymbolFontOpaque(true);
    s.SetSymbolFontBackColor(0x0000FF);
    s.SetSymbolFontBold(true);
    s.SetSymbolFontItalic(true);
    s.SetSymbolFontShadow(true);
    s.SetSymbolBitmapName(QStringLiteral("знак.bmp"));
    s.SetSymbolBitmapSize(24);
    s.SetSymbolBitmapColor(0x00FF00);
    s.SetSymbolBitmapTransparent(true);
    s.SetSymbolBitmapOverrideColor(true);
    s.SetSymbolVectorSize(9);
    s.SetSymbolVectorColor(0xABCDEF);
    s.SetLineStyle(57);
    s.SetLineColor(0x112233);
    s.SetLineWidthUnit(1);
    s.SetLineWidth(25);
    s.SetRegionPattern(29);
    s.SetRegionColor(0x445566);
    s.SetRegionBackColor(0x778899);
    s.SetRegionTransparent(true);
    s.SetRegionBorderStyle(3);
    s.SetRegionBorderColor(0x0A0B0C);
    s.SetRegionBorderWidthUnit(1);
    s.SetRegionBorderWidth(7);
    s.SetTextFontName(QStringLiteral("Courier New"));
    s.SetTextFontSize(14);
    s.SetTextFontColor(0x00007F);
    s.SetTextFontHalo(true);
    s.SetTextFontOpaque(true);
    s.SetTextFontBackColor(0x7F0000);
    s.SetTextFontBold(true);
    s.SetTextFontItalic(true);
    s.SetTextFontUnderline(true);
    s.SetTextFontAllCaps(true);
    s.SetTextFontShadow(true);
    s.SetTextFontDblSpace(true);
    return s;
}

QStringList valuesOf(const QString& text)
{
    QStringList v = text.split(QLatin1Char(','));
    // "2,40," splits into "2", "40" and an empty piece, which is removed here. A text without the
    // closing comma would lose its real last value.
    v.removeLast(); // the text ends with ","
    return v;
}

// Part −1 means the whole style. The check sits here so that a refusal reports its message in
// whichever test asked for the text.
QString textOf(const Style& s, int part = -1)
{
    QString t;
    EXPECT_TRUE(StyleToText(s, part, t)) << LastMessage.toStdString();
    return t;
}

} // namespace

TEST(StyleTextTest, EveryGroupWritesItsValuesEachFollowedByAComma)
{
    // The whole text has 43 values: 19 for the symbol, 4 for the line, 8 for the region and 12 for
    // the text. Parts 1, 0 and 3 pick line, region and text; the other numbers tried, 2, 5 and 7,
    // give the symbol group.
    const Style s = fullStyle();
    const struct {
        int part;
        int count;
    } parts[] = {{-1, 43}, {1, 4}, {0, 8}, {3, 12}, {2, 19}, {7, 19}};
    for (const auto& p : parts) {
        const QString t = textOf(s, p.part);
        EXPECT_TRUE(t.endsWith(',')) << p.part;
        EXPECT_EQ(t.count(','), p.count) << p.part;
    }
    const QStringList all = valuesOf(textOf(s));
    EXPECT_EQ(valuesOf(textOf(s, 1)), all.mid(19, 4));
    EXPECT_EQ(valuesOf(textOf(s, 0)), all.mid(23, 8));
    EXPECT_EQ(valuesOf(textOf(s, 3)), all.mid(31, 12));
    EXPECT_EQ(valuesOf(textOf(s, 5)), all.mid(0, 19));
    // Members where the table places them: types, names, Booleans as "1"/"0".
    EXPECT_EQ(all[0], "0");
    EXPECT_EQ(all[1], "-300");
    EXPECT_EQ(all[2], "Times New Roman");
    EXPECT_EQ(all[6], "1");
    EXPECT_EQ(all[12], QStringLiteral("знак.bmp"));
    EXPECT_EQ(all[19], "57");
    EXPECT_EQ(all[21], "25");
    EXPECT_EQ(all[22], "1");
    EXPECT_EQ(all[31], "Courier New");
    EXPECT_EQ(all[32], "14");

    QString t = "old";
    // No style is not an error: the call succeeds and clears the old text. The cast names the
    // pointer overload.
    EXPECT_TRUE(StyleToText(static_cast<const Style*>(nullptr), -1, t));
    EXPECT_TRUE(t.isEmpty());
}

TEST(StyleTextTest, AWholeTextReproducesEveryMemberFontsIncluded)
{
    const Style s = fullStyle();
    const Style base; // every member different from s
    Style read;
    TextToStyle(textOf(s), &base, read);
    EXPECT_TRUE(read == s);
    EXPECT_EQ(textOf(read), textOf(s));
    // The QFont objects are checked too, since they must agree with the separate font members set
    // from the text.
    EXPECT_EQ(read.TextFont().family(), QStringLiteral("Courier New"));
    EXPECT_TRUE(read.TextFont().bold());
    EXPECT_TRUE(read.SymbolFont().italic());
    EXPECT_EQ(read.SymbolFontSize(), 17);
}

TEST(StyleTextTest, MembersOutsideTheTextKeepTheBase)
{
    // None of these three members has a place in the text, but they fare differently: the first
    // two keep the base's value, while strike-out goes when the text's font style is set.
    Style base;
    base.SetTextRotation(30);
    base.SetLineInterleaved(true);
    base.SetTextFontStrikeOut(true);
    const Style read = TextToStyle(textOf(fullStyle()), base);
    EXPECT_EQ(read.TextRotation(), 30);
    EXPECT_TRUE(read.LineInterleaved());
    EXPECT_FALSE(read.TextFontStrikeOut()) << "the text font's style is cleared with the font";
}

TEST(StyleTextTest, EmptyOrDashKeepsTheBaseAndNilBaseIsTheCurrentStyle)
{
    const Style base = fullStyle();
    EXPECT_TRUE(TextToStyle(QString(), base) == base);
    EXPECT_TRUE(TextToStyle(QStringLiteral("-"), base) == base);

    // A null base means the global CurrentStyle. It is saved and put back because the other tests
    // in the program share it.
    const Style saved = CurrentStyle;
    CurrentStyle = fullStyle();
    Style read;
    TextToStyle(QStringLiteral("-"), nullptr, read);
    EXPECT_TRUE(read == CurrentStyle);
    CurrentStyle = saved;
}

TEST(StyleTextTest, ABadPatternIsIgnoredAndEveryOtherValueStillSet)
{
    const Style target = fullStyle();
    const Style base;
    QStringList v = valuesOf(textOf(target));
    // Positions 19 and 23 are the two patterns. One value is no number and the other is a number
    // without a pattern; both leave the base's pattern, and the values after them still land in
    // their own places.
    v[19] = "x";  // line pattern
    v[23] = "10"; // no such region pattern
    // valuesOf removed the closing comma, so it is added again to give the text the form in which
    // it is written.
    const Style read = TextToStyle(v.join(',') + ',', base);
    EXPECT_EQ(read.LineStyle(), base.LineStyle());
    EXPECT_EQ(read.RegionPattern(), base.RegionPattern());
    Style expected = target;
    expected.SetLineStyle(base.LineStyle());
    expected.SetRegionPattern(base.RegionPattern());
    EXPECT_TRUE(read == expected);
}

TEST(StyleTextTest, BoldZeroOnABoldBaseGivesPlainFontsAndTheSameTextAgain)
{
    Style base = fullStyle();
    Style plain = fullStyle();
    plain.SetSymbolFontBold(false);
    plain.SetTextFontBold(false);
    const QString text = textOf(plain);
    // The base is bold and the text says "0", so reading must clear bold actively; only adding
    // styles to the base font would leave both fonts bold.
    const Style read = TextToStyle(text, base);
    EXPECT_FALSE(read.SymbolFontBold());
    EXPECT_FALSE(read.TextFontBold());
    EXPECT_EQ(textOf(read), text);
}

TEST(StyleTextTest, OtherBadValuesThrowAndLeaveTheResultUntouched)
{
    const QStringList good = valuesOf(textOf(fullStyle()));
    // The values fail in different ways: not a number, outside the allowed range, not a Boolean,
    // empty in the middle of the text, or a fraction where a whole number is needed.
    const struct {
        int index;
        const char* value;
    } bad[] = {{0, "x"}, {0, "5"}, {1, "40000"}, {3, "0"}, {6, "maybe"}, {21, ""}, {22, "3"}, {32, "1.5"}};
    for (const auto& b : bad) {
        QStringList v = good;
        v[b.index] = QString::fromUtf8(b.value);
        Style out = fullStyle();
        const Style before = out;
        EXPECT_THROW(TextToStyle(v.join(',') + ',', nullptr, out), MapEngineError)
            << b.index << " " << b.value;
        // At index 32 most of the text has already been read when the error comes, and the
        // caller's style must still be as it was.
        EXPECT_TRUE(out == before);
    }
    try {
        QStringList v = good;
        // Position 4 is the symbol font colour. The error text has to quote the bad value so the
        // user can find it.
        v[4] = "red";
        TextToStyle(v.join(','), Style());
        FAIL();
    } catch (const MapEngineError& e) {
        EXPECT_TRUE(e.text().contains("red")) << e.text().toStdString();
    }
}

TEST(StyleTextTest, AShortTextSetsWhatItHoldsAndKeepsTheRest)
{
    const Style base = fullStyle();
    // Two values set the symbol type and character; the other 41 members come from the base.
    Style read = TextToStyle(QStringLiteral("2,40"), base);
    Style expected = base;
    expected.SetSymbolType(2);
    expected.SetSymbolCharacter(40);
    EXPECT_TRUE(read == expected);
    EXPECT_TRUE(TextToStyle(QStringLiteral("2,40,"), base) == expected)
        << "the last value's comma ends the text";

    // Cut anywhere: the values present are set, nothing past the end is read.
    const QString full = textOf(Style());
    // The section call drops the piece after the last comma, which may be half a value: a cut at
    // "2,4" passes only "2". A cut before the first comma passes an empty text, which keeps the
    // base.
    for (qsizetype cut = 0; cut <= full.size(); ++cut)
        EXPECT_NO_THROW(TextToStyle(full.left(cut).section(',', 0, -2), base)) << cut;

    // A text that ends at the line width sets the width and keeps the base's width unit.
    QStringList v = valuesOf(textOf(base)).mid(0, 22);
    // Position 21 is the last of the 22 values kept, so the width unit at position 22 is absent
    // and must not be read.
    v[21] = "5";
    const Style widths = TextToStyle(v.join(','), base);
    EXPECT_EQ(widths.LineWidth(), 5);
    EXPECT_EQ(widths.LineWidthUnit(), base.LineWidthUnit());
}

TEST(StyleTextTest, OneGroupTextsReadBackIntoTheirGroupOnly)
{
    const Style s = fullStyle();
    const Style base;
    for (int part : {-1, 0, 1, 3, 2}) {
        Style read;
        // A group text starts at its own first value, so the part number given on reading must
        // match the one used on writing.
        TextToStylePart(textOf(s, part), part, &base, read);
        Style expected = base;
        // CopyStylePart numbers the groups differently from the text functions: symbol is 0 there
        // and 2 here, region is 2 there and 0 here, while line (1) and text (3) agree.
        const int group = part == -1 ? -1 : part == 1 ? 1 : part == 0 ? 2 : part == 3 ? 3 : 0;
        if (group == -1)
            expected = s;
        else
            CopyStylePart(s, expected, group);
        EXPECT_TRUE(read == expected) << part;
    }
}

TEST(StyleTextTest, NamesWithACommaAreRefusedInsteadOfShiftingTheValues)
{
    // refusedPart is the group that holds the name with the comma, and acceptedPart is one that
    // does not, so only the group being written is checked.
    const struct {
        void (*set)(Style&);
        int refusedPart;
        int acceptedPart;
    } cases[] = {
        {[](Style& s) { s.SetSymbolFontName(QStringLiteral("Arial, Bold")); }, 2, 1},
        {[](Style& s) { s.SetSymbolBitmapName(QStringLiteral("a,b.bmp")); }, 2, 3},
        {[](Style& s) { s.SetTextFontName(QStringLiteral("Font,1")); }, 3, 0},
    };
    for (const auto& c : cases) {
        Style s;
        c.set(s);
        QString text = "old";
        LastMessage.clear();
        EXPECT_FALSE(StyleToText(s, -1, text));
        // The old text is cleared on refusal, so a caller that ignores the result stores nothing
        // stale.
        EXPECT_TRUE(text.isEmpty());
        EXPECT_TRUE(LastMessage.contains(QStringLiteral("запят"))) << LastMessage.toStdString();
        EXPECT_FALSE(StyleToText(s, c.refusedPart, text));
        EXPECT_TRUE(StyleToText(s, c.acceptedPart, text)) << "a group without the name is written";
    }
}

TEST(StyleTextTest, CopyStylePartCopiesOneGroupAndKeepsTheTextRotation)
{
    const Style source = fullStyle();
    for (int part = 0; part <= 3; ++part) {
        Style dest;
        dest.SetTextRotation(90);
        CopyStylePart(source, dest, part);
        // Translates the copy's group number into the text's: 0 and 2 change places, 1 and 3 stay.
        const int textPart = part == 0 ? 2 : part == 1 ? 1 : part == 2 ? 0 : 3;
        EXPECT_EQ(textOf(dest, textPart), textOf(source, textPart)) << part;
        for (int other = 0; other <= 3; ++other) {
            if (other == part)
                continue;
            const int otherText = other == 0 ? 2 : other == 1 ? 1 : other == 2 ? 0 : 3;
            // A group that was not copied must still read like that of a new style, which shows
            // that copying stays within its group.
            EXPECT_EQ(textOf(dest, otherText), textOf(Style(), otherText)) << part << " touched " << other;
        }
        // The rotation belongs to the destination and survives even when part 3 copies the text
        // group.
        EXPECT_EQ(dest.TextRotation(), 90);
    }
    Style line;
    Style interleaved;
    interleaved.SetLineInterleaved(true);
    // Copying the line group takes line interleaving along, although the style text has no value
    // for it.
    CopyStylePart(interleaved, line, 1);
    EXPECT_TRUE(line.LineInterleaved());
    Style untouched;
    // A part outside 0 to 3 copies nothing and raises no error.
    CopyStylePart(source, untouched, 4);
    EXPECT_TRUE(untouched == Style());
}

TEST(StyleTextTest, DefaultLabelPropertiesGiveTheStartText)
{
    SetDefaultMapSettings();
    QString text;
    ASSERT_TRUE(LabelPropertiesToText(DefaultLabelProperties, text));
    // Fifteen values, written without a closing comma, unlike the style text. True is "-1" here,
    // and the empty eleventh value is the data field.
    EXPECT_EQ(text, QStringLiteral("-1,0,0,0,0,0,-1,-1,-1,100,,0,-1,-1,1"));
}

TEST(StyleTextTest, LabelPropertiesRoundTripWithPointDecimalsWhateverTheLocale)
{
    // This locale writes decimals with a comma, which would split a zoom value in two. The locale
    // is process-wide, so the end of the test sets it to C again.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    engine::LabelProperties p;
    p.SetVisible(false);
    p.SetLabelZoom(true);
    p.SetLabelZoomMin(0.12345678);
    p.SetLabelZoomMax(12500.5);
    p.SetLineType(2);
    p.SetOffset(7);
    p.SetParallel(false);
    p.SetDuplicate(true);
    p.SetOverlap(true);
    p.SetLabelMax(250);
    p.SetDataField(QStringLiteral("кадастровый_номер"));
    p.SetPosition(8);
    p.SetExtraFlag(true);
    p.SetLabelPartialObjects(true);
    p.SetExtraMode(3);
    QString text;
    ASSERT_TRUE(LabelPropertiesToText(p, text));
    EXPECT_EQ(text, QStringLiteral("0,-1,0.1234568,12500.5,2,7,0,-1,-1,250,кадастровый_номер,8,-1,-1,3"));

    engine::LabelProperties read;
    TextToLabelProperties(text, engine::LabelProperties(), read);
    engine::LabelProperties expected = p;
    expected.SetLabelZoomMin(0.1234568); // seven decimals in the text
    EXPECT_TRUE(read == expected);
    QLocale::setDefault(QLocale::c());
}

TEST(StyleTextTest, LabelTextsKeepTheDefaultsWhereTheyHoldNothing)
{
    engine::LabelProperties defaults;
    defaults.SetDataField(QStringLiteral("name"));
    defaults.SetLabelMax(77);
    engine::LabelProperties read;
    TextToLabelProperties(QStringLiteral("-"), defaults, read);
    EXPECT_TRUE(read == defaults);
    TextToLabelProperties(QString(), defaults, read);
    EXPECT_TRUE(read == defaults);

    // Three values set visibility, label zoom and its lower limit; the remaining twelve come from
    // the defaults.
    TextToLabelProperties(QStringLiteral("0,-1,5"), defaults, read);
    EXPECT_FALSE(read.Visible());
    EXPECT_TRUE(read.LabelZoom());
    EXPECT_DOUBLE_EQ(read.LabelZoomMin(), 5);
    EXPECT_EQ(read.LabelMax(), 77);
    EXPECT_EQ(read.DataField(), QStringLiteral("name"));

    // Values past the fifteenth are not read.
    TextToLabelProperties(QStringLiteral("-1,0,0,0,0,0,-1,-1,-1,100,f,0,-1,-1,1,garbage,more"), defaults,
                          read);
    EXPECT_EQ(read.DataField(), QStringLiteral("f"));
}

TEST(StyleTextTest, BadLabelValuesThrowAndACommaInTheFieldIsRefused)
{
    const engine::LabelProperties defaults;
    engine::LabelProperties out;
    out.SetLabelMax(5);
    const engine::LabelProperties before = out;
    // The faults are, in turn, a word for a Boolean, a line type of 5, trailing text after a
    // number, and a label maximum of 0 in the tenth place.
    for (const char* text : {"yes", "-1,0,0,1,5", "-1,0,1,5x", "-1,0,0,0,0,0,-1,-1,-1,0"}) {
        EXPECT_THROW(TextToLabelProperties(QString::fromUtf8(text), defaults, out), MapEngineError) << text;
        EXPECT_TRUE(out == before);
    }

    engine::LabelProperties p;
    p.SetDataField(QStringLiteral("a,b"));
    QString text = "old";
    LastMessage.clear();
    // A comma in the data field would shift the values after it, so the text is refused and
    // emptied, and the message names the field.
    EXPECT_FALSE(LabelPropertiesToText(p, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(LastMessage.contains(QStringLiteral("a,b")));
}

TEST(StyleTextTest, StandardConversionsAcceptOnlyWhatTheyCanRead)
{
    // Any whole number other than 0 counts as true, outer blanks are allowed, and the words are
    // matched without regard to case. An empty text or a fraction is no Boolean.
    const struct {
        const char* text;
        bool ok;
        bool value;
    } bools[] = {{"-1", true, true},     {"0", true, false},   {"1", true, true},   {"True", true, true},
                 {"FALSE", true, false}, {" 2 ", true, true},  {"x", false, false}, {"", false, false},
                 {"1.0", false, false},  {"yes", false, false}};
    for (const auto& b : bools) {
        // Starting from the opposite value shows that a successful call really writes its result.
        bool v = !b.value;
        EXPECT_EQ(TryTextToBool(QString::fromUtf8(b.text), v), b.ok) << b.text;
        if (b.ok) {
            EXPECT_EQ(v, b.value) << b.text;
        }
    }
    int i = 9;
    EXPECT_FALSE(TryTextToInt("1.5", i));
    EXPECT_FALSE(TryTextToInt("", i));
    // The number is too large for a 32-bit int and must be refused, not cut down. The check after
    // it shows that failed calls leave the variable alone.
    EXPECT_FALSE(TryTextToInt("99999999999", i));
    EXPECT_EQ(i, 9);
    EXPECT_TRUE(TryTextToInt("-10000000", i));
    EXPECT_EQ(i, -10000000);
    double d = 7;
    // Only a point separates decimals here, and "inf" and "nan" are refused although common number
    // parsers accept them.
    EXPECT_FALSE(TryTextToFloat("0,1", d));
    EXPECT_FALSE(TryTextToFloat("inf", d));
    EXPECT_FALSE(TryTextToFloat("nan", d));
    EXPECT_EQ(d, 7);
    EXPECT_TRUE(TryTextToFloat("0.1", d));
    EXPECT_DOUBLE_EQ(d, 0.1);
}

TEST(StyleTextTest, FontSizesInPoints)
{
    QFont f(QStringLiteral("Arial"));
    SetOleFontSize(f, 14);
    EXPECT_EQ(GetOleFontSize(f), 14);
    f.setPointSizeF(10.6);
    // Fractional sizes are rounded to the nearest whole point: 10.6 gives 11.
    EXPECT_EQ(GetOleFontSize(f), 11);
    f.setPixelSize(16);
    // A font sized in pixels has no point size of its own, so it is converted at 96 dots per inch:
    // 16 × 72 / 96 = 12.
    EXPECT_EQ(GetOleFontSize(f), 12);
    SetOleFontSize(f, 0);
    EXPECT_EQ(GetOleFontSize(f), 12) << "a size below one point is refused";
}
