#pragma once
// An integer grid coordinate, compared by value. (-1, -1) is the "no cell" value.
//
// Arithmetic wraps around on overflow (two's complement, 32 bits), as does the hash.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace dangle {

struct GridIndex {
    // Written in content files as {"x": 0, "y": 1}.
    static constexpr const char* TYPE_NAME = "GridIndex";
    template <class Builder>
    static void Reflect(Builder& b) {
        b.Field("x", &GridIndex::x).Field("y", &GridIndex::y);
    }

    constexpr GridIndex() = default;
    constexpr GridIndex(int x_, int y_) : x(x_), y(y_) {}

    static const GridIndex Zero;      // (0, 0)
    static const GridIndex Negative;  // (-1, -1); not valid

    // True when neither coordinate is -1.
    constexpr bool IsValid() const { return x != -1 && y != -1; }
    constexpr bool Equals(const GridIndex& other) const { return x == other.x && y == other.y; }
    friend constexpr bool operator==(const GridIndex& a, const GridIndex& b) { return a.Equals(b); }

    friend constexpr GridIndex operator+(const GridIndex& a, const GridIndex& b) {
        return {Wrap(static_cast<uint32_t>(a.x) + static_cast<uint32_t>(b.x)),
                Wrap(static_cast<uint32_t>(a.y) + static_cast<uint32_t>(b.y))};
    }
    friend constexpr GridIndex operator-(const GridIndex& a, const GridIndex& b) {
        return {Wrap(static_cast<uint32_t>(a.x) - static_cast<uint32_t>(b.x)),
                Wrap(static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y))};
    }

    // (x * 1000 + y) remainder 97 in 32-bit signed arithmetic; the remainder has the sign of the
    // dividend, so the result lies in [-96, 96].
    constexpr int GetHashCode() const {
        const int32_t dividend = Wrap(static_cast<uint32_t>(x) * 1000u + static_cast<uint32_t>(y));
        return dividend % 97;
    }

    // "[x,y]" without spaces, e.g. "[3,-1]".
    std::string ToString() const;

    int x = 0;
    int y = 0;

private:
    // Two's complement reading of 32 bits (well defined since C++20).
    static constexpr int32_t Wrap(uint32_t bits) { return static_cast<int32_t>(bits); }
};

inline constexpr GridIndex GridIndex::Zero{0, 0};
inline constexpr GridIndex GridIndex::Negative{-1, -1};

std::ostream& operator<<(std::ostream& out, const GridIndex& g);

}  // namespace dangle

template <>
struct std::hash<dangle::GridIndex> {
    std::size_t operator()(const dangle::GridIndex& g) const noexcept { return static_cast<std::size_t>(g.GetHashCode()); }
};
