#pragma once
// Plays a dangle-play script (game/session/play_script.h) into a scene's scripted pointer:
// each action is turned into pointer events when the game time reaches its `at`, as dangle-play
// does headless, so that the window shows the same swipes the headless runner makes.
//
//   ScriptPlayer player(script, "cuts.json", levelFile);
//   ...before every frame: if (!player.BeforeFrame(scene, level, camera, frameTime, problem)) stop
//
// A `cut` swipes across the middle segment of the named rope, in screen pixels of the view as the
// camera sees it when the action starts; a rope already gone makes the action a miss (logged).
// After the level's first frame every cut must name a rope of the level: otherwise BeforeFrame
// fails with "<script>: /actions/N/cut: no rope named ... in <level>".
// A mechanic's hint (game/ui/mechanic_hint.h) that shows when an action is due is put away
// first, in silence, so that a scripted play in the window goes as it goes headless.
#include <string>

#include "game/session/play_script.h"
#include "engine/input/scripted_pointer_source.h"
#include "game/ui/undo_booster.h"

namespace dangle {

class Camera;
class LevelView;
class Rope;
class Scene;

class ScriptPlayer {
public:
    ScriptPlayer(PlayScript script, std::string scriptFile, std::string levelFile)
        : script_(std::move(script)), scriptFile_(std::move(scriptFile)), levelFile_(std::move(levelFile)) {}

    // Plans the actions that are due at the player's time (the scene's game time less what undo
    // replays took) into `pointer`; an undo action is taken at once with `undo`. False with
    // `problem` when the script names a rope the level does not have.
    bool BeforeFrame(Scene& scene, LevelView* level, const Camera* camera, ScriptedPointerSource& pointer,
                     double frameTime, std::string& problem, UndoBooster* undo = nullptr);

    bool Finished() const { return next_ >= script_.actions.size(); }
    // Game time when the last planned swipe lifts the finger.
    double LastRelease() const { return lastUp_; }
    int Missed() const { return missed_; }

private:
    void Plan(const PlayAction& action, double now, LevelView& level, const Camera& camera,
              ScriptedPointerSource& pointer, double frameTime);

    PlayScript script_;
    std::string scriptFile_;
    std::string levelFile_;
    size_t next_ = 0;
    bool checked_ = false;
    double lastUp_ = -1.0;
    int missed_ = 0;
};

}  // namespace dangle
