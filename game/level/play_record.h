#pragma once
// The record of the level being played: what the undo booster needs to rebuild the level and bring
// it back to any earlier moment, and what `dangle --record` writes out.
//
// A scene system (`scene.System<PlayRecorder>()`), polled right after the pointer, before the
// user interface. It starts a new record on the first frame of every level the level manager shows
// (its first frame is frame 0) and appends every frame to it:
//   - the frame's time (the window's frames vary; the level steps again exactly only with the same
//     frame times),
//   - the pointer events of presses that did not go down over the user interface (a press on a
//     button is the button's business: replaying it would press the button again),
//   - for every cut, the frame in which the press that made it went down.
// With the record it keeps the state that the frames do not bring back: the random generator and
// the fixed-step phase as they were when the level's first frame began.
//
// Beside the frames it keeps the player's own timeline of the level (the play log): every press
// as a screen-space swipe, and every undo, at seconds of play since the level's first frame. A
// replay (SetReplaying) rebuilds the frames and the cuts but adds nothing to the play log and no
// time to the player's clock. With an output file (SetOutputFile) the play log is written there as
// a dangle-play script after every action and whenever a new level begins.
#include <cstddef>
#include <filesystem>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/input/pointer_source.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene_system.h"
#include "engine/services/random.h"

namespace dangle {

class LevelView;
class Scene;

struct PlayRecord {
    struct Frame {
        float deltaTime = 0.0f;
        std::vector<PointerEvent> events;
    };
    Random random{0};             // the generator when the level's first frame began
    double fixedAccumulator = 0;  // the fixed-step phase then
    std::vector<Frame> frames;    // from the level's first frame on
    std::vector<size_t> cuts;     // per cut, in order: the frame its press went down in
};

// One entry of the player's timeline: a swipe (its pointer positions, one per frame, from the
// press to the release) or an undo.
struct PlayLogEntry {
    double at = 0.0;       // seconds of play since the level's first frame
    bool undo = false;
    double seconds = 0.0;  // the swipe's duration
    std::vector<glm::vec2> path;
};

class PlayRecorder : public SceneSystem {
public:
    static constexpr int ORDER = -1000 + 5;  // after the pointer (PointerInput), before the UI

    explicit PlayRecorder(Scene& scene) : scene_(scene) {}

    int Order() const override { return ORDER; }
    void PollInput() override;

    // Takes note of cuts made since the last frame began (the booster asks before it reads).
    void NoteCuts();

    const PlayRecord& Record() const { return record_; }
    LevelView* Level() const { return level_.Get(); }
    const std::vector<PlayLogEntry>& Log() const { return log_; }
    // Seconds of play since the level's first frame (replays excluded).
    double PlayTime() const { return playTime_; }
    // Undos taken on this level so far.
    int UndosUsed() const { return undosUsed_; }

    // While replaying, a new level's record keeps the play log, the player's clock and the undo
    // count, and frames add nothing to them.
    void SetReplaying(bool replaying) { replaying_ = replaying; }
    bool Replaying() const { return replaying_; }
    // An undo at the player's present moment: logged, counted.
    void LogUndo();

    // Writes the play log to `file` from now on (empty: nowhere); writes it at once.
    void SetOutputFile(std::filesystem::path file);
    // False once a write of the output file has failed (the error log says so once).
    bool OutputWritten() const { return !outputFailed_; }
    // The play log as a dangle-play script.
    nlohmann::ordered_json ScriptJson() const;

private:
    void StartRecord(LevelView& level);
    void LogEvents(const std::vector<PointerEvent>& events, float deltaTime);
    void WriteOutput();

    Scene& scene_;
    Handle<LevelView> level_;
    PlayRecord record_;
    int movesSeen_ = -1;
    size_t pressFrame_ = 0;
    bool pressActive_ = false;  // a recorded press (not over the UI) is down
    bool replaying_ = false;

    std::vector<PlayLogEntry> log_;
    PlayLogEntry swipe_;
    bool swipeOpen_ = false;
    double playTime_ = 0.0;
    int undosUsed_ = 0;
    std::filesystem::path output_;
    bool outputFailed_ = false;
};

}  // namespace dangle
