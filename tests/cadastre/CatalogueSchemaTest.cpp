/*
 * Checks that differently spelled stored logicals normalise to "0" or "1", and what a bool is
 * written as.
 */
#include "cadastre/CatalogueSchema.h"

#include <gtest/gtest.h>

TEST(CatalogueSchema, LogicalValuesReadAsZeroOrOne)
{
    // Blank counts as false; letter case makes no difference.
    const struct {
        const char* Stored;
        const char* Read;
    } cases[] = {{"F", "0"},   {"f", "0"}, {"0", "0"}, {"", "0"},
                 {" F ", "0"}, {"T", "1"}, {"1", "1"}, {"t", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        EXPECT_EQ(CatalogueLogicalText(QString::fromLatin1(c.Stored)), QString::fromLatin1(c.Read));
    }
    // Both digits also appear as stored texts above, so a written value reads back unchanged.
    EXPECT_EQ(CatalogueLogicalValue(true), QStringLiteral("1"));
    EXPECT_EQ(CatalogueLogicalValue(false), QStringLiteral("0"));
}
