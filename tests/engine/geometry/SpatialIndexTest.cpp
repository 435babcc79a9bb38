#include "engine/geometry/SpatialIndex.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>

using namespace engine;

namespace {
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
    index.Remove(1);
    EXPECT_EQ(index.Count(), 0);
    EXPECT_TRUE(index.QuerySorted(Rectangle(-10, -10, 10, 10)).empty());
}

// Large windows take whole subtrees without testing their leaves; removed leaves and leaves
// with a NaN box (which lie in no window) must still be left out, and a NaN box must not hide
// its neighbours.
TEST(SpatialIndex, WholeSubtreesRemovedLeavesAndNaNBoxesMatchLinearScan)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const bool withNaN : {false, true}) {
        std::mt19937 rng(withNaN ? 7 : 8);
        std::map<int, Rectangle> boxes;
        std::vector<SpatialIndex::Entry> entries;
        for (int id = 0; id < 5000; ++id) {
            const double x = (id % 71) * 10.0, y = (id / 71) * 10.0;
            Rectangle r(x, y, x + 8, y + 8);
            if (withNaN && id % 97 == 5)
                r.XMin = nan; // a damaged object's extent
            boxes[id] = r;
            entries.push_back({r, id});
        }
        SpatialIndex index;
        index.Build(entries);
        std::uniform_real_distribution<double> pos(-50, 750), size(0, 800);
        auto check = [&](const char* stage) {
            for (int q = 0; q < 60; ++q) {
                const double x = pos(rng), y = pos(rng), w = size(rng), h = size(rng);
                const Rectangle win(x, y, x + w, y + h);
                EXPECT_EQ(index.QuerySorted(win), scan(boxes, win)) << stage << " query " << q;
                std::vector<int> unsorted;
                index.Query(win, unsorted);
                std::sort(unsorted.begin(), unsorted.end());
                EXPECT_EQ(unsorted, scan(boxes, win)) << stage << " query " << q;
            }
            const Rectangle everything(-1e300, -1e300, 1e300, 1e300);
            EXPECT_EQ(index.QuerySorted(everything), scan(boxes, everything)) << stage;
        };
        check("built");
        for (int id = 0; id < 5000; id += 3) { // fewer than a repack needs
            if (id % 9 == 0)
                continue;
            index.Remove(id);
            boxes.erase(id);
        }
        check("after removals");
    }
}

// An index large enough to be packed on several threads finds what a linear scan finds, damaged
// (NaN) extents included.
TEST(SpatialIndex, LargeIndexPackedOnSeveralThreadsMatchesLinearScan)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(2026);
    std::uniform_real_distribution<double> pos(0, 10000), size(0, 30);
    std::map<int, Rectangle> boxes;
    std::vector<SpatialIndex::Entry> entries;
    for (int id = 1; id <= 150000; ++id) {
        const double x = pos(rng), y = pos(rng);
        Rectangle r(x, y, x + size(rng), y + size(rng));
        if (id % 1009 == 0)
            r.YMax = nan;
        boxes[id] = r;
        entries.push_back({r, id});
    }
    std::shuffle(entries.begin(), entries.end(), rng);
    SpatialIndex index;
    index.Build(entries);
    EXPECT_EQ(index.Count(), 150000);
    std::uniform_real_distribution<double> corner(-100, 10000), extent(0, 3000);
    for (int q = 0; q < 25; ++q) {
        const double x = corner(rng), y = corner(rng);
        const Rectangle win(x, y, x + extent(rng), y + extent(rng));
        EXPECT_EQ(index.QuerySorted(win), scan(boxes, win)) << "query " << q;
    }
    const Rectangle everything(-1e300, -1e300, 1e300, 1e300);
    EXPECT_EQ(index.QuerySorted(everything), scan(boxes, everything));
    EXPECT_TRUE(index.Contains(150000));
    EXPECT_FALSE(index.Contains(150001));
}

TEST(SpatialIndex, BoxesLentByIdPackTheSameTreeAsACopyOfThem)
{
    // A table lends its rows' boxes by key: the tree is the one its copied entries give, small
    // (one thread) and large (several), and takes inserts and removals alike afterwards.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> pos(0, 5000), size(0, 40), corner(-100, 5000), extent(0, 1500);
    for (const int count : {300, 90000}) {
        std::map<int, Rectangle> boxes;
        std::vector<SpatialIndex::Entry> entries;
        std::vector<int> ids;
        for (int i = 1; i <= count; ++i) {
            const int id = 3 * i + 1; // keys with gaps (deleted rows)
            const double x = pos(rng), y = pos(rng);
            Rectangle r(x, y, x + size(rng), y + size(rng));
            if (i % 997 == 0)
                r.XMin = nan;
            boxes[id] = r;
            entries.push_back({r, id});
            ids.push_back(id);
        }
        SpatialIndex copied, lent;
        copied.Build(entries);
        std::atomic<int> asked{0};
        lent.Build(ids.data(), ids.size(), [&](int id) {
            ++asked;
            return boxes.at(id);
        });
        EXPECT_GE(asked.load(), count) << "every box is asked for";
        ASSERT_EQ(lent.Count(), copied.Count());
        for (int q = 0; q < 20; ++q) {
            const double x = corner(rng), y = corner(rng);
            const Rectangle win(x, y, x + extent(rng), y + extent(rng));
            std::vector<int> a, b;
            copied.Query(win, a);
            lent.Query(win, b);
            EXPECT_EQ(b, a) << "the same tree gives the same order, query " << q;
            EXPECT_EQ(lent.QuerySorted(win), scan(boxes, win));
        }
        lent.Remove(4);
        boxes.erase(4);
        lent.Insert(2, Rectangle(10, 10, 20, 20));
        boxes[2] = Rectangle(10, 10, 20, 20);
        const Rectangle everything(-1e300, -1e300, 1e300, 1e300);
        EXPECT_EQ(lent.QuerySorted(everything), scan(boxes, everything));
    }
}

// A large tree takes later inserts into a second index and is packed anew with it once that one
// grows: queries, counts and membership match a linear scan all the way, with moves and removals
// of objects of either part, ids past the tree's largest and NaN extents among them.
TEST(SpatialIndex, InsertsIntoALargeTreeMatchLinearScanBeforeAndAfterTheyArePackedIn)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(49);
    std::uniform_real_distribution<double> pos(0, 5000), size(0, 25);
    auto box = [&](int id) {
        const double x = pos(rng), y = pos(rng);
        Rectangle r(x, y, x + size(rng), y + size(rng));
        if (id % 211 == 0)
            r.XMax = nan;
        return r;
    };
    std::map<int, Rectangle> boxes;
    std::vector<SpatialIndex::Entry> entries;
    for (int id = 0; id < 20000; ++id) {
        boxes[id] = box(id);
        entries.push_back({boxes[id], id});
    }
    SpatialIndex index;
    index.Build(entries);
    std::uniform_real_distribution<double> corner(-50, 5000), extent(0, 1500);
    auto check = [&](int round) {
        EXPECT_EQ(index.Count(), static_cast<int>(boxes.size())) << "round " << round;
        for (int q = 0; q < 15; ++q) {
            const double x = corner(rng), y = corner(rng);
            const Rectangle win(x, y, x + extent(rng), y + extent(rng));
            EXPECT_EQ(index.QuerySorted(win), scan(boxes, win)) << "round " << round << " query " << q;
            std::vector<int> unsorted;
            index.Query(win, unsorted);
            std::sort(unsorted.begin(), unsorted.end());
            EXPECT_EQ(unsorted, scan(boxes, win)) << "round " << round << " query " << q;
        }
        for (int id : {0, 19999, 20000, 20500, 44499, 44500})
            EXPECT_EQ(index.Contains(id), boxes.count(id) == 1) << "round " << round << " id " << id;
    };
    check(0);
    // 24,500 new ids: the second index outgrows the tree (and takes a second index of its own)
    // and is packed in on the way.
    int next = 20000;
    for (int round = 1; round <= 7; ++round) {
        for (int k = 0; k < 3500; ++k, ++next) {
            boxes[next] = box(next);
            index.Insert(next, boxes[next]);
        }
        for (int k = 0; k < 100; ++k) {
            const int id = static_cast<int>(rng() % static_cast<unsigned>(next));
            if (k % 2 == 0) {
                index.Remove(id);
                boxes.erase(id);
            } else {
                boxes[id] = box(id);
                index.Update(id, boxes[id]);
            }
        }
        check(round);
    }
}
