#include "engine/coords/Units.h"
#include "engine/MapEngineError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

using namespace engine;

static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

// Metres per unit as the definitions give them (NIST Handbook 44, appendix C), with the keywords
// and the names the program shows.
TEST(Units, DistanceFactorsAndKeywords)
{
    struct Row {
        int code;
        double metres;
        const char* keyword;
        const char* shortName;
        const char* longName;
    };
    const Row rows[] = {
        {0, 1609.344, "mi", "ми", "мили"},
        {1, 1000, "km", "км", "километры"},
        {2, 0.0254, "in", "дюйм", "дюймы"},
        {3, 0.3048, "ft", "фут", "футы"},
        {4, 0.9144, "yd", "ярд", "ярды"},
        {5, 0.001, "mm", "мм", "милиметры"},
        {6, 0.01, "cm", "см", "сантиметры"},
        {7, 1, "m", "м", "метры"},
        {8, 0.3048006096012192, "survey ft", "s.фут", "survey футы"},
        {9, 1852, "nmi", "мор.ми", "морские мили"},
        {10, 0.000017638888888888889, "twip", "twip", "twip"},
        {11, 0.00035277777777777778, "pt", "point", "point"},
        {12, 0.0042333333333333333, "pica", "pica", "pica"},
        {30, 0.201168, "li", "link", "link"},
        {31, 20.1168, "ch", "chain", "chain"},
        {32, 5.0292, "rd", "rod", "rod"},
    };
    ASSERT_EQ(DistanceUnitTable().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.code);
        EXPECT_EQ(DistanceUnitTable()[i].Code, r.code) << "the program's order";
        EXPECT_TRUE(IsDistanceUnit(r.code));
        EXPECT_FALSE(IsAreaUnit(r.code));
        EXPECT_NEAR(UnitToMeters(r.code), r.metres, r.metres * 1e-15);
        EXPECT_EQ(UnitKeyword(r.code), QString::fromLatin1(r.keyword));
        EXPECT_EQ(UnitFromKeyword(QString::fromLatin1(r.keyword)), r.code);
        EXPECT_EQ(UnitShortName(r.code), QString::fromUtf8(r.shortName));
        EXPECT_EQ(UnitLongName(r.code), QString::fromUtf8(r.longName));
    }
}

// The units' relations as their definitions state them, one table for both kinds.
TEST(Units, ConversionsFollowTheDefinitions)
{
    struct Case {
        bool area;
        int from, to;
        double value, expected;
    };
    const Case cases[] = {
        {false, 0, 3, 1, 5280},     // a mile is 5280 feet
        {false, 3, 2, 1, 12},       // a foot is 12 inches
        {false, 4, 3, 1, 3},        // a yard is 3 feet
        {false, 2, 5, 1, 25.4},     // an inch is 25.4 mm
        {false, 1, 7, 1.5, 1500},   //
        {false, 7, 1, 1500, 1.5},   //
        {false, 5, 6, 25, 2.5},     //
        {false, 9, 7, 2, 3704},     // a nautical mile is 1852 m
        {false, 8, 7, 3937, 1200},  // the US survey foot: 1200/3937 m
        {false, 3, 8, 1, 0.999998}, // ... 2 ppm shorter than the foot
        {false, 12, 11, 1, 12},     // a pica is 12 points
        {false, 11, 10, 1, 20},     // a point is 20 twips
        {false, 2, 11, 1, 72},      // an inch is 72 points
        {false, 31, 30, 1, 100},    // a chain is 100 links
        {false, 31, 32, 1, 4},      // ... and 4 rods
        {false, 31, 3, 1, 66},      // ... and 66 feet
        {false, 0, 31, 1, 80},      // a mile is 80 chains
        {true, 28, 17, 1, 43560},   // an acre is 43560 square feet
        {true, 14, 28, 1, 640},     // a square mile is 640 acres
        {true, 29, 21, 1, 10000},   // a hectare is 10000 m²
        {true, 15, 29, 2, 200},     //
        {true, 21, 29, 10000, 1},   //
        {true, 37, 28, 4, 1},       // four roods make an acre
        {true, 36, 35, 1, 1},       // a perch is a square rod
        {true, 34, 28, 10, 1},      // ten square chains make an acre
        {true, 16, 19, 1, 645.16},  // a square inch is 645.16 mm²
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.area ? "area " : "distance ") << c.from << " -> " << c.to);
        const double got =
            c.area ? ConvertArea(c.from, c.to, c.value) : ConvertDistance(c.from, c.to, c.value);
        EXPECT_NEAR(got, c.expected, std::abs(c.expected) * 1e-12);
    }
}

TEST(Units, AreaUnitsAreSquaresOfDistanceUnits)
{
    for (int code = 14; code <= 26; ++code) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(IsAreaUnit(code));
        EXPECT_DOUBLE_EQ(AreaUnitToSquareMeters(code), UnitToMeters(code - 14) * UnitToMeters(code - 14));
    }
    EXPECT_DOUBLE_EQ(AreaUnitToSquareMeters(29), 10000.0);
    EXPECT_DOUBLE_EQ(AreaUnitToSquareMeters(28), 4046.8564224);
    EXPECT_EQ(UnitFromKeyword("hectare"), 29);
    EXPECT_EQ(UnitFromKeyword("sq m"), 21);
}

// The area units in the program's order with the names it shows.
TEST(Units, AreaUnitsHaveTheProgramsNames)
{
    const struct {
        int code;
        const char* shortName;
        const char* longName;
    } rows[] = {
        {14, "кв.ми", "квадратные мили"},
        {15, "кв.км", "квадратные километры"},
        {16, "кв.дюйм", "квадратные дюймы"},
        {17, "кв.фут", "квадратные футы"},
        {18, "кв.ярд", "квадратные ярды"},
        {19, "кв.мм", "квадратные милиметры"},
        {20, "кв.см", "квадратные сантиметры"},
        {21, "кв.м", "квадратные метры"},
        {22, "кв.s.фут", "квадратные survey футы"},
        {23, "кв.мор.ми", "квадратные морские мили"},
        {24, "кв.twip", "квадратные twip"},
        {25, "кв.point", "квадратные point"},
        {26, "кв.pica", "квадратные pica"},
        {28, "ар", "акры"},
        {29, "га", "гектары"},
        {33, "кв.link", "квадратные link"},
        {34, "кв.chain", "квадратные chain"},
        {35, "кв.rod", "квадратные rod"},
        {36, "perch", "perch"},
        {37, "rood", "rood"},
    };
    ASSERT_EQ(AreaUnitTable().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(AreaUnitTable()[i].Code, rows[i].code);
        EXPECT_TRUE(IsAreaUnit(rows[i].code));
        EXPECT_FALSE(IsDistanceUnit(rows[i].code));
        EXPECT_EQ(UnitShortName(rows[i].code), QString::fromUtf8(rows[i].shortName));
        EXPECT_EQ(UnitLongName(rows[i].code), QString::fromUtf8(rows[i].longName));
    }
    EXPECT_EQ(UnitLongName(13), QStringLiteral("градусы"));
    EXPECT_EQ(UnitShortName(27), QString());
}

TEST(Units, KeywordsIgnoreCaseQuotesAndSpacing)
{
    EXPECT_EQ(UnitFromKeyword("\"M\""), 7);
    EXPECT_EQ(UnitFromKeyword("SURVEYFT"), 8);
    EXPECT_EQ(UnitFromKeyword("  Survey   Ft "), 8);
    EXPECT_EQ(UnitFromKeyword("degree"), 13);
    EXPECT_EQ(UnitFromKeyword("furlong"), -1);
    EXPECT_EQ(UnitFromKeyword(""), -1);
    EXPECT_EQ(UnitFromKeyword("\""), -1);
}

// A code of the wrong kind leaves the value as it is (what the program's callers expect); the
// factors themselves and the check a caller makes on an outside code throw.
TEST(Units, WrongCodesLeaveTheValueAndTheirChecksThrow)
{
    struct Case {
        bool area;
        int from, to;
        double value;
    };
    const Case unchanged[] = {
        {false, 7, 7, 5}, {false, 13, 7, 3}, {false, 7, 99, 3}, {false, 21, 7, 1}, {false, 7, 21, 1},
        {false, 1, 7, 0}, {false, -1, 7, 2}, {true, 7, 21, 1},  {true, 21, 27, 4}, {true, 29, 29, 7},
    };
    for (const Case& c : unchanged) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(c.area ? ConvertArea(c.from, c.to, c.value) : ConvertDistance(c.from, c.to, c.value),
                  c.value);
    }
    struct Throwing {
        std::function<void()> call;
        const char* text;
    };
    const Throwing throwing[] = {
        {[] { CheckDistanceUnit(21); }, "Неверная единица длины: 21"},
        {[] { CheckDistanceUnit(13); }, "Неверная единица длины: 13"},
        {[] { UnitToMeters(27); }, "Неверная единица длины: 27"},
        {[] { AreaUnitToSquareMeters(-1); }, "Неверная единица площади: -1"},
    };
    for (const Throwing& t : throwing) {
        SCOPED_TRACE(t.text);
        try {
            t.call();
            ADD_FAILURE() << "no exception";
        } catch (const MapEngineError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(t.text));
        }
    }
    EXPECT_NO_THROW(CheckDistanceUnit(7));
}
