#pragma once
// A small merge area for tests: a level object that hosts the merge area, seven slots in a row,
// character models with an animator for every colour and the hidden look, scatter points, a
// recorder of the sound effects played, and a stage that runs actions inside a frame at given game
// times (as the level's trigger does), at a fixed frame time of 0.05 s.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/sound_effects.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/time/frame_loop.h"
#include "engine/tween/tween_manager.h"
#include "game/merge/character_to_enum_mapping.h"
#include "game/merge/game_logic.h"
#include "game/merge/merge_area_host.h"
#include "game/merge/random_points_view.h"

namespace dangle::testing_merge {

constexpr float FRAME = 0.05f;
constexpr double TOLERANCE = 1e-4;

class TestLevel : public Component, public MergeAreaHost {
    DANGLE_COMPONENT(TestLevel)
public:
    struct Merged {
        Handle<CharacterViewForBlocks> character;
        uint64_t objectId = 0;
        double time = 0.0;
    };

    std::shared_ptr<CharacterToEnumMapping> mapping;
    Handle<RandomPointsView> points;
    std::unique_ptr<GameLogic> logic;
    std::vector<Merged> merged;
    std::vector<double> gameOvers;

    Component& HostComponent() override { return *this; }
    const CharacterToEnumMapping* GetCharacterToEnumMapping() const override { return mapping.get(); }
    RandomPointsView* GetRandomPointsView() const override { return points.Get(); }
    GameLogic* GetGameLogic() const override { return logic.get(); }
    void OnObjectMerged(CharacterViewForBlocks& c) override {
        merged.push_back({Handle<CharacterViewForBlocks>(&c), c.Object().Id(), GetScene()->Clock().time});
    }
    void OnGameOver() override { gameOvers.push_back(GetScene()->Clock().time); }
};

// Runs queued actions in its frame callback once their time has come.
class Stage : public Component {
    DANGLE_COMPONENT(Stage)
public:
    struct Action {
        double time;
        std::function<void()> fn;
        bool done = false;
    };
    std::vector<Action> actions;
    std::vector<std::function<void()>> everyFrame;

protected:
    void OnFrame() override {
        const double now = GetScene()->Clock().time;
        for (size_t i = 0; i < actions.size(); ++i)
            if (!actions[i].done && now + 1e-6 >= actions[i].time) {
                actions[i].done = true;
                auto fn = actions[i].fn;
                fn();
            }
        for (auto& f : everyFrame) f();
    }
};

class SoundRecorder : public SoundEffects {
public:
    struct Play {
        int clipId;
        double time;
    };
    explicit SoundRecorder(Scene& scene) : scene_(scene) {}
    void PlaySound(const AudioClipRef&) override {}
    void PlaySound(int clipId) override { plays.push_back({clipId, scene_.Clock().time}); }
    std::vector<int> Ids() const {
        std::vector<int> out;
        for (const auto& p : plays) out.push_back(p.clipId);
        return out;
    }
    std::vector<double> TimesOf(int id) const {
        std::vector<double> out;
        for (const auto& p : plays)
            if (p.clipId == id) out.push_back(p.time);
        return out;
    }
    std::vector<Play> plays;

private:
    Scene& scene_;
};

// The animator content the character models carry.
std::shared_ptr<AnimatorController> CharacterController();
CharacterColorType ColorFromInitial(char initial);

class MergeArea : public ::testing::Test {
protected:
    MergeArea();
    ~MergeArea() override;

    // A landed character standing at `position` (world), not yet handed to the merge area.
    CharacterViewForBlocks* MakeCharacter(char initial, glm::vec3 position = {0.0f, 1.0f, -8.87f});
    // What the level's drop handling does with a converted character.
    void Land(CharacterViewForBlocks* c);
    // Lands `c` at game time `t` (inside that frame).
    void LandAt(double t, CharacterViewForBlocks* c);
    void At(double t, std::function<void()> fn);
    // Places the characters one after another and lets them settle (about 0.6 s each).
    void Settle(const std::string& initials);
    void AddScatterPoints(const std::vector<glm::vec3>& points);
    void RunUntil(double t);  // runs frames until the game time reaches t
    double Now() const { return scene.Clock().time; }

    std::string RowInitials() const;
    glm::vec3 SlotPosition(int i) const { return logic().GetPositionForIndex(i); }
    GameLogic& logic() const { return *level->logic; }
    TweenManager& tweens() { return scene.System<TweenManager>(); }

    Scene scene;
    HeadlessDriver driver{scene, FRAME};
    Random random{1234};
    ScopedService<Random> randomService{random};
    SoundRecorder sounds{scene};
    ScopedService<SoundEffects> soundService{sounds};
    LogCapture logs;
    Scene library;  // the models' prototypes are made here and kept detached
    std::vector<std::unique_ptr<SceneObject>> prototypes;
    SceneObject* levelObject = nullptr;
    TestLevel* level = nullptr;
    Stage* stage = nullptr;
    std::vector<Blocks*> slots;
    int made = 0;
};

}  // namespace dangle::testing_merge
