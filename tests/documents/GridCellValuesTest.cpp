// The grid's rules for one cell, table-driven: the check and conversion of typed text by field
// type, the width of a column, the characters that start typing, and the saved-query line form.
#include "documents/GridCellValues.h"
#include "documents/QueryFiles.h"
#include "engine/Field.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Goes through GridFieldOf from an engine definition. Width and Decimals may stay 0 for types
// whose rows do not use them.
TGridField FieldOf(engine::FieldType Type, int Width = 0, int Decimals = 0)
{
    engine::FieldDef def;
    def.Name = QStringLiteral("f");
    def.Type = Type;
    def.Width = Width;
    def.Decimals = Decimals;
    return GridFieldOf(def);
}

} // namespace

TEST(GridCellValues, TypedTextIsCheckedAndConvertedByType)
{
    using T = engine::FieldType;
    // An empty Written marks a refusal, so a row cannot expect an empty text to be accepted.
    // Strings are cut to the width ("Садовая" at 5 gives "Садов"), numerics are brought to the
    // field's decimals, and the limits of the integer types are themselves accepted while one
    // above the upper limit is refused.
    const struct {
        T Type;
        int Width, Decimals;
        QString Typed;
        QString Written; // empty: refused
        QString Range;   // of the message when refused
    } cases[] = {
        {T::String, 5, 0, "Садовая", "Садов", {}},
        {T::String, 5, 0, "  ", "  ", {}},
        {T::Numeric, 10, 2, "12.5", "12.50", {}},
        {T::Numeric, 10, 2, "-0.005", "-0.01", {}},
        {T::Numeric, 10, 2, "12,5", "12.50", {}}, // the decimal comma users type
        {T::Numeric, 10, 2, "12;5", {}, "#0000000.00"},
        {T::Numeric, 10, 2, "1e3", "1000.00", {}},
        {T::Numeric, 10, 2, "inf", {}, "#0000000.00"},
        {T::Date, 0, 0, "31.01.2024", "31.01.2024", {}},
        {T::Date, 0, 0, "1.2.2024", "01.02.2024", {}},
        {T::Date, 0, 0, "29.02.2023", {}, "дд.мм.гггг"},
        {T::Date, 0, 0, "2024-01-31", {}, "дд.мм.гггг"},
        {T::Integer, 0, 0, "-2147483648", "-2147483648", {}},
        {T::Integer, 0, 0, "2147483648", {}, "-2147483648 .. 2147483647"},
        {T::Integer, 0, 0, "1.5", {}, "-2147483648 .. 2147483647"},
        {T::SmallInt, 0, 0, "-32768", "-32768", {}},
        {T::SmallInt, 0, 0, "32768", {}, "-32768 .. 32767"},
        {T::Float, 0, 0, "0.1", "0.1", {}},
        {T::Float, 0, 0, "NaN", {}, "5.0x10^-324 .. 1.7x10^308"},
        {T::Float, 0, 0, "1e400", {}, "5.0x10^-324 .. 1.7x10^308"},
        {T::Logical, 0, 0, "1", "1", {}},
        {T::Logical, 0, 0, "T", {}, "1 (да) .. 0 (нет)"},
    };
    for (const auto& c : cases) {
        // The rows share the same assertions; the trace tells which row failed.
        SCOPED_TRACE(c.Typed.toStdString() + " as type " + std::to_string(int(c.Type)));
        const TGridField field = FieldOf(c.Type, c.Width, c.Decimals);
        QString written, message;
        const bool ok = CheckGridValue(field, c.Typed, written, message);
        if (c.Written.isEmpty()) {
            EXPECT_FALSE(ok);
            // The refusal quotes the text as it was typed, followed by the range of the type.
            EXPECT_EQ(message, QStringLiteral("Значение \"") + c.Typed +
                                   QStringLiteral("\" не соответствует типу данных (") + c.Range +
                                   QStringLiteral(")."));
        } else {
            EXPECT_TRUE(ok) << message.toStdString();
            EXPECT_EQ(written, c.Written);
            EXPECT_TRUE(message.isEmpty());
            // The written text must also be accepted by the engine's own conversion, which is why
            // "12,5" has to leave the check as "12.50".
            EXPECT_NO_THROW(engine::Field::Convert(written, field.Def))
                << "the engine takes what the grid writes";
        }
    }
}

TEST(GridCellValues, ColumnWidthsAndTypingCharacters)
{
    using T = engine::FieldType;
    // A string column is as wide as its field but stops at 50 characters, so 80 gives 50 and 8
    // stays 8.
    EXPECT_EQ(GridColumnChars(FieldOf(T::String, 80)), 50);
    EXPECT_EQ(GridColumnChars(FieldOf(T::String, 8)), 8);
    EXPECT_EQ(GridColumnChars(FieldOf(T::Numeric, 10, 2)), 11);
    EXPECT_EQ(GridColumnChars(FieldOf(T::Date)), 10);
    // The longest value, -2147483648, takes 11 characters, so 12 leaves one spare; likewise -32768
    // takes 6 of the 7 for SmallInt.
    EXPECT_EQ(GridColumnChars(FieldOf(T::Integer)), 12);
    EXPECT_EQ(GridColumnChars(FieldOf(T::SmallInt)), 7);
    EXPECT_EQ(GridColumnChars(FieldOf(T::Float)), 32);
    EXPECT_EQ(GridColumnChars(FieldOf(T::Logical)), 3);
    for (const QChar c : QStringLiteral("aZ09ЖжЁёІіЇїЄєҐґ№!\"#$%&'()*+,-./:;<=>?@[]^_`{}~"))
        EXPECT_TRUE(IsTypingChar(c)) << QString(c).toStdString();
    // Blank, backslash, vertical bar and control characters do not start typing, and neither do
    // letters beyond plain Latin and Cyrillic, such as é and Ω.
    for (const QChar c : QStringLiteral(" \\|\t\n\x7f\u00e9\u03a9"))
        EXPECT_FALSE(IsTypingChar(c)) << int(c.unicode());
}

TEST(GridCellValues, AQueryConditionTravelsAsOneLine)
{
    const QStringList lines = {QStringLiteral("small > 1"), QString(), QStringLiteral("AND name = \"Сад\"")};
    // The doubled backslash stands for two characters, a backslash and an n, not for a line feed.
    // The empty middle line survives as two such marks in a row.
    EXPECT_EQ(QueryConditionToLine(lines), QStringLiteral("small > 1\\n\\nAND name = \"Сад\""));
    EXPECT_EQ(QueryConditionFromLine(QueryConditionToLine(lines)), lines);
    // The real line feed after "a" vanishes without splitting, while the two-character mark starts
    // a new line.
    EXPECT_EQ(QueryConditionFromLine(QStringLiteral("a\n = 1\\nb")),
              (QStringList{QStringLiteral("a = 1"), QStringLiteral("b")}))
        << "stray line feeds are dropped";
}
