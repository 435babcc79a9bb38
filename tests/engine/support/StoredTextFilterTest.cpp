// The search on a value's stored bytes lets through every value the search matches, in both
// encodings a table keeps, and (where it is exact) no other.
#include "engine/support/Cp1251.h"
#include "engine/support/TextSearch.h"

#include <gtest/gtest.h>

using engine::StoredTextFilter;
using engine::TextSearch;

namespace {

const char* const Values[] = {
    "",         " ",      "parcel",  "Parcel 12", "the last parcel", "THE LAST PARCEL", "Ельник",
    "ЕЛЬНИК",   "ельник", "Ёлочная", "ёлочная",   "Їжак і Ґава",     "ЇЖАК І ҐАВА",     "Єва",
    "№ 5",      "ab",     "xAB-y",   "AB",        "µ-metre",
    "\xc2\x98", // U+0098, the code page's undefined byte
    "Café",     // beyond the code page
    "Ωmega",
};

const char* const Needles[] = {"*",    "",     "parcel", "PARCEL", "the last parcel",
                               "ель",  "ЕЛЬ",  "ё",      "Ё",      "їжак",
                               "ҐАВА", "і",    "№",      "ab",     "AB",
                               "µ",    "café", "Ω",      "ωmega",  "\xc2\x98"};

} // namespace

TEST(StoredTextFilter, LetsThroughEveryMatchAndIsExactForTheCodePageAndAsciiValues)
{
    int passedWithoutMatch = 0;
    for (const char* needleText : Needles)
        for (bool whole : {false, true})
            for (bool caseSensitive : {false, true}) {
                const TextSearch search(QString::fromUtf8(needleText), whole, caseSensitive);
                const StoredTextFilter cp1251(search, false), utf8(search, true);
                for (const char* valueText : Values) {
                    const QString value = QString::fromUtf8(valueText);
                    SCOPED_TRACE(std::string("'") + needleText + "' in '" + valueText + "'" +
                                 (whole ? " whole" : "") + (caseSensitive ? " case" : ""));
                    const bool matches = search.Matches(value);
                    const QByteArray u = value.toUtf8();
                    const bool utf8Passes = utf8.MayMatch(u.constData(), u.size());
                    if (matches) {
                        EXPECT_TRUE(utf8Passes);
                    }
                    bool ascii = true;
                    for (char ch : u)
                        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
                    if (ascii || caseSensitive)
                        EXPECT_EQ(utf8Passes, matches);
                    else
                        passedWithoutMatch += utf8Passes && !matches;
                    // The code page keeps only what it can write: the value as it reads back.
                    if (!engine::Cp1251CanEncode(value))
                        continue;
                    const QByteArray b = engine::Cp1251Encode(value);
                    EXPECT_EQ(cp1251.MayMatch(b.constData(), b.size()), matches);
                }
            }
    // Beyond ASCII, a UTF-8 value whose case does not count is left to the decoder.
    EXPECT_GT(passedWithoutMatch, 0);
}

TEST(StoredTextFilter, ATextBeyondTheCodePageIsInNoValueOfIt)
{
    const TextSearch search(QStringLiteral("Ω"), false, false);
    const StoredTextFilter filter(search, false);
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        EXPECT_FALSE(filter.MayMatch(&byte, 1)) << b;
    }
}
