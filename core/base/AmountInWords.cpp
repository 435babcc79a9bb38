/*
 * Turns a decimal text into Russian or Ukrainian money words. The two public functions differ only
 * in the word table they pass on; the shared path splits the text into sign, whole digits and
 * kopecks, then reads the whole digits in groups of three from the left and picks each word by its
 * digit. The whole part stays a string of digits throughout, so its length is bounded by the scale
 * words and not by an integer type. The tables are constant and nothing is kept between calls.
 */
#include "core/base/AmountInWords.h"
#include "core/base/Strings.h"

#include <QStringList>
#include <stdexcept>

namespace {

// The words of one language. Scale words are chosen by the last digit of their group (0..9).
struct TAmountWords {
    const char* Units[10]; // feminine, as for hryvnias
    const char* Teens[10]; // 10..19
    const char* Tens[10];  // 20..90 at [2..9]
    const char* Hundreds[10];
    // Row g - 1 serves group g. Entries 1..9 already contain the unit word, since its gender
    // differs by scale ("одна тысяча" but "один миллион"); entry 0 is the bare plural for groups
    // ending in 0 or in 10..19.
    const char* Scales[6][10]; // thousands, millions, billions, trillions, quadrillions, quintillions
    const char* Minus;
};

// Groups of three digits that have words: units up to quintillions, 21 digits in all.
constexpr int MaxDigits = 21;

const TAmountWords RuWords = {
    {"", "одна", "две", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"},
    {"десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать", "пятнадцать", "шестнадцать",
     "семнадцать", "восемнадцать", "девятнадцать"},
    {"", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят",
     "девяносто"},
    {"", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"},
    {{"тысяч", "одна тысяча", "две тысячи", "три тысячи", "четыре тысячи", "пять тысяч", "шесть тысяч",
      "семь тысяч", "восемь тысяч", "девять тысяч"},
     {"миллионов", "один миллион", "два миллиона", "три миллиона", "четыре миллиона", "пять миллионов",
      "шесть миллионов", "семь миллионов", "восемь миллионов", "девять миллионов"},
     {"миллиардов", "один миллиард", "два миллиарда", "три миллиарда", "четыре миллиарда", "пять миллиардов",
      "шесть миллиардов", "семь миллиардов", "восемь миллиардов", "девять миллиардов"},
     {"триллионов", "один триллион", "два триллиона", "три триллиона", "четыре триллиона", "пять триллионов",
      "шесть триллионов", "семь триллионов", "восемь триллионов", "девять триллионов"},
     {"квадриллионов", "один квадриллион", "два квадриллиона", "три квадриллиона", "четыре квадриллиона",
      "пять квадриллионов", "шесть квадриллионов", "семь квадриллионов", "восемь квадриллионов",
      "девять квадриллионов"},
     {"квинтиллионов", "один квинтиллион", "два квинтиллиона", "три квинтиллиона", "четыре квинтиллиона",
      "пять квинтиллионов", "шесть квинтиллионов", "семь квинтиллионов", "восемь квинтиллионов",
      "девять квинтиллионов"}},
    "минус",
};

const TAmountWords UaWords = {
    {"", "одна", "дві", "три", "чотири", "п'ять", "шість", "сім", "вісім", "дев'ять"},
    {"десять", "одинадцять", "дванадцять", "тринадцять", "чотирнадцять", "п'ятнадцять", "шістнадцять",
     "сімнадцять", "вісімнадцять", "дев'ятнадцять"},
    {"", "", "двадцять", "тридцять", "сорок", "п'ятдесят", "шістдесят", "сімдесят", "вісімдесят",
     "дев'яносто"},
    {"", "сто", "двісті", "триста", "чотириста", "п'ятсот", "шістсот", "сімсот", "вісімсот", "дев'ятсот"},
    {{"тисяч", "одна тисяча", "дві тисячі", "три тисячі", "чотири тисячі", "п'ять тисяч", "шість тисяч",
      "сім тисяч", "вісім тисяч", "дев'ять тисяч"},
     {"мільйонів", "один мільйон", "два мільйони", "три мільйони", "чотири мільйони", "п'ять мільйонів",
      "шість мільйонів", "сім мільйонів", "вісім мільйонів", "дев'ять мільйонів"},
     {"мільярдів", "один мільярд", "два мільярди", "три мільярди", "чотири мільярди", "п'ять мільярдів",
      "шість мільярдів", "сім мільярдів", "вісім мільярдів", "дев'ять мільярдів"},
     {"трильйонів", "один трильйон", "два трильйони", "три трильйони", "чотири трильйони", "п'ять трильйонів",
      "шість трильйонів", "сім трильйонів", "вісім трильйонів", "дев'ять трильйонів"},
     {"квадрильйонів", "один квадрильйон", "два квадрильйони", "три квадрильйони", "чотири квадрильйони",
      "п'ять квадрильйонів", "шість квадрильйонів", "сім квадрильйонів", "вісім квадрильйонів",
      "дев'ять квадрильйонів"},
     {"квінтильйонів", "один квінтильйон", "два квінтильйони", "три квінтильйони", "чотири квінтильйони",
      "п'ять квінтильйонів", "шість квінтильйонів", "сім квінтильйонів", "вісім квінтильйонів",
      "дев'ять квінтильйонів"}},
    "мінус",
};

// Passes ASCII digits only, so callers may compute c - '0'. An empty text fails, so after a true
// result the first character can be read.
bool AllDigits(const QString& S)
{
    if (S.isEmpty())
        return false;
    for (const QChar c : S) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The amount split into sign, whole digits without leading zeros ("" for 0) and kopecks 0..99.
struct TAmountParts {
    bool Negative = false;
    QString Whole;
    int Kopecks = 0;
};

TAmountParts SplitAmount(const QString& AmountText)
{
    TAmountParts parts;
    const int dot = AmountText.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? AmountText : AmountText.left(dot);
    QString fraction = dot < 0 ? QString() : AmountText.mid(dot + 1);
    // Only the first point splits: "12.3.4" gives the whole part "12" and the fraction "34".
    fraction.remove(QLatin1Char('.'));

    // A whole part that is not an integer text counts as 0.
    if (whole.size() >= 2 && whole.startsWith(QLatin1Char('-'))) {
        parts.Negative = true;
        whole.remove(0, 1);
    }
    if (!AllDigits(whole)) {
        // For a text such as "-abc" the sign has been set already; it is taken back together with
        // the digits.
        parts.Negative = false;
        whole.clear();
    }
    // Leading zeros would count towards the 21 digits, and the caller takes an empty string for
    // zero: "007" gives "7", "000" gives "".
    int lead = 0;
    while (lead < whole.size() && whole[lead] == QLatin1Char('0'))
        ++lead;
    parts.Whole = whole.mid(lead);

    // The digits after the point are a decimal fraction of the hryvnia: "5" is 50 kopecks; a third
    // decimal of 5 or more rounds the kopecks up, into the hryvnias when they reach 100.
    if (AllDigits(fraction)) {
        // The first digit counts tenths, 10 kopecks each, so "5" and "50" give the same result.
        int kop = (fraction[0].unicode() - '0') * 10;
        if (fraction.size() >= 2)
            kop += fraction[1].unicode() - '0';
        if (fraction.size() >= 3 && fraction[2] >= QLatin1Char('5'))
            ++kop;
        // Only rounding can get here: "12.995" gives 99 + 1 = 100, so the kopecks restart at 0 and
        // one hryvnia is carried.
        if (kop == 100) {
            kop = 0;
            parts.Whole = IncrementDigits(parts.Whole);
        }
        parts.Kopecks = kop;
    }
    return parts;
}

QString Word(const char* Utf8)
{
    return QString::fromUtf8(Utf8);
}

// Words of a whole number given as digits without leading zeros (not empty).
QString WholeInWords(const QString& Digits, const TAmountWords& W)
{
    QStringList words;
    const int n = Digits.size();
    // Rounds up so that an incomplete leading group counts: 7 digits give (7 + 2) / 3 = 3 groups.
    const int groups = (n + 2) / 3;
    // Position 0 is the last digit. Positions beyond the left end give 0, which pads the leading
    // group to three digits.
    auto digitAt = [&](int fromRight) {
        return fromRight < n ? Digits[n - 1 - fromRight].unicode() - '0' : 0;
    };
    // "12005" has two groups: g = 1 has t = 1 and u = 2 and gives "двенадцать тысяч", g = 0 has u
    // = 5 and gives "пять".
    for (int g = groups - 1; g >= 0; --g) {
        const int h = digitAt(3 * g + 2);
        const int t = digitAt(3 * g + 1);
        const int u = digitAt(3 * g);
        if (g > 0 && h == 0 && t == 0 && u == 0)
            continue; // 1000000 is "один миллион", with no thousands word after it
        if (h > 0)
            words << Word(W.Hundreds[h]);
        // 10..19 is one word that uses up both digits, and the scale after it takes the plural at
        // [0] whatever the last digit is.
        if (t == 1) {
            words << Word(W.Teens[u]);
            if (g > 0)
                words << Word(W.Scales[g - 1][0]);
            continue;
        }
        if (t >= 2)
            words << Word(W.Tens[t]);
        // Above the lowest group the scale entry says the unit too, so 21 thousand is "двадцать"
        // followed by "одна тысяча".
        if (g > 0)
            words << Word(W.Scales[g - 1][u]);
        else if (u > 0)
            words << Word(W.Units[u]);
    }
    return words.join(QLatin1Char(' '));
}

QString AmountInWords(const QString& AmountText, int Mode, const TAmountWords& W)
{
    const QString currency = QStringLiteral(" грн ");
    const QString kopecksWord = QStringLiteral(" коп");
    // Only Mode 0 writes out a missing amount. An amount of zero takes the path further down,
    // where only Mode 1 gives an empty text.
    if (AmountText.isEmpty())
        return Mode == 0 ? QStringLiteral("0 грн 00 коп") : QString();

    const TAmountParts parts = SplitAmount(AmountText);
    // Checked after rounding, since a carry can add a digit: 21 nines with ".995" become 22
    // digits. An eighth group would make WholeInWords read past the last row of Scales.
    if (parts.Whole.size() > MaxDigits) {
        throw std::invalid_argument(
            QStringLiteral("Сумма \"%1\" слишком велика для записи прописью").arg(AmountText).toStdString());
    }
    const QString kopecks = QStringLiteral("%1").arg(parts.Kopecks, 2, 10, QLatin1Char('0'));
    QString result;
    if (parts.Whole.isEmpty()) {
        if (Mode == 1)
            return QString();
        result = QStringLiteral("0") + currency + kopecks + kopecksWord;
        // Zero hryvnias are written as the digit 0, and the minus stays only when there are
        // kopecks, so "-0.00" has none.
        if (parts.Negative && parts.Kopecks > 0)
            result = Word(W.Minus) + QLatin1Char(' ') + result;
        return result;
    }
    result = WholeInWords(parts.Whole, W);
    if (parts.Negative)
        result = Word(W.Minus) + QLatin1Char(' ') + result;
    if (Mode != 1)
        result += currency + kopecks + kopecksWord;
    return result.trimmed();
}

} // namespace

QString AmountInWordsRu(const QString& AmountText, int Mode)
{
    return AmountInWords(AmountText, Mode, RuWords);
}

QString AmountInWordsUa(const QString& AmountText, int Mode)
{
    return AmountInWords(AmountText, Mode, UaWords);
}
