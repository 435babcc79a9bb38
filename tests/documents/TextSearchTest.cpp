// The match rule shared by the table window's search and "Поиск и замена", and the two edits of
// "Поиск и замена", over a table of cases.
#include "documents/TextSearch.h"

#include <gtest/gtest.h>

// Checks the search rule and the two text edits as plain functions on literal strings, with no
// window involved. The rule is built from a text and two switches and then asked about one value
// at a time, and the edits return a new string to compare.
TEST(TextSearch, MatchRules)
{
    // "*" needs at least one character, and a space counts as one, while an empty text matches
    // just an empty value. WholeWord turns down "ab" against "abc".
    const struct {
        const char* Text;
        bool WholeWord, CaseSensitive;
        const char* Value;
        bool Matches;
    } cases[] = {
        {"*", false, false, "x", true},        {"*", false, false, "", false},
        {"*", true, true, " ", true},          {"ab", false, false, "xAB-y", true},
        {"ab", false, true, "xAB-y", false},   {"Ab", false, true, "xAb", true},
        {"ab", true, false, "AB", true},       {"ab", true, false, "abc", false},
        {"", false, false, "", true},          {"", false, false, "a", false},
        {"Ель", false, false, "ЕЛЬНИК", true}, {"Ель", false, true, "ельник", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " in " + c.Value);
        const engine::TextSearch search(QString::fromUtf8(c.Text), c.WholeWord, c.CaseSensitive);
        EXPECT_EQ(search.Matches(QString::fromUtf8(c.Value)), c.Matches);
    }
}

TEST(TextSearch, ReplaceIgnoresCaseAndDeleteCountsFromOne)
{
    EXPECT_EQ(ReplaceIgnoringCase(QStringLiteral("xAb-ab"), QStringLiteral("Ab"), QStringLiteral("Z")),
              QStringLiteral("xZ-Z"));
    // Cyrillic has to fold case too: "луг" finds both "Луг" and "ЛУГ".
    EXPECT_EQ(ReplaceIgnoringCase(QStringLiteral("Луг, ЛУГ"), QStringLiteral("луг"), QStringLiteral("Сад")),
              QStringLiteral("Сад, Сад"));
    EXPECT_EQ(ReplaceIgnoringCase(QStringLiteral("abc"), QString(), QStringLiteral("Z")),
              QStringLiteral("abc"))
        << "an empty text replaces nothing";
    // Start counts from one, so 1 and 3 cut "abc" off "abcdef". A length past the end stops there:
    // 5 and 9 leave "abcd". Start 0, a start beyond the text or length 0 change nothing.
    const struct {
        const char* Value;
        int Start, Length;
        const char* Result;
    } cuts[] = {
        {"abcdef", 1, 3, "def"}, {"abcdef", 5, 9, "abcd"}, {"ab", 1, 3, ""},
        {"abc", 4, 1, "abc"},    {"abc", 0, 2, "abc"},     {"abc", 2, 0, "abc"},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(std::string(c.Value) + " " + std::to_string(c.Start) + " " + std::to_string(c.Length));
        EXPECT_EQ(DeleteCharacters(QString::fromUtf8(c.Value), c.Start, c.Length),
                  QString::fromUtf8(c.Result));
    }
}
