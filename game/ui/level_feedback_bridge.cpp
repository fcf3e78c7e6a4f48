/*
 * Forwards the level's requests for sounds, vibration and effect templates to the sound manager
 * and the haptics controller. The scene-bound and the process-wide bridge are one class and differ
 * only in how they find the sound manager. Vibration takes the static path and needs no sound
 * manager.
 */
#include "game/ui/level_feedback_bridge.h"

#include "game/level/level_feedback.h"
#include "game/ui/haptic_feedback_controller.h"
#include "game/ui/sound_manager.h"

namespace dangle {
namespace {

class LevelFeedbackBridge : public LevelFeedback {
public:
    // `scene` null: the sound manager created last in the process.
    explicit LevelFeedbackBridge(const Scene* scene = nullptr) : scene_(scene) {}

    void PlayWinSound() override {
        if (SoundManager* m = Sounds()) m->PlaySound(m->winSound);
    }
    void PlayFailSound() override {
        if (SoundManager* m = Sounds()) m->PlaySound(m->failSound);
    }
    void PlayRopeCutSound(int which) override {
        // Only 1 selects the first sound; every other number plays the second.
        if (SoundManager* m = Sounds()) m->PlaySound(which == 1 ? m->ropeCutSound1 : m->ropeCutSound2);
    }
    void PlayClip(int clipId) override {
        if (SoundManager* m = Sounds()) m->PlaySound(clipId);
    }
    void StopSwipeSoundLoop() override {
        SoundManager* m = Sounds();
        // This only clears the loop flag; it does not ask the source to stop.
        if (AudioSource* swipe = m ? m->swipeSound.Get() : nullptr) swipe->SetLoop(false);
    }
    void TriggerHaptics(HapticKind kind) override { HapticFeedbackController::TriggerHaptics(kind, false); }
    const SceneObject* MergeEffectTemplate() override { return Effect(0); }
    const SceneObject* WinEffectTemplate() override { return Effect(1); }

private:
    const Scene* scene_;
    // The manager is looked up at each call rather than kept, so one that is created later or
    // replaced is picked up.
    SoundManager* Sounds() const { return scene_ ? SoundManager::In(scene_) : SoundManager::Instance(); }
    const SceneObject* Effect(size_t i) const {
        const SoundManager* m = Sounds();
        // A template list that is too short gives null, as a missing manager does.
        return m && i < m->fxTemplate.size() ? m->fxTemplate[i].Get() : nullptr;
    }
};

}  // namespace

std::unique_ptr<LevelFeedback> MakeLevelFeedbackBridge(const Scene& scene) {
    return std::make_unique<LevelFeedbackBridge>(&scene);
}

void InstallLevelFeedbackBridge() {
    // The static object outlives this call, so the registered pointer stays valid, and a repeated
    // call registers the same bridge.
    static LevelFeedbackBridge bridge;
    LevelFeedback::SetInstance(&bridge);
}

}  // namespace dangle
