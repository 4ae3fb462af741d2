/*
 * Checks an object pool that keeps a limited number of idle objects and makes new ones when it
 * runs out. Items number themselves as they are made, so an ID tells whether an object was reused
 * and in which order it came back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/OVObjectManager.h"

namespace {

struct Item {
    static inline int made = 0;
    Item() : id(++made) {}
    int id;
};

class PoolTest : public ::testing::Test {
protected:
    // The counter is shared by all items, so it is set back to make IDs start at 1 in each test.
    void SetUp() override { Item::made = 0; }
};

TEST_F(PoolTest, KeepsAtMostItsBoundAndHandsBackLastInFirst) {
    OVObjectManager<Item> pool(2, false);
    EXPECT_EQ(Item::made, 0) << "not pre-filled";
    auto first = std::make_unique<Item>();
    auto second = std::make_unique<Item>();
    auto third = std::make_unique<Item>();
    EXPECT_TRUE(pool.PutObject(std::move(first)));
    EXPECT_TRUE(pool.PutObject(std::move(second)));
    EXPECT_FALSE(pool.PutObject(std::move(third))) << "the pool is full";
    EXPECT_EQ(pool.Count(), 2);

    EXPECT_EQ(pool.GetObject()->id, 2);
    EXPECT_EQ(pool.GetObject()->id, 1);
    auto fresh = pool.GetObject();
    ASSERT_TRUE(fresh);
    // Three items were made above, the refused one included, so the next new one is number 4.
    EXPECT_EQ(fresh->id, 4) << "an empty pool makes a new object";
    EXPECT_EQ(pool.Count(), 0);
}

TEST_F(PoolTest, NullIsRefused) {
    OVObjectManager<Item> pool;
    EXPECT_FALSE(pool.PutObject(nullptr));
    EXPECT_EQ(pool.Count(), 0);
}

TEST_F(PoolTest, BoundsAndPreFill) {
    struct Case {
        int maxNum;
        bool init;
        int kept;     // idle objects at start
        int accepts;  // how many put-backs an empty-handed pool takes
    };
    // A full pre-fill leaves no room for put-backs, and a negative bound acts like zero.
    const Case cases[] = {
        {5, false, 0, 5}, {3, true, 3, 0}, {0, true, 0, 0}, {0, false, 0, 0}, {-4, true, 0, 0},
    };
    for (const Case c : cases) {
        Item::made = 0;
        OVObjectManager<Item> pool(c.maxNum, c.init);
        EXPECT_EQ(pool.Count(), c.kept) << c.maxNum << " " << c.init;
        EXPECT_EQ(Item::made, c.kept);
        int accepted = 0;
        // Ten tries are more than any bound in the table, so the number accepted shows where the
        // pool stops.
        for (int i = 0; i < 10; ++i) accepted += pool.PutObject(std::make_unique<Item>()) ? 1 : 0;
        EXPECT_EQ(accepted, c.accepts) << c.maxNum << " " << c.init;
    }
    OVObjectManager<Item> byDefault;
    EXPECT_EQ(byDefault.MaxNum(), OVObjectManager<Item>::DefaultMaxNum);
    EXPECT_EQ(byDefault.MaxNum(), 5);
}

TEST_F(PoolTest, PreFilledObjectsComeOutNewestFirst) {
    OVObjectManager<Item> pool(3, true);
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(pool.GetObject()->id);
    // The pre-fill makes 1, 2 and 3, which come out in reverse. The fourth request finds the pool
    // empty and makes 4.
    EXPECT_EQ(ids, (std::vector<int>{3, 2, 1, 4}));
}

}  // namespace
