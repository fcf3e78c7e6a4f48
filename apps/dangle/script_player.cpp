/*
 * Turns a script's timed actions into press, move and release events on a scripted pointer.
 * BeforeFrame checks the cut ropes' names once, then hands the actions that are due to Plan, which
 * works out screen end points and queues the whole swipe at once. The two share next_, the first
 * action not yet planned, and lastUp_, the latest release time, which keeps swipes from
 * overlapping.
 */
#include "apps/dangle/script_player.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "game/level/level_view.h"
#include "game/rope/rope.h"
#include "game/rope/rope_segment_view.h"

namespace dangle {
namespace {

constexpr double EPS = 1e-9;

}  // namespace

Rope* ScriptPlayer::FindRope(LevelView& level, const std::string& name) {
    // A name with a slash is a path below the level, taken even if inactive; a plain name gives
    // the first active match.
    if (name.find('/') != std::string::npos) {
        SceneObject* o = level.Object().FindChild(name);
        return o ? o->Get<Rope>() : nullptr;
    }
    for (Rope* r : level.Object().FindAllInTree<Rope>(true))
        if (r->Object().Name() == name && r->Object().Active()) return r;
    return nullptr;
}

bool ScriptPlayer::BeforeFrame(Scene& scene, LevelView* level, const Camera* camera, ScriptedPointerSource& pointer,
                               double frameTime, std::string& problem) {
    // The level builds itself on its first frame: the script starts after it.
    if (scene.Clock().frameCount == 0 || !level || !camera) return true;
    if (!checked_) {
        checked_ = true;
        for (const PlayAction& a : script_.actions)
            if (a.kind == PlayAction::Kind::Cut && !FindRope(*level, a.rope)) {
                problem = scriptFile_ + ": " + a.pointer + "/cut: no rope named \"" + a.rope + "\" in " + levelFile_;
                return false;
            }
    }
    const double now = scene.Clock().time;
    // EPS lets an action due exactly now survive rounding. Actions must be in time order, since a
    // later one at next_ holds back those behind it.
    while (next_ < script_.actions.size() && script_.actions[next_].at <= now + EPS)
        Plan(script_.actions[next_++], now, *level, *camera, pointer, frameTime);
    return true;
}

void ScriptPlayer::Plan(const PlayAction& a, double now, LevelView& level, const Camera& camera,
                        ScriptedPointerSource& pointer, double frameTime) {
    glm::vec2 from, to;
    if (a.kind == PlayAction::Kind::Cut) {
        Rope* rope = FindRope(level, a.rope);
        glm::vec3 lower, upper;
        if (!rope || !rope->MiddleSegmentPoints(lower, upper)) {
            ++missed_;
            Log::Info("Script: " + a.pointer + " misses: rope \"" + a.rope + "\" is gone");
            return;
        }
        const glm::vec2 m(camera.WorldToScreenPoint((lower + upper) * 0.5f));
        const glm::vec2 along = glm::vec2(camera.WorldToScreenPoint(upper)) - glm::vec2(camera.WorldToScreenPoint(lower));
        // A quarter turn of the rope's screen direction: (0, 50) gives (-1, 0). A rope seen end-on
        // has no direction, and normalizing zero would give NaN.
        const glm::vec2 across = glm::length(along) > 1e-4f ? glm::normalize(glm::vec2(-along.y, along.x)) : glm::vec2(1, 0);
        from = m - across * PlayAction::CUT_HALF_LENGTH;
        to = m + across * PlayAction::CUT_HALF_LENGTH;
    } else if (a.screenSpace) {
        from = a.from;
        to = a.to;
    } else {
        from = glm::vec2(camera.WorldToScreenPoint({a.from, 0.0f}));
        to = glm::vec2(camera.WorldToScreenPoint({a.to, 0.0f}));
    }
    // Tested before the press, so a miss queues nothing and leaves lastUp_ alone.
    if (!ScriptedPointerSource::InRange(from) || !ScriptedPointerSource::InRange(to)) {
        ++missed_;
        Log::Info("Script: " + a.pointer + " misses: its swipe lies far beyond the screen");
        return;
    }
    // One finger: a press in the frame of the previous release waits for the next frame.
    double start = now;
    if (start < lastUp_ + frameTime * 0.5) start = lastUp_ + frameTime;
    // At 60 frames a second, 0.1 s gives 6 steps: moves at frames 1 to 5 cover 0.2 to 1.0 of the
    // way, and the release comes at frame 6.
    const int steps = std::max(1, static_cast<int>(std::lround(a.Duration() / frameTime)));
    pointer.Down(start, from);
    for (int k = 1; k < steps; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(steps - 1 > 0 ? steps - 1 : 1);
        pointer.Move(start + frameTime * k, from + (to - from) * std::min(f, 1.0f));
    }
    lastUp_ = start + frameTime * steps;
    pointer.Up(lastUp_, to);
}

}  // namespace dangle
