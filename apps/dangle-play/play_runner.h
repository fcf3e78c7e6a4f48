#pragma once
// dangle-play: runs one level headless at a fixed frame time with the level manager, store and
// analytics of the real game, swiping through the real input path as its script says, and prints
// the outcome.
//
//   dangle-play LEVEL [--script FILE] [--seed N] [--max-seconds S] [--data-dir DIR] [--json] [--trace]
//
// LEVEL is an index into levels/index.json or a level file (inside the content root, given from the
// working directory or from the content root). The level is started as the level-skip control
// starts one: "lvl" and "dummyLvl" are set to its index in the list (a file outside the index is
// played after the listed levels). The run ends once the level's ending has played out (its panel
// shown), or after --max-seconds of game time (default 60).
//
// Exit status: 0 after a run, whatever its result; 2 on bad input (unknown level, broken level or
// index, unreadable or malformed script, a rope name the level does not have, an action in the
// past, a bad option, a --data-dir that cannot be written), with one line on the error stream naming
// the file and the problem; 1 on an internal error (one line too). A run whose store falls back to
// memory still exits 0, with one line saying so.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/session/play_script.h"

namespace dangle {

class GameSession;

struct PlayOptions {
    std::string level;
    std::optional<std::string> script;
    uint64_t seed = 0;
    double maxSeconds = 60.0;
    static constexpr double MAX_SECONDS = 3600.0;  // --max-seconds is at most an hour of game time
    std::optional<std::string> dataDir;
    bool json = false;
    bool trace = false;
    bool verbose = false;  // the game's log on the error stream
    std::filesystem::path contentRoot = DANGLE_CONTENT_DIR;
    // Asked every frame once the script's actions are all made and the finger is up: the action to
    // make now (a cut or a swipe; its time is set here), or nothing yet. The actions it makes are
    // listed in the outcome's "actions", in the script format, so that they can be played again.
    std::function<std::optional<PlayAction>(GameSession& session, double now)> pacer;
};

// The outcome of a run, as --json prints it.
struct PlayOutcome {
    nlohmann::ordered_json json;
    std::string line;  // the readable one-line form
    // Lines for the error stream about the store: how it was found at opening when that was not
    // as it should be (kept in memory: then also "storeInMemory": true in the JSON; damaged and
    // set aside; an empty file), and each write that failed during the run.
    std::vector<std::string> warnings;
};

// Runs the level; nullopt with `problem` (one line) on bad input.
std::optional<PlayOutcome> RunPlay(const PlayOptions& options, std::string& problem);

// The program: parses the command line, runs, prints. Returns the exit status.
int PlayMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace dangle
