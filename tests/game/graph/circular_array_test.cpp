/*
 * Checks a ring of items that is stepped forwards and backwards and wraps at both ends. The ring
 * copies its items, starts before the first one, and refuses to be built empty.
 */
#include "game/graph/circular_array.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace dangle {
namespace {

TEST(CircularArray, NextWrapsAfterTheLastItem) {
    CircularArray<int> ring({1, 2, 3});
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) seen.push_back(ring.Next());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1}));
}

TEST(CircularArray, PreviousWrapsBeforeTheFirstItem) {
    CircularArray<int> fresh({1, 2, 3});
    // Index -1 means no item has been visited yet. Next then gives the first item, and Previous
    // has to give the last.
    EXPECT_EQ(fresh.Index(), -1);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) seen.push_back(fresh.Previous());
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 3}));
}

TEST(CircularArray, StepsBothWaysFromTheCurrentPosition) {
    CircularArray<std::string> ring(std::vector<std::string>{"a", "b", "c"});
    EXPECT_EQ(ring.Next(), "a");
    EXPECT_EQ(ring.Next(), "b");
    EXPECT_EQ(ring.Previous(), "a");
    // From index 0 a step back wraps to index 2, and the following Next wraps forward to 0 again.
    EXPECT_EQ(ring.Previous(), "c");
    EXPECT_EQ(ring.Next(), "a");
    EXPECT_EQ(ring.Count(), 3u);
}

TEST(CircularArray, HoldsACopyOfTheItems) {
    std::vector<int> items = {4, 5};
    CircularArray<int> ring(items);
    // Changing the caller's vector afterwards must not reach the ring.
    items[0] = 9;
    EXPECT_EQ(ring.Next(), 4);
}

TEST(CircularArray, SingleItemAlwaysAnswersThatItem) {
    CircularArray<int> ring({7});
    EXPECT_EQ(ring.Next(), 7);
    EXPECT_EQ(ring.Next(), 7);
    EXPECT_EQ(ring.Previous(), 7);
    EXPECT_EQ(ring.Index(), 0);
}

TEST(CircularArray, NoItemsIsRefusedWhenBuilt) {
    EXPECT_THROW(CircularArray<int>(std::vector<int>{}), std::invalid_argument);
    try {
        CircularArray<int> ring({});
        // Reached only when the constructor did not throw, so a missing exception cannot pass
        // unnoticed.
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("at least one item"));
    }
}

}  // namespace
}  // namespace dangle
