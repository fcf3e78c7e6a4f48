#pragma once
// The undo booster: takes back the last cut of the level being played.
//
// The level is rebuilt from its template and the recorded frames from its first frame up to the
// frame in which the press of the last cut went down are stepped again at once, with their own frame
// times and pointer events, in silence and undrawn (PlayRecorder keeps them, with the random
// generator and the fixed-step phase of the level's first frame). The game steps the same way for
// the same frames, so the level comes back exactly as it was before that press: the row, the ropes,
// the pipes and the moves (the cut's move is given back). The player's clock goes on from where it
// was; ReplayedSeconds counts the game time the replays took.
//
// Three undos per level (a new level, a retry or a level change gives three again; an undo does
// not), none on the tutorial level. Refused (Check) while a character falls or walks into the row,
// while cutting is off (the level's set-up, the tutorial's pause, no moves left) or once the level
// is decided, and when no cut has been made. Each undo sends the design event
// "Booster:Undo:" + the level name.
//
// Undo runs between frames only (a replay steps the scene itself): the button asks with Request,
// the program runs RunPending before its next frame; dangle-play calls Undo between its steps.
// The booster belongs to the program that runs the scene (the game session) and outlives no scene.
#include <string>

#include "engine/scene/handle.h"

namespace dangle {

class LevelView;
class PlayRecorder;
class Scene;

class UndoBooster {
public:
    static constexpr int UNDOS_PER_LEVEL = 3;
    static constexpr const char* EVENT_PREFIX = "Booster:Undo:";

    enum class State {
        Ready,          // an undo would be taken now
        Busy,           // a character falls or walks into the row
        NothingToUndo,  // no cut yet
        NoneLeft,       // the three undos of the level are used
        Blocked,        // cutting is off, or the level is decided
        NotOffered,     // no level, or the tutorial level
    };
    static const char* StateName(State state);  // "ready", "busy", "nothing_to_undo", ...

    explicit UndoBooster(Scene& scene);

    // Whether an undo would be taken now, or why not.
    State Check() const;
    // Undos left on this level.
    int Left() const;

    // Asks for an undo before the next frame (the button's click). Refused at once when Check says
    // so; the answer is returned.
    State Request();
    bool Pending() const { return pending_; }
    // Takes the requested undo, if any (between frames). Returns whether one was taken.
    bool RunPending();
    // Takes an undo now (between frames), or returns why not.
    State Undo();

    // Game time spent replaying, over the session.
    double ReplayedSeconds() const { return replayedSeconds_; }

private:
    PlayRecorder& Recorder() const;
    bool IsBusy(const LevelView& level) const;
    // Whether the level holds a tutorial (authored with the level, never added in play): looked
    // up once per level instead of in every frame's check.
    bool HasTutorial(const LevelView& level) const;

    Scene& scene_;
    mutable uint64_t tutorialLevelId_ = 0;
    mutable bool tutorialFound_ = false;
    bool pending_ = false;
    double replayedSeconds_ = 0.0;
};

}  // namespace dangle
