// What every command-line program of ours does with its arguments, in one place: parse them, print
// --help on the output stream (exit status 0), or say a bad argument on one line of the error stream
// as "PROGRAM: problem" (exit status 2, the status of bad input in every program).
#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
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

}  // namespace dangle
