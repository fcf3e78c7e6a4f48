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
#include "game/ui/level_fade.h"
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
          services_(scene.System<SceneServices>()), sceneAudio_(services_.Find<AudioBackend>()),
          renderer_(scene.GetSystem<Renderer>()) {
        // Sources keep the backend they started a voice on: this one must outlive them all.
        static NullAudioBackend silence;
        static QuietHaptics still;
        Service<AudioBackend>::Provide(&silence);
        Service<HapticsDevice>::Provide(&still);
        services_.Provide<AudioBackend>(&silence);  // a backend of the scene's own is silenced too
        if (renderer_) {
            drawing_ = renderer_->drawing;
            renderer_->drawing = false;
        }
    }
    ~Quiet() {
        Service<AudioBackend>::Provide(audio_);
        Service<HapticsDevice>::Provide(haptics_);
        services_.Provide<AudioBackend>(sceneAudio_);
        if (renderer_) renderer_->drawing = drawing_;
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    AudioBackend* audio_;
    HapticsDevice* haptics_;
    SceneServices& services_;
    AudioBackend* sceneAudio_;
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
    for (CharacterColorView* c : characters_.Get(level.Object())) {
        const Body2D* body = c->myBody.Get();
        if (body && body->Simulated() && !level.IsConnectedWithFixedPoint(body)) return true;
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
    if (replay_) return State::Busy;
    const State state = Check();
    pending_ = state == State::Ready;
    if (!pending_) Log::Info(std::string("Undo refused: ") + StateName(state));
    return state;
}

// An undo under way: what the replay steps, and what it gives back at the end.
struct UndoBooster::Replay {
    PlayRecord record;
    size_t until = 0;  // frames to step: up to the one in which the undone cut's press went down
    size_t next = 0;
    double replayed = 0.0;   // game time stepped so far
    double startTime = 0.0;  // the level manager's, when the undo began
    std::string name;
    std::unique_ptr<PointerSource> live;
    ScriptedPointerSource* source = nullptr;
    std::chrono::steady_clock::time_point started;
    int calls = 0;  // RunPending calls it took (frames it was spread over)
    Handle<LevelFade> fade;  // the cover the level stays under while the undo is spread
};

UndoBooster::~UndoBooster() = default;

bool UndoBooster::RunPending(Budget budget) {
    const auto began = std::chrono::steady_clock::now();  // the level's rebuild counts too
    if (!replay_) {
        if (!pending_) return false;
        pending_ = false;
        const State state = Check();
        if (state != State::Ready) {
            Log::Info(std::string("Undo refused: ") + StateName(state));
            return false;
        }
        Begin();
    }
    if (!Step(budget, began)) {
        // The frame that follows only draws, the level under the cover.
        scene_.Clock().drawOnlyNextFrame = true;
        if (LevelFade* fade = replay_->fade.Get()) fade->Cover();
        return false;
    }
    Finish();
    return true;
}

UndoBooster::State UndoBooster::Undo() {
    pending_ = false;
    if (replay_) return State::Busy;
    const State state = Check();
    if (state != State::Ready) {
        Log::Info(std::string("Undo refused: ") + StateName(state));
        return state;
    }
    Begin();
    Step({}, std::chrono::steady_clock::now());
    Finish();
    return State::Ready;
}

void UndoBooster::Begin() {
    replay_ = std::make_unique<Replay>();
    Replay& r = *replay_;
    r.started = std::chrono::steady_clock::now();
    PlayRecorder& recorder = Recorder();
    LevelManager& manager = *LevelManager::In(&scene_);
    r.record = recorder.Record();
    r.until = std::min(r.record.cuts.back(), r.record.frames.size());
    r.startTime = manager.startTime;
    r.name = LevelManager::LevelName(manager.CurrentLevel()->levelNumber);

    PointerInput& pointer = scene_.System<PointerInput>();
    r.live = pointer.TakeSource();
    r.source = &static_cast<ScriptedPointerSource&>(*pointer.SetSource(std::make_unique<ScriptedPointerSource>()));
    recorder.SetReplaying(true);
    Quiet quiet(scene_);
    manager.RebuildLevel();
    // As when the level's first frame began; the recorder starts the new record from here.
    ServiceIn<Random>(&scene_) = r.record.random;
    scene_.Clock().fixedAccumulator = r.record.fixedAccumulator;
    r.fade = Handle<LevelFade>(scene_.Find<LevelFade>());
}

bool UndoBooster::Step(Budget budget, std::chrono::steady_clock::time_point began) {
    Replay& r = *replay_;
    ++r.calls;
    Quiet quiet(scene_);
    FrameLoop loop(scene_);
    for (size_t stepped = 0; r.next < r.until; ++stepped) {
        if (stepped >= budget.frames) return false;
        if (stepped > 0 && budget.milliseconds < std::numeric_limits<double>::infinity() &&
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count() >= budget.milliseconds)
            return false;
        const PlayRecord::Frame& frame = r.record.frames[r.next++];
        for (const PointerEvent& e : frame.events) r.source->Push(e);
        loop.RunFrame(frame.deltaTime);
        r.replayed += frame.deltaTime;
    }
    return true;
}

void UndoBooster::Finish() {
    std::unique_ptr<Replay> done = std::move(replay_);
    Replay& r = *done;
    PlayRecorder& recorder = Recorder();
    recorder.SetReplaying(false);
    // What the player did while the level was away is not played into the level that is back.
    if (r.live && r.calls > 1) {
        std::vector<PointerEvent> dropped;
        r.live->Poll(scene_.Clock().time, dropped);
    }
    scene_.System<PointerInput>().SetSource(std::move(r.live));
    replayedSeconds_ += r.replayed;
    // The level's time goes on: the replayed seconds are not played twice.
    LevelManager::In(&scene_)->startTime = r.startTime + r.replayed;
    recorder.LogUndo();
    ServiceIn<DesignEventClient>(&scene_).Event(EVENT_PREFIX + r.name);
    if (LevelFade* fade = r.fade.Get()) fade->Cover();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r.started).count();
    Log::Info("Undo: " + r.name + " back to " + std::to_string(r.until) + " frames (stepped again in " +
              std::to_string(static_cast<int>(ms)) + " ms, over " + std::to_string(r.calls) + " frame" +
              (r.calls == 1 ? "" : "s") + "), " + std::to_string(Left()) + " left");
}

}  // namespace dangle
