#include "game/ui/undo_booster.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/audio/null_audio_backend.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/analytics.h"
#include "engine/services/haptics_device.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "game/level/level_input_switch.h"
#include "game/level/level_manager.h"
#include "game/level/level_view.h"
#include "game/level/play_record.h"
#include "game/ui/tutorial_script.h"

namespace dangle {
namespace {

class QuietHaptics : public HapticsDevice {
public:
    using HapticsDevice::Play;
    void Play(int) override {}
};

// Everything the replay must not be heard, felt or seen doing, put back when it ends.
class Quiet {
public:
    explicit Quiet(Scene& scene)
        : audio_(Service<AudioBackend>::Provided()), haptics_(Service<HapticsDevice>::Provided()),
          renderer_(scene.GetSystem<Renderer>()) {
        // Sources keep the backend they started a voice on: this one must outlive them all.
        static NullAudioBackend silence;
        static QuietHaptics still;
        Service<AudioBackend>::Provide(&silence);
        Service<HapticsDevice>::Provide(&still);
        if (renderer_) {
            drawing_ = renderer_->drawing;
            renderer_->drawing = false;
        }
    }
    ~Quiet() {
        Service<AudioBackend>::Provide(audio_);
        Service<HapticsDevice>::Provide(haptics_);
        if (renderer_) renderer_->drawing = drawing_;
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    AudioBackend* audio_;
    HapticsDevice* haptics_;
    Renderer* renderer_;
    bool drawing_ = true;
};

}  // namespace

const char* UndoBooster::StateName(State state) {
    switch (state) {
        case State::Ready: return "ready";
        case State::Busy: return "busy";
        case State::NothingToUndo: return "nothing_to_undo";
        case State::NoneLeft: return "none_left";
        case State::Blocked: return "blocked";
        case State::NotOffered: break;
    }
    return "not_offered";
}

UndoBooster::UndoBooster(Scene& scene) : scene_(scene) { scene_.System<PlayRecorder>(); }

PlayRecorder& UndoBooster::Recorder() const { return scene_.System<PlayRecorder>(); }

int UndoBooster::Left() const { return std::max(UNDOS_PER_LEVEL - Recorder().UndosUsed(), 0); }

bool UndoBooster::IsBusy(const LevelView& level) const {
    // Falling: a character that no longer hangs from an anchor and has not been caught yet.
    for (CharacterColorView* c : level.Object().FindAllInTree<CharacterColorView>(false)) {
        const Body2D* body = c->myBody.Get();
        if (body && body->simulated && !level.IsConnectedWithFixedPoint(body)) return true;
    }
    // Walking: characters caught and not yet placed in the row.
    const GameLogic* logic = level.GetGameLogic();
    return logic && logic->HoldsWaitingCharacters();
}

bool UndoBooster::HasTutorial(const LevelView& level) const {
    if (level.Object().Id() != tutorialLevelId_) {
        tutorialLevelId_ = level.Object().Id();
        tutorialFound_ = level.Object().FindInTree<TutorialScript>(true) != nullptr;
    }
    return tutorialFound_;
}

UndoBooster::State UndoBooster::Check() const {
    PlayRecorder& recorder = Recorder();
    LevelManager* manager = LevelManager::In(&scene_);
    LevelView* level = manager ? manager->CurrentLevel() : nullptr;
    if (!level || !level->IsSetUp() || HasTutorial(*level)) return State::NotOffered;
    if (level != recorder.Level()) return State::NothingToUndo;  // its first frame has not begun yet
    if (level->GetResult() != LevelView::Result::Undecided) return State::Blocked;
    const LevelInputSwitch* input = LevelInputSwitch::Of(&scene_);
    if (!input || !input->IsInputEnable()) return State::Blocked;
    if (Left() == 0) return State::NoneLeft;
    recorder.NoteCuts();
    if (recorder.Record().cuts.empty()) return State::NothingToUndo;
    if (IsBusy(*level)) return State::Busy;
    return State::Ready;
}

UndoBooster::State UndoBooster::Request() {
    const State state = Check();
    pending_ = state == State::Ready;
    if (!pending_) Log::Info(std::string("Undo refused: ") + StateName(state));
    return state;
}

bool UndoBooster::RunPending() {
    if (!pending_) return false;
    return Undo() == State::Ready;
}

UndoBooster::State UndoBooster::Undo() {
    pending_ = false;
    const State state = Check();
    if (state != State::Ready) {
        Log::Info(std::string("Undo refused: ") + StateName(state));
        return state;
    }
    PlayRecorder& recorder = Recorder();
    LevelManager& manager = *LevelManager::In(&scene_);
    const PlayRecord record = recorder.Record();
    const size_t until = std::min(record.cuts.back(), record.frames.size());
    const double startTime = manager.startTime;
    const std::string name = LevelManager::LevelName(manager.CurrentLevel()->levelNumber);

    PointerInput& pointer = scene_.System<PointerInput>();
    std::unique_ptr<PointerSource> live = pointer.TakeSource();
    auto& replay = static_cast<ScriptedPointerSource&>(*pointer.SetSource(std::make_unique<ScriptedPointerSource>()));
    recorder.SetReplaying(true);
    double replayed = 0.0;
    const auto started = std::chrono::steady_clock::now();
    {
        Quiet quiet(scene_);
        manager.RebuildLevel();
        // As when the level's first frame began; the recorder starts the new record from here.
        ServiceIn<Random>(&scene_) = record.random;
        scene_.Clock().fixedAccumulator = record.fixedAccumulator;
        FrameLoop loop(scene_);
        for (size_t i = 0; i < until; ++i) {
            for (const PointerEvent& e : record.frames[i].events) replay.Push(e);
            loop.RunFrame(record.frames[i].deltaTime);
            replayed += record.frames[i].deltaTime;
        }
    }
    recorder.SetReplaying(false);
    pointer.SetSource(std::move(live));
    replayedSeconds_ += replayed;
    // The level's time goes on: the replayed seconds are not played twice.
    manager.startTime = startTime + replayed;
    recorder.LogUndo();
    ServiceIn<DesignEventClient>(&scene_).Event(EVENT_PREFIX + name);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    Log::Info("Undo: " + name + " back to " + std::to_string(until) + " frames (stepped again in " +
              std::to_string(static_cast<int>(ms)) + " ms), " + std::to_string(Left()) + " left");
    return State::Ready;
}

}  // namespace dangle
