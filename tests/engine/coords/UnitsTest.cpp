#include "engine/coords/Units.h"
#include "engine/MapEngineError.h"

#include <gtest/gtest.h>

using namespace engine;

static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

TEST(Units, DistanceFactorsAndKeywords)
{
    struct Row {
        int code;
        double metres;
        const char* keyword;
    };
    const Row rows[] = {
        {0, 1609.344, "mi"},
        {1, 1000, "km"},
        {2, 0.0254, "in"},
        {3, 0.3048, "ft"},
        {4, 0.9144, "yd"},
        {5, 0.001, "mm"},
        {6, 0.01, "cm"},
        {7, 1, "m"},
        {8, 1200.0 / 3937.0, "survey ft"},
        {9, 1852, "nmi"},
        {10, 0.0254 / 1440, "twip"},
        {11, 0.0254 / 72, "pt"},
        {12, 0.0254 / 6, "pica"},
        {30, 0.201168, "li"},
        {31, 20.1168, "ch"},
        {32, 5.0292, "rd"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_TRUE(IsDistanceUnit(r.code));
        EXPECT_FALSE(IsAreaUnit(r.code));
        EXPECT_DOUBLE_EQ(UnitToMeters(r.code), r.metres);
        EXPECT_EQ(UnitKeyword(r.code), QString::fromLatin1(r.keyword));
        EXPECT_EQ(UnitFromKeyword(QString::fromLatin1(r.keyword)), r.code);
        EXPECT_FALSE(UnitLongName(r.code).isEmpty());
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
    EXPECT_DOUBLE_EQ(AreaUnitToSquareMeters(36), AreaUnitToSquareMeters(35)); // a perch is a square rod
    EXPECT_DOUBLE_EQ(AreaUnitToSquareMeters(37), 40 * AreaUnitToSquareMeters(35));
    EXPECT_EQ(UnitFromKeyword("hectare"), 29);
    EXPECT_EQ(UnitFromKeyword("sq m"), 21);
    EXPECT_EQ(UnitLongName(29), QStringLiteral("гектары"));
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

TEST(Units, ConversionsAndWrongKinds)
{
    EXPECT_DOUBLE_EQ(ConvertDistance(1.5, 1, 7), 1500);
    EXPECT_DOUBLE_EQ(ConvertDistance(1, 0, 3), 5280);
    EXPECT_DOUBLE_EQ(ConvertDistance(1, 11, 10), 20); // a point is 20 twips
    EXPECT_DOUBLE_EQ(ConvertArea(10000, 21, 29), 1);
    EXPECT_DOUBLE_EQ(ConvertArea(2, 15, 29), 200);
    EXPECT_THROW(ConvertDistance(1, 21, 7), MapEngineError); // an area code is no distance
    EXPECT_THROW(ConvertArea(1, 7, 21), MapEngineError);
    EXPECT_THROW(UnitToMeters(13), MapEngineError);
    EXPECT_THROW(UnitToMeters(27), MapEngineError);
    EXPECT_THROW(AreaUnitToSquareMeters(-1), MapEngineError);
}
