// The 80-bit extended reals of DMF files: exact conversions both ways, the nearest value of a
// decimal text, and patterns that are no ordinary number.
#include "exchange/dmf/model/DmfTypes.h"
#include "exchange/dmf/model/TExtended.h"
#include "tests/exchange/dmf/DmfFixtureGenerator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

QByteArray bytesOf(const TExtended& e)
{
    return QByteArray(reinterpret_cast<const char*>(e.Bytes.data()), 10);
}

TExtended extOf(const char* hex)
{
    const QByteArray b = dmffixture::HexBytes(hex);
    return TExtended::FromBytes(b.constData());
}

} // namespace

TEST(DmfExtended, CodecTable)
{
    struct Case {
        double value;
        const char* bytes;
    };
    const Case cases[] = {
        {10000, "00 00 00 00 00 00 40 9C 0C 40"}, {10, "00 00 00 00 00 00 00 A0 02 40"},
        {0, "00 00 00 00 00 00 00 00 00 00"},     {1, "00 00 00 00 00 00 00 80 FF 3F"},
        {-2, "00 00 00 00 00 00 00 80 00 C0"},    {0.5, "00 00 00 00 00 00 00 80 FE 3F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(bytesOf(TExtended::FromDouble(c.value)).toHex(' '),
                  dmffixture::HexBytes(c.bytes).toHex(' '));
        EXPECT_EQ(extOf(c.bytes).ToDouble(), c.value);
    }
    EXPECT_TRUE(std::signbit(extOf("00 00 00 00 00 00 00 00 00 80").ToDouble()));
}

TEST(DmfExtended, DecimalTextGivesTheNearestExtended)
{
    bool ok = false;
    // The nearest extended of -2684354.56, not the double widened.
    EXPECT_EQ(bytesOf(TExtended::FromDecimal("-2684354.56", &ok)).toHex(' '),
              "0a d7 a3 70 3d 0a d7 a3 14 c0");
    EXPECT_TRUE(ok);
    EXPECT_EQ(bytesOf(TExtended::FromDouble(-2684354.56)).toHex(' '), "00 d8 a3 70 3d 0a d7 a3 14 c0");
    const std::pair<const char*, double> exact[] = {{"10000", 10000}, {"0.5", 0.5},      {"-0.0", -0.0},
                                                    {"1E3", 1000},    {"+2.5e-1", 0.25}, {"0", 0}};
    for (const auto& [text, value] : exact) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TExtended::FromDecimal(text, &ok), TExtended::FromDouble(value));
        EXPECT_TRUE(ok);
    }
    // 0.1 lies between two extended values; the nearer has the mantissa ...CCCD, rounded up.
    EXPECT_EQ(bytesOf(TExtended::FromDecimal("0.1")).toHex(' '), "cd cc cc cc cc cc cc cc fb 3f");
    for (const char* bad : {"", "abc", "1e", "1.2.3", "--1", "1x"}) {
        SCOPED_TRACE(bad);
        TExtended::FromDecimal(bad, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST(DmfExtended, BothSeparatorPatternsSeparate)
{
    T3DPoint p;
    p.X = extOf("0A D7 A3 70 3D 0A D7 A3 14 C0");
    EXPECT_TRUE(IsSeparatorPoint(p));
    p.X = extOf("00 D8 A3 70 3D 0A D7 A3 14 C0");
    EXPECT_TRUE(IsSeparatorPoint(p));
    p.X = TExtended::FromDouble(2684354.56);
    EXPECT_TRUE(IsSeparatorPoint(p));
    p.Kind = 4;
    EXPECT_FALSE(IsSeparatorPoint(p));
    p.Kind = 0;
    p.X = TExtended::FromDouble(2684354.5);
    EXPECT_FALSE(IsSeparatorPoint(p));
}

TEST(DmfExtended, IrregularPatternsComputeAsNaN)
{
    const char* patterns[] = {
        "00 00 00 00 00 00 00 C0 FF 7F", // quiet NaN
        "00 00 00 00 00 00 00 80 FF 7F", // infinity
        "01 00 00 00 00 00 00 00 00 00", // denormal
        "00 00 00 00 00 00 00 80 00 00", // pseudo-denormal
        "00 00 00 00 00 00 00 40 FF 3F", // unnormal
        "00 00 00 00 00 00 00 00 FF 7F", // pseudo-infinity
    };
    for (const char* hex : patterns) {
        SCOPED_TRACE(hex);
        EXPECT_TRUE(std::isnan(extOf(hex).ToDouble()));
        T3DPoint p;
        p.X = extOf(hex);
        EXPECT_FALSE(IsSeparatorPoint(p));
    }
}

TEST(DmfExtended, RangeEdgesRoundToTheNearestDouble)
{
    // Beyond the double range: an infinity of the sign; below it: a subnormal or zero.
    EXPECT_EQ(extOf("00 00 00 00 00 00 00 80 00 44").ToDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(extOf("00 00 00 00 00 00 00 80 00 C4").ToDouble(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(extOf("00 00 00 00 00 00 00 80 CE 3B").ToDouble(), std::ldexp(1.0, -1073)); // 2^-1073
    EXPECT_EQ(extOf("00 00 00 00 00 00 00 80 00 30").ToDouble(), 0.0);
    // Ties go to the even double; anything above the tie rounds up.
    EXPECT_EQ(extOf("00 04 00 00 00 00 00 80 FF 3F").ToDouble(), 1.0);
    EXPECT_EQ(extOf("01 04 00 00 00 00 00 80 FF 3F").ToDouble(), 1.0 + std::ldexp(1.0, -52));
    EXPECT_EQ(extOf("00 0C 00 00 00 00 00 80 FF 3F").ToDouble(), 1.0 + std::ldexp(1.0, -51));
    // Every double survives the way there and back, subnormals included.
    for (double v : {std::ldexp(1.0, -1074), -std::numeric_limits<double>::max(), 0.1, 2684354.56, -1e-300})
        EXPECT_EQ(TExtended::FromDouble(v).ToDouble(), v);
}
