// The merge area's costs: the placement rule on a full row of seven slots, and one complete
// landing-to-merge sequence of three characters run headless (landing, walks, merge, the merged
// characters destroyed) at 60 frames per second.
//
// Results (Release, median of 10, wall time):
//   AMD EPYC (15 vCPUs):
//     GetMatchingIndexOnAFullRow/6 379 ns (the placement that fills the row)
//     GetMatchingIndexOnAFullRow/7 444 ns (a full row)
//     LandingToMergeOfThreeHeadless 39.5 us (54 frames, 0.9 s of game time)
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "game/merge/character_to_enum_mapping.h"
#include "game/merge/game_logic.h"
#include "game/merge/merge_area_host.h"
#include "game/merge/random_points_view.h"

namespace dangle {
namespace {

class BenchLevel : public Component, public MergeAreaHost {
    DANGLE_COMPONENT(BenchLevel)
public:
    std::unique_ptr<GameLogic> logic;
    std::shared_ptr<CharacterToEnumMapping> mapping;
    Handle<RandomPointsView> points;
    // Goes up by one per OnObjectMerged call, whichever character is passed. Nothing resets it, so
    // a run that waits for a count needs a fresh Area.
    int merged = 0;
    Component& HostComponent() override { return *this; }
    const CharacterToEnumMapping* GetCharacterToEnumMapping() const override { return mapping.get(); }
    RandomPointsView* GetRandomPointsView() const override { return points.Get(); }
    GameLogic* GetGameLogic() const override { return logic.get(); }
    void OnObjectMerged(CharacterViewForBlocks&) override { ++merged; }
    // Empty, so a full row changes nothing in this host.
    void OnGameOver() override {}
};

// defaultState repeats the name of the first state, so renaming that state means changing both
// strings.
std::shared_ptr<AnimatorController> Controller() {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Idle 1", 2.0f, true, AnimPose::Breathe, 1.0f}, {"Run", 0.6f, true, AnimPose::Run, 1.0f},
                 {"Death", 0.8f, false, AnimPose::FallOver, 1.0f}, {"Jump_shrink", 0.4f, false, AnimPose::HopShrink, 1.0f},
                 {"Spin", 0.4f, false, AnimPose::Spin, 1.0f}};
    c->parameters = {{"Fall", false}};
    c->defaultState = "Idle 1";
    return c;
}

// A level with seven slots and four points, ready to take characters. The scene owns what
// levelObject and level point to, while the detached model belongs to Area itself and serves as
// the pattern for each Make().
struct Area {
    Scene scene;
    SceneObject* levelObject = nullptr;
    BenchLevel* level = nullptr;
    std::unique_ptr<SceneObject> model;

    Area() {
        Scene library;
        SceneObject* root = library.CreateObject("Model");
        library.CreateObject("Rig", root)->Add<Animator>()->controller = Controller();
        // The library scene ends with this constructor, so the model is copied out of it to
        // outlive it.
        model = Scene::CopyDetached(*root);
        levelObject = scene.CreateObject("Level");
        level = levelObject->Add<BenchLevel>();
        level->logic = std::make_unique<GameLogic>(level);
        level->mapping = std::make_shared<CharacterToEnumMapping>();
        // Slots are pushed from left to right, x = -3 to 3, so an index in blocks follows the
        // position in the row.
        for (int i = 0; i < 7; ++i) {
            SceneObject* slot = scene.CreateObject("Slot", levelObject);
            slot->GetTransform().SetPosition({-3.0f + i, -4.0f, -8.87f});
            SceneObject* piece = scene.CreateObject("Block", slot);
            auto* b = slot->Add<Blocks>();
            b->block = piece;
            b->blockPressed = {0.0f, -0.15f, 0.0f};
            level->logic->blocks.push_back(b);
        }
        // The eighth and last direct child of Level after the seven slots. Blocks and points hang
        // one level deeper and do not count towards Level's ChildCount().
        SceneObject* pointsObject = scene.CreateObject("Points", levelObject);
        auto* points = pointsObject->Add<RandomPointsView>();
        for (int i = 0; i < 4; ++i) {
            SceneObject* p = scene.CreateObject("Point", pointsObject);
            p->GetTransform().SetPosition({-4.0f + 2.5f * i, -4.0f, -6.0f});
            points->randomPointsArray.push_back(p);
        }
        level->points = points;
    }

    CharacterViewForBlocks* Make(CharacterColorType colour, float x) {
        SceneObject* holder = scene.CreateObject("Character", levelObject);
        holder->GetTransform().SetPosition({x, 1.0f, -8.87f});
        scene.Copy(*model, holder);
        auto* c = holder->Add<CharacterViewForBlocks>();
        c->characterColorType = colour;
        // The Animator sits on the model's Rig child, so it can be found only after the copy above
        // has been placed under the holder.
        c->animator = holder->FindInTree<Animator>(true);
        return c;
    }
    void Land(CharacterViewForBlocks* c) {
        level->logic->TakeIn(*c);
    }
};

// Times the placement rule alone: the list is filled by hand, nothing goes through TakeIn and no
// frame is stepped.
void GetMatchingIndexOnAFullRow(benchmark::State& state) {
    Area area;
    // No colour occurs three times. The red newcomer matches only the first entry, so with six
    // entries it makes a pair, not a triple.
    const CharacterColorType row[] = {CharacterColorType::Red,   CharacterColorType::Blue,  CharacterColorType::Blue,
                                      CharacterColorType::Green, CharacterColorType::Green, CharacterColorType::Yellow,
                                      CharacterColorType::Pink};
    GameLogic::CharacterList list;
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i) list.push_back(area.Make(row[i], 0.0f));
    CharacterViewForBlocks* c = area.Make(CharacterColorType::Red, 0.0f);
    for (auto _ : state) {
        GameLogic::Output o = area.level->logic->GetMatchingIndex(list, *c);
        benchmark::DoNotOptimize(o);
    }
}
// 6 entries: the placement that fills the row (game over); 7: a full row.
BENCHMARK(GetMatchingIndexOnAFullRow)->Arg(6)->Arg(7);

// Each iteration builds a new Area with the timer paused, then times the landings and the frames
// up to the end of the merge. Level starts with 8 children and the three characters make 11, so
// the loop runs until three merges are counted and the child count is back to 8. Another direct
// child of Level would need that 8 raised, or the loop would never end.
void LandingToMergeOfThreeHeadless(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto area = std::make_unique<Area>();
        HeadlessDriver driver(area->scene, 1.0f / 60.0f);
        std::vector<CharacterViewForBlocks*> cs;
        for (int i = 0; i < 3; ++i) cs.push_back(area->Make(CharacterColorType::Red, -2.0f + 2.0f * i));
        state.ResumeTiming();

        // All three land before the first step, so their walks share the same frames.
        for (auto* c : cs) area->Land(c);
        const uint64_t start = area->scene.Clock().frameCount;
        // Until the three have merged and have been destroyed.
        while (area->level->merged < 3 || area->scene.Roots()[0]->ChildCount() > 8) driver.Step();
        // Overwritten in each iteration, so the counter reports the last one.
        frames = static_cast<int>(area->scene.Clock().frameCount - start);

        // Tearing down the scene is kept out of the measured time.
        state.PauseTiming();
        area.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    Log::SetConsoleEnabled(true);
}
BENCHMARK(LandingToMergeOfThreeHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dangle

// Stands outside the namespaces because it defines the program's main().
BENCHMARK_MAIN();
