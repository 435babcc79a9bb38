/*
 * Checks how coordinates are rounded and how the rounded values reach features and text.
 * TruncCoord gives a fixed four-decimal form, RoundCoord follows the decimal text of the value,
 * and RoundValueByDigits has a rule of its own; two tests compare the first two with plain
 * text-based versions over many generated values. The later tests cover the functions that apply
 * this rounding to features, some of which also move the map's local plan system. The global
 * settings PointCoordRoundTo, PointCoordRoundToUse and CoordDigits steer the results, so the
 * fixture sets them before each test and restores them afterwards.
 */
#include "core/geometry/CoordRounding.h"
#include "core/settings/MapGlobal.h"
#include "engine/MapEngineError.h"

#include "common/TestSupport.h"

#include <QLocale>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Restores the settings the rounding reads.
class CoordRoundingTest : public ::testing::Test {
protected:
    // Every test starts from four decimals, rounding switched on and two digits for
    // RoundXYByDigits, whatever ran before. The expected numbers below assume these values unless
    // a test changes them.
    void SetUp() override
    {
        savedTo_ = PointCoordRoundTo;
        savedUse_ = PointCoordRoundToUse;
        savedDigits_ = CoordDigits;
        PointCoordRoundTo = 4;
        PointCoordRoundToUse = true;
        CoordDigits = 2;
    }
    void TearDown() override
    {
        PointCoordRoundTo = savedTo_;
        PointCoordRoundToUse = savedUse_;
        CoordDigits = savedDigits_;
        // The default locale is not saved like the settings: after each test it becomes the C
        // locale.
        QLocale::setDefault(QLocale::c());
    }

private:
    int savedTo_ = 4;
    bool savedUse_ = true;
    int savedDigits_ = 2;
};

struct Case {
    double in;
    double out;
};

engine::Feature region(const engine::PointList& ring)
{
    engine::GeometryData g;
    g.Type = engine::FeatureType::Region;
    g.Parts = {ring};
    return engine::Feature(g);
}

engine::Feature symbol(double x, double y)
{
    engine::GeometryData g;
    g.Type = engine::FeatureType::Symbol;
    g.Anchor = engine::Point(x, y);
    return engine::Feature(g);
}

} // namespace

TEST_F(CoordRoundingTest, TruncCoordCutsAfterTheFifthDecimalThenRoundsHalvesToEven)
{
    // Traced for 1.00015: the cut leaves 1.00015, which is 10001.5 units of 0.0001, and the half
    // goes to the even 10002, giving 1.0002. With 1.00025 the 10002.5 units go down to 10002,
    // giving 1.0002 as well.
    const Case cases[] = {
        {123.456749, 123.4567}, // the sixth decimal never counts
        {-5.000071, -5.0001},
        {1.00005, 1.0}, // a cut half goes to the even neighbour
        {1.00015, 1.0002},
        {1.00025, 1.0002},
        {2.5, 2.5},
        {0.0, 0.0},
        {-0.00001, 0.0},
        {6543210.123456789, 6543210.1234}, // cut to ...12345, then the half goes to even
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TruncCoord(c.in), c.out) << c.in;
    // Needs its own check because -0.0 and 0.0 compare equal in the table above. The value is -0.1
    // units, which rounds to a negative zero unless the sign is removed.
    EXPECT_FALSE(std::signbit(TruncCoord(-0.00001))) << "no negative zero in the four-decimal form";
}

// The four-decimal form is reckoned from the value's binary digits; it must give what the rule
// gives by the value's fifteen-decimal text, for typed decimals, measured values and values whose
// digits after the fifth are nines (where the text's rounding carries into the fifth).
TEST_F(CoordRoundingTest, TruncCoordAgreesWithTheFifteenDecimalTextRule)
{
    // Cutting at point + 6 keeps the point and five decimals, and nearbyint sends halves to even
    // in the default rounding mode. For 2.000049999999999 the cut leaves 2.00004, or 20000.4
    // units, so the result is 2.0. The last line turns a negative zero into a plain one.
    const auto byText = [](double Value) {
        QString s = QString::number(Value, 'f', 15);
        const qsizetype point = s.indexOf(QLatin1Char('.'));
        if (point >= 0)
            s.truncate(point + 6);
        const double r = std::nearbyint(s.toDouble() / 0.0001) / 10000.0;
        return r == 0 ? 0.0 : r;
    };
    // The fixed seed repeats the same values on each run with the same library, so a failure can
    // be reproduced.
    std::mt19937_64 random(2026);
    std::vector<double> values{0.29, 1.1, 123.45, 0.00015, 0.00025, 6543210.99999999, 2.000049999999999,
                               4503599627370495.5, 1e-5, 3e-4, 7e12};
    std::uniform_real_distribution<double> magnitude(-3, 7.5);
    std::uniform_int_distribution<int> digits(0, 7);
    for (int i = 0; i < 200000; ++i) {
        const double scale = std::pow(10.0, magnitude(random));
        const double raw = scale * std::uniform_real_distribution<double>(0.1, 1.0)(random);
        const double step = std::pow(10.0, -digits(random));
        double v = std::round(raw / step) * step; // a typed decimal
        if (i % 3 == 1)
            v = raw; // a measured value
        else if (i % 3 == 2)
            v = std::nextafter(std::round(raw * 1e5) / 1e5, 0.0); // just below a fifth decimal
        // The sign follows i % 2 and the kind of value i % 3, so each of the three kinds occurs
        // with both signs.
        values.push_back(i % 2 ? -v : v);
    }
    int unlike = 0;
    for (const double v : values) {
        const double ours = TruncCoord(v), text = byText(v);
        // Compared bit for bit in effect, with no tolerance. The sign test is needed because 0.0
        // and -0.0 are equal to the first comparison.
        if (ours != text || std::signbit(ours) != std::signbit(text)) {
            // Only the first five differences are printed, so a broken rule does not flood the
            // log; the total is checked after the loop.
            if (++unlike <= 5)
                ADD_FAILURE() << QString::number(v, 'g', 17).toStdString() << ": " << ours << " against " << text;
        }
    }
    EXPECT_EQ(unlike, 0);
}

TEST_F(CoordRoundingTest, RoundCoordAgreesWithTheShortestTextRule)
{
    // The rule on the value's shortest text: cut after the decimals, one unit up when the next
    // decimal is 5 or more, read back (no negative zero).
    const auto byText = [](int Digits, double Value) {
        QString t = QString::number(Value, 'f', QLocale::FloatingPointShortest);
        const bool negative = t.startsWith(QLatin1Char('-'));
        if (negative)
            t.remove(0, 1);
        const qsizetype point = t.indexOf(QLatin1Char('.'));
        const QString whole = point < 0 ? t : t.left(point), fraction = point < 0 ? QString() : t.mid(point + 1);
        // With no decimals to drop the value itself is returned, not a text read back, so even
        // -0.0 keeps its sign.
        if (fraction.size() <= Digits)
            return Value;
        // The digits are joined without the point so that a carry can run across it. For 9.995
        // with two decimals they are 999 and the next digit is 5: the nines become 000, a 1 is put
        // in front, and 1000 is split again into 10.00.
        QString all = whole + fraction.left(Digits);
        if (fraction.at(Digits) >= QLatin1Char('5')) {
            int i = int(all.size()) - 1;
            for (; i >= 0 && all.at(i) == QLatin1Char('9'); --i)
                all[i] = QLatin1Char('0');
            if (i < 0)
                all.prepend(QLatin1Char('1'));
            else
                all[i] = QChar(all.at(i).unicode() + 1);
        }
        // The point goes back in front of the last Digits digits. Without decimals it is left out.
        const QString text = (negative ? QStringLiteral("-") : QString()) + all.left(all.size() - Digits) +
                             (Digits > 0 ? QStringLiteral(".") + all.right(Digits) : QString());
        const double v = text.toDouble();
        return v == 0 ? 0.0 : v;
    };
    std::mt19937_64 random(105);
    // Picked for the hard spots: carries through nines (9.995, 99.9995), halves that binary cannot
    // hold exactly (1.005, 2.345), values too large to have a fraction (7e22, 1e300), a negative
    // zero, and the closest double below 2.5.
    std::vector<double> values{0.5,  1.5,   2.345, 1.005, 9.995, 99.9995, 0.05, 0.00049999, 5432109.87654,
                               1e-7, 1e15,  4503599627370495.5,  123456789012.34567, 0.1 + 0.2,
                               -0.0, 7e22,  1e300, std::nextafter(2.5, 0.0)};
    std::uniform_real_distribution<double> magnitude(-6, 12);
    std::uniform_int_distribution<int> decimals(0, 7);
    for (int i = 0; i < 30000; ++i) {
        const double raw = std::pow(10.0, magnitude(random)) * std::uniform_real_distribution<double>(0.1, 1.0)(random);
        const double step = std::pow(10.0, -decimals(random));
        double v = std::round(raw / step) * step; // a typed decimal
        if (i % 3 == 1)
            v = raw; // a measured value
        else if (i % 3 == 2)
            v = std::round(raw * 1e4) / 1e4 + (i % 2 ? 5e-5 : 5e-3); // a half at the next decimal
        values.push_back(i % 2 ? -v : v);
    }
    // Whole numbers by the text rule come from a setting without decimals (RoundCoord(0, ...)
    // rounds halves to even instead).
    PointCoordRoundTo = -1;
    int unlike = 0;
    for (const double v : values)
        for (int digits = 0; digits <= 6; ++digits) {
            // An argument of -1 makes RoundCoord take the decimals from PointCoordRoundTo, which
            // is also -1 at this point. The decimals 1 to 6 are passed directly and do not depend
            // on the setting.
            const double ours = RoundCoord(digits == 0 ? -1 : digits, v), text = byText(digits, v);
            if (ours != text || std::signbit(ours) != std::signbit(text)) {
                if (++unlike <= 5)
                    ADD_FAILURE() << QString::number(v, 'g', 17).toStdString() << " to " << digits << ": "
                                  << ours << " against " << text;
            }
        }
    EXPECT_EQ(unlike, 0);
}

TEST_F(CoordRoundingTest, RoundCoordFollowsTheSettingsAndTheDecimalTextOfTheValue)
{
    // The first argument selects the rule: -2 leaves the value alone, -1 takes the decimals from
    // the settings (four here), 0 rounds to whole numbers with halves to even, and positive values
    // round by the decimal text with halves away from zero.
    EXPECT_DOUBLE_EQ(RoundCoord(-2, 1.23456), 1.23456);
    EXPECT_DOUBLE_EQ(RoundCoord(-1, 1.23456), 1.2346);
    EXPECT_DOUBLE_EQ(RoundCoord(0, 2.5), 2.0);
    EXPECT_DOUBLE_EQ(RoundCoord(0, 3.5), 4.0);
    EXPECT_DOUBLE_EQ(RoundCoord(2, 2.345), 2.35); // printf's exact binary rounding would give 2.34
    EXPECT_DOUBLE_EQ(RoundCoord(2, -2.345), -2.35);
    // The double closest to 1.005 lies slightly below it, so plain binary rounding would give
    // 1.00. The shortest text still reads 1.005, and its 5 rounds up.
    EXPECT_DOUBLE_EQ(RoundCoord(2, 1.005), 1.01);
    EXPECT_DOUBLE_EQ(RoundCoord(3, 7), 7.0);
    EXPECT_DOUBLE_EQ(RoundCoord(2, 9.995), 10.0);
    EXPECT_DOUBLE_EQ(RoundCoord(4, 5432109.87654), 5432109.8765);

    PointCoordRoundToUse = false;
    EXPECT_DOUBLE_EQ(RoundCoord(-1, 1.23456), 1.23456);
    EXPECT_DOUBLE_EQ(RoundCoord(2, 2.345), 2.35) << "explicit decimals round whatever the setting";
    PointCoordRoundToUse = true;
    // The setting brings its own rule along: with 1 the text rule takes 1.25 up to 1.3, with 0 the
    // half in 4.5 goes to the even 4.
    PointCoordRoundTo = 1;
    EXPECT_DOUBLE_EQ(RoundCoord(-1, 1.25), 1.3);
    PointCoordRoundTo = 0;
    EXPECT_DOUBLE_EQ(RoundCoord(-1, 4.5), 4.0);
}

TEST_F(CoordRoundingTest, RoundXYByDigitsRoundsEachValueByItsShortestText)
{
    struct DigitCase {
        int digits;
        double in;
        double out;
    };
    // These pairs do not follow RoundCoord, so the two functions are not interchangeable:
    // 10.2350001 at two digits stays at 10.23 and 1.23455 at four at 1.2345, where a rule that
    // looks only at the next decimal would round both up.
    const DigitCase cases[] = {
        {2, 10.236, 10.24},
        {2, 10.2349, 10.23},
        {2, 10.235, 10.24},
        {2, 10.2350001, 10.23},
        {2, 10.5, 10.5},
        {2, 10, 10},
        {0, 10.5, 11},
        {0, 10.6, 11},
        {0, 10.4, 10},
        {2, 12.3450001, 12.34},
        {2, 12.345, 12.35},
        {2, 12.3451, 12.35},
        {4, 1.23455, 1.2345},
        {4, 1.23456, 1.2346},
        {3, 9.9996, 10.0},
        {1, 0.96, 1.0},
        // Negative values mirror positive ones.
        {2, -1.236, -1.24},
        {2, -1.235, -1.24},
        {2, -1.2349, -1.23},
        {2, -0.006, -0.01},
        {2, -0.004, 0.0},
    };
    for (const DigitCase& c : cases) {
        double v = c.in;
        ASSERT_TRUE(RoundValueByDigits(v, c.digits));
        EXPECT_DOUBLE_EQ(v, c.out) << c.in << " at " << c.digits;
    }
    // Digit counts outside 0 to 4 are not an error: the call still returns true and leaves the
    // value exactly as it was.
    for (int digits : {-1, 5, 7}) {
        double v = 10.236;
        EXPECT_TRUE(RoundValueByDigits(v, digits));
        EXPECT_EQ(v, 10.236) << "digits " << digits << " change nothing";
    }
}

TEST_F(CoordRoundingTest, RoundXYByDigitsUsesCoordDigitsForBothValues)
{
    double x = 1.0, y = 2.345;
    ASSERT_TRUE(RoundXYByDigits(x, y));
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 2.35);

    // Without decimals halves move away from zero here, so 10.5 gives 11 and -10.5 gives -11,
    // whereas RoundCoord(0, ...) would send them to the even 10 and -10.
    CoordDigits = 0;
    x = 10.5;
    y = -10.5;
    ASSERT_TRUE(RoundXYByDigits(x, y));
    EXPECT_DOUBLE_EQ(x, 11);
    EXPECT_DOUBLE_EQ(y, -11);

    // CoordDigits is still 0, so y would have become 1 had it been written. Keeping 1.26 shows
    // that neither value is stored until both have been rounded.
    x = std::nan("");
    y = 1.26;
    EXPECT_FALSE(RoundXYByDigits(x, y));
    EXPECT_DOUBLE_EQ(y, 1.26) << "a value that cannot be read leaves both untouched";
}

TEST_F(CoordRoundingTest, NumbersIgnoreTheLocaleDecimalComma)
{
    // Russian number format uses a decimal comma. Any step that went through the default locale
    // would misread the digits, and in the coordinate text a decimal comma could not be told from
    // the comma between x and y.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_DOUBLE_EQ(RoundCoord(2, 2.345), 2.35);
    EXPECT_DOUBLE_EQ(TruncCoord(123.456749), 123.4567);
    double x = 10.236, y = 0;
    ASSERT_TRUE(RoundXYByDigits(x, y));
    EXPECT_DOUBLE_EQ(x, 10.24);
    QString text;
    FeatureCoordsToText(symbol(1.25, 2), text);
    EXPECT_EQ(text, QStringLiteral("1.25000,2.00000;"));
}

TEST_F(CoordRoundingTest, FeatureCoordsToTextWritesTheFourDecimalFormWithFiveDecimals)
{
    QString text;
    FeatureCoordsToText(symbol(1.25, 2), text);
    EXPECT_EQ(text, QStringLiteral("1.25000,2.00000;"));

    // Each value is brought to four decimals before it is written with five, so the last digit is
    // 0: 0.123466 is cut to 0.12346, rounded to 0.1235 and written as 0.12350.
    FeatureCoordsToText(region({{0.123466, -5.000071}, {10, 0}, {10, 10}}), text);
    EXPECT_EQ(text, QStringLiteral("0.12350,-5.00010;10.00000,0.00000;10.00000,10.00000;"));

    engine::GeometryData line;
    line.Type = engine::FeatureType::Polyline;
    // The parts follow one another with no mark between them, so the text alone does not show
    // where the second part begins.
    line.Parts = {{{1, 1}, {2, 2}}, {{3, 3}}};
    FeatureCoordsToText(engine::Feature(line), text);
    EXPECT_EQ(text, QStringLiteral("1.00000,1.00000;2.00000,2.00000;3.00000,3.00000;"));

    engine::GeometryData multi;
    multi.Type = engine::FeatureType::MultiPoint;
    multi.Parts = {{{1, 1}}};
    // A multipoint gives no text, and the line's text from the call before is cleared.
    FeatureCoordsToText(engine::Feature(multi), text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(CoordRoundingTest, SetPartPointsSetsThePointsThePartHasAndLeavesTheLocalSystem)
{
    engine::Map map;
    engine::Feature f = region({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    engine::Points points(engine::PointList{
        {1.23456, 2.34567}, {3.00001, 4.99999}, {5.5, 6.5}, {7.12345, 8.12345}, {100, 100}});
    // The last argument is the part's number, counted from 1. The points are rounded by
    // RoundCoord's text rule and not by TruncCoord: 7.12345 becomes 7.1235, where TruncCoord would
    // send the half to the even 7.1234.
    SetPartPoints(f, map, points, 1);
    const engine::Points& part = f.Parts().Item(1);
    ASSERT_EQ(part.Count(), 4) << "five points for a part of four set the four and stop";
    EXPECT_DOUBLE_EQ(part.X(1), 1.2346);
    EXPECT_DOUBLE_EQ(part.Y(1), 2.3457);
    EXPECT_DOUBLE_EQ(part.X(2), 3.0);
    EXPECT_DOUBLE_EQ(part.Y(2), 5.0);
    EXPECT_DOUBLE_EQ(part.X(4), 7.1235);
    EXPECT_DOUBLE_EQ(part.Y(4), 8.1235);
    // The fifth point still set the system before the loop stopped.
    EXPECT_EQ(map.NumericCoordSys().Bounds(), engine::Rectangle(-9900, -9900, 10100, 10100));

    // As many points as the part has: the last one's system.
    SetPartPoints(f, map, engine::Points(engine::PointList{{1, 1}, {2, 2}, {3, 3}, {40000.4, 50000.6}}), 1);
    // The centre is rounded to whole metres first: 40000.4 gives 40000 and 50000.6 gives 50001.
    EXPECT_EQ(map.NumericCoordSys().Bounds(), engine::Rectangle(30000, 40001, 50000, 60001));

    engine::Feature shortPart = region({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    SetPartPoints(shortPart, map, engine::Points(engine::PointList{{1.5, 1.5}}), 1);
    EXPECT_EQ(shortPart.Parts().Item(1).Item(2), engine::Point(0, 10)) << "points beyond the list stay";
    // A short list works the same way: 1.5 rounds to 2, so the square runs from -9998 to 10002.
    EXPECT_EQ(map.NumericCoordSys().Bounds(), engine::Rectangle(-9998, -9998, 10002, 10002));
    // No points: nothing set, the system as it was.
    SetPartPoints(shortPart, map, engine::Points(engine::PointList{}), 1);
    EXPECT_EQ(map.NumericCoordSys().Bounds(), engine::Rectangle(-9998, -9998, 10002, 10002));

    // The region has only one part, so part number 2 throws.
    EXPECT_THROW(SetPartPoints(f, map, points, 2), engine::MapEngineError);
}

TEST_F(CoordRoundingTest, SetFeaturePointRoundsAndCentresTheLocalSystemOnThePoint)
{
    engine::Map map;
    engine::Feature f = symbol(0, 0);
    SetFeaturePoint(f, map, engine::Point(5432100.123456, 312345.67891));
    EXPECT_DOUBLE_EQ(f.Point().X, 5432100.1235);
    EXPECT_DOUBLE_EQ(f.Point().Y, 312345.6789);
    const engine::CoordSys cs = map.NumericCoordSys();
    EXPECT_FALSE(cs.IsEarth());
    EXPECT_EQ(cs.Units(), 7);
    // The bounds are the point rounded to whole metres plus and minus 10000; y rounds up from
    // 312345.6789 to 312346, which gives 302346 to 322346.
    EXPECT_EQ(cs.Bounds(), engine::Rectangle(5422100, 302346, 5442100, 322346));

    PointCoordRoundToUse = false;
    SetFeaturePoint(f, map, engine::Point(1.23456, 2));
    EXPECT_DOUBLE_EQ(f.Point().X, 1.23456) << "without rounding the point is set as given";
}

TEST_F(CoordRoundingTest, RoundFeatureCoordsCutsThenRoundsEveryCoordinate)
{
    engine::Map map;
    PointCoordRoundTo = 2;
    engine::Feature f = region({{1.004999, 2.125}, {3.00449, 4.0}, {5, 6}});
    f.Parts().Add(engine::Points(engine::PointList{{7.00999, 8.01}, {9, 9}, {7, 9}}));
    // With nullptr as the source the feature's own coordinates are rounded in place. The final
    // flag limits the work to the first part, so the second part keeps 7.00999 until the call with
    // false below.
    RoundFeatureCoords(f, nullptr, map, true);
    // 1.004999 -> cut 1.0050 -> 1.01 (two steps, as the program rounds every written coordinate).
    EXPECT_DOUBLE_EQ(f.Parts().Item(1).X(1), 1.01);
    EXPECT_DOUBLE_EQ(f.Parts().Item(1).Y(1), 2.13);
    EXPECT_DOUBLE_EQ(f.Parts().Item(1).X(2), 3.0);
    EXPECT_DOUBLE_EQ(f.Parts().Item(2).X(1), 7.00999) << "first part only";

    RoundFeatureCoords(f, nullptr, map, false);
    EXPECT_DOUBLE_EQ(f.Parts().Item(2).X(1), 7.01);

    // With a source given, the coordinates are read from it and the rounded ones are written to
    // the target. The target's own (0, 0) plays no role, and x goes from 10.123456 through 10.1235
    // to 10.12.
    engine::Feature target = symbol(0, 0);
    const engine::Feature source = symbol(10.123456, -20.987654);
    RoundFeatureCoords(target, &source, map, false);
    EXPECT_DOUBLE_EQ(target.Point().X, 10.12);
    EXPECT_DOUBLE_EQ(target.Point().Y, -20.99);
}
