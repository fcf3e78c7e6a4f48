// The level's play loop: a cut, a caught character, merges, and the three endings.
#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/tween/tween_manager.h"
#include "game/level/level_feedback.h"
#include "game/level/level_manager.h"
#include "game/level/level_trace.h"
#include "game/level/level_ui.h"
#include "game/level/level_view.h"
#include "game/level/particle_manager.h"
#include "game/level/rope_pipe_view.h"
#include "game/level/runtime_rope_character_generator.h"

namespace dangle {
namespace {

// A missing character is written as null instead of being dropped, so a position in the array is
// still the position in the row.
nlohmann::ordered_json RowNames(const GameLogic::CharacterList& row) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& h : row) {
        const CharacterViewForBlocks* c = h.Get();
        if (!c) {
            out.push_back(nullptr);
            continue;
        }
        const std::string colour = ColorName(c->characterColorType);
        out.push_back(c->isBlack ? "Hidden(" + colour + ")" : colour);
    }
    return out;
}

}  // namespace

const LevelTrace& LevelView::Trace() const { return LevelTrace::Of(GetScene()); }
LevelFeedback& LevelView::Feedback() const { return LevelFeedback::Of(GetScene()); }
LevelManager* LevelView::Manager() const { return LevelManager::In(GetScene()); }

void LevelView::TracePlacement(const CharacterViewForBlocks& character, const GameLogic::Output& output) const {
    const LevelTrace& trace = LevelTrace::Of(GetScene());
    // Leaves before the names are gathered, so a level played without tracing does not pay for
    // building the JSON.
    if (!trace.Enabled()) return;
    const CharacterViewForBlocks* merged = output.mergedItems.empty() ? nullptr : output.mergedItems.front().Get();
    trace.Emit("placement", {{"object", CaughtName(character)},
                                   {"index", output.index},
                                   {"row", RowNames(output.afterAddList)},
                                   {"merged", merged ? nlohmann::ordered_json(ColorName(merged->characterColorType))
                                                     : nlohmann::ordered_json(nullptr)},
                                   {"gameOver", output.isGameOver}});
}


// ---- a cut ------------------------------------------------------------------------------------------

// The counters as a search of the level for active ones would find them.
void LevelView::UpdatePipeViews() {
    for (const Handle<RopePipeView>& h : pipeViews_)
        if (RopePipeView* view = h.Get(); view && view->Object().ActiveInTree()) view->UpdateView();
}

// The pipes have been told, the move is counted and the graph is updated before onRopeCut is
// invoked, so a listener sees the level as the cut left it.
void LevelView::OnRopeCut(Rope& r, glm::vec3 pos) {
    if (Trace().Enabled()) Trace().Emit("cut", {{"rope", r.Object().Name()}});
    if (ParticleManager* particles = ParticleManager::In(GetScene())) particles->ShowRopeCutParticle(pos);

    for (const auto& h : runtimeRopeCharacterGenerator) {
        RuntimeRopeCharacterGenerator* pipe = h.Get();
        if (!pipe) continue;  // a missing entry releases nothing
        // A pipe's first cut sets it off whichever rope was cut; from then on it answers only to
        // ropes with its own pipeId. With fresh pipes 1 and 2, cutting two ropes of pipe 1 calls
        // OnLineCut twice on pipe 1 and once on pipe 2.
        if (!pipe->isPipeActivatedToGenerate) {
            pipe->isPipeActivatedToGenerate = true;
            pipe->OnLineCut();
        } else if (pipe->pipeId == r.pipeId) {
            pipe->OnLineCut();
        }
    }
    UpdatePipeViews();

    // Switching the input off takes hold only from the next frame, so another cut can still arrive
    // in the frame of the last one; the count then stays at 0 instead of going to -1.
    remainingMoves = std::max(remainingMoves - 1, 0);
    if (LevelUi* ui = LevelUi::Of(GetScene())) ui->UpdateMoves(remainingMoves, totalMoves);
    if (remainingMoves == 0) OnGameOverDueToOutOfMoves();

    LevelFeedback& feedback = Feedback();
    feedback.PlayRopeCutSound(ServiceOf<Random>(*this).Value() > 0.5f ? 1 : 2);
    feedback.TriggerHaptics(HapticKind::MediumImpact);

    UpdateGraphOnRopCut(r);
    if (levelEvents && !levelEvents->onRopeCut.Empty()) levelEvents->onRopeCut.Invoke();
}

// ---- a caught character -----------------------------------------------------------------------------------

void LevelView::OnObjectDrop(SceneObject* go) {
    if (!go) return;
    CharacterColorView* hanging = go->Get<CharacterColorView>();
    if (!hanging) return;
    // A character that has been caught already is on its way out of the scene; a second trigger
    // contact in the same frame must not hand it over twice.
    if (go->IsDestroyQueued()) return;
    if (!gameLogic) {
        Log::Error("OnObjectDrop: the level has not set itself up yet; " + go->Name() + " is ignored", ContextOf(*go));
        return;
    }
    Feedback().PlayClip(CATCH_CLIP);
    if (Trace().Enabled()) Trace().Emit("caught", {{"object", go->Name()}, {"colour", ColorName(hanging->characterColorType)}});
    gameLogic->Land(*hanging);
}

std::string LevelView::CaughtName(const CharacterViewForBlocks& character) const {
    return gameLogic ? gameLogic->HangingName(character) : character.Object().Name();
}

// ---- merges and the win ----------------------------------------------------------------------------------

void LevelView::OnObjectMerged(CharacterViewForBlocks& character) {
    if (Trace().Enabled())
        Trace().Emit("merge", {{"object", CaughtName(character)}, {"colour", ColorName(character.characterColorType)}});
    // One call stands for one merged character, and the win is the call that brings the count to
    // exactly 0: with 3 left, the third call wins.
    remainingCharacters -= 1;
    TweenManager& tweens = GetScene()->System<TweenManager>();
    if (remainingCharacters == 0) {
        SetInput(false);
        Log::Info("Game Win");
        // The result is fixed now, not when the panel opens, so a loss that comes up during
        // END_PANEL_DELAY cannot replace it.
        Decide(Result::Won);
        tweens.DelayedCall(END_PANEL_DELAY, [this] {
            ShowWinEffect();
            // This step may move the stored counters on. OnLevelFinished still reports the right
            // level, as it reads the number on the copy and currentLevelNum.
            if (LevelUi* ui = LevelUi::Of(GetScene())) ui->OpenNextLevelPanel();
            if (LevelManager* manager = Manager()) manager->OnLevelFinished();
            endingPlayedOut_ = true;
            Trace().Emit("ending", {{"result", ResultName(result_)}});
        }, &Object());
        Feedback().PlayWinSound();
        Feedback().TriggerHaptics(HapticKind::HeavyImpact);
    }
    // Taken now and captured by value, because the character may be gone when the effect is shown
    // MERGE_FX_DELAY later.
    const glm::vec3 p = character.GetTransform().Position();
    tweens.DelayedCall(MERGE_FX_DELAY, [this, p] { ShowMergeEffect(p); }, &Object());
}

void LevelView::ShowMergeEffect(glm::vec3 at) {
    const SceneObject* tpl = Feedback().MergeEffectTemplate();
    if (!tpl) return;
    Scene* scene = GetScene();
    SceneObject* fx = scene->Copy(*tpl, &Object());
    // Positioned before it is switched on, so the effect does not appear at the template's place
    // first. Its end is scheduled straight away, and no handle to it has to be kept.
    fx->GetTransform().SetPosition(at + glm::vec3(0.0f, MERGE_FX_HEIGHT, 0.0f));
    fx->SetActive(true);
    scene->Destroy(fx, MERGE_FX_LIFETIME);
}

void LevelView::ShowWinEffect() {
    const SceneObject* tpl = Feedback().WinEffectTemplate();
    if (!tpl) return;
    Scene* scene = GetScene();
    SceneObject* fx = scene->Copy(*tpl, nullptr);
    fx->SetParent(&Object(), true);
    fx->SetActive(true);
    scene->Destroy(fx, WIN_FX_LIFETIME);
}

// The first result stands: after Won, a later call with LostMoves changes nothing.
void LevelView::Decide(Result r) {
    if (result_ == Result::Undecided) result_ = r;
}

// ---- the losses ------------------------------------------------------------------------------------------

void LevelView::OnGameOver() {
    LevelFeedback& feedback = Feedback();
    feedback.StopSwipeSoundLoop();
    SetInput(false);
    Log::Info("Game Over");
    Decide(Result::LostFull);
    Trace().Emit("gameOver", {{"reason", "full"}});
    // Only the panel and the ending trace wait; the result, the sound and the report to the
    // manager come at once.
    GetScene()->System<TweenManager>().DelayedCall(END_PANEL_DELAY, [this] {
        if (LevelUi* ui = LevelUi::Of(GetScene())) ui->OpenGameOverPanel();
        endingPlayedOut_ = true;
        Trace().Emit("ending", {{"result", ResultName(result_)}});
    }, &Object());
    feedback.PlayFailSound();
    feedback.TriggerHaptics(HapticKind::HeavyImpact);
    if (LevelManager* manager = Manager()) manager->OnLevelFailed(true);
}

// Using the last move is not yet a loss, because characters already cut loose may still merge and
// win. A further cut at 0 moves comes here again, and WasSet keeps it from starting a second
// check.
void LevelView::OnGameOverDueToOutOfMoves() {
    SetInput(false);
    Log::Info("OnGameOverDueToOutOfMoves wait for 1 sec and check");
    if (!_checkAndWait.WasSet()) _checkAndWait = StartRoutine(*this, CheckAndWait());
}

// Gives the level time to settle: a frame and a second, then as many frames as gameLogic holds
// waiting characters, then another second for the last merges. With nothing waiting, the verdict
// falls after about two seconds.
Routine LevelView::CheckAndWait() {
    co_await WaitFrame{};
    co_await WaitSeconds{1.0};
    // Entries that no longer exist cannot be served any more and do not hold the check up.
    while (gameLogic && gameLogic->HoldsWaitingCharacters()) co_await WaitFrame{};
    co_await WaitSeconds{1.0};
    // The other endings rule this one out: isGameOver marks a game that is already lost, and a win
    // has brought remainingCharacters to 0. With 2 characters left and no game over, the level is
    // lost for lack of moves.
    if (gameLogic && !gameLogic->isGameOver && remainingCharacters >= 1) {
        LevelFeedback& feedback = Feedback();
        feedback.StopSwipeSoundLoop();
        Decide(Result::LostMoves);
        Trace().Emit("gameOver", {{"reason", "moves"}});
        if (LevelUi* ui = LevelUi::Of(GetScene())) ui->OpenOutOfMovesPanel();
        feedback.PlayFailSound();
        feedback.TriggerHaptics(HapticKind::HeavyImpact);
        if (LevelManager* manager = Manager()) manager->OnLevelFailed(false);
        // No END_PANEL_DELAY here: the waits above have served as the pause, and the panel has
        // already been asked for.
        endingPlayedOut_ = true;
        Trace().Emit("ending", {{"result", ResultName(result_)}});
    }
}

}  // namespace dangle
