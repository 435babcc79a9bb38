/*
 * Compares the spatial index with a plain map of the same boxes, which serves as the reference.
 * Every change in the random test goes to both containers, and window queries must then return
 * identical id lists. The second test fixes the behaviour at borders, on an empty index and on
 * repeated removal.
 */
#include "engine/SpatialIndex.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace engine;

namespace {
// std::map iterates in ascending id order, so the result can be compared directly with
// QuerySorted.
std::vector<int> scan(const std::map<int, Rectangle>& boxes, const Rectangle& w)
{
    std::vector<int> out;
    for (const auto& [id, b] : boxes)
        if (b.Intersects(w))
            out.push_back(id);
    return out;
}
} // namespace

TEST(SpatialIndex, MatchesLinearScanThroughInsertsRemovalsAndRepacks)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> pos(0, 1000), size(0, 20);
    std::map<int, Rectangle> boxes;
    std::vector<SpatialIndex::Entry> entries;
    for (int id = 1; id <= 3000; ++id) {
        const double x = pos(rng), y = pos(rng);
        const Rectangle r(x, y, x + size(rng), y + size(rng));
        boxes[id] = r;
        entries.push_back({r, id});
    }
    SpatialIndex index;
    index.Build(entries);
    EXPECT_EQ(index.Count(), 3000);
    // Captures by reference, so each call sees the current index and boxes. It also draws from the
    // shared generator: changing the number of queries changes all later random edits.
    auto check = [&](int round) {
        for (int q = 0; q < 40; ++q) {
            const double x = pos(rng), y = pos(rng), w = size(rng) * 10;
            const Rectangle win(x, y, x + w, y + w);
            EXPECT_EQ(index.QuerySorted(win), scan(boxes, win)) << "round " << round << " query " << q;
        }
    };
    check(0);
    // Enough changes to force several repacks.
    for (int round = 1; round <= 5; ++round) {
        for (int k = 0; k < 400; ++k) {
            // Ids reach 4000 but Build loaded only 3000, so some removals miss and some updates
            // insert.
            const int id = 1 + static_cast<int>(rng() % 4000);
            if (rng() % 3 == 0) {
                index.Remove(id);
                boxes.erase(id);
            } else {
                const double x = pos(rng), y = pos(rng);
                const Rectangle r(x, y, x + size(rng), y + size(rng));
                index.Update(id, r); // moves an existing id or adds a new one
                boxes[id] = r;
            }
        }
        EXPECT_EQ(index.Count(), static_cast<int>(boxes.size()));
        check(round);
    }
}

TEST(SpatialIndex, EdgeCases)
{
    SpatialIndex index;
    EXPECT_TRUE(index.QuerySorted(Rectangle(0, 0, 1, 1)).empty());
    index.Insert(7, Rectangle(5, 5, 5, 5));                                   // a point
    EXPECT_EQ(index.QuerySorted(Rectangle(0, 0, 5, 5)), std::vector<int>{7}); // touching counts
    EXPECT_TRUE(index.QuerySorted(Rectangle(0, 0, 4.999, 4.999)).empty());
    index.Build({{Rectangle(0, 0, 1, 1), 1}});
    EXPECT_FALSE(index.Contains(7)); // Build replaces everything
    EXPECT_EQ(index.QuerySorted(Rectangle(1, 1, 2, 2)), std::vector<int>{1});
    index.Remove(1);
    // Removing an absent id must do nothing; the count stays 0 rather than going negative.
    index.Remove(1);
    EXPECT_EQ(index.Count(), 0);
    EXPECT_TRUE(index.QuerySorted(Rectangle(-10, -10, 10, 10)).empty());
}
