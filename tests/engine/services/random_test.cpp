/*
 * Pins the random generator's number stream and the values derived from it, then checks their
 * limits and spread. Exact tests compare fixed outputs for given seeds, so a change in how raw
 * numbers are produced or turned into ranges breaks them at once. Statistical tests draw many
 * values and compare counts with an even split. They use fixed seeds too, so they give the same
 * result on every run.
 */
#include "engine/services/random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <list>
#include <map>
#include <vector>

namespace dangle {
namespace {

// Expected outputs computed independently from the published xoshiro128** and splitmix64
// definitions: the stream must never change, on any platform.
struct StreamCase {
    uint64_t seed;
    // The first four raw outputs after seeding, in order.
    std::array<uint32_t, 4> first;
};

class RandomStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(RandomStream, SameSeedSameNumbersEverywhere) {
    Random r(GetParam().seed);
    for (uint32_t expected : GetParam().first) EXPECT_EQ(r.NextUInt32(), expected);
    // Seeding again restarts the stream.
    r.Seed(GetParam().seed);
    EXPECT_EQ(r.NextUInt32(), GetParam().first[0]);
}

// Seed 0 is included because xoshiro cannot leave an all-zero state, so the seed has to be spread
// through splitmix64 first. The largest 64-bit seed would expose a cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomStream,
                         ::testing::Values(StreamCase{0, {0xdec9045du, 0x9a089d75u, 0xab77d362u, 0xc3e16405u}},
                                           StreamCase{1, {0x650941bau, 0x54d30301u, 0x25d2f321u, 0x3fabdca9u}},
                                           StreamCase{42, {0x69e85a2au, 0xf843fad0u, 0x0105185fu, 0x8a1f1ea6u}},
                                           StreamCase{UINT64_MAX, {0x1c78f79cu, 0x94a7662au, 0x211f3ea0u, 0x243a6ba3u}}));

TEST(Random, DerivedValuesAreFixedForASeed) {
    Random r(0);
    // This is the first raw output for seed 0 divided by 2^32: 0xdec9045d / 4294967296 = 0.87025.
    EXPECT_FLOAT_EQ(r.Value(), 0.8702548146247864f);
    EXPECT_FLOAT_EQ(r.Value(), 0.6016939878463745f);

    Random ints(42);
    std::vector<int> got;
    for (int i = 0; i < 8; ++i) got.push_back(ints.Range(0, 10));
    // The first four agree with the raw outputs for seed 42 taken modulo 10: 1776835114,
    // 4165204688, 17111135 and 2317295270 end in 4, 8, 5 and 0. Another way of reducing to a
    // range, such as scaling, would give 9 for the second.
    EXPECT_EQ(got, (std::vector<int>{4, 8, 5, 0, 3, 2, 1, 1}));

    Random shifted(7);
    got.clear();
    for (int i = 0; i < 8; ++i) got.push_back(shifted.Range(-5, 5));
    EXPECT_EQ(got, (std::vector<int>{4, -1, -3, -5, 1, -4, 3, -1}));
}

// Both expected bounds are inclusive. They are given separately because an empty or reversed range
// returns min, which max - 1 would not describe.
struct IntRangeCase {
    int min;
    int max;
    int expectedLo;  // smallest allowed result
    int expectedHi;  // largest allowed result
};

class RandomIntRange : public ::testing::TestWithParam<IntRangeCase> {};

TEST_P(RandomIntRange, StaysInsideTheHalfOpenRange) {
    const auto c = GetParam();
    Random r(11);
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(c.min, c.max);
        ASSERT_GE(v, c.expectedLo);
        ASSERT_LE(v, c.expectedHi);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RandomIntRange,
                         ::testing::Values(IntRangeCase{0, 1, 0, 0},                 // one value
                                           IntRangeCase{0, 3, 0, 2},                 // max excluded
                                           IntRangeCase{-3, 2, -3, 1},               // negative
                                           IntRangeCase{5, 5, 5, 5},                 // empty: min
                                           IntRangeCase{5, 2, 5, 5},                 // reversed: min
                                           IntRangeCase{INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},  // full span
                                           IntRangeCase{INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX - 1}));

TEST(Random, IntRangeHitsEveryValueEvenly) {
    Random r(3);
    std::map<int, int> counts;
    constexpr int N = 70000;
    for (int i = 0; i < N; ++i) ++counts[r.Range(0, 7)];
    ASSERT_EQ(counts.size(), 7u);
    for (const auto& [value, count] : counts) {
        // Each value is expected 10000 times and may be off by 500, that is 5 percent.
        EXPECT_NEAR(count, N / 7, N / 7 / 20) << "value " << value;
    }
}

TEST(Random, ValueCoversTheUnitIntervalEvenly) {
    Random r(5);
    std::array<int, 10> buckets{};
    constexpr int N = 100000;
    for (int i = 0; i < N; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // Value() may return exactly 1.0, which would give index 10; min puts it in the last
        // bucket.
        ++buckets[std::min(9, static_cast<int>(v * 10.0f))];
    }
    for (int count : buckets) EXPECT_NEAR(count, N / 10, N / 10 / 20);
}

struct FloatRangeCase {
    float min;
    float max;
};

class RandomFloatRange : public ::testing::TestWithParam<FloatRangeCase> {};

// Unlike the int version, max may be returned and reversed bounds are allowed, so the limits are
// sorted first: 1 and -1 are checked as -1 to 1.
TEST_P(RandomFloatRange, StaysInsideTheClosedRange) {
    const auto c = GetParam();
    const float lo = std::min(c.min, c.max);
    const float hi = std::max(c.min, c.max);
    Random r(9);
    for (int i = 0; i < 5000; ++i) {
        const float v = r.Range(c.min, c.max);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
    }
}

// Includes a range of a single value, a tiny one and a very wide one, where rounding in the
// scaling could step past a bound.
INSTANTIATE_TEST_SUITE_P(Cases, RandomFloatRange,
                         ::testing::Values(FloatRangeCase{0.0f, 1.0f}, FloatRangeCase{-2.5f, 2.5f},
                                           FloatRangeCase{3.0f, 3.0f}, FloatRangeCase{1.0f, -1.0f},
                                           FloatRangeCase{1e-8f, 1e-7f}, FloatRangeCase{-1e30f, 1e30f}));

TEST(Random, PickIsUniformOverAnyContainer) {
    Random r(13);
    // A list has no index access, so Pick has to reach the chosen element through iterators.
    std::list<char> items{'a', 'b', 'c'};
    std::map<char, int> counts;
    constexpr int N = 30000;
    for (int i = 0; i < N; ++i) ++counts[r.Pick(items)];
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& [item, count] : counts) EXPECT_NEAR(count, N / 3, N / 3 / 20) << item;

    int array[] = {1, 2};
    // Binding to a non-const reference and comparing addresses shows that no copy is returned, so
    // callers can change the element in place.
    int& picked = r.Pick(array);
    EXPECT_TRUE(&picked == &array[0] || &picked == &array[1]) << "Pick returns the element itself";
}

// There is no element to refer to, so an empty container has to be reported by an exception.
TEST(Random, PickOnEmptyThrowsOutOfRange) {
    Random r;
    std::vector<int> empty;
    EXPECT_THROW(r.Pick(empty), std::out_of_range);
}

}  // namespace
}  // namespace dangle
