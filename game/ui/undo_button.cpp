/*
 * Keeps the button in step with the booster by polling its state in Refresh, and turns a click
 * into a request. OnClick replays nothing itself: an accepted request stays pending until the
 * booster runs it between frames.
 */
#include "game/ui/undo_button.h"

#include "engine/scene/scene_object.h"
#include "game/ui/haptic_feedback_controller.h"
#include "game/ui/sound_manager.h"

namespace dangle {

std::string UndoButton::CaptionFor(UndoBooster::State state, int left) {
    if (state == UndoBooster::State::Busy) return WAIT_CAPTION;
    return CAPTION + std::to_string(left);
}

void UndoButton::Refresh() {
    Button* b = button.Get();
    if (!b) return;
    const UndoBooster::State state = booster ? booster->Check() : UndoBooster::State::NotOffered;
    const bool offered = state != UndoBooster::State::NotOffered;
    if (b->Object().Active() != offered) b->Object().SetActive(offered);
    if (!offered) return;
    b->interactable = state == UndoBooster::State::Ready;
    // The booster is non-null here, since a null one gives NotOffered and has already returned.
    if (Text* t = caption.Get()) t->text = CaptionFor(state, booster->Left());
}

void UndoButton::OnClick() {
    if (!booster) return;
    // Request checks afresh, so a refused click gives no haptic or sound.
    if (booster->Request() != UndoBooster::State::Ready) return;
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact, false);
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->PlayButtonClickSound();
}

}  // namespace dangle
