/*
 * Feeds a parsed script into the scripted pointer, frame by frame. BeforeFrame checks the rope
 * names once, then takes each action that is due in order: an undo at once, a cut or swipe through
 * Plan, which works out its screen pixels and passes them to PlanSwipe. Two clocks are in use: due
 * times leave out the seconds that undos replayed, while pointer events and lastUp_ are in the
 * scene's own time.
 */
#include "game/session/script_player.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "game/level/level_manager.h"
#include "game/level/level_view.h"
#include "game/rope/rope.h"
#include "game/rope/rope_segment_view.h"
#include "game/ui/mechanic_hint.h"

namespace dangle {
namespace {

// Lets an action at 1.0 start in the frame whose summed time reads 0.9999999999, not one frame
// later.
constexpr double EPS = 1e-9;

}  // namespace

bool ScriptPlayer::BeforeFrame(Scene& scene, LevelView* level, const Camera* camera, ScriptedPointerSource& pointer,
                               double frameTime, std::string& problem, UndoBooster* undo) {
    // The level builds itself on its first frame: the script starts after it.
    if (scene.Clock().frameCount == 0 || !level || !camera) return true;
    // Done once, before any action is taken: later a rope may be missing because it was cut, which
    // is a miss and not an error in the script.
    if (!checked_) {
        checked_ = true;
        for (const PlayAction& a : script_.actions)
            if (a.kind == PlayAction::Kind::Cut && !FindScriptRope(*level, a.rope)) {
                problem = scriptFile_ + ": " + a.pointer + "/cut: no rope named \"" + a.rope + "\" in " + levelFile_;
                return false;
            }
    }
    // Script times are the player's: the game time of undo replays does not count.
    auto playTime = [&] { return scene.Clock().time - (undo ? undo->ReplayedSeconds() : 0.0); };
    // A mechanic's hint would catch the swipe: with an action due, or a swipe under way, the
    // level's hints are put away, so the play goes as it goes headless, where none shows.
    const bool due = next_ < script_.actions.size() && script_.actions[next_].at <= playTime() + EPS;
    // lastUp_ is scene time, so it is compared with the clock and not with playTime().
    if (due || scene.Clock().time <= lastUp_ + frameTime)
        for (MechanicHint* hint : scene.FindAll<MechanicHint>())
            if (hint->Enabled()) hint->PutAwayForScript();
    // next_ moves on before the action is tried, so a miss is not tried again. Several actions may
    // fall due in one frame; PlanSwipe then puts their swipes one after the other.
    while (next_ < script_.actions.size() && script_.actions[next_].at <= playTime() + EPS) {
        const PlayAction& a = script_.actions[next_++];
        if (a.kind == PlayAction::Kind::Undo) {
            if (!undo || undo->Undo() != UndoBooster::State::Ready) ++missed_;
            // The level is fetched again after an undo, so that the next action does not use a
            // stale pointer. Without a level, the remaining actions wait for a later call.
            LevelManager* manager = LevelManager::In(&scene);
            level = manager ? manager->CurrentLevel() : nullptr;
            if (!level) return true;
        } else {
            // After 1.5 s of replay, an action at 4.0 falls due when the scene's clock reads 5.5,
            // and is planned at 5.5.
            Plan(a, scene.Clock().time, *level, *camera, pointer, frameTime);
        }
    }
    return true;
}

void ScriptPlayer::Plan(const PlayAction& a, double now, LevelView& level, const Camera& camera,
                        ScriptedPointerSource& pointer, double frameTime) {
    glm::vec2 from, to;
    if (a.kind == PlayAction::Kind::Cut) {
        Rope* rope = FindScriptRope(level, a.rope);
        glm::vec3 lower, upper;
        if (!rope || !rope->MiddleSegmentPoints(lower, upper)) {
            ++missed_;
            Log::Info("Script: " + a.pointer + " misses: rope \"" + a.rope + "\" is gone");
            return;
        }
        const glm::vec2 m(camera.WorldToScreenPoint((lower + upper) * 0.5f));
        // The direction is taken on the screen, so the swipe is square to the rope as seen. A rope
        // along (0, -20) gives across = (1, 0), and with its middle at (300, 400) the swipe runs
        // from (260, 400) to (340, 400). A segment seen end-on has no direction to normalize and
        // gets a horizontal swipe.
        const glm::vec2 along = glm::vec2(camera.WorldToScreenPoint(upper)) - glm::vec2(camera.WorldToScreenPoint(lower));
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
    // Counted as a miss before anything is planned, so lastUp_ stays as it was.
    if (!ScriptedPointerSource::InRange(from) || !ScriptedPointerSource::InRange(to)) {
        ++missed_;
        Log::Info("Script: " + a.pointer + " misses: its swipe lies far beyond the screen");
        return;
    }
    PlanSwipe(a, from, to, now, frameTime, pointer, lastUp_);
}

}  // namespace dangle
