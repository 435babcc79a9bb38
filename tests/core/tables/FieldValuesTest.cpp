/*
 * Checks how field values kept as text change from one column kind to another, and how typed
 * values and styles are read out of a list of strings. The conversion tests name the kinds, width
 * and decimals themselves or let a target field supply them. The list tests pass an index, a count
 * and a default, and the default comes back for an index outside the count or for a number or
 * style that cannot be read. Bad input therefore shows up as a fixed result, not as an error.
 */
#include "core/tables/FieldValues.h"
#include "core/settings/StyleText.h"
#include "engine/Fields.h"
#include "engine/Style.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QString convert(const QString& value, int to, int from, int width = 0, int decimals = 0)
{
    // The out text starts with a marker word, so a conversion that returns without writing it
    // fails even in rows that expect an empty result.
    QString text = QStringLiteral("untouched");
    ConvertFieldValue(value, to, from, width, 0, decimals, text);
    return text;
}

} // namespace

TEST(ConvertFieldValue, TableOfKinds)
{
    // Rows give the target kind before the source kind: 2, 4 turns a decimal into a whole number.
    // Kind 2 drops the fraction (12.7 gives 12, -12.9 gives -12), while kind 4 rounds to its
    // decimals (12.345 with 2 gives 12.35). Kind 3 holds 16 bits, so 40000 becomes 0.
    const struct {
        const char* value;
        int to, from, width, decimals;
        const char* expected;
    } rows[] = {
        {"12.7", 2, 4, 0, 0, "12"},
        {"  12.7", 2, 4, 0, 0, "12"}, // leading blanks of a decimal go first
        {"abc", 2, 1, 0, 0, "0"},
        {"40000", 3, 2, 0, 0, "0"},
        {"-32768", 3, 2, 0, 0, "-32768"},
        {"32767", 3, 1, 0, 0, "32767"},
        {"987654321098765", 2, 1, 0, 0, "0"},
        {"2147483647", 2, 1, 0, 0, "2147483647"},
        {"2147483648", 2, 1, 0, 0, "0"},
        {"-12.9", 2, 5, 0, 0, "-12"},
        {"20240131", 1, 6, 0, 0, "31.01.2024"},
        {"", 1, 6, 0, 0, ""},
        {"31.01.2024", 6, 1, 0, 0, "20240131"},
        {"1.2.2024", 6, 1, 0, 0, "20240201"},
        {"31.02.2024", 6, 1, 0, 0, ""},
        {"20240131.0", 6, 5, 0, 0, "20240131"},
        {"20241345", 6, 5, 0, 0, ""},
        {"2024013", 6, 2, 0, 0, ""},
        {"T", 7, 1, 0, 0, "T"},
        {"yes", 7, 1, 0, 0, "F"},
        {"1", 7, 2, 0, 0, "T"},
        {"T", 1, 7, 0, 0, "1"},
        {"F", 2, 7, 0, 0, "0"},
        {"T", 7, 6, 0, 0, ""},
        {"F", 7, 7, 0, 0, "F"},
        {"12.345", 4, 5, 0, 2, "12.35"},
        {"x", 4, 1, 0, 2, "0"},
        {"7", 4, 2, 0, 0, "7"},
        {"12.5", 1, 4, 0, 1, "12.5"},
        {"1.50", 5, 1, 0, 0, "1.5"},
        {"abc", 5, 1, 0, 0, "0"},
        {"20240131", 3, 6, 0, 0, ""},
        {"20240131", 2, 6, 0, 0, "20240131"},
        {"5", 6, 3, 0, 0, ""},
        {"5", 9, 1, 0, 0, ""},
        {"5", 1, 9, 0, 0, ""},
    };
    // The failure text shows source->target, the reverse of the column order above.
    for (const auto& r : rows)
        EXPECT_EQ(convert(QString::fromUtf8(r.value), r.to, r.from, r.width, r.decimals),
                  QString::fromUtf8(r.expected))
            << r.value << " " << r.from << "->" << r.to;
}

TEST(ConvertFieldValue, CharacterResultIsCutToTheFieldWidth)
{
    // The width counts characters, not encoded bytes: these seven Cyrillic letters take 14 bytes
    // in UTF-8 and all of them stay.
    EXPECT_EQ(convert(QStringLiteral("Ділянка номер один"), 1, 1, 7), QStringLiteral("Ділянка"));
    // The date is written out first and cut afterwards: 31.01.2024 at width 5 leaves 31.01.
    EXPECT_EQ(convert(QStringLiteral("20240131"), 1, 6, 5), QStringLiteral("31.01"));
    EXPECT_EQ(convert(QStringLiteral("short"), 1, 1, 10), QStringLiteral("short"));
    EXPECT_EQ(convert(QStringLiteral("no width"), 1, 1, 0), QStringLiteral("no width"));
}

TEST(ConvertValueForField, UsesTheTargetFieldsTypeAndWidth)
{
    engine::Fields fields;
    fields.AddStringField(QStringLiteral("name"), 4);
    fields.AddNumericField(QStringLiteral("price"), 10, 2);
    fields.AddLogicalField(QStringLiteral("ok"));
    QString text;
    ConvertValueForField(QStringLiteral("20240131"), fields.Item(1), 2, text); // date into a string of 4
    EXPECT_EQ(text, QStringLiteral("31.0"));
    ConvertValueForField(QStringLiteral("3.14159"), fields.Item(2), 5, text);
    EXPECT_EQ(text, QStringLiteral("3.14"));
    ConvertValueForField(QStringLiteral("1"), fields.Item(3), 3, text);
    EXPECT_EQ(text, QStringLiteral("T"));
}

TEST(ArrayItems, ReadersWithDefaults)
{
    const TDinArray items = {QStringLiteral("1"),           QStringLiteral("x"),   QStringLiteral("100000"),
                             QStringLiteral("-2147483648"), QStringLiteral("2.5"), QStringLiteral("true")};
    const int n = static_cast<int>(items.size());
    EXPECT_TRUE(ArrayItemBool(items, n, 0, false));
    EXPECT_FALSE(ArrayItemBool(items, n, 5, true)); // only "1" is true
    // Index n is one past the end, so the default is returned.
    EXPECT_TRUE(ArrayItemBool(items, n, n, true));
    EXPECT_EQ(ArrayItemInt(items, n, 1, 7), 7);
    EXPECT_EQ(ArrayItemInt(items, n, n, 7), 7);
    EXPECT_EQ(ArrayItemInt(items, n, 2, 0), 100000); // the whole integer, not 16 bits of it
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(ArrayItemInt(items, n, 3, 0), -2147483647 - 1);
    EXPECT_EQ(ArrayItemInt(items, 2, 2, 9), 9); // Count limits, not the list's size
    EXPECT_DOUBLE_EQ(ArrayItemFloat(items, n, 4, 0), 2.5);
    EXPECT_DOUBLE_EQ(ArrayItemFloat(items, n, 1, -1), -1);
    QString s;
    ArrayItemStr(items, n, 1, QStringLiteral("d"), s);
    EXPECT_EQ(s, QStringLiteral("x"));
    ArrayItemStr(items, n, 99, QStringLiteral("d"), s);
    EXPECT_EQ(s, QStringLiteral("d"));
}

TEST(ArrayItems, StyleAppliedOnTheBaseAndBadTextKeepsTheBase)
{
    engine::Style base;
    base.SetTextFontSize(12);
    engine::Style expected = base;
    QString text;
    ASSERT_TRUE(StyleToText(expected, -1, text));
    engine::Style changed = base;
    changed.SetTextFontSize(20);
    QString changedText;
    ASSERT_TRUE(StyleToText(changed, -1, changedText));

    const TDinArray items = {changedText, QStringLiteral("not;a;style;zz;zz;zz")};
    engine::Style out;
    ArrayItemStyle(items, 2, 0, base, out);
    EXPECT_EQ(out.TextFontSize(), 20);
    // The style still holds size 20 from the call before, so 12 shows that an index beyond the
    // count writes the base into it.
    ArrayItemStyle(items, 2, 5, base, out);
    EXPECT_EQ(out.TextFontSize(), 12);
    ArrayItemStyle(items, 2, 1, base, out);
    EXPECT_EQ(out.TextFontSize(), 12);
}
