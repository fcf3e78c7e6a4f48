/*
 * Turns a JSON script into checked PlayActions, and one action into timed pointer events. Load
 * reads the file and hands the parsed document to Parse, which stops at the first problem and
 * gives either the whole script or nothing. During play FindScriptRope looks a cut's name up in
 * the level as it stands at that moment, and PlanSwipe samples PointAt once a frame onto the
 * pointer's timeline. The caller keeps `lastUp` from one PlanSwipe to the next and plans in script
 * order, since that value alone keeps two swipes from overlapping.
 */
#include "game/session/play_script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/content/content_library.h"
#include "engine/input/scripted_pointer_source.h"
#include "game/level/level_view.h"
#include "game/rope/rope.h"

namespace dangle {
namespace {

// Used for the "got ..." part of messages. Values parsed from JSON text that pass all the tests
// above the last line can only be objects.
std::string TypeOf(const nlohmann::json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "a bool";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "a list";
    return "an object";
}

// The finite test matters for a document built in code: a NaN would slip through range checks
// written as `x < 0 || x > 1`. `out` may be written even when the result is false, so callers must
// not use it then.
bool Number(const nlohmann::json& j, double& out) {
    if (!j.is_number()) return false;
    out = j.get<double>();
    return std::isfinite(out);
}

// `out` is written only when both coordinates are good. The limit is tested on the doubles, before
// they are narrowed to float, and is inclusive: 100000 passes, 100000.5 does not.
bool Point(const nlohmann::json& j, glm::vec2& out) {
    if (!j.is_array() || j.size() != 2) return false;
    double x = 0, y = 0;
    if (!Number(j[0], x) || !Number(j[1], y)) return false;
    if (std::fabs(x) > PlayScript::POINT_LIMIT || std::fabs(y) > PlayScript::POINT_LIMIT) return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

}  // namespace

// Each action is checked for shape first (keys, types, ranges) and for time last, because the
// overlap test needs Duration(), which depends on the kind and seconds read before it.
std::optional<PlayScript> PlayScript::Parse(const nlohmann::json& json, const std::string& file, std::string& problem) {
    // Returns std::nullopt itself, which converts to the function's optional, so that each check
    // can be a single return statement.
    auto fail = [&](const std::string& pointer, const std::string& what) {
        problem = file + ": " + pointer + ": " + what;
        return std::nullopt;
    };
    if (!json.is_object()) return fail("/", "expected an object with \"actions\", got " + TypeOf(json));
    // Runs before the test for a missing key, so that a misspelt {"action": []} is reported as
    // "/action: unknown key" and not as a missing "actions".
    for (const auto& [key, value] : json.items())
        if (key != "actions") return fail("/" + key, "unknown key");
    // Must come before the lookup: operator[] on a const json may not be given a key that is
    // absent. The same goes for each contains() below.
    if (!json.contains("actions")) return fail("/actions", "missing");
    const auto& list = json["actions"];
    if (!list.is_array()) return fail("/actions", "expected a list, got " + TypeOf(list));

    PlayScript script;
    double previousEnd = 0.0;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string p = "/actions/" + std::to_string(i);
        const auto& a = list[i];
        if (!a.is_object()) return fail(p, "expected an object, got " + TypeOf(a));
        PlayAction action;
        // Kept in the action so that a problem found only during play, such as an unknown rope,
        // can still name the entry in the script.
        action.pointer = p;
        for (const auto& [key, value] : a.items())
            if (key != "at" && key != "cut" && key != "swipe" && key != "along" && key != "reach" && key != "undo")
                return fail(p + "/" + key, "unknown key");
        if (!a.contains("at")) return fail(p + "/at", "missing");
        if (!Number(a["at"], action.at)) return fail(p + "/at", "expected a number of seconds, got " + TypeOf(a["at"]));
        const bool cut = a.contains("cut"), swipe = a.contains("swipe"), undo = a.contains("undo");
        // Counts the kinds: an action with none sums to 0 and one with both "cut" and "undo" sums
        // to 2, and both are refused.
        if (int(cut) + int(swipe) + int(undo) != 1) return fail(p, "expected exactly one of \"cut\", \"swipe\" and \"undo\"");
        if (undo) {
            // Compares with the JSON value true, so false, 1 and "true" are all refused.
            if (a["undo"] != true) return fail(p + "/undo", "expected true");
            action.kind = PlayAction::Kind::Undo;
        } else if (cut) {
            // The type test must come first, as get<std::string>() throws on any other type.
            if (!a["cut"].is_string() || a["cut"].get<std::string>().empty())
                return fail(p + "/cut", "expected a rope name, got " + TypeOf(a["cut"]));
            action.kind = PlayAction::Kind::Cut;
            action.rope = a["cut"].get<std::string>();
            // When absent, `along` keeps its -1, the mark for the middle segment. That is why a
            // negative value in the script is refused while 0, the rope's start, is valid.
            if (a.contains("along")) {
                double along = 0.0;
                if (!Number(a["along"], along) || along < 0.0 || along > 1.0)
                    return fail(p + "/along", "expected a fraction of the rope from 0 to 1");
                action.along = static_cast<float>(along);
            }
            if (a.contains("reach")) {
                double reach = 0.0;
                // Zero is refused because nothing on either side of the rope would leave a swipe
                // of no length.
                if (!Number(a["reach"], reach) || reach <= 0.0 || reach > 200.0)
                    return fail(p + "/reach", "expected pixels above 0 and at most 200");
                action.reach = static_cast<float>(reach);
            }
        } else {
            if (a.contains("along") || a.contains("reach")) return fail(p, "\"along\" and \"reach\" belong to a cut");
            const auto& s = a["swipe"];
            if (!s.is_object()) return fail(p + "/swipe", "expected an object, got " + TypeOf(s));
            for (const auto& [key, value] : s.items())
                if (key != "from" && key != "to" && key != "seconds" && key != "space" && key != "path")
                    return fail(p + "/swipe/" + key, "unknown key");
            action.kind = PlayAction::Kind::Swipe;
            const std::string point = "expected [x, y], each between -" + std::to_string(POINT_LIMIT_INT) + " and " +
                                      std::to_string(POINT_LIMIT_INT);
            // Both ends are required even when a path is given, although PointAt then takes its
            // positions from the path alone.
            if (!s.contains("from") || !Point(s["from"], action.from)) return fail(p + "/swipe/from", point);
            if (!s.contains("to") || !Point(s["to"], action.to)) return fail(p + "/swipe/to", point);
            if (s.contains("path")) {
                const auto& path = s["path"];
                // Fewer than two points would make PointAt ignore the path and go straight.
                if (!path.is_array() || path.size() < 2 || path.size() > MAX_PATH_POINTS)
                    return fail(p + "/swipe/path", "expected a list of 2 to " + std::to_string(MAX_PATH_POINTS) + " points [x, y]");
                for (size_t k = 0; k < path.size(); ++k) {
                    glm::vec2 at;
                    if (!Point(path[k], at)) return fail(p + "/swipe/path/" + std::to_string(k), point);
                    action.path.push_back(at);
                }
            }
            if (s.contains("seconds")) {
                double secs = 0;
                if (!Number(s["seconds"], secs) || secs <= 0.0 || secs > 10.0)
                    return fail(p + "/swipe/seconds", "expected a number of seconds above 0 and at most 10");
                action.seconds = static_cast<float>(secs);
            }
            if (s.contains("space")) {
                const auto& space = s["space"];
                // A value that is not a string equals neither word and ends in the refusal.
                // Without the key, the action stays in world space.
                if (space == "world") action.screenSpace = false;
                else if (space == "screen") action.screenSpace = true;
                else return fail(p + "/swipe/space", "expected \"world\" or \"screen\"");
            }
        }
        // Tested after all keys are read, so a path with no "space" at all is refused too, world
        // being the default. PointAt returns path points as they are, and only `from` and `to` are
        // ever projected to the screen.
        if (!action.path.empty() && !action.screenSpace)
            return fail(p + "/swipe/path", "a path is given in screen pixels: expected \"space\": \"screen\"");
        if (action.at < 0.0)
            return fail(p + "/at", "action in the past: " + std::to_string(action.at) + " s is before the level's first frame");
        if (action.at > MAX_AT)
            return fail(p + "/at", "expected a number of seconds of at most " + std::to_string(static_cast<int>(MAX_AT)));
        // Durations are floats and do not add up exactly: actions that abut are allowed.
        if (i > 0 && action.at + TIME_TOLERANCE < previousEnd) {
            std::ostringstream m;
            m << "action in the past: it begins at " << action.at << " s, before the previous action ends at "
              << previousEnd << " s";
            return fail(p + "/at", m.str());
        }
        // A cut at 1.0 lasts 0.1f and so ends at about 1.1000000015. A next action at 1.1 is early
        // by far less than TIME_TOLERANCE and passes, while one at 1.05 is refused. An undo ends
        // where it begins, so the next action may have the same time.
        previousEnd = action.at + action.Duration();
        script.actions.push_back(action);
    }
    return script;
}

// The points share the time by their number, not by distance. With 5 points and f = 0.6, x is 2.4:
// 40% of the way from path[2] to path[3].
glm::vec2 PlayAction::PointAt(glm::vec2 a, glm::vec2 b, float f) const {
    f = std::clamp(f, 0.0f, 1.0f);
    if (path.size() < 2) return a + (b - a) * f;
    const float x = f * static_cast<float>(path.size() - 1);
    // At f = 1 with 5 points x is 4. The cap keeps i at 3, so the sum gives path[4] and path[i +
    // 1] does not read past the end.
    const size_t i = std::min(static_cast<size_t>(x), path.size() - 2);
    return path[i] + (path[i + 1] - path[i]) * (x - static_cast<float>(i));
}

// Only the lookup by plain name tests Active(), so with two ropes of one name the second is found
// once the first is inactive. The answer can change during play: look the rope up again for each
// cut.
Rope* FindScriptRope(LevelView& level, const std::string& name) {
    if (name.find('/') != std::string::npos) {
        SceneObject* o = level.Object().FindChild(name);
        return o ? o->Get<Rope>() : nullptr;
    }
    for (Rope* r : level.Object().FindAllInTree<Rope>(true))
        if (r->Object().Name() == name && r->Object().Active()) return r;
    return nullptr;
}

void PlanSwipe(const PlayAction& a, glm::vec2 from, glm::vec2 to, double now, double frameTime,
               ScriptedPointerSource& pointer, double& lastUp) {
    // With frames of 0.02, now = 2.0 and lastUp = 2.0, the press moves to 2.02. The half frame of
    // margin absorbs rounding in the two times.
    double start = now;
    if (start < lastUp + frameTime * 0.5) start = lastUp + frameTime;
    // A cut of 0.1 s in frames of 0.02 has 5 steps: the press, 4 moves, and the release in the
    // fifth frame. A duration that rounds to no frame still gets one, so press and release never
    // share a time. The straight moves are at 1/4, 2/4, 3/4 and 1, those on a path at 1/5 to 4/5,
    // with the last point left to the release.
    const int steps = std::max(1, static_cast<int>(std::lround(a.Duration() / frameTime)));
    pointer.Down(start, a.PointAt(from, to, 0.0f));
    for (int k = 1; k < steps; ++k) {
        // Without a path the last move reaches the end already (as the runner always moved).
        const float f = a.path.empty() ? static_cast<float>(k) / static_cast<float>(steps - 1 > 0 ? steps - 1 : 1)
                                       : static_cast<float>(k) / static_cast<float>(steps);
        pointer.Move(start + frameTime * k, a.PointAt(from, to, f));
    }
    lastUp = start + frameTime * steps;
    pointer.Up(lastUp, a.PointAt(from, to, 1.0f));
}

// Each way to fail leaves one problem text that begins with the file's name.
std::optional<PlayScript> PlayScript::Load(const std::string& file, std::string& problem) {
    std::string readProblem;
    const std::optional<std::string> text = ReadWholeFile(file, MAX_FILE_BYTES, readProblem);
    if (!text) {
        problem = file + ": " + readProblem;
        return std::nullopt;
    }
    nlohmann::json json;
    // Only the parsing is guarded. Parse runs outside the try, so it has to test a value's type
    // before every get().
    try {
        json = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        problem = file + ": not JSON: " + e.what();
        return std::nullopt;
    }
    return Parse(json, file, problem);
}

}  // namespace dangle
