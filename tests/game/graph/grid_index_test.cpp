/*
 * Pins down the value behaviour of a pair of integer grid coordinates: validity, hash, text form,
 * equality and arithmetic. Edge cases matter most here, as the hash can be negative, sums wrap
 * around at the 32-bit limits, and distinct cells may share a hash.
 */
#include "game/graph/grid_index.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace dangle {
namespace {

TEST(GridIndex, ValidityHashAndText) {
    struct Row {
        GridIndex g;
        bool valid;
        int hash;
        std::string text;
    };
    // The hash is (x * 1000 + y) % 97, and the remainder keeps the sign of the dividend: (-1,-1)
    // gives -1001 % 97 = -31. A -1 in either coordinate makes an index invalid, while another
    // negative such as -2 does not.
    const std::vector<Row> rows = {
        {GridIndex::Zero, true, 0, "[0,0]"},
        {{1, 2}, true, 32, "[1,2]"},  // 1002 % 97
        {GridIndex::Negative, false, -31, "[-1,-1]"},
        {{5, -1}, false, 52, "[5,-1]"},
        {{-1, 4}, false, -26, "[-1,4]"},  // -996 % 97
        {{-2, 0}, true, -60, "[-2,0]"},
        {{3, -1}, false, 89, "[3,-1]"},
        // x * 1000 wraps around in 32 bits: INT_MAX * 1000 reads as -1000, INT_MIN * 1000 as 0.
        {{INT_MAX, 0}, true, -30, "[2147483647,0]"},
        {{INT_MIN, -1}, false, -1, "[-2147483648,-1]"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.g.IsValid(), row.valid);
        EXPECT_EQ(row.g.GetHashCode(), row.hash);
        EXPECT_EQ(row.g.ToString(), row.text);
        std::ostringstream out;
        out << row.g;
        EXPECT_EQ(out.str(), row.text);
    }
    // These compile only while the constructor, GetHashCode and IsValid stay constexpr.
    static_assert(GridIndex(1, 2).GetHashCode() == 32);
    static_assert(!GridIndex::Negative.IsValid());
}

TEST(GridIndex, EqualityAndArithmetic) {
    const GridIndex a(3, -1);
    EXPECT_TRUE(a == GridIndex(3, -1));
    EXPECT_TRUE(a.Equals(GridIndex(3, -1)));
    EXPECT_TRUE(a != GridIndex(-1, 3));
    EXPECT_FALSE(a.Equals(GridIndex(3, 0)));
    EXPECT_EQ(GridIndex(-1, -1), GridIndex::Negative);
    EXPECT_EQ(GridIndex(), GridIndex::Zero);

    EXPECT_EQ(a + GridIndex(2, 5), GridIndex(5, 4));
    EXPECT_EQ(a - GridIndex(2, 5), GridIndex(1, -6));
    EXPECT_EQ(GridIndex::Zero - GridIndex(1, 1), GridIndex::Negative);
    // Plain signed overflow is undefined in C++, so the operators have to wrap explicitly: INT_MAX
    // + 1 becomes INT_MIN, and the subtraction below goes back the other way.
    EXPECT_EQ(GridIndex(INT_MAX, INT_MIN) + GridIndex(1, 0), GridIndex(INT_MIN, INT_MIN));
    EXPECT_EQ(GridIndex(INT_MIN, 0) - GridIndex(1, 0), GridIndex(INT_MAX, 0));
}

TEST(GridIndex, UsableAsAHashKey) {
    // 98002 % 97 is 32, the same as 1002 % 97, so equality has to tell the two cells apart within
    // a bucket.
    std::unordered_set<GridIndex> cells = {{1, 2}, {1, 2}, {98, 2}, GridIndex::Negative};
    EXPECT_EQ(cells.size(), 3u);  // (98, 2) shares the hash of (1, 2) but is another cell
    EXPECT_EQ(std::hash<GridIndex>{}(GridIndex(98, 2)), std::hash<GridIndex>{}(GridIndex(1, 2)));
    EXPECT_TRUE(cells.count(GridIndex(98, 2)));
}

}  // namespace
}  // namespace dangle
