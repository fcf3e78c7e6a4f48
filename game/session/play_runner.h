#pragma once
// One level played headless, as dangle-play, the solver and the tests play it: the game session at
// a fixed frame time with the level manager, store and analytics of the real game, swiping through
// the real input path as a script says, until the level's ending has played out (its panel shown)
// or `maxSeconds` of game time have passed; then the outcome, as JSON and as one line.
//
//   PlayOptions o;  o.level = "3";  o.script = "levels/solutions/004_hanging_together.json";
//   std::string problem;
//   std::optional<PlayOutcome> out = RunPlay(o, problem);   // nullopt: `problem` is one line
//
// `level` is an index into levels/index.json or a level file (inside the content root, given from
// the working directory or from the content root). The level is started as the level-skip control
// starts one: "lvl" and "dummyLvl" are set to its index in the list (a file outside the index is
// played after the listed levels); only that level's file (and its plan) is read, not the other
// levels of the index. Bad input (an unknown level, a broken level file played or index, an
// unreadable or malformed script, a rope name the level does not have, an action in the past, a
// `maxSeconds` out of range, a `dataDir` that cannot be written) is refused before anything is
// stored, with one line naming the file and the problem. A store that falls back to memory is not
// bad input: the run goes on and the outcome's `warnings` say so.
//
// The trace (`trace`) is the game's level trace of the run, each event with its game time, once:
// what an undo steps again is not traced twice.
//
// A run can also be stepped by its caller (PlayRun: Start, Advance until it says false, Finish;
// RunPlay is exactly that). Each run has its own content, session, scene, store, analytics,
// random generator and trace, so runs stepped side by side in one process, frame by frame in
// turn, play each as it plays alone.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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
    // as it should be (the store of the data directory cannot be written and is kept in memory:
    // then also "storeInMemory": true in the JSON; damaged and set aside; an empty file), and each
    // write that failed during the run. A run without a data directory keeps nothing by design
    // (its store is in memory, no file is written) and says "storeInMemory": false.
    std::vector<std::string> warnings;
};

// One run, stepped by its caller.
class PlayRun {
public:
    // Checks the input, builds the session and plays the level's first frame; nullptr with
    // `problem` (one line) on bad input.
    static std::unique_ptr<PlayRun> Start(const PlayOptions& options, std::string& problem);
    ~PlayRun();
    PlayRun(const PlayRun&) = delete;
    PlayRun& operator=(const PlayRun&) = delete;

    // Makes the script's actions that are due and steps one frame; false, with no frame stepped,
    // once the level's ending has played out or the time is up (and every time after that).
    bool Advance();
    // The outcome as it stands (after the last Advance: the run's).
    PlayOutcome Finish();
    GameSession& Session();

private:
    PlayRun();
    struct State;
    std::unique_ptr<State> state_;
};

// Runs the level; nullopt with `problem` (one line) on bad input.
std::optional<PlayOutcome> RunPlay(const PlayOptions& options, std::string& problem);

}  // namespace dangle
