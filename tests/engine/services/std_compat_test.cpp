// The web toolchain's stand-in for floating-point std::to_chars writes what the standard one
// writes: the shortest fixed-point text that reads back as the same float.
#include "engine/services/std_compat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace dangle {
namespace {

std::string BySearch(float v) {
    char buf[128];
    const auto [end, ec] = ToCharsBySearch(buf, buf + sizeof buf, v);
    EXPECT_EQ(ec, std::errc()) << v;
    return std::string(buf, end);
}

TEST(StdCompat, ToCharsBySearchWritesTheShortestFixedTextThatReadsBack) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},      {-0.0f, "-0"},        {1.0f, "1"},         {0.5f, "0.5"},          {0.1f, "0.1"},
        {0.25f, "0.25"},  {-2.75f, "-2.75"},    {1.2f, "1.2"},       {100.0f, "100"},        {1e10f, "10000000000"},
        {3.14159f, "3.14159"}, {0.000123f, "0.000123"}, {16777216.0f, "16777216"}, {0.3f, "0.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(BySearch(c.value), c.text) << c.value;
}

TEST(StdCompat, ToCharsBySearchAgreesWithTheStandardLibrary) {
    // Where the standard overload exists (the desktop build), both write the same text.
    const float values[] = {0.7f, 1.0f / 3.0f, 2.0f / 3.0f, 123.456f, -0.015625f, 5e-5f, 9.99f, 1234567.0f, 0.01f};
    for (const float v : values) {
        char buf[128];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
        ASSERT_EQ(ec, std::errc());
        EXPECT_EQ(BySearch(v), std::string(buf, end)) << v;
        EXPECT_EQ(std::strtof(BySearch(v).c_str(), nullptr), v);
    }
}

TEST(StdCompat, ToCharsBySearchRefusesABufferTooSmall) {
    char buf[3];
    const auto [end, ec] = ToCharsBySearch(buf, buf + sizeof buf, 12.5f);
    EXPECT_EQ(ec, std::errc::value_too_large);
    EXPECT_EQ(end, buf + sizeof buf);
}

}  // namespace
}  // namespace dangle
