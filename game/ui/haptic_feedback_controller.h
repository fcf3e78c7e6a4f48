#pragma once
// The single gate through which the game asks for vibration: the persisted "Vibrate" switch, a
// pause flag and a rate limit of one impulse per 0.1 s, a log line for every request, and the
// requested kind mapped onto the two strengths the game uses (every kind up to medium impact
// plays medium impact; heavy impact and none stay as they are).
//
// Its state is class-wide, so callers need no instance; the timer runs down only while a
// controller exists and receives frames, so a scene holds exactly one.
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/services/haptics_device.h"

namespace dangle {

class HapticFeedbackController : public Component {
    DANGLE_COMPONENT(HapticFeedbackController)
public:
    static constexpr float _hapticMinimumDelay = 0.1f;
    // The vibration switch as last read from or written to the store.
    static inline bool currentlyActive = true;

    // Asks for one impulse. Every caller in the game passes `force` false; a forced request plays
    // even inside the rate-limit window and starts a new window.
    static void TriggerHaptics(HapticKind kind, bool force = false);
    // Re-reads the "Vibrate" switch from the store and logs "Haptic status True" or "... False".
    static void UpdateValue();
    // Sets the switch and stores "Vibrate" as 1 or 0.
    static void OnHapticsToggled(bool value);
    // A forced medium impulse, for controls.
    static void OnButtonPressed();
    static float HapticTimer() { return _hapticTimer; }
    static bool HapticsPaused() { return _hapticsPaused; }
    // The controller created last, while it exists.
    static HapticFeedbackController* Instance();

    void OnPauseMusicRequested(bool shouldPause) { _hapticsPaused = shouldPause; }

    // The name of a kind in the "Haptic " line ("MediumImpact"); the number for an unknown kind.
    static std::string KindName(HapticKind kind);
    // Back to the state of a fresh process (timer 0, not paused, switch on), for tests.
    static void ResetState();

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    static inline float _hapticTimer = 0.0f;
    static inline bool _hapticsPaused = false;
};

}  // namespace dangle
