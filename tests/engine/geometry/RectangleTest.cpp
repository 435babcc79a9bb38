/*
 * Builds a rectangle from swapped corners and checks that its bounds come out ordered and that
 * containment and intersection include the border.
 */
#include "engine/geometry/Rectangle.h"

#include <gtest/gtest.h>

TEST(Rectangle, NormalisesCornersAndUnites)
{
    engine::Rectangle r(10, 20, -5, 3);
    EXPECT_EQ(r.XMin, -5);
    EXPECT_EQ(r.YMax, 20);
    EXPECT_TRUE(r.Contains({0, 3}));
    EXPECT_FALSE(r.Contains({0, 2.999}));
    engine::Rectangle touching(10, 20, 30, 40);
    EXPECT_TRUE(r.Intersects(touching)); // a shared corner counts
    EXPECT_EQ(r.United(touching), engine::Rectangle(-5, 3, 30, 40));
}
