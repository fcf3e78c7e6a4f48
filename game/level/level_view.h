#pragma once
// The root component of one level: the scene hub of level play. `LevelView::Instance()` is the
// level created last in the process; the level is also its scene's level (SceneServices), and
// its own parts reach it through the hierarchy (FindInAncestors) or the hooks it hands them, so a
// level never depends on being the only one: it calls the UI, input, feedback, trace and level
// manager of its own scene.
//
// Creation step: becomes the instance (also as the rope and merge-area hooks) and gathers its
// active merge slots in hierarchy order. First frame: builds itself (kills every tween and delayed
// call, creates its merge-area logic, builds run-time ropes, ropes, characters, pipes and chains,
// shows the moves counter, starts the physics settle routine, builds the connectivity graph) with
// input off, and turns input on at the end. During play it turns cuts into falls through the
// graph, hands caught characters to the merge area and decides win and loss:
//   won        the last counted character merged       -> after 1 s next-level panel, OnLevelFinished
//   lost_full  the merge area filled up                -> OnLevelFailed(true), after 1 s game-over panel
//   lost_moves the last move used and, after the waits, characters left -> out-of-moves panel,
//              OnLevelFailed(false)
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics2d/body2d.h"
#include "engine/reflect/codecs.h"
#include "engine/reflect/type_info.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/events.h"
#include "game/level/graph_builder.h"
#include "game/merge/blocks.h"
#include "game/merge/character_color_view.h"
#include "game/merge/character_to_enum_mapping.h"
#include "game/merge/game_logic.h"
#include "game/merge/merge_area_host.h"
#include "game/merge/random_points_view.h"
#include "game/rope/default_rope_settings.h"
#include "game/rope/pipe_id.h"
#include "game/rope/rope.h"
#include "game/rope/rope_level_hooks.h"

namespace dangle {

class LevelFeedback;
class LevelManager;
class LevelTrace;
class RopePipeView;
class RuntimeRopeCharacterGenerator;

class LevelView : public Component, public RopeLevelHooks, public MergeAreaHost {
    DANGLE_COMPONENT(LevelView)
public:
    static void Reflect(FieldBuilder<LevelView>& b);

    // A rope built from `ropeTemplate` at set-up, between two bodies.
    struct RopeRuntime {
        static constexpr const char* TYPE_NAME = "RopeRuntime";
        static void Reflect(FieldBuilder<RopeRuntime>& b) {
            b.Field("go1", &RopeRuntime::go1).Field("go2", &RopeRuntime::go2).Field("pipeId", &RopeRuntime::pipeId);
        }
        Handle<Body2D> go1;
        Handle<Body2D> go2;
        PipeId pipeId = PipeId::None;
    };
    // Components that finish building themselves at the end of the set-up (chains).
    using LevelViewInitCallback = ::dangle::LevelViewInitCallback;

    // How the level ended, once it has.
    enum class Result { Undecided, Won, LostFull, LostMoves };
    static const char* ResultName(Result r);  // "undecided", "won", "lost_full", "lost_moves"

    static constexpr int CATCH_CLIP = 5;  // clip table entry played when a character is caught
    static constexpr float END_PANEL_DELAY = 1.0f;  // seconds from a win or a full row to its panel
    static constexpr float MERGE_FX_DELAY = 0.1f;
    static constexpr float MERGE_FX_HEIGHT = 4.0f;
    static constexpr float MERGE_FX_LIFETIME = 2.0f;
    static constexpr float WIN_FX_LIFETIME = 4.0f;
    static constexpr int SETTLE_STEPS = 60;         // the settle routine waits SETTLE_STEPS + 1 physics steps
    static constexpr float SETTLE_DRAG = 0.1f;

    // Fields, in declaration order ---------------------------------------------------------------
    int levelNumber = 0;
    AssetRef<CharacterToEnumMapping> characterToEnumMapping;
    AssetRef<DefaultRopeSettings> defaultRopeSettings;
    std::vector<Handle<Blocks>> blocksArray;
    int totalCharacters = 5;
    int totalMoves = 20;
    int remainingMoves = 0;
    Handle<RandomPointsView> randomPointsView;
    std::vector<Handle<RuntimeRopeCharacterGenerator>> runtimeRopeCharacterGenerator;
    Handle<Rope> ropeTemplate;
    std::unique_ptr<GameLogic> gameLogic;
    std::vector<Handle<CharacterColorView>> characterList;
    std::vector<RopeRuntime> ropeRuntimes;
    std::vector<Handle<Body2D>> fixedPoint;
    std::vector<Handle<Rope>> ropeList;
    std::unique_ptr<LevelEvents> levelEvents;

    LevelView();
    ~LevelView() override;

    // The level created last in the process, while it exists.
    static LevelView* Instance();
    // The level created last in `scene`, while it exists.
    static LevelView* In(const Scene* scene);

    // Play ------------------------------------------------------------------------------------------
    // A rope has just been cut (the rope calls this once): particle, pipes, move count, feedback,
    // graph, onRopeCut.
    void OnRopeCut(Rope& r, glm::vec3 pos) override;
    // An object entered the level's fall trigger: a character (once, while it is not on its way
    // out) is caught: the catch sound and trace, then the merge area's landing (GameLogic::Land).
    void OnObjectDrop(SceneObject* go);
    // Once per merged character.
    void OnObjectMerged(CharacterViewForBlocks& character) override;
    // The merge area filled up without a merge.
    void OnGameOver() override;
    // The moves are used up (every cut from the last move on).
    void OnGameOverDueToOutOfMoves();

    int RemainingCharacters() const { return remainingCharacters; }
    Result GetResult() const { return result_; }
    // True once the ending has played out: the ending's panel has been asked for (and, for a win,
    // the level manager told).
    bool EndingPlayedOut() const { return endingPlayedOut_; }
    bool IsSetUp() const { return setUp_; }
    const GraphBuilder* Graph() const { return graphBuilder.get(); }
    // The name a merge-area character had while it hung (its own object is the model holder).
    std::string CaughtName(const CharacterViewForBlocks& character) const;
    // Whether the rope or character still hangs from an anchor, as the graph sees it.
    bool IsConnectedWithFixedPoint(const Body2D* body) const;

    // Hooks ----------------------------------------------------------------------------------------
    Component& HostComponent() override { return *this; }
    const DefaultRopeSettings* GetDefaultRopeSettings() const override { return defaultRopeSettings.get(); }
    const CharacterToEnumMapping* GetCharacterToEnumMapping() const override { return characterToEnumMapping.get(); }
    RandomPointsView* GetRandomPointsView() const override { return randomPointsView.Get(); }
    GameLogic* GetGameLogic() const override { return gameLogic.get(); }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    void SetUp();
    Routine PhysicsFixHack();
    void UpdateGraph();
    void UpdateGraphOnRopCut(Rope& rope);
    bool CheckPointIsConnectedWithFixedPoint(const GraphBuilder::EdgeView& edge) const;
    Routine CheckAndWait();
    void ShowMergeEffect(glm::vec3 at);
    void ShowWinEffect();
    void Decide(Result r);
    void TracePlacement(const CharacterViewForBlocks& character, const GameLogic::Output& output) const;
    void SetInput(bool enable);
    // What this level tells and calls: those of its own scene.
    const LevelTrace& Trace() const;
    LevelFeedback& Feedback() const;
    LevelManager* Manager() const;

    int remainingCharacters = 0;
    std::unique_ptr<GraphBuilder> graphBuilder;
    RoutineHandle _checkAndWait;
    Result result_ = Result::Undecided;
    bool endingPlayedOut_ = false;
    bool setUp_ = false;
    // The pipes' counters of the level, gathered at set-up (inactive ones too): a cut refreshes
    // those active in the tree then, without searching the level for them.
    std::vector<Handle<RopePipeView>> pipeViews_;
    void UpdatePipeViews();
};

}  // namespace dangle
