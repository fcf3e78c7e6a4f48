#pragma once
// The script of a headless run: swipes at given seconds of game time since the level's first frame.
//
//   {"actions": [
//     {"at": 1.0, "cut": "Rope 3"},
//     {"at": 1.8, "cut": "Rope 4", "along": 0.3, "reach": 20},
//     {"at": 2.5, "swipe": {"from": [x, y], "to": [x, y], "seconds": 0.15, "space": "world"}},
//     {"at": 4.0, "undo": true}
//   ]}
//
// `cut` swipes across the middle segment of the named rope (an object name, or a path of names from
// the level object) as a finger would, or across the segment at `along` (0 the rope's start, 1 its
// end) with `reach` pixels either side instead of CUT_HALF_LENGTH; `swipe` moves the pointer from `from` to `to` over `seconds`
// (default 0.15), in world coordinates of the plane z = 0 ("world", the default) or in screen
// pixels ("screen"); with a `path` of points (`from` first, `to` last, as `dangle --record` writes
// it) the pointer goes along the path instead of straight, the points spread evenly over the time.
// `undo` takes the undo booster's undo of the last cut (it takes no time). One finger: an action
// may not begin before the previous one has ended.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace dangle {

struct PlayAction {
    enum class Kind { Cut, Swipe, Undo };
    static constexpr float CUT_SECONDS = 0.1f;        // a cut's swipe lasts this long
    static constexpr float CUT_HALF_LENGTH = 40.0f;   // pixels either side of the rope
    static constexpr float DEFAULT_SWIPE_SECONDS = 0.15f;

    Kind kind = Kind::Cut;
    double at = 0.0;
    std::string rope;          // Cut
    float along = -1.0f;       // Cut: where along the rope (0 to 1); below 0 its middle segment
    float reach = CUT_HALF_LENGTH;  // Cut: pixels either side of the rope
    glm::vec2 from{0.0f};      // Swipe
    glm::vec2 to{0.0f};
    std::vector<glm::vec2> path;  // Swipe: empty, or from, the points between, to
    float seconds = DEFAULT_SWIPE_SECONDS;
    bool screenSpace = false;
    std::string pointer;       // "/actions/N", for messages

    double Duration() const { return kind == Kind::Cut ? CUT_SECONDS : kind == Kind::Undo ? 0.0 : seconds; }
    // Where the pointer is at `f` (0 the press, 1 the release) of a swipe from `from` to `to`.
    glm::vec2 PointAt(glm::vec2 from, glm::vec2 to, float f) const;
};

class LevelView;
class Rope;
class ScriptedPointerSource;

// The rope a cut names: a path of names from the level object, or the first active rope with that
// object name in hierarchy order; nullptr when there is none.
Rope* FindScriptRope(LevelView& level, const std::string& name);

// Puts one swipe on the pointer's timeline from game time `now`, over `seconds` in frames of
// `frameTime`: the press, a move per frame between, the release (at `path` points when the action
// has a path). One finger: a press in the frame of the previous release (`lastUp`, updated) waits
// for the next frame. Shared by dangle-play and the window's script player.
void PlanSwipe(const PlayAction& action, glm::vec2 from, glm::vec2 to, double now, double frameTime,
               ScriptedPointerSource& pointer, double& lastUp);

struct PlayScript {
    std::vector<PlayAction> actions;

    static constexpr std::uintmax_t MAX_FILE_BYTES = 1u << 20;  // a script file: a regular file of at most 1 MiB
    static constexpr int POINT_LIMIT_INT = 100000;                // a swipe's points, in world units or pixels
    static constexpr double POINT_LIMIT = POINT_LIMIT_INT;
    static constexpr double MAX_AT = 86400.0;                      // no action later than a day of game time
    static constexpr size_t MAX_PATH_POINTS = 100000;              // points of one swipe's path
    static constexpr double TIME_TOLERANCE = 1e-6;                // actions that abut within this do not overlap

    // Reads a script; nullopt with `problem` ("<file>: <pointer>: <problem>") when it is malformed.
    static std::optional<PlayScript> Parse(const nlohmann::json& json, const std::string& file, std::string& problem);
    static std::optional<PlayScript> Load(const std::string& file, std::string& problem);
};

}  // namespace dangle
