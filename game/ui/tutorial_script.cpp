/*
 * Runs the swipe lesson as a small state machine: a start routine subscribes to the level's cuts,
 * the first cut blocks input and starts a timer, and the timer's call ends the lesson. The phase,
 * the subscription token and the delayed call are the shared state, and each exit path clears the
 * token first. Handles guard every callback, because the level and the tween manager may call
 * after this component is gone.
 */
#include "game/ui/tutorial_script.h"

#include "engine/scene/scene.h"
#include "engine/tween/tween_manager.h"
#include "game/input/rope_cutting_input_manager.h"
#include "game/level/level_view.h"
#include "game/ui/touch_control.h"
#include "game/ui/ui_manager.h"

namespace dangle {
namespace {

void ShowHint(const Handle<SceneObject>& hint, bool show) {
    if (SceneObject* o = hint.Get()) o->SetActive(show);
}

void SetInput(const Scene* scene, bool enable) {
    if (RopeCuttingInputManager* input = RopeCuttingInputManager::In(scene)) input->isInputEnable = enable;
}

}  // namespace

void TutorialScript::OnFirstFrame() { StartRoutine(*this, StartTutorial()); }

Routine TutorialScript::StartTutorial() {
    if (UIManager* ui = UIManager::In(GetScene())) ShowHint(ui->tutorialObject0, true);
    phase_ = Phase::WaitingForCut;
    for (int i = 0; i < START_FRAMES; ++i) co_await WaitFrame{};
    // The level this tutorial belongs to: the one it is part of, else its scene's.
    LevelView* level = Object().FindInAncestors<LevelView>();
    if (!level) level = LevelView::In(GetScene());
    // Without a level or its events the routine ends here, with the phase still WaitingForCut.
    if (!level || !level->levelEvents) co_return;
    level_ = Handle<LevelView>(level);
    Handle<TutorialScript> self(this);
    token_ = level->levelEvents->onRopeCut.Add([self] {
        if (TutorialScript* t = self.Get()) t->OnFirstRopeCut();
    });
}

void TutorialScript::Unsubscribe() {
    // Token 0 means not subscribed, which makes repeated calls harmless; the handle covers a level
    // that has gone first.
    if (token_ == 0) return;
    if (LevelView* level = level_.Get())
        if (level->levelEvents) level->levelEvents->onRopeCut.Remove(token_);
    token_ = 0;
}

void TutorialScript::OnFirstRopeCut() {
    // Done first, so that one cut only is handled. This runs inside onRopeCut's own dispatch, so
    // that notification has to allow a removal meanwhile.
    Unsubscribe();
    SetInput(GetScene(), false);
    if (UIManager* ui = UIManager::In(GetScene())) {
        ShowHint(ui->tutorialObject0, false);
        ShowHint(ui->tutorialObject1, true);
    }
    phase_ = Phase::InputBlocked;
    if (Scene* scene = GetScene()) TouchControl::ShowBlockedSwipes(*scene, true);
    if (Scene* scene = GetScene()) {
        Handle<TutorialScript> self(this);
        hideCall_ = scene->System<TweenManager>().DelayedCall(
            INPUT_BLOCK_SECONDS,
            [self] {
                if (TutorialScript* t = self.Get()) t->HideTutorial();
            },
            &Object());
    }
}

void TutorialScript::HideTutorial() {
    Unsubscribe();
    // Matters when this is called by hand: ended 2 s into the block, the lesson must not have the
    // timer switch input on again 3 s later.
    hideCall_.Kill();
    SetInput(GetScene(), true);
    if (Scene* scene = GetScene()) TouchControl::ShowBlockedSwipes(*scene, false);
    if (UIManager* ui = UIManager::In(GetScene())) {
        ShowHint(ui->tutorialObject1, false);
        ShowHint(ui->tutorialObject0, false);
    }
    phase_ = Phase::Done;
}

void TutorialScript::OnDestroy() {
    // Comes before the phase check because a tutorial still waiting for its cut holds a
    // subscription too.
    Unsubscribe();
    if (phase_ != Phase::InputBlocked) return;
    hideCall_.Kill();
    if (Scene* scene = GetScene()) TouchControl::ShowBlockedSwipes(*scene, false);
    if (UIManager* ui = UIManager::In(GetScene())) {
        ShowHint(ui->tutorialObject1, false);
        ShowHint(ui->tutorialObject0, false);
    }
}

}  // namespace dangle
