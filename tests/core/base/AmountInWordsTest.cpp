/*
 * Checks amounts spelled out as hryvnias and kopecks in Russian and Ukrainian, first against fixed
 * tables and then by reading random results back. Both tables share one row type and feed each
 * row's text and mode to the converter of their language. The random test goes the other way: it
 * takes the Russian words for a number, turns them back with a small parser that throws on a
 * misplaced word, and compares the values.
 */
#include "core/base/AmountInWords.h"

#include <QHash>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>

namespace {

// The strings are UTF-8 literals, so they go through fromUtf8 before they are used or compared.
struct Case {
    const char* Amount;
    // In the rows, 1 gives the words alone and 0 the full form with грн and коп, even for empty
    // text. 2 differs from 0 in leaving empty text empty, and a value outside these, such as 5,
    // gives the full form.
    int Mode;
    const char* Words;
};

TEST(AmountInWords, Russian)
{
    // Hryvnias and thousands take the feminine (одна, две), millions and above the masculine
    // (один, два): 2000500 begins with два, but 2 in mode 0 gives две. A whole part of zero is the
    // digit 0 in the full form and nothing in mode 1.
    const Case cases[] = {
        {"1234.56", 0, "одна тысяча двести тридцать четыре грн 56 коп"},
        {"1234.56", 1, "одна тысяча двести тридцать четыре"},
        {"1000000", 1, "один миллион"},
        {"2000500", 1, "два миллиона пятьсот"},
        {"600000000", 1, "шестьсот миллионов"},
        {"11000", 1, "одиннадцать тысяч"},
        {"20000", 1, "двадцать тысяч"},
        {"100000", 1, "сто тысяч"},
        {"1001", 1, "одна тысяча одна"},
        {"19019", 1, "девятнадцать тысяч девятнадцать"},
        {"115", 1, "сто пятнадцать"},
        {"40", 1, "сорок"},
        {"2", 0, "две грн 00 коп"},
        {"007", 0, "семь грн 00 коп"},
        {"0.00", 0, "0 грн 00 коп"},
        {"", 0, "0 грн 00 коп"},
        {"", 1, ""},
        {"", 2, ""},
        {"0", 1, ""},
        {"0.07", 0, "0 грн 07 коп"},
        {"0.5", 2, "0 грн 50 коп"},
        {"3", 5, "три грн 00 коп"},
        // The fraction is a decimal fraction of the hryvnia, rounded half up to whole kopecks.
        {"21.5", 0, "двадцать одна грн 50 коп"},
        {"1.005", 0, "одна грн 01 коп"},
        {"1.00499", 0, "одна грн 00 коп"},
        {"1.995", 0, "две грн 00 коп"},
        {"999.999", 0, "одна тысяча грн 00 коп"},
        {"12.3.4", 0, "двенадцать грн 34 коп"},
        // What is not a number counts as 0.
        {"abc.50", 0, "0 грн 50 коп"},
        {"12.5x", 0, "двенадцать грн 00 коп"},
        {"1 000", 1, ""},
        // Eleven digits and more, in full.
        {"12000000000", 1, "двенадцать миллиардов"},
        {"99999999999", 1,
         "девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч "
         "девятьсот девяносто девять"},
        {"123456789012", 1,
         "сто двадцать три миллиарда четыреста пятьдесят шесть миллионов семьсот восемьдесят девять тысяч "
         "двенадцать"},
        {"1000000000000", 0, "один триллион грн 00 коп"},
        {"5000000000000000000", 1, "пять квинтиллионов"},
        {"-5", 1, "минус пять"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share one EXPECT line.
        SCOPED_TRACE(testing::Message() << '"' << c.Amount << "\" mode " << c.Mode);
        EXPECT_EQ(AmountInWordsRu(QString::fromUtf8(c.Amount), c.Mode), QString::fromUtf8(c.Words));
    }
}

TEST(AmountInWords, Ukrainian)
{
    const Case cases[] = {
        {"21.5", 0, "двадцять одна грн 50 коп"},
        {"1234.56", 0, "одна тисяча двісті тридцять чотири грн 56 коп"},
        {"2000500", 1, "два мільйони п'ятсот"},
        {"11000", 1, "одинадцять тисяч"},
        {"25000", 1, "двадцять п'ять тисяч"},
        {"3000000000", 1, "три мільярди"},
        {"1000000000000", 1, "один трильйон"},
        {"999", 1, "дев'ятсот дев'яносто дев'ять"},
        {"", 0, "0 грн 00 коп"},
        {"0.1", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.Amount << "\" mode " << c.Mode);
        EXPECT_EQ(AmountInWordsUa(QString::fromUtf8(c.Amount), c.Mode), QString::fromUtf8(c.Words));
    }
}

TEST(AmountInWords, AmountsBeyondTheWordsAreRefusedNotCut)
{
    // Both converters must throw here, in the full form as in the words alone, and not return
    // words for a shortened number.
    const QString tooLong = QStringLiteral("1234567890123456789012"); // 22 digits
    EXPECT_THROW(AmountInWordsRu(tooLong, 0), std::invalid_argument);
    EXPECT_THROW(AmountInWordsUa(tooLong, 1), std::invalid_argument);
    // Leading zeros do not count.
    EXPECT_EQ(AmountInWordsRu(QStringLiteral("0000000000000000000000001"), 1), QStringLiteral("одна"));
}

// Reads Russian amount words back into a number.
std::uint64_t ParseRussian(const QString& Words)
{
    // Both genders map to one value, so the parser cannot tell a wrong одна from a right один; the
    // fixed table covers that.
    static const QHash<QString, int> numbers = {
        {"одна", 1},          {"один", 1},         {"две", 2},         {"два", 2},
        {"три", 3},           {"четыре", 4},       {"пять", 5},        {"шесть", 6},
        {"семь", 7},          {"восемь", 8},       {"девять", 9},      {"десять", 10},
        {"одиннадцать", 11},  {"двенадцать", 12},  {"тринадцать", 13}, {"четырнадцать", 14},
        {"пятнадцать", 15},   {"шестнадцать", 16}, {"семнадцать", 17}, {"восемнадцать", 18},
        {"девятнадцать", 19}, {"двадцать", 20},    {"тридцать", 30},   {"сорок", 40},
        {"пятьдесят", 50},    {"шестьдесят", 60},  {"семьдесят", 70},  {"восемьдесят", 80},
        {"девяносто", 90},    {"сто", 100},        {"двести", 200},    {"триста", 300},
        {"четыреста", 400},   {"пятьсот", 500},    {"шестьсот", 600},  {"семьсот", 700},
        {"восемьсот", 800},   {"девятьсот", 900},
    };
    // Stems, not whole words, so that one row covers the case endings: тысяч matches тысяча and
    // тысячи too. No stem begins another, so the order of the rows does not matter.
    const std::pair<const char*, std::uint64_t> scales[] = {
        {"тысяч", 1000ULL},
        {"миллиард", 1000000000ULL},
        {"миллион", 1000000ULL},
        {"триллион", 1000000000000ULL},
        {"квадриллион", 1000000000000000ULL},
        {"квинтиллион", 1000000000000000000ULL},
    };
    // group sums the words since the last scale word, total the finished groups. For 1234, одна
    // makes group 1, тысяча moves 1 * 1000 into total and clears group, and 200 + 30 + 4 is added
    // at the return. lastScale starts at the maximum so that any first scale passes.
    std::uint64_t total = 0, group = 0, lastScale = UINT64_MAX;
    for (const QString& w : Words.split(QLatin1Char(' '))) {
        if (numbers.contains(w)) {
            group += numbers.value(w);
            continue;
        }
        std::uint64_t scale = 0;
        for (const auto& [stem, value] : scales) {
            if (w.startsWith(QString::fromUtf8(stem)))
                scale = value;
        }
        // Refuses an unknown word, a scale with no number before it and scales that do not
        // strictly fall, such as a second тысяч. The empty piece left by a doubled blank or an
        // empty text ends here too.
        if (scale == 0 || group == 0 || scale >= lastScale)
            throw std::runtime_error("unexpected word " + w.toStdString());
        total += group * scale;
        group = 0;
        lastScale = scale;
    }
    return total + group;
}

TEST(AmountInWords, RandomAmountsReadBackToTheirValue)
{
    // A fixed seed, so that a failing value comes up again on the next run.
    std::mt19937_64 rng(77);
    std::uniform_int_distribution<int> digits(1, 18);
    for (int n = 0; n < 3000; ++n) {
        // The digit count is drawn first, then a value from 1 to limit - 1: three digits give 1 to
        // 999. One draw over the whole range would yield almost nothing but 17 and 18 digits. Zero
        // is left out because mode 1 writes no words for it.
        std::uint64_t limit = 1;
        for (int d = digits(rng); d > 0; --d)
            limit *= 10;
        const std::uint64_t value = std::uniform_int_distribution<std::uint64_t>(1, limit - 1)(rng);
        const QString words = AmountInWordsRu(QString::number(value), 1);
        SCOPED_TRACE(testing::Message() << value << ": " << words.toStdString());
        EXPECT_FALSE(words.contains(QStringLiteral("  ")));
        EXPECT_EQ(ParseRussian(words), value);
        // Stops at the first bad value, or one fault could be reported thousands of times.
        if (HasFailure())
            break;
    }
}

} // namespace
