#pragma once
// The sound, vibration and effect templates the level plays, without depending on the module
// that holds the sound manager and the haptics controller (game/ui builds on this module).
//
// game/ui provides the implementation over SoundManager and HapticFeedbackController
// (game/ui/level_feedback_bridge.h). A scene can have its own (SceneServices; the game session
// gives its scene a bridge to that scene's sound manager); otherwise the one installed for the
// process answers (`InstallLevelFeedbackBridge()`, or a test's). Until then every call is silent
// and the effect templates are empty.
#include "engine/services/haptics_device.h"

namespace dangle {

class Scene;
class SceneObject;

class LevelFeedback {
public:
    virtual ~LevelFeedback();

    // The feedback installed for the process, or a silent one.
    static LevelFeedback& Get();
    // `scene`'s own feedback, else Get().
    static LevelFeedback& Of(const Scene* scene);
    // Installs `feedback` (nullptr goes back to the silent one). It must outlive its use.
    static void SetInstance(LevelFeedback* feedback);

    virtual void PlayWinSound() = 0;
    virtual void PlayFailSound() = 0;
    // `which` 1 plays ropeCutSound1, any other value ropeCutSound2.
    virtual void PlayRopeCutSound(int which) = 0;
    // Entry `clipId` of the sound manager's clip table (5: a character was caught).
    virtual void PlayClip(int clipId) = 0;
    // Lets the looping swipe sound end (the swipe sound's loop off).
    virtual void StopSwipeSoundLoop() = 0;
    // One haptic impulse through the haptics controller, not forced.
    virtual void TriggerHaptics(HapticKind kind) = 0;
    // `fxTemplate` entries: 0 the merge effect, 1 the win effect; nullptr when absent.
    virtual const SceneObject* MergeEffectTemplate() = 0;
    virtual const SceneObject* WinEffectTemplate() = 0;
};

}  // namespace dangle
