/*
 * Pins down the text helpers of Strings.h: splitting and joining, lookups in delimited lists,
 * number parsing and formatting, random values and the constant letter tables. Most tests are
 * tables of input and expected output run through a loop, with the input streamed into the failure
 * text so that a broken row can be recognised. Functions that fill an output list or count are
 * often handed old values first, which shows that they replace the previous content. The two ways
 * of formatting a double are also compared with each other over many generated values.
 */
#include "core/base/Strings.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One row serves three functions: withTail is expected from SplitToDinArray, noTail from
// SplitToDinArrayNoTail and SplitToStringList. The lists differ where the text ends in a
// one-character separator: ";" gives two empty pieces with the tail and one without. Empty text
// gives no pieces at all, and an empty separator leaves the text whole.
struct SplitCase {
    const char* text;
    const char* sep;
    QStringList withTail;
    QStringList noTail;
};

} // namespace

TEST(Strings, SplitKeepsEmptyPiecesAndTrailingOnlyWhenAsked)
{
    const std::vector<SplitCase> cases = {
        {"a;;b", ";", {"a", "", "b"}, {"a", "", "b"}},
        {"a;", ";", {"a", ""}, {"a"}},
        {"", ";", {}, {}},
        {";", ";", {"", ""}, {""}},
        {"abc", ";", {"abc"}, {"abc"}},
        {"a||b||", "||", {"a", "b"}, {"a", "b"}}, // a longer separator never adds the empty tail
        {"x;y", "", {"x;y"}, {"x;y"}},
    };
    for (const auto& c : cases) {
        // The old item and the count of 99 must both be overwritten. The second call reuses the
        // same variables, so it too has to start from a clean list.
        TDinArray items{"stale"};
        int count = 99;
        SplitToDinArray(c.text, c.sep, items, count);
        EXPECT_EQ(items, c.withTail) << c.text;
        EXPECT_EQ(count, c.withTail.size()) << c.text;
        SplitToDinArrayNoTail(c.text, c.sep, items, count);
        EXPECT_EQ(items, c.noTail) << c.text;
        EXPECT_EQ(count, c.noTail.size()) << c.text;
        EXPECT_EQ(SplitToStringList(c.text, c.sep), c.noTail) << c.text;
    }
}

TEST(Strings, SplitNonEmptyDropsBlankPiecesAndTrailingBlanks)
{
    TDinArray items;
    int count = 0;
    // The trailing blank of "a " is removed and the piece holding just a blank disappears. Leading
    // blanks stay, as " x" below shows.
    SplitNonEmpty("a ; ;b", ";", items, count);
    EXPECT_EQ(items, QStringList({"a", "b"}));
    EXPECT_EQ(count, 2);
    SplitNonEmpty(" x ;;", ";", items, count);
    EXPECT_EQ(items, QStringList({" x"}));
}

TEST(Strings, TextToStringsAndJoins)
{
    QStringList lines{"old"};
    // The old line is discarded, and the comma at the end adds no empty third line.
    TextToStrings(lines, "one,two,", ',');
    EXPECT_EQ(lines, QStringList({"one", "two"}));
    EXPECT_EQ(JoinStrings({"a", "b", "c"}, ", "), "a, b, c");
    // Lines are joined with a bare carriage return; the flag decides whether each line is trimmed
    // first.
    EXPECT_EQ(StringsToText({" a ", "b "}, true), "a\rb");
    EXPECT_EQ(StringsToText({" a ", "b "}, false), " a \rb ");
    const TDinArray items{"a", "", "c", "d"};
    // The second argument limits how many items are used, which leaves out "d". The last one drops
    // empty items together with their separator.
    EXPECT_EQ(JoinDinArray(items, 3, ";", false), "a;;c");
    EXPECT_EQ(JoinDinArray(items, 3, ";", true), "a;c");
    EXPECT_EQ(JoinDinArray(items, 10, "-", true), "a-c-d"); // a count beyond the items stops at their end
    EXPECT_EQ(JoinDinArray(items, 0, ";", false), "");
}

TEST(Strings, SplitPair)
{
    QString left, right;
    // The cut is made at the first separator; later ones stay in the right part.
    SplitPair("key=value=more", left, right, "=");
    EXPECT_EQ(left, "key");
    EXPECT_EQ(right, "value=more");
    // Without a separator the whole text goes left, and right must be cleared because it still
    // holds "value=more" from the call above.
    SplitPair("novalue", left, right, "=");
    EXPECT_EQ(left, "novalue");
    EXPECT_EQ(right, "");
}

TEST(Strings, ExtractField)
{
    struct Case {
        const char* s;
        int index;
        bool addSep;
        const char* expected;
    };
    // Fields count from 1 and -1 means the last one; 0, -2 and numbers past the end give the
    // default "x". With addSep the separator is put in front, also before the default (";x"), but
    // not before an existing empty field or a lone first field. After a trailing separator, -1
    // finds the empty tail while its number 4 still gives the default.
    const std::vector<Case> cases = {
        {"a;b;c", 1, false, "a"},  {"a;b;c", 2, false, "b"},  {"a;b;c", 3, false, "c"},
        {"a;b;c", 4, false, "x"},  {"a;b;c", -1, false, "c"}, {"a;b;c", 2, true, ";b"},
        {"a;b;c", 4, true, ";x"},  {"a;b;c", 0, false, "x"},  {"a;b;c", -2, false, "x"},
        {"", 1, false, "x"},       {"", -1, false, "x"},      {"abc", -1, false, "abc"},
        {"abc", -1, true, "abc"},  {"a;;c", 2, true, ""},     {"a;b;c;", 4, false, "x"},
        {"a;b;c;", -1, false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractField(c.s, ";", "x", c.index, c.addSep), c.expected)
            << c.s << " index " << c.index << " addSep " << c.addSep;
}

TEST(Strings, TokenizeQuotedWorkspaceLine)
{
    TDinArray words;
    int count = 0;
    // Quotes that open a word hold its blanks together and are removed, so the path stays one
    // word. The doubled space produces no empty word.
    TokenizeQuoted("Open Table  \"/data/my maps/roads.TAB\" As roads", words, count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(words, QStringList({"Open", "Table", "/data/my maps/roads.TAB", "As", "roads"}));

    // Parentheses around a word are stripped as well, but quotes that start in the middle of a
    // word are kept as text.
    TokenizeQuoted("Set Map Center (12.5,7) Zoom say\"hi\"", words, count);
    EXPECT_EQ(words, QStringList({"Set", "Map", "Center", "12.5,7", "Zoom", "say\"hi\""}));

    TokenizeQuoted("   ", words, count);
    EXPECT_EQ(count, 0);
    // A quote that is not closed runs to the end of the text instead of failing.
    TokenizeQuoted("\"unterminated run", words, count);
    EXPECT_EQ(words, QStringList({"unterminated run"}));
}

// Keys and list items match without regard to case, in Cyrillic too, while values keep theirs. A
// value starts after the first equals sign, so it may contain more of them. Membership compares
// whole items, which is why "da" does not match "dat".
TEST(Strings, KeyValueTextAndListMembership)
{
    EXPECT_EQ(ExtractKeyValue("Server=host;Port=5432;user=Иван", "PORT"), "5432");
    EXPECT_EQ(ExtractKeyValue("Server=host;Port=5432;user=Иван", "User"), "Иван");
    EXPECT_EQ(ExtractKeyValue("Server=host", "Port"), "");
    EXPECT_EQ(ExtractKeyValue("Filter=a=b", "filter"), "a=b");
    EXPECT_TRUE(ListContainsText("tab,DAT,map", "dat", ","));
    EXPECT_TRUE(ListContainsText("Кадастр;Зоны", "КАДАСТР", ";"));
    EXPECT_FALSE(ListContainsText("tab,dat", "da", ","));
}

TEST(Strings, ConstArrayToDinArray)
{
    QObject object;
    TDinArray items{"stale"};
    // Booleans become "-1" and "0", an object pointer gives its class name, and both an invalid
    // QVariant and a raw pointer give empty text. Every argument keeps its place in the list, even
    // if its text is empty.
    ConstArrayToDinArray({QVariant(42), QVariant(qint64(-9000000000LL)), QVariant(true), QVariant(false),
                          QVariant(1.5), QVariant(QStringLiteral("текст")), QVariant(QChar(u'Ж')),
                          QVariant::fromValue(&object), QVariant(), QVariant::fromValue<void*>(&object)},
                         items);
    EXPECT_EQ(items, QStringList({"42", "-9000000000", "-1", "0", "1.5", "текст", "Ж", "QObject", "", ""}));
    ConstArrayToDinArray({}, items);
    EXPECT_TRUE(items.isEmpty());
}

TEST(Strings, ReplaceSubstr)
{
    // With the last flag set, passes repeat until nothing is found: "aaaa" becomes "aa", then "a".
    // Without it a single pass leaves "aa". The search is case-sensitive, and empty search text
    // changes nothing.
    EXPECT_EQ(ReplaceSubstr("aaaa", "aa", "a", true), "a");
    EXPECT_EQ(ReplaceSubstr("aaaa", "aa", "a", false), "aa");
    EXPECT_EQ(ReplaceSubstr("Abab", "ab", "x", false), "Abx");
    EXPECT_EQ(ReplaceSubstr("abc", "", "x", true), "abc");
    // A replacement holding the searched text gets one pass instead of running for ever.
    EXPECT_EQ(ReplaceSubstr("ab", "a", "aa", true), "aab");
    EXPECT_EQ(ReplaceSubstrNoCase("Улица УЛИЦА улица", "улица", "ул."), "ул. ул. ул.");
    EXPECT_EQ(ReplaceSubstrNoCase("abc", "", "x"), "abc");
}

TEST(Strings, SmallTextEdits)
{
    EXPECT_EQ(UpperFirstChar("иванов"), "Иванов");
    EXPECT_EQ(LowerFirstChar("ABC"), "aBC");
    EXPECT_EQ(UpperFirstChar(""), "");
    // The third argument true pads on the left, false on the right. The last one allows cutting
    // overlong text, which keeps its beginning: "12345" becomes "123".
    EXPECT_EQ(PadStr("7", 3, true, '0', false), "007");
    EXPECT_EQ(PadStr("7", 3, false, ' ', false), "7  ");
    EXPECT_EQ(PadStr("12345", 3, true, '0', true), "123");
    EXPECT_EQ(PadStr("12345", 3, true, '0', false), "12345");
    EXPECT_EQ(PadInt(-5, 4, true, ' ', false), "  -5");
    EXPECT_EQ(CountChar("a:b:c", ':'), 2);
    EXPECT_EQ(TrimCharSet("--_a-b_--", "-_"), "a-b");
    EXPECT_EQ(TrimCharSet("---", "-"), "");
    // Both the two typed characters \n and a real CR LF pair turn into one carriage return, the
    // line break that ReplaceLineBreaks takes in the next check.
    EXPECT_EQ(UnescapeLineBreaks("one\\ntwo\r\nthree"), "one\rtwo\rthree");
    EXPECT_EQ(ReplaceLineBreaks("a\rb\rc", " / "), "a / b / c");
    EXPECT_EQ(RemoveColons("12:34:567"), "1234567");
}

TEST(Strings, MakeValidFieldName)
{
    // Outer blanks go first, then each character that is not allowed becomes one underscore: the
    // space and "(" make two, ")" makes the last.
    EXPECT_EQ(MakeValidFieldName("  Площадь (га) "), "Площадь__га_");
    // A leading digit is kept and gets an underscore in front rather than being replaced.
    EXPECT_EQ(MakeValidFieldName("1st"), "_1st");
    EXPECT_EQ(MakeValidFieldName("Ёлка_ё"), "Ёлка_ё");
    EXPECT_EQ(MakeValidFieldName("їжак"), "_жак"); // Ukrainian-only letters are not field-name letters
    // Names are cut to 31 characters.
    EXPECT_EQ(MakeValidFieldName(QString(40, 'a')), QString(31, 'a'));
}

TEST(Strings, NumericFieldMask)
{
    // The first argument counts all digit places, decimals included but not the point: 7 and 2
    // give five places before the point and two after it.
    EXPECT_EQ(NumericFieldMask(2, 0), "#0");
    EXPECT_EQ(NumericFieldMask(7, 2), "#0000.00");
    EXPECT_EQ(NumericFieldMask(10, 3), "#000000.000");
}

TEST(Strings, NumberTextTests)
{
    struct Case {
        const char* s;
        bool isInt;
        bool isFloat;
    };
    // Integers also pass as floats. A missing whole part is accepted after a minus ("-.5") but not
    // by itself (".5"), and a point needs a digit behind it. Exponents, commas and blanks are
    // refused.
    const std::vector<Case> cases = {
        {"-5", true, true},   {"-", false, false},     {"5-", false, false},   {"", false, false},
        {"123", true, true},  {"1.5", false, true},    {"-.5", false, true},   {".5", false, false},
        {"5.", false, false}, {"1.2.3", false, false}, {"1e5", false, false},  {"1,5", false, false},
        {" 1", false, false}, {"--1", false, false},   {"-1.25", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsIntegerText(c.s), c.isInt) << c.s;
        EXPECT_EQ(IsFloatText(c.s), c.isFloat) << c.s;
    }
    EXPECT_EQ(IntFromText("-42"), -42);
    EXPECT_EQ(IntFromText("4x"), 0);
    EXPECT_EQ(IntFromText("99999999999"), 0); // does not fit: no value rather than a wrapped one
    EXPECT_DOUBLE_EQ(FloatFromText("-.5"), -0.5);
    EXPECT_DOUBLE_EQ(FloatFromText("1.25"), 1.25);
    // Text that is not a number gives 0, so callers cannot tell it from a real zero without
    // IsFloatText or IsIntegerText.
    EXPECT_DOUBLE_EQ(FloatFromText("1,25"), 0.0);
}

TEST(Strings, FormatNumberText)
{
    struct Case {
        const char* value;
        const char* mask;
        const char* expected;
    };
    // Rounding follows the decimal text, half away from zero: "1.005" gives 1.01 although the
    // nearest double lies below the half. A mask ending in the point drops the fraction unrounded
    // (12.7 gives 12), and one starting with it shows the decimals alone. A value that rounds to
    // zero loses its minus, and text that is no number gives an empty result.
    const std::vector<Case> cases = {
        {"12.345", "0.00", "12.35"}, {"1.005", "0.00", "1.01"},  {"12.7", "0.", "12"},
        {"12.345", ".00", "35"},     {"0.5", "#", "1"},          {"0.3", "#", ""},
        {"7", "000", "007"},         {"3.1", "0.0#", "3.1"},     {"3.14159", "0.0#", "3.14"},
        {"-2.5", "0", "-3"},         {"-0.001", "0.00", "0.00"}, {"9.999", "0.00", "10.00"},
        {"1e3", "0.0", "1000.0"},    {"abc", "0.00", ""},        {"", "0", ""},
        {"5", "№ 0 шт", "№ 5 шт"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumberText(c.value, c.mask), c.expected) << c.value << " with " << c.mask;
}

TEST(Strings, FormatFloatMaskWholePattern)
{
    // Sections for positive, negative and zero values, thousands, exponents and quoted text; the
    // empty pattern is the general format.
    struct Case {
        double value;
        const char* mask;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {2.5, "0.00", "2.50"},
        {12345, "0.00E+00", "1.23E+04"},
        {-12345, "0.00E+00", "-1.23E+04"},
        {0.00012345, "0.0E-0", "1.2E-4"},
        {12345, "0.0E-00", "1.2E04"},
        {99999, "0.0E+00", "1.0E+05"},
        {0, "0.00E+00", "0.00E+00"},
        {-1.25, "0.0;(0.0);\"нуль\"", "(1.3)"},
        {0, "0.0;(0.0);\"нуль\"", "нуль"},
        {1.25, "0.0;(0.0)", "1.3"},
        {-1.25, "0.0;;'z'", "-1.3"},
        {1234567.891, "#,##0.00", "1\u00A0234\u00A0567.89"},
        {-1234, "#,##0", "-1\u00A0234"},
        {12, "#,##0", "12"},
        {5, "\"a;b\" 0", "a;b 5"},
        {2684354.56, "", "2684354.56"},
        {7, "00-00", "00-07"},
        {1234, "00-00", "12-34"},
        {12345, "00-00", "123-45"},
        {3, "abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " of " + std::to_string(c.value));
        EXPECT_EQ(FormatFloatMask(QString::fromUtf8(c.mask), c.value), QString::fromUtf8(c.expected));
    }
}

TEST(Strings, IncrementDigitsCarriesToTheLeft)
{
    // The digits are handled as text, so a leading zero survives until a carry uses it up: "0999"
    // becomes "1000" at the same width, while "99" has to grow.
    const std::vector<std::pair<QString, QString>> cases = {
        {"0", "1"},    {"128", "129"},   {"129", "130"}, {"1899", "1900"},
        {"99", "100"}, {"0999", "1000"}, {"", "1"},
    };
    for (const auto& [digits, expected] : cases) {
        SCOPED_TRACE(digits.toStdString());
        EXPECT_EQ(IncrementDigits(digits), expected);
    }
}

TEST(Strings, FloatToStrFixedAgreesWithItsMask)
{
    // The constant seed repeats the same random sequence on each run, so a mismatch can be
    // reproduced. The fixed values add ties, negative zero, tiny negatives that round to zero and
    // 4503599627370495.5, the largest double that still has a fraction.
    std::mt19937_64 random(105);
    std::vector<double> values{0.0, -0.0, 0.5, 2.675, 0.125, 9.9995, 99.99999, -0.00004, -0.00005, 1e-20,
                               1234567.5, 4503599627370495.5, 1e17, 123456789012345678.0, 0.1 + 0.2};
    std::uniform_real_distribution<double> magnitude(-8, 16);
    for (int i = 0; i < 20000; ++i) {
        // The exponent is drawn evenly, so sizes from about 1e-9 to 1e16 are covered instead of
        // almost only large numbers.
        double v = std::pow(10.0, magnitude(random)) * std::uniform_real_distribution<double>(0.1, 1.0)(random);
        if (i % 2)
            v = std::round(v * 1000) / 1000; // a typed decimal
        // Every third value is negated, which falls on both rounded and unrounded ones because i %
        // 2 and i % 3 vary independently.
        values.push_back(i % 3 ? v : -v);
    }
    int unlike = 0;
    for (const double v : values)
        for (int digits = 0; digits <= 6; ++digits) {
            const QString mask = digits > 0 ? QStringLiteral("0.") + QString(digits, QChar('0')) : QStringLiteral("0");
            const QString fixed = FloatToStrFixed(digits, v), masked = FormatFloatMask(mask, v);
            // The counter rises just for mismatches, and the first five are printed; the rest are
            // merely counted, so a systematic difference does not flood the log.
            if (fixed != masked && ++unlike <= 5)
                ADD_FAILURE() << QString::number(v, 'g', 17).toStdString() << " to " << digits << ": "
                              << fixed.toStdString() << " against " << masked.toStdString();
        }
    EXPECT_EQ(unlike, 0);
}

TEST(Strings, FloatTexts)
{
    EXPECT_EQ(FloatToStrFixed(2, 2.675), "2.67"); // the binary value lies below the half
    // 0.125 is exact in binary and so a true tie, which goes away from zero.
    EXPECT_EQ(FloatToStrFixed(2, 0.125), "0.13");
    EXPECT_EQ(FloatToStrFixed(0, 1234567.5), "1234568");
    EXPECT_EQ(FloatToStrFixed(3, -1.0), "-1.000");
    // The general form keeps 15 significant digits, which hides the binary error of 0.1 + 0.2 and
    // turns a 16-digit number into exponent form. The exponent has neither a plus sign nor leading
    // zeros.
    const std::vector<std::pair<double, const char*>> general = {
        {1.5, "1.5"},
        {0.0, "0"},
        {-12.25, "-12.25"},
        {1e20, "1E20"},
        {1.5e-6, "1.5E-6"},
        {0.0001, "0.0001"},
        {100.0, "100"},
        {0.1 + 0.2, "0.3"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
    };
    for (const auto& [value, text] : general)
        EXPECT_EQ(FloatToStrGeneral(value), text) << text;
}

TEST(Strings, BytesToIntBE)
{
    EXPECT_EQ(BytesToIntBE(QByteArray()), 0);
    EXPECT_EQ(BytesToIntBE(QByteArray("\x01", 1)), 1);
    EXPECT_EQ(BytesToIntBE(QByteArray("\x01\x02", 2)), 0x0102);
    // Leading zero bytes are why the length is passed explicitly; 0x0280 is 2 * 256 + 128 = 640.
    // Four FF bytes fill the sign bit as well and give -1.
    EXPECT_EQ(BytesToIntBE(QByteArray("\x00\x00\x02\x80", 4)), 640);
    EXPECT_EQ(BytesToIntBE(QByteArray("\xFF\xFF\xFF\xFF", 4)), -1);
}

TEST(Strings, IsValidCadastralNumber)
{
    // A third group of zeros makes the number invalid, whereas zeros in the second and fourth
    // groups are accepted. Digits without colons and a letter among the digits fail too.
    EXPECT_FALSE(IsValidCadastralNumber("1234567890:00:000:0000"));
    EXPECT_TRUE(IsValidCadastralNumber("1234567890:00:001:0000"));
    EXPECT_FALSE(IsValidCadastralNumber("123456789012345678"));
    EXPECT_FALSE(IsValidCadastralNumber("12345678a0:00:001:0000"));
}

TEST(Strings, IfThen)
{
    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenInt(false, 1, 2), 2);
    EXPECT_EQ(IfThenBool(false, true, false), false);
    EXPECT_EQ(IfThenFloat(true, 1.5, 2.5), 1.5);
}

TEST(Strings, RandomBetweenCoversTheWholeRange)
{
    // Every value of a range wider than 100 must appear, including its ends (an old generator took
    // a number below 100 and could never reach them).
    QSet<int> seen;
    // With 150 possible values each is drawn about 133 times on average, so missing one by chance
    // is practically impossible.
    for (int i = 0; i < 20000; ++i) {
        const int v = RandomBetween(1000, 1150);
        ASSERT_GE(v, 1000);
        ASSERT_LT(v, 1150);
        seen.insert(v);
    }
    // The upper bound is exclusive: 1000 to 1149 makes 150 values.
    EXPECT_EQ(seen.size(), 150);
    EXPECT_EQ(RandomBetween(5, 6), 5);
    // An empty range returns its lower bound.
    EXPECT_EQ(RandomBetween(7, 7), 7);
    // The width of this range, 2^32 - 1, does not fit an int, so computing it in int would
    // overflow.
    const int wide = RandomBetween(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(wide, std::numeric_limits<int>::max());
}

TEST(Strings, RandomDigitsGivesAllTenDigits)
{
    // About 200 draws per digit make it practically certain that each one turns up.
    const QString digits = RandomDigits(2000);
    ASSERT_EQ(digits.size(), 2000);
    QSet<QChar> seen;
    for (QChar c : digits) {
        ASSERT_TRUE(c >= '0' && c <= '9') << int(c.unicode());
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 10); // the 9 included
    EXPECT_EQ(RandomDigits(0), "");
}

TEST(Strings, ListItems)
{
    TDinListItem items;
    int count = 0;
    ListItemsAdd(items, count, "Зона", "1");
    // The key exists already in another case: the first value stays and count does not grow, so
    // three calls leave two items.
    ListItemsAdd(items, count, "ЗОНА", "2");
    ListItemsAdd(items, count, "kind", "3");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ListItemsValue(items, count, "зона"), "1");
    EXPECT_EQ(ListItemsValue(items, count, "KIND"), "3");
    EXPECT_EQ(ListItemsValue(items, 1, "kind"), ""); // only the first Count items count
    EXPECT_EQ(ListItemsValue(items, count, "none"), "");
    // The new item goes to index 1, over the old "kind", and count rises to 2. Lookup and adding
    // both depend on the caller's count, not on the size of the list.
    int shorter = 1; // a key beyond Count is not seen: it is added again over the stale item
    ListItemsAdd(items, shorter, "kind", "4");
    EXPECT_EQ(shorter, 2);
    EXPECT_EQ(ListItemsValue(items, shorter, "kind"), "4");
}

TEST(Strings, OmittedArguments)
{
    QVariant v(5);
    EXPECT_FALSE(IsEmptyParam(v));
    InitEmptyParam(v);
    EXPECT_TRUE(IsEmptyParam(v));
    // An invalid QVariant is a value of its own; just the marker set by InitEmptyParam counts as
    // omitted.
    EXPECT_FALSE(IsEmptyParam(QVariant()));
}

TEST(Strings, ConstantTables)
{
    // The 33 Russian letters without the five listed below leave 28. These stand alone first, then
    // behind "А" from index 28 and behind "Б" from 56, which makes 3 * 28 = 84.
    ASSERT_EQ(LetterLabels.size(), 84);
    EXPECT_EQ(LetterLabels.at(0), "А");
    EXPECT_EQ(LetterLabels.at(9), "К"); // Й is left out
    EXPECT_EQ(LetterLabels.at(27), "Я");
    EXPECT_EQ(LetterLabels.at(28), "АА");
    EXPECT_EQ(LetterLabels.at(56), "БА");
    EXPECT_EQ(LetterLabels.at(83), "БЯ");
    for (const char* absent : {"Ё", "Й", "Ъ", "Ы", "Ь"})
        EXPECT_FALSE(LetterLabels.contains(QString::fromUtf8(absent))) << absent;
    for (QChar c : IdentifierChars)
        EXPECT_TRUE(IsIdentifierChar(c)) << int(c.unicode());
    // Unlike the labels, this set has all 33 Cyrillic letters in both cases, besides 26 Latin ones
    // in both cases, ten digits and one more character.
    EXPECT_EQ(IdentifierChars.size(), 26 * 2 + 33 * 2 + 10 + 1);
    for (QChar c : QStringLiteral("іїєґ -.№"))
        EXPECT_FALSE(IsIdentifierChar(c)) << int(c.unicode());
    const QDateTime t(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(t.toString(DateFormatStamp), "20260304050607");
    EXPECT_EQ(t.toString(DateFormatDay), "04.03.2026");
}

TEST(Strings, AdjoinerLettersFollowTheLetterLabelsWithLatinOnes)
{
    // The 84 Cyrillic labels are followed by A to Z (84 to 109) and AA to AZ (110 to 135): 84 + 26
    // + 26 = 136.
    ASSERT_EQ(AdjoinerLetters.size(), 136);
    EXPECT_EQ(AdjoinerLetters.mid(0, 84), LetterLabels);
    EXPECT_EQ(AdjoinerLetters.at(28), "АА");
    EXPECT_EQ(AdjoinerLetters.at(83), "БЯ");
    EXPECT_EQ(AdjoinerLetters.at(84), "A"); // Latin
    EXPECT_EQ(AdjoinerLetters.at(109), "Z");
    EXPECT_EQ(AdjoinerLetters.at(110), "AA");
    EXPECT_EQ(AdjoinerLetters.at(135), "AZ");
    // Latin "A" and Cyrillic "А" look alike but are different characters, so no label counts as a
    // duplicate.
    EXPECT_EQ(QSet<QString>(AdjoinerLetters.cbegin(), AdjoinerLetters.cend()).size(), 136);
}
