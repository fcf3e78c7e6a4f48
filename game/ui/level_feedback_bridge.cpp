#include "game/ui/level_feedback_bridge.h"

#include "game/level/level_feedback.h"
#include "game/ui/haptic_feedback_controller.h"
#include "game/ui/sound_manager.h"

namespace dangle {
namespace {

class LevelFeedbackBridge : public LevelFeedback {
public:
    void PlayWinSound() override {
        if (SoundManager* m = SoundManager::Instance()) m->PlaySound(m->winSound);
    }
    void PlayFailSound() override {
        if (SoundManager* m = SoundManager::Instance()) m->PlaySound(m->failSound);
    }
    void PlayRopeCutSound(int which) override {
        if (SoundManager* m = SoundManager::Instance()) m->PlaySound(which == 1 ? m->ropeCutSound1 : m->ropeCutSound2);
    }
    void PlayClip(int clipId) override {
        if (SoundManager* m = SoundManager::Instance()) m->PlaySound(clipId);
    }
    void StopSwipeSoundLoop() override {
        SoundManager* m = SoundManager::Instance();
        if (AudioSource* swipe = m ? m->swipeSound.Get() : nullptr) swipe->SetLoop(false);
    }
    void TriggerHaptics(HapticKind kind) override { HapticFeedbackController::TriggerHaptics(kind, false); }
    const SceneObject* MergeEffectTemplate() override { return Effect(0); }
    const SceneObject* WinEffectTemplate() override { return Effect(1); }

private:
    static const SceneObject* Effect(size_t i) {
        const SoundManager* m = SoundManager::Instance();
        return m && i < m->fxTemplate.size() ? m->fxTemplate[i].Get() : nullptr;
    }
};

}  // namespace

void InstallLevelFeedbackBridge() {
    static LevelFeedbackBridge bridge;
    LevelFeedback::SetInstance(&bridge);
}

}  // namespace dangle
