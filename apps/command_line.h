// What every command-line program of ours does with its arguments, in one place: parse them, print
// --help on the output stream (exit status 0), or say a bad argument on one line of the error stream
// as "PROGRAM: problem" (exit status 2, the status of bad input in every program).
#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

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
// (from_chars takes neither a sign nor a space and says when the number does not fit; at most 20
// digits, so a long run of leading zeros is refused too.)
inline bool ParseSeed(std::string_view text, uint64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = v;
    return true;
}
// What is said of a seed ParseSeed refused, after the program's name.
inline std::string SeedProblem(std::string_view text) {
    return "--seed: expected an integer between 0 and 18446744073709551615, got \"" + std::string(text) + "\"";
}

}  // namespace dangle
