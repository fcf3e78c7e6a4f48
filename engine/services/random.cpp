/*
 * Produces a repeatable stream of numbers from four state words that Seed fills. NextUInt32 is the
 * one place that advances them, and the other draws build on it, so adding or reordering a draw
 * changes all later results.
 */
#include "engine/services/random.h"

#include <algorithm>

namespace dangle {

namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

Random& ServiceDefault<Random>::Get() {
    // The fixed seed gives the default instance the same sequence in every run until Seed is
    // called.
    static Random* instance = new Random(0);
    return *instance;
}

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    const uint64_t a = SplitMix64(x);
    // The first call advanced `x`, so `b` differs from `a`.
    const uint64_t b = SplitMix64(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // The all-zero state is the one state xoshiro cannot leave; splitmix64 practically never yields
    // it, but a fixed non-zero word keeps that certain.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextUInt32() {
    const uint32_t result = Rotl(s_[1] * 5u, 7) * 9u;
    // Must be taken before s_[1] changes below.
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

uint32_t Random::Below(uint32_t bound) {
    if (bound == 0) return 0;
    // Reject the lowest (2^32 mod bound) outputs so that every remainder is equally likely.
    const uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        // For bound 10 the threshold is 6: outputs 0 to 5 are drawn again, leaving 4294967290
        // values, exactly 429496729 per remainder.
        const uint32_t r = NextUInt32();
        if (r >= threshold) return r % bound;
    }
}

float Random::Value() {
    constexpr float MAX_24 = 16777215.0f;  // 2^24 - 1, exact in a float
    return static_cast<float>(NextUInt32() >> 8) / MAX_24;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The 64-bit subtraction avoids int overflow: the full int range gives 4294967295, which still
    // fits uint32_t.
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(minInclusive));
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(Below(span)));
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = Value();
    if (t >= 1.0f) return maxInclusive;
    const float v = minInclusive + (maxInclusive - minInclusive) * t;
    const float lo = std::min(minInclusive, maxInclusive);
    const float hi = std::max(minInclusive, maxInclusive);
    // Rounding can push `v` slightly outside the bounds, and std::clamp needs them in ascending
    // order.
    return std::clamp(v, lo, hi);
}

}  // namespace dangle
