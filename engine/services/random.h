#pragma once
// One seedable random generator, the same numbers on every platform for one seed.
//
// The generator is xoshiro128** (Blackman and Vigna), its 128-bit state filled from the 64-bit seed
// by splitmix64. Floats and ranges are derived with integer arithmetic only (no standard
// distributions, whose output differs between standard libraries):
//   Value()              = (next >> 8) / (2^24 - 1)      24 bits, 0 and 1 both reachable
//   Range(min, max) int  = min + a uniform integer below (max - min), by rejection (no modulo bias)
//   Range(min, max) float= min + (max - min) * Value(), kept inside [min, max]
#include <cstdint>
#include <iterator>
#include <stdexcept>

#include "engine/services/service_locator.h"

namespace dangle {

class Random {
public:
    explicit Random(uint64_t seed = 0) { Seed(seed); }

    void Seed(uint64_t seed);
    // The raw 32-bit output of the generator.
    uint32_t NextUInt32();
    // A uniform integer in [0, bound); 0 when bound is 0.
    uint32_t Below(uint32_t bound);

    // Uniform in [0, 1], both ends included.
    float Value();
    // Uniform in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int Range(int minInclusive, int maxExclusive);
    // Uniform in [minInclusive, maxInclusive] (the bounds may come in either order).
    float Range(float minInclusive, float maxInclusive);

    // A uniform element of `items`; throws std::out_of_range when it is empty.
    template <class C>
    auto& Pick(C& items) {
        const auto size = std::size(items);
        if (size == 0) throw std::out_of_range("Random::Pick on an empty collection");
        if (static_cast<uint64_t>(size) > UINT32_MAX) throw std::out_of_range("Random::Pick on a too large collection");
        auto it = std::begin(items);
        std::advance(it, static_cast<std::ptrdiff_t>(Below(static_cast<uint32_t>(size))));
        return *it;
    }

private:
    uint32_t s_[4] = {};
};

template <>
struct ServiceDefault<Random> {
    static Random& Get();
};

}  // namespace dangle
