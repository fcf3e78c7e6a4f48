#pragma once
// A small game scene for UI manager tests: a memory store, analytics into a memory sink, haptics and
// audio that record what they play (with a snapshot of the panels at that moment), a level manager
// over empty level templates, a sound manager with a click sound, and a UI manager built in code
// with its four panels, two level labels, the moves counter with its pumping effect, the debug
// label, two tutorial hints and an inactive settings pop-up template.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/null_audio_backend.h"
#include "engine/scene/scene.h"
#include "engine/services/analytics.h"
#include "engine/services/haptics_device.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/level/level_manager.h"
#include "game/level/level_view.h"
#include "game/ui/haptic_feedback_controller.h"
#include "game/ui/pumping_effect.h"
#include "game/ui/sound_manager.h"
#include "game/ui/ui_manager.h"

namespace dangle::testing_ui {

inline const Color LOW_MOVES{1.0f, 0.2f, 0.2f, 1.0f};
inline const Color MOVES{1.0f, 1.0f, 1.0f, 1.0f};

// Everything that happened, in order, each with what the panels showed at that moment.
struct Journal {
    std::vector<std::string> entries;
    std::function<std::string()> snapshot;
    void Add(const std::string& what) { entries.push_back(what + (snapshot ? " " + snapshot() : "")); }
};

class JournalHaptics : public HapticsDevice {
public:
    explicit JournalHaptics(Journal& j) : journal_(j) {}
    using HapticsDevice::Play;
    void Play(int kind) override { journal_.Add("haptic " + std::to_string(kind)); }

private:
    Journal& journal_;
};

class JournalAudio : public NullAudioBackend {
public:
    explicit JournalAudio(Journal& j) : journal_(j) {}
    Voice Start(const AudioClipRef& clip, bool loop, float volume, double now) override {
        journal_.Add("sound " + clip->name);
        return NullAudioBackend::Start(clip, loop, volume, now);
    }

private:
    Journal& journal_;
};

// Put on every level template: records each load.
class LoadProbe : public Component {
    DANGLE_COMPONENT(LoadProbe)
public:
    static inline Journal* journal = nullptr;

protected:
    void OnCreate() override {
        if (journal) journal->Add("load " + Object().Name());
    }
};

class UiWorld : public ::testing::Test {
protected:
    UiWorld() {
        Log::SetConsoleEnabled(false);
        HapticFeedbackController::ResetState();
        analytics.AddSink(&sink);
        LoadProbe::journal = &journal;
        journal.snapshot = [this] { return Panels(); };
    }
    ~UiWorld() override {
        scene.DestroyAll();
        LoadProbe::journal = nullptr;
        HapticFeedbackController::ResetState();
        Log::SetConsoleEnabled(true);
    }

    // The UI manager, created (OnCreate) but before its first frame.
    UIManager* MakeUi() {
        root = scene.CreateObject("UI");
        root->SetActive(false);
        ui = root->Add<UIManager>();
        auto panel = [&](const char* name) { return scene.CreateObject(name, root); };
        ui->gameplayPanel = panel("Gameplay Panel");
        ui->nextLevelPanel = panel("Next Level Panel");
        ui->outOfMovesPanel = panel("Out Of Moves Panel");
        ui->gameOverPanel = panel("Game Over Panel");
        ui->tutorialObject0 = panel("Tutorial 0");
        ui->tutorialObject1 = panel("Tutorial 1");
        auto label = [&](const char* name, SceneObject* parent) {
            SceneObject* o = scene.CreateObject(name, parent);
            o->Add<RectTransform>();
            return o->Add<Text>();
        };
        ui->levelTextArray = {label("Level Label", ui->gameplayPanel.Get()), label("Won Label", ui->nextLevelPanel.Get())};
        ui->movesText = label("Moves", ui->gameplayPanel.Get());
        pumping = ui->movesText->Object().Add<PumpingEffect>();
        pumping->speed = 2.0f;
        pumping->scaleMin = {1, 1, 1};
        pumping->scaleMax = {1.2f, 1.2f, 1};
        pumping->SetEnabled(false);
        ui->levelIdTextViewForDebug = label("Debug", ui->gameplayPanel.Get());
        SceneObject* popup = scene.CreateObject("Settings", root);
        popup->SetActive(false);
        ui->settingViewTemplate = popup->Add<SettingView>();
        ui->colors = {LOW_MOVES, MOVES};
        root->SetActive(true);
        return ui;
    }

    // A level manager over `count` empty templates named "Level 0", "Level 1", ...; it loads its first
    // level at once.
    LevelManager* StartLevels(int count) {
        for (int i = 0; i < count; ++i) {
            auto t = std::make_unique<SceneObject>("Level " + std::to_string(i));
            t->Add<LevelView>();
            t->Add<LoadProbe>();
            templates.push_back(std::move(t));
        }
        SceneObject* o = scene.CreateObject("Level Manager");
        o->SetActive(false);
        manager = o->Add<LevelManager>();
        for (const auto& t : templates) manager->levelViews.emplace_back(t->Get<LevelView>());
        o->SetActive(true);
        return manager;
    }

    SoundManager* MakeSound() {
        SceneObject* oneShot = scene.CreateObject("One Shot");
        oneShot->Add<AudioSource>();
        SceneObject* holder = scene.CreateObject("Sound Manager");
        holder->SetActive(false);
        sound = holder->Add<SoundManager>();
        sound->audioSource = oneShot->Get<AudioSource>();
        sound->buttonTapSound = AudioClip::Silent("tap", 0.1f);
        holder->SetActive(true);
        scene.CreateObject("Haptics")->Add<HapticFeedbackController>();
        return sound;
    }

    // Which panels are shown: "G" gameplay, "N" next level, "O" out of moves, "X" game over.
    std::string Panels() const {
        if (!ui) return "";
        std::string s;
        auto on = [](const Handle<SceneObject>& h) { return h && h->Active(); };
        if (on(ui->gameplayPanel)) s += "G";
        if (on(ui->nextLevelPanel)) s += "N";
        if (on(ui->outOfMovesPanel)) s += "O";
        if (on(ui->gameOverPanel)) s += "X";
        return "[" + s + "]";
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (const auto& t : ui->levelTextArray) out.push_back(t->text);
        return out;
    }
    std::string Shown() const {
        const LevelView* v = manager ? manager->CurrentLevel() : nullptr;
        return v ? v->Object().Name() : "(none)";
    }
    void Frames(int n) { driver.Step(n); }

    Journal journal;
    MemoryStore store;
    ScopedService<KeyValueStore> providedStore{store};
    Analytics analytics;
    MemoryAnalyticsSink sink;
    ScopedService<Analytics> providedAnalytics{analytics};
    JournalHaptics haptics{journal};
    ScopedService<HapticsDevice> providedHaptics{haptics};
    JournalAudio audio{journal};
    ScopedService<AudioBackend> providedAudio{audio};
    std::vector<std::unique_ptr<SceneObject>> templates;
    Scene scene;
    HeadlessDriver driver{scene};
    SceneObject* root = nullptr;
    UIManager* ui = nullptr;
    PumpingEffect* pumping = nullptr;
    LevelManager* manager = nullptr;
    SoundManager* sound = nullptr;
};

}  // namespace dangle::testing_ui
