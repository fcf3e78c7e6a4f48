#pragma once
// A small game world for level tests: the game's own templates (copied into a temporary content
// root, so that a test can add level files of its own), a memory store, an analytics hub with a
// memory sink, a seeded random generator, and recorders standing in for the UI, the input switch and
// the sound and vibration feedback. Levels are placed as the level manager places them, and ropes are
// cut as the input cuts them (Rope::SliceFrom on a segment, pieces to the broken-rope layer).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/scene/scene.h"
#include "engine/services/analytics.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/time/frame_loop.h"
#include "game/level/level_feedback.h"
#include "game/level/level_input_switch.h"
#include "game/level/level_manager.h"
#include "game/level/level_ui.h"
#include "game/level/level_view.h"

namespace dangle::testing_level {

constexpr float FRAME = 1.0f / 60.0f;

// One recorded call, with the game time it came at.
struct Call {
    std::string what;
    double time = 0.0;
};

class RecordingUi : public Component, public LevelUi {
    DANGLE_COMPONENT(RecordingUi)
public:
    std::vector<Call> calls;
    int moves = -1;
    int total = -1;
    std::string debugText;

    Component& HostComponent() override { return *this; }
    void UpdateMoves(int m, int t) override {
        moves = m;
        total = t;
        Record("UpdateMoves " + std::to_string(m) + "/" + std::to_string(t));
    }
    void OpenGameOverPanel() override { Record("OpenGameOverPanel"); }
    void OpenOutOfMovesPanel() override { Record("OpenOutOfMovesPanel"); }
    void OpenNextLevelPanel() override { Record("OpenNextLevelPanel"); }
    void SetDebugLabelText(const std::string& text) override { debugText = text; }
    // Calls whose text starts with `prefix`.
    std::vector<Call> Of(const std::string& prefix) const;
    // Told of each call as it comes (a test's look at what else has happened by then).
    std::function<void(const std::string&)> onCall;

private:
    void Record(std::string what) {
        calls.push_back({what, GetScene() ? GetScene()->Clock().time : 0.0});
        if (onCall) onCall(what);
    }
};

class RecordingInput : public Component, public LevelInputSwitch {
    DANGLE_COMPONENT(RecordingInput)
public:
    bool isInputEnable = true;
    std::vector<bool> changes;

    Component& HostComponent() override { return *this; }
    void SetInputEnable(bool enable) override {
        isInputEnable = enable;
        changes.push_back(enable);
    }
    bool IsInputEnable() const override { return isInputEnable; }
};

class RecordingFeedback : public LevelFeedback {
public:
    explicit RecordingFeedback(Scene& scene) : scene_(scene) {}
    std::vector<Call> calls;
    const SceneObject* mergeFx = nullptr;
    const SceneObject* winFx = nullptr;

    void PlayWinSound() override { Record("win"); }
    void PlayFailSound() override { Record("fail"); }
    void PlayRopeCutSound(int which) override { Record("cut" + std::to_string(which)); }
    void PlayClip(int clipId) override { Record("clip" + std::to_string(clipId)); }
    void StopSwipeSoundLoop() override { Record("swipeOff"); }
    void TriggerHaptics(HapticKind kind) override { Record("haptic" + std::to_string(static_cast<int>(kind))); }
    const SceneObject* MergeEffectTemplate() override { return mergeFx; }
    const SceneObject* WinEffectTemplate() override { return winFx; }
    std::vector<std::string> Names() const;
    int Count(const std::string& what) const;

private:
    void Record(std::string what) { calls.push_back({std::move(what), scene_.Clock().time}); }
    Scene& scene_;
};

// The level object parts of a fixture file: the LevelView component's extra fields and children, in
// the form of the game's level files. Fixture() wraps them with the merge area, the triggers, the
// scatter points and the rope template (children 0 to 3), so a fixture's own children start at 4.
std::string FixtureLevel(const std::string& levelFields, const std::string& children, const std::string& slots = "slots_7",
                         const std::string& points = "random_points");

// Nodes of fixture files: an anchor, a hanging character (with its own hinge), a free joint body, a
// rope between the children at two indices, a chain between two.
std::string Anchor(const std::string& name, float x, float y);
std::string Character(const std::string& name, const std::string& colour, float x, float y,
                      const std::string& extra = "");
std::string Joint(const std::string& name, float x, float y);
std::string RopeNode(const std::string& name, int start, int end, const std::string& ropeFields = "");
std::string ChainNode(const std::string& name, int rb1, int rb2);
// Nodes joined with commas.
std::string Nodes(std::initializer_list<std::string> nodes);

class LevelWorld : public ::testing::Test {
public:
    LevelWorld();
    ~LevelWorld() override;

    // Writes a file into the temporary content root.
    void WriteFile(const std::string& path, const std::string& text);
    // Writes a level file into the temporary content root and returns its path there.
    std::string WriteLevel(const std::string& name, const std::string& json);
    // The prototype of a level file (a fixture or a shipped level); fails the test on problems.
    const LevelView* LoadLevel(const std::string& path);
    // Copies a level into the scene as the level manager does, and runs `frames` frames.
    LevelView* PlaceLevel(const std::string& path, int frames = 1);
    LevelView* PlaceFixture(const std::string& levelFields, const std::string& children, int frames = 1,
                            const std::string& slots = "slots_7");

    // Starts a level manager whose only template is the level file, as the game scene does, and
    // runs `frames` frames; `level` is the instance it shows.
    LevelView* StartWithManager(const std::string& path, int frames = 1);
    LevelView* StartFixtureWithManager(const std::string& levelFields, const std::string& children,
                                       const std::string& slots = "slots_7");

    // The named object in the level (a path of names from the level object).
    SceneObject* Find(const std::string& path) const;
    template <class T>
    T* Get(const std::string& path) const {
        SceneObject* o = Find(path);
        return o ? o->Get<T>() : nullptr;
    }
    // Cuts the named rope at its middle segment, as the input does. False when there is no such rope.
    bool Cut(const std::string& ropePath);
    bool Cut(Rope& rope);
    void Frames(int n) { driver.Step(n); }
    void Seconds(float s) { driver.RunFor(s); }
    double Now() const { return scene.Clock().time; }

    std::vector<std::string> AnalyticsNames() const;

    std::filesystem::path root;
    std::unique_ptr<ContentLibrary> library;
    MemoryStore store;
    Analytics analytics;
    MemoryAnalyticsSink sink;
    Random random{7};
    LogCapture log;
    Scene scene;
    HeadlessDriver driver{scene, FRAME};
    SceneObject* game = nullptr;
    RecordingUi* ui = nullptr;
    RecordingInput* input = nullptr;
    RecordingFeedback feedback{scene};
    LevelView* level = nullptr;
    LevelManager* manager = nullptr;

private:
    ScopedService<KeyValueStore> storeScope_{store};
    ScopedService<Analytics> analyticsScope_{analytics};
    ScopedService<Random> randomScope_{random};
};

}  // namespace dangle::testing_level
