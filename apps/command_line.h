// What every command-line program of ours does with its arguments, in one place: parse them, print
// --help on the output stream (exit status 0), or say a bad argument on one line of the error stream
// as "PROGRAM: problem" (exit status 2, the status of bad input in every program).
#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace dangle {

// Parses `argv` into `app`. Returns the exit status when the program stops here (help printed, or
// a bad argument said), nothing when it goes on.
inline std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv, std::string_view program,
                                           std::ostream& out, std::ostream& err) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        std::replace(what.begin(), what.end(), '\n', ' ');
        err << program << ": " << what << "\n";
        return 2;
    }
    return std::nullopt;
}

// A seed given on the command line: decimal digits only, at most 2^64 - 1. A sign or a larger
// number is refused (false), never wrapped or clamped into another seed.
inline constexpr const char* SEED_EXPECTED = "expected an integer between 0 and 18446744073709551615";
inline bool ParseSeed(std::string_view text, uint64_t& out) {
    if (text.empty() || text.size() > 20 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    uint64_t v = 0;
    for (char c : text) {
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (v > (UINT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = v;
    return true;
}

}  // namespace dangle
