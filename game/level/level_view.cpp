// The level's record, creation step and first-frame set-up, with the physics settle routine.
#include "game/level/level_view.h"

#include "engine/physics2d/hinge2d.h"
#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/log.h"
#include "engine/tween/tween_manager.h"
#include "game/level/level_input_switch.h"
#include "game/level/level_ui.h"
#include "game/level/rope_pipe_view.h"
#include "game/level/runtime_rope_character_generator.h"
#include "game/rope/rope_segment_view.h"

namespace dangle {
namespace {

// A function-local static is built on first use. The handle does not own the level, so it reads as
// empty once that level is destroyed, and Instance() then returns null.
Handle<LevelView>& TheInstance() {
    static Handle<LevelView> instance;
    return instance;
}

}  // namespace

// Some of these fields are authored, yet their content values do not last: OnCreate refills
// blocksArray, and SetUp overwrites totalCharacters, remainingMoves and randomPointsView. Members
// missing here, such as gameLogic and levelEvents, exist at run time only.
void LevelView::Reflect(FieldBuilder<LevelView>& b) {
    b.Field("levelNumber", &LevelView::levelNumber)
        .Field("characterToEnumMapping", &LevelView::characterToEnumMapping)
        .Field("defaultRopeSettings", &LevelView::defaultRopeSettings)
        .Field("blocksArray", &LevelView::blocksArray)
        .Field("totalCharacters", &LevelView::totalCharacters)
        .Field("totalMoves", &LevelView::totalMoves)
        .Field("remainingMoves", &LevelView::remainingMoves)
        .Field("randomPointsView", &LevelView::randomPointsView)
        .Field("runtimeRopeCharacterGenerator", &LevelView::runtimeRopeCharacterGenerator)
        .Field("ropeTemplate", &LevelView::ropeTemplate)
        .Field("ropeRuntimes", &LevelView::ropeRuntimes);
}

const char* LevelView::ResultName(Result r) {
    switch (r) {
        case Result::Won: return "won";
        case Result::LostFull: return "lost_full";
        case Result::LostMoves: return "lost_moves";
        // Breaks out instead of returning, so Undecided and a value outside the enum share the
        // return after the switch.
        case Result::Undecided: break;
    }
    return "undecided";
}

LevelView::LevelView() = default;
LevelView::~LevelView() = default;

LevelView* LevelView::Instance() { return TheInstance().Get(); }
LevelView* LevelView::In(const Scene* scene) { return SceneInstance<LevelView>(scene); }

void LevelView::SetInput(bool enable) { LevelInputSwitch::SetEnabled(GetScene(), enable); }

// ---- creation step ----------------------------------------------------------------------------------

void LevelView::OnCreate() {
    TheInstance() = Handle<LevelView>(this);
    if (Scene* scene = GetScene()) scene->System<SceneServices>().Provide<LevelView>(this, this);
    // The field is reflected, so it may already hold handles from content; without the clear, a
    // slot could be listed twice.
    blocksArray.clear();
    for (Blocks* b : Object().FindAllInTree<Blocks>(false)) blocksArray.emplace_back(b);
}

// ---- first-frame set-up -------------------------------------------------------------------------------

void LevelView::OnFirstFrame() { SetUp(); }

// Builds the level in one pass whose order matters: run-time ropes are copied before the ropes are
// searched for, characters are initialised and counted before the pipes start, and the counters
// are final before the interface shows them. Input stays off until the graph exists, because a cut
// is judged through it.
void LevelView::SetUp() {
    Scene& scene = *GetScene();
    SceneObject& level = Object();

    levelEvents = std::make_unique<LevelEvents>();
    SetInput(false);
    // This reaches the tweens of the whole scene, not just this level's, so it has to run before
    // the steps below start any of their own.
    scene.System<TweenManager>().KillAll(false);
    randomPointsView = level.FindInTree<RandomPointsView>(false);
    remainingMoves = totalMoves;
    gameLogic = std::make_unique<GameLogic>(this);
    gameLogic->blocks = blocksArray;
    gameLogic->onPlacement = [this](const CharacterViewForBlocks& c, const GameLogic::Output& o) { TracePlacement(c, o); };
    // Counted afresh from what the level holds, replacing the authored number. With 4 hanging
    // characters and one pipe holding 3 datas, it ends at 7.
    totalCharacters = 0;
    for (const auto& h : blocksArray)
        if (Blocks* b = h.Get()) {
            b->isUsed = false;
            b->NotPressed();
        }

    // Run-time ropes, copies of the level's rope template.
    if (!ropeRuntimes.empty()) {
        Rope* tpl = ropeTemplate.Get();
        if (!tpl) {
            Log::Error("LevelView: ropeRuntimes are authored but the level has no ropeTemplate", ContextOf(level));
        } else {
            int n = 0;
            for (const RopeRuntime& record : ropeRuntimes) {
                // The copy becomes a sibling of the template and is activated below. That lets the
                // search for ropes after this block, which skips inactive objects, find it if the
                // template lies inside the level.
                Rope* copy = scene.Copy(*tpl, tpl->Object().Parent());
                copy->Object().SetName("Runtime Rope " + std::to_string(n));
                copy->startObject = record.go1;
                copy->endObject = record.go2;
                copy->pipeId = record.pipeId;
                copy->GetTransform().SetPosition(glm::vec3(0.0f));
                copy->Object().SetActive(true);
                ++n;
            }
        }
    }

    for (Rope* rope : level.FindAllInTree<Rope>(false)) {
        Log::Info("Process Runtime Ripe -> " + rope->Object().Name());
        // Ropes marked isRuntime are logged like the others but not initialised here.
        if (!rope->isRuntime) rope->Init(defaultRopeSettings.get());
    }

    // The list is taken before the pipes start, so a character that a pipe releases later enters
    // the total only through the pipe's datas and is not counted twice.
    const auto characters = level.FindAllInTree<CharacterColorView>(false);
    for (CharacterColorView* c : characters) c->Init();
    totalCharacters += static_cast<int>(characters.size());

    for (const auto& h : runtimeRopeCharacterGenerator) {
        RuntimeRopeCharacterGenerator* pipe = h.Get();
        // An entry can be empty or point at an object already marked destroyed. Either way it adds
        // nothing to the total, which would otherwise wait for characters that never come.
        if (!pipe || pipe->Object().IsDestroyed()) continue;
        StartRoutine(pipe->Object(), pipe->NewMethod());
        totalCharacters += static_cast<int>(pipe->datas.size());
    }

    pipeViews_.clear();
    for (RopePipeView* view : level.FindAllInTree<RopePipeView>(true)) pipeViews_.emplace_back(view);
    UpdatePipeViews();
    for (LevelViewInitCallback* cb : level.FindAllInTree<LevelViewInitCallback>(false)) cb->Init(*this);

    remainingCharacters = totalCharacters;
    if (LevelUi* ui = LevelUi::Of(&scene)) ui->UpdateMoves(remainingMoves, totalMoves);
    StartRoutine(*this, PhysicsFixHack());
    UpdateGraph();
    SetInput(true);

    // The tree is searched again instead of reusing the earlier list, so characters added during
    // set-up are checked too. A hinge with no body on its other end is removed.
    for (CharacterColorView* c : level.FindAllInTree<CharacterColorView>(false)) {
        Hinge2D* joint = c->Object().Get<Hinge2D>();
        if (joint && !joint->ConnectedBody()) {
            scene.Destroy(joint);
            Log::Error("Joint removed, ", ContextOf(c->Object()));
        }
    }
    // Set last because PlayRecorder::NoteCuts reads remainingMoves only once IsSetUp() is true.
    setUp_ = true;
}

// Lets the ropes swing into place, then stops their segments once. One wait before the loop and 60
// inside it make 61 physics steps. Segments are gathered when the routine starts, so any created
// later keep their motion and drag.
Routine LevelView::PhysicsFixHack() {
    std::vector<Handle<RopeSegmentView>> segments;
    for (RopeSegmentView* s : Object().FindAllInTree<RopeSegmentView>(false)) segments.emplace_back(s);
    int counter = SETTLE_STEPS;
    co_await WaitPhysicsStep{};
    while (counter > 0) {
        --counter;
        co_await WaitPhysicsStep{};
    }
    for (const auto& h : segments) {
        // Segments are held by handle because play goes on during the wait and one may be gone by
        // now; those, and segments without a body, are skipped.
        RopeSegmentView* s = h.Get();
        Body2D* body = s ? s->Object().Get<Body2D>() : nullptr;
        if (!body) continue;
        body->SetVelocity({0.0f, 0.0f});
        body->SetLinearDrag(SETTLE_DRAG);
    }
}

}  // namespace dangle
