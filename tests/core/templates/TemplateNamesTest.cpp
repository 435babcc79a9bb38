// The template name tables (pen styles, hatch patterns) and the colour texts of template files and of
// the parameter dialog's colour fields.
#include "core/templates/TemplateNames.h"
#include "core/templates/TemplateColors.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* Name;
    int Number;
};

} // namespace

TEST(TemplateNames, PenStylesReadAndWriteTheirNamesExactly)
{
    const NameCase cases[] = {{"Сплошная", 0},         {"Тире", 1}, {"Точка", 2}, {"Тире-Точка", 3},
                              {"Тире-Точка-Точка", 4}, {"Нет", 5}};
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // 77 is no style number, so a name that is not recognised cannot pass by returning the
        // default.
        EXPECT_EQ(PenStyleFromName(QString::fromUtf8(c.Name), 77), c.Number);
        EXPECT_EQ(PenStyleName(c.Number), QString::fromUtf8(c.Name));
    }
    // Names are case-sensitive: "нет" is no name at all and gives the default.
    EXPECT_EQ(PenStyleFromName(QStringLiteral("нет"), 0), 0);
    EXPECT_EQ(PenStyleFromName(QStringLiteral("Нет"), 0), 5);
    // Spaces are not trimmed from style names, unlike colour texts, where " clBlue " is read.
    EXPECT_EQ(PenStyleFromName(QStringLiteral(" Тире"), 3), 3);
    EXPECT_EQ(PenStyleFromName(QString(), 4), 4);
    // Numbers on either side of the range 0 to 5 give an empty name, not the nearest style.
    EXPECT_EQ(PenStyleName(6), QString());
    EXPECT_EQ(PenStyleName(-1), QString());
}

TEST(TemplateNames, HatchPatternsReadAndWriteTheirNamesExactly)
{
    const NameCase cases[] = {{"Нет", 0},
                              {"Диагональное вправо", 1},
                              {"Диагональное влево", 2},
                              {"Пересечение", 3},
                              {"Диагональное пересечение", 4},
                              {"Горизонтальная", 5},
                              {"Вертикальная", 6},
                              {"Точки", 7},
                              {"Точки 2", 8},
                              {"Точки 3", 9},
                              {"Диагональные точки", 10}};
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(BrushPatternFromName(QString::fromUtf8(c.Name), 77), c.Number);
        EXPECT_EQ(BrushPatternName(c.Number), QString::fromUtf8(c.Name));
    }
    // With case ignored this would be 7; the default 2 shows that it counts. "Точки 4" likewise
    // does not fall back to its beginning, "Точки".
    EXPECT_EQ(BrushPatternFromName(QStringLiteral("точки"), 2), 2);
    EXPECT_EQ(BrushPatternFromName(QStringLiteral("Точки 4"), 0), 0);
    EXPECT_EQ(BrushPatternName(11), QString());
}

TEST(TemplateColors, ColourTextsReadAsTheTemplateFilesWriteThem)
{
    // No readable row below expects this value, so getting it back proves that the text was
    // refused.
    const qint32 none = 0x12345;
    // Red sits in the low byte: "clBlue" and the decimal "16711680" are both 0xFF0000. Colour
    // names ignore case and outer spaces, and hexadecimal is taken after "$" or "0x". "2147483648"
    // is one more than a qint32 holds and is refused, while "-1" is an ordinary value. The system
    // colours carry 0xFF in the high byte, hence the casts to a negative qint32.
    const struct {
        const char* Text;
        qint32 Colour;
    } cases[] = {
        {"255", 0x0000FF},
        {"clRed", 0x0000FF},
        {"$000000FF", 0x0000FF},
        {"clWhite", 0xFFFFFF},
        {"clBlack", 0},
        {"clMaroon", 0x000080},
        {"clGreen", 0x008000},
        {"clOlive", 0x008080},
        {"clNavy", 0x800000},
        {"clPurple", 0x800080},
        {"clTeal", 0x808000},
        {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},
        {"clLime", 0x00FF00},
        {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},
        {"clFuchsia", 0xFF00FF},
        {"clAqua", 0xFFFF00},
        {"clMoneyGreen", 0xC0DCC0},
        {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF},
        {"clMedGray", 0xA4A0A0},
        {"CLRED", 0x0000FF},
        {" clBlue ", 0xFF0000},
        {"$FF", 0xFF},
        {"$00FF8040", 0xFF8040},
        {"0x0000FF", 0xFF},
        {"16711680", 0xFF0000},
        {"-1", -1},
        {"+12", 12},
        {"clBtnFace", qint32(0xFF00000F)},
        {"clWindowText", qint32(0xFF000008)},
        {"clNone", 0x1FFFFFFF},
        {"xyz", none},
        {"", none},
        {"$", none},
        {"$123456789", none},
        {"$00GG0000", none},
        {"12a", none},
        {"4294967296", none},
        {"2147483648", none},
        {"1.5", none},
        {"- 1", none},
        {"clRedd", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ReadColorValue(QString::fromUtf8(c.Text), none), c.Colour);
    }
}

TEST(TemplateColors, WrittenColourTextsReadBack)
{
    const qint32 colours[] = {0,          0xFF, 0xFFFFFF,  0x123456, 0xC0C0C0, qint32(0xFF00000F),
                              0x1FFFFFFF, -1,   0x7FFFFFFF};
    for (qint32 c : colours) {
        SCOPED_TRACE(c);
        // The default 0x55 is not among the colours, so a written text that cannot be read back
        // shows up as a mismatch.
        EXPECT_EQ(ReadColorValue(ColorValueText(c), 0x55), c);
    }
    // A colour with a name is written by that name; others become "$" and eight upper-case
    // hexadecimal digits, so 0x123456 gets two leading zeros.
    EXPECT_EQ(ColorValueText(0xFF), QStringLiteral("clRed"));
    EXPECT_EQ(ColorValueText(0x123456), QStringLiteral("$00123456"));
    EXPECT_EQ(ColorValueText(0xABCDEF), QStringLiteral("$00ABCDEF"));
}
