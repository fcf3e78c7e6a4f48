/*
 * Records a level's play in two forms. PollInput runs once per frame and appends the frame's time
 * step and pointer events to record_, while NoteCuts ties each used move to the press that made
 * it. Outside a replay, the same events are condensed into timed swipes and undos in log_, which
 * is written out as a JSON script after every finished entry. A change of current level starts
 * both afresh, except that a replay leaves the log alone.
 */
#include "game/level/play_record.h"

#include <optional>

#include <fstream>

#include "engine/input/pointer_input.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/log.h"
#include "engine/ui/ui_event_system.h"
#include "game/level/level_manager.h"
#include "game/level/level_view.h"

namespace dangle {

void PlayRecorder::StartRecord(LevelView& level) {
    level_ = Handle<LevelView>(&level);
    record_ = PlayRecord{};
    // The random state and the physics time left over are taken at the start, since the frames
    // alone would not reproduce the same play.
    record_.random = ServiceIn<Random>(&scene_);
    record_.fixedAccumulator = scene_.Clock().fixedAccumulator;
    // -1 means no count seen yet: the first NoteCuts after set-up only takes the starting value
    // and records no cut.
    movesSeen_ = -1;
    pressActive_ = false;
    pressFrame_ = 0;
    if (replaying_) return;
    log_.clear();
    swipeOpen_ = false;
    playTime_ = 0.0;
    undosUsed_ = 0;
    WriteOutput();
}

// Compares the moves left with the last count seen. Going from 20 to 18 adds two cuts, both with
// the frame index where the latest press began. If the count has risen, the loop adds nothing and
// movesSeen_ simply follows.
void PlayRecorder::NoteCuts() {
    LevelView* level = level_.Get();
    if (!level || !level->IsSetUp()) return;
    // Only a cut takes a move, one each.
    if (movesSeen_ >= 0)
        for (int n = level->remainingMoves; n < movesSeen_; ++n) record_.cuts.push_back(pressFrame_);
    movesSeen_ = level->remainingMoves;
}

void PlayRecorder::PollInput() {
    LevelManager* manager = LevelManager::In(&scene_);
    LevelView* level = manager ? manager->CurrentLevel() : nullptr;
    if (!level) return;
    if (level != level_.Get()) StartRecord(*level);
    // Runs before this frame's events are read, so cuts made since the last poll are charged to
    // the earlier press before a new Down replaces pressFrame_.
    NoteCuts();

    const SceneClock& clock = scene_.Clock();
    const size_t index = record_.frames.size();
    PlayRecord::Frame frame{clock.deltaTime, {}};
    if (const PointerInput* pointer = scene_.GetSystem<PointerInput>()) {
        // A press over the user interface is judged as the rope input judges it: at the frame's
        // last position.
        // (Asked only when a press begins: most frames have none.)
        std::optional<bool> overUi;
        for (const PointerEvent& e : pointer->Events()) {
            if (e.kind == PointerEvent::Kind::Down) {
                if (!overUi) {
                    const UiEventSystem* ui = scene_.GetSystem<UiEventSystem>();
                    overUi = ui && ui->Raycast(pointer->Position()) != nullptr;
                }
                // A press that begins over the interface is left out whole: its later events are
                // skipped until another Down starts a press elsewhere.
                pressActive_ = !*overUi;
                if (pressActive_) pressFrame_ = index;
            }
            if (!pressActive_) continue;
            frame.events.push_back(e);
            if (e.kind == PointerEvent::Kind::Up) pressActive_ = false;
        }
    }
    if (!replaying_) LogEvents(frame.events, clock.deltaTime);
    // Frames without events are stored too, because cuts refer to frames by index and each frame
    // carries its own time step.
    record_.frames.push_back(std::move(frame));
    // Advanced after logging, so an entry's time is the play time at which its frame began.
    if (!replaying_) playTime_ += clock.deltaTime;
}

// Turns events into swipes that may span frames. With steps of 0.02 s, a Down in the first frame,
// a move in the second and an Up in the third give at 0, seconds 0.04 and three path points.
void PlayRecorder::LogEvents(const std::vector<PointerEvent>& events, float deltaTime) {
    // One point of the path per frame of the press: where the frame left the pointer.
    auto finish = [&] {
        // The release is seen by the frame that begins now; a press and release inside one frame
        // lasts that frame.
        swipe_.seconds = std::max(playTime_ - swipe_.at, static_cast<double>(deltaTime));
        log_.push_back(swipe_);
        swipeOpen_ = false;
        WriteOutput();
    };
    // A swipe still open from an earlier frame had a point added at the end of that frame, so its
    // path has a last element here.
    glm::vec2 last = swipeOpen_ ? swipe_.path.back() : glm::vec2(0.0f);
    for (const PointerEvent& e : events) {
        if (e.kind == PointerEvent::Kind::Down) {
            if (swipeOpen_) finish();
            swipe_ = PlayLogEntry{};
            swipe_.at = playTime_;
            swipeOpen_ = true;
        }
        last = e.position;
        if (e.kind == PointerEvent::Kind::Up && swipeOpen_) {
            swipe_.path.push_back(last);
            finish();
        }
    }
    if (swipeOpen_) swipe_.path.push_back(last);
}

void PlayRecorder::LogUndo() {
    ++undosUsed_;
    PlayLogEntry entry;
    entry.at = playTime_;
    entry.undo = true;
    log_.push_back(entry);
    WriteOutput();
}

nlohmann::ordered_json PlayRecorder::ScriptJson() const {
    nlohmann::ordered_json actions = nlohmann::ordered_json::array();
    for (const PlayLogEntry& e : log_) {
        nlohmann::ordered_json a;
        a["at"] = e.at;
        if (e.undo) {
            a["undo"] = true;
        } else {
            auto point = [](glm::vec2 p) { return nlohmann::ordered_json::array({p.x, p.y}); };
            nlohmann::ordered_json s;
            s["from"] = point(e.path.front());
            s["to"] = point(e.path.back());
            s["seconds"] = e.seconds;
            s["space"] = "screen";
            // Two points are already given by from and to; the full path is written only when
            // there is something between them.
            if (e.path.size() > 2) {
                nlohmann::ordered_json path = nlohmann::ordered_json::array();
                for (glm::vec2 p : e.path) path.push_back(point(p));
                s["path"] = std::move(path);
            }
            a["swipe"] = std::move(s);
        }
        actions.push_back(std::move(a));
    }
    nlohmann::ordered_json script;
    script["actions"] = std::move(actions);
    return script;
}

void PlayRecorder::SetOutputFile(std::filesystem::path file) {
    output_ = std::move(file);
    // A new file gets its own chance to report a failure, as WriteOutput logs only the first one.
    outputFailed_ = false;
    WriteOutput();
}

void PlayRecorder::WriteOutput() {
    if (output_.empty()) return;
    // The whole script is rewritten each time, so the file holds complete JSON after each entry
    // instead of needing a closing step at the end of play.
    std::ofstream out(output_, std::ios::trunc);
    if (out) out << ScriptJson().dump(2) << "\n";
    if (!out && !outputFailed_) {
        outputFailed_ = true;
        Log::Error("Recording: " + output_.string() + " cannot be written");
    }
}

}  // namespace dangle
