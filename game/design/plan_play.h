#pragma once
// Plays a plan (an order of rope cuts) on the real game, headless, through the input path that
// dangle-play uses, with the canonical pacing: each cut is made once nothing falls, walks or waits
// (no character in the air or in the merge area's queue, the last walk over, what hangs at rest or
// PACE_MAX_WAIT seconds after the previous cut). The cuts and their times make a script in the
// format of content/levels/solutions/; that script is then played again by itself, and the plan is
// confirmed only when both plays win.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dangle {

struct PlanPlay {
    static constexpr double PACE_MIN_GAP = 0.5;       // seconds from one cut to the next, at least
    static constexpr double PACE_QUIET = 0.6;         // seconds of quiet before a cut
    static constexpr double PACE_MAX_WAIT = 3.0;      // hanging motion is not waited for longer
    static constexpr float PACE_REST_SPEED = 0.6f;    // units per second: a hanging body at rest
    static constexpr double MAX_GAME_SECONDS = 120.0;

    bool won = false;           // both plays won
    std::string result;         // the paced play's result ("won", "lost_full", ...)
    std::string replayResult;   // the script's play
    nlohmann::ordered_json script;  // {"actions": [{"at": t, "cut": rope}, ...]}
    nlohmann::ordered_json trace;   // the paced play's events (dangle-play --trace)
    double gameSeconds = 0.0;
    int cutsMade = 0;

    // Nullopt with `problem` when the level cannot be played at all.
    // The colours caught after each cut of the paced play (by the cut they followed), and the ropes
    // actually cut, in order.
    std::vector<std::vector<std::string>> CaughtPerCut() const;
    std::vector<std::string> RopesCut() const;

    static std::optional<PlanPlay> Play(const std::string& levelFile, const std::filesystem::path& contentRoot,
                                        const std::vector<std::string>& ropes, std::string& problem);
};

}  // namespace dangle
