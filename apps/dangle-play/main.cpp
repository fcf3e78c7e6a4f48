// dangle-play: runs one level headless (RunPlay, game/session/play_runner.h) and prints the outcome.
//
//   dangle-play LEVEL [--script FILE] [--seed N] [--max-seconds S] [--data-dir DIR] [--content DIR]
//               [--json] [--trace] [--verbose]
//
// Exit status: 0 after a run, whatever its result; 2 on bad input (unknown level, broken level or
// index, unreadable or malformed script, a rope name the level does not have, an action in the
// past, a bad option, a --data-dir that cannot be written), with one line on the error stream naming
// the file and the problem; 1 on an internal error (one line too). A run whose store falls back to
// memory still exits 0, with one line saying so.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "apps/command_line.h"
#include "engine/services/log.h"
#include "game/session/log_sinks.h"
#include "game/session/play_runner.h"

namespace dangle {
namespace {

// The program: parses the command line, runs, prints. Returns the exit status.
int PlayMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"dangle-play: plays a level headless through the real input path and prints the outcome"};
    PlayOptions o;
    std::string script, dataDir, content, seed;
    app.add_option("LEVEL", o.level, "a level file, or an index into levels/index.json")->required();
    app.add_option("--script", script, "the swipes to make (JSON)");
    app.add_option("--seed", seed, "seed of the random generator (0 to 18446744073709551615)");
    app.add_option("--max-seconds", o.maxSeconds, "end the run after this much game time");
    app.add_option("--data-dir", dataDir, "the store and the analytics file (when absent the run keeps nothing: its store is in memory)");
    app.add_option("--content", content, "the content root");
    app.add_flag("--json", o.json, "print one JSON object");
    app.add_flag("--trace", o.trace, "add every event of the run, in order, with its game time");
    app.add_flag("--verbose", o.verbose, "write the game's log on the error stream");
    if (const std::optional<int> stop = ParseCommandLine(app, argc, argv, "dangle-play", out, err)) return *stop;
    if (!seed.empty() && !ParseSeed(seed, o.seed)) {
        err << "dangle-play: " << SeedProblem(seed) << "\n";
        return 2;
    }
    if (!script.empty()) o.script = script;
    if (!dataDir.empty()) o.dataDir = dataDir;
    if (!content.empty()) o.contentRoot = content;

    Log::SetConsoleEnabled(false);
    StreamLogSink streamLog(err);
    auto verbose = std::make_unique<ScopedLogSink>(&streamLog, o.verbose);
    std::string problem;
    std::optional<PlayOutcome> outcome = RunPlay(o, problem);
    verbose.reset();
    if (!outcome) {
        err << "dangle-play: " << problem << "\n";
        return 2;
    }
    for (const std::string& line : outcome->warnings) err << line << "\n";
    if (o.json) out << outcome->json.dump(2) << "\n";
    else out << outcome->line << "\n";
    return 0;
}

}  // namespace
}  // namespace dangle

// Nothing escapes: what is left over is one line and exit status 1.
int main(int argc, char** argv) {
    try {
        return dangle::PlayMain(argc, argv, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "dangle-play: internal error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "dangle-play: internal error\n";
    }
    return 1;
}
