#pragma once
// The few C++20 library parts that one of our toolchains lacks, in one place. The web build's
// compiler (emscripten 3.1.6: clang 14 with libc++ 13) has no <coroutine> header (its coroutines
// are those of <experimental/coroutine>), no floating-point std::to_chars, no ranges algorithms and
// no std::compare_three_way. Shared code includes this header instead of <coroutine>, writes
// numbers with ToChars below, and keeps to the classic algorithms (std::sort, not
// std::ranges::sort) and to operator<=> declared `= default` or returning a concrete ordering type.
// The web build compiles in CI, so a use of a missing part fails there first.
//
//   #include "engine/services/std_compat.h"
//   std::coroutine_handle<> h;                                   // on both toolchains
//   char buf[64]; auto [end, ok] = dangle::ToChars(buf, buf + 64, 0.25f);   // "0.25"
#include <charconv>
#include <system_error>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
// clang 14 looks the coroutine traits up in std::experimental; the names the code uses live in std.
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#include <cstdio>
#include <cstdlib>
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define DANGLE_NO_FLOAT_TO_CHARS 1
#endif

namespace dangle {

// The shortest fixed-point text of `value` that reads back as the same float, found by trying
// more digits until it does: what std::to_chars(first, last, value, std::chars_format::fixed)
// writes, for libraries that lack the floating-point overload.
inline std::to_chars_result ToCharsBySearch(char* first, char* last, float value) {
    char buf[128];
    for (int digits = 0; digits <= 60; ++digits) {
        const int n = std::snprintf(buf, sizeof buf, "%.*f", digits, static_cast<double>(value));
        if (n < 0 || n >= static_cast<int>(sizeof buf)) break;
        if (value != value || std::strtof(buf, nullptr) == value) {
            if (n > last - first) return {last, std::errc::value_too_large};
            for (int i = 0; i < n; ++i) first[i] = buf[i];
            return {first + n, std::errc()};
        }
    }
    return {last, std::errc::value_too_large};
}

// std::to_chars(first, last, value, std::chars_format::fixed) on both toolchains.
inline std::to_chars_result ToChars(char* first, char* last, float value) {
#ifndef DANGLE_NO_FLOAT_TO_CHARS
    return std::to_chars(first, last, value, std::chars_format::fixed);
#else
    return ToCharsBySearch(first, last, value);
#endif
}

}  // namespace dangle
