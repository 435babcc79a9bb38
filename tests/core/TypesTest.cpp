/*
 * Checks that a default-made TMapPoint is zeroed and nameless.
 */
#include "core/Types.h"

#include <gtest/gtest.h>

TEST(Types, MapPointStartsAtOrigin)
{
    TMapPoint p;
    EXPECT_EQ(p.X, 0.0);
    EXPECT_EQ(p.Y, 0.0);
    EXPECT_TRUE(p.Name.isEmpty());
}
