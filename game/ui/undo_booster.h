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
// RunPending steps the replay within a budget: a replay longer than that (a level played for a
// long time before its last cut) goes on before the frames that follow, each of which then only
// draws (SceneClock::drawOnlyNextFrame), so no frame waits long for it. Meanwhile the level is
// under the opaque cover of the level fade, the player's input is left unread (and dropped at the
// end), and no undo can be asked for; when the level is back the cover clears as after a level
// change (LevelFade). The frames are the same however they are spread, so is the state.
// The booster belongs to the program that runs the scene (the game session) and outlives no scene.
#include <chrono>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/handle.h"
#include "engine/scene/tree_search_cache.h"

namespace dangle {

class CharacterColorView;
class LevelView;
class PlayRecorder;
class Scene;

// How much of an undo's replay UndoBooster::RunPending steps before a frame: wall-clock
// milliseconds (the window's) and replayed frames (deterministic, for tests); whichever ends first.
struct UndoBudget {
    double milliseconds = std::numeric_limits<double>::infinity();
    size_t frames = std::numeric_limits<size_t>::max();
};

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

    using Budget = UndoBudget;
    // The window's budget: with the frame's own drawing, a frame stays well under 50 ms.
    static constexpr double FRAME_BUDGET_MS = 20.0;

    explicit UndoBooster(Scene& scene);
    ~UndoBooster();

    // Whether an undo would be taken now, or why not.
    State Check() const;
    // Undos left on this level.
    int Left() const;

    // Asks for an undo before the next frame (the button's click). Refused at once when Check says
    // so, or while an undo is under way (Busy); the answer is returned.
    State Request();
    // Whether an undo has been asked for and the level is not back yet.
    bool Pending() const { return pending_ || replay_ != nullptr; }
    // Whether a replay is under way (spread over frames).
    bool Replaying() const { return replay_ != nullptr; }
    // Takes the requested undo, or goes on with the one under way, within `budget` (between
    // frames). Returns whether an undo was completed.
    bool RunPending(Budget budget = {});
    // Takes an undo now, all of it (between frames), or returns why not.
    State Undo();

    // Game time spent replaying, over the session.
    double ReplayedSeconds() const { return replayedSeconds_; }

private:
    struct Replay;
    // Rebuilds the level and sets the replay up; Check has said Ready.
    void Begin();
    // Steps the replay within `budget` (its milliseconds counted from `began`); true when it has
    // reached the undone press.
    bool Step(Budget budget, std::chrono::steady_clock::time_point began);
    // Gives the player the level back.
    void Finish();
    PlayRecorder& Recorder() const;
    bool IsBusy(const LevelView& level) const;
    // Whether the level holds a tutorial (authored with the level, never added in play): looked
    // up once per level instead of in every frame's check.
    bool HasTutorial(const LevelView& level) const;

    Scene& scene_;
    mutable uint64_t tutorialLevelId_ = 0;
    mutable bool tutorialFound_ = false;
    // The characters of the level, searched again only after the scene's structure changed.
    mutable TreeSearchCache<CharacterColorView> characters_;
    bool pending_ = false;
    std::unique_ptr<Replay> replay_;
    double replayedSeconds_ = 0.0;
};

}  // namespace dangle
