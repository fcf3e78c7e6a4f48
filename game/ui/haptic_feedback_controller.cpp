/*
 * Filters vibration requests before they reach the haptics device. A request passes the pause
 * flag, the switch and the rate limit in that order, and one that plays restarts the timer that
 * OnFrame runs down. Creating a controller reads the stored switch into the shared state.
 */
#include "game/ui/haptic_feedback_controller.h"

#include <array>
#include <string>

#include "engine/scene/scene.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"

namespace dangle {
namespace {

Handle<HapticFeedbackController>& TheInstance() {
    static Handle<HapticFeedbackController> instance;
    return instance;
}

}  // namespace

HapticFeedbackController* HapticFeedbackController::Instance() { return TheInstance().Get(); }

std::string HapticFeedbackController::KindName(HapticKind kind) {
    static constexpr std::array<const char*, 8> NAMES = {"Selection",   "Success",      "Warning",     "Failure",
                                                         "LightImpact", "MediumImpact", "HeavyImpact", "None"};
    const int v = static_cast<int>(kind);
    // The value is checked before it indexes the table, so a kind outside it gives its number as
    // text.
    if (v < 0 || v >= static_cast<int>(NAMES.size())) return std::to_string(v);
    return NAMES[static_cast<size_t>(v)];
}

void HapticFeedbackController::TriggerHaptics(HapticKind kind, bool force) {
    // Neither the pause nor the switch yields to `force`; a paused request also leaves no log
    // line.
    if (_hapticsPaused) return;
    if (!currentlyActive) {
        Log::Info("Haptic off");
        return;
    }
    Log::Info("Haptic " + KindName(kind));
    // The log line comes first, so a request dropped by the rate limit is still logged.
    if (_hapticTimer > 0.0f && !force) return;
    const HapticKind mapped = static_cast<int>(kind) <= static_cast<int>(HapticKind::MediumImpact)
                                  ? HapticKind::MediumImpact
                                  : kind;
    Service<HapticsDevice>::Get().Play(mapped);
    _hapticTimer = _hapticMinimumDelay;
}

void HapticFeedbackController::UpdateValue() {
    // A store without the key counts as on; a stored value other than 1 counts as off.
    currentlyActive = Service<KeyValueStore>::Get().GetInt("Vibrate", 1) == 1;
    Log::Info(std::string("Haptic status ") + (currentlyActive ? "True" : "False"));
}

void HapticFeedbackController::OnHapticsToggled(bool value) {
    currentlyActive = value;
    Service<KeyValueStore>::Get().SetInt("Vibrate", value ? 1 : 0);
}

void HapticFeedbackController::OnButtonPressed() { TriggerHaptics(HapticKind::MediumImpact, true); }

void HapticFeedbackController::ResetState() {
    _hapticTimer = 0.0f;
    currentlyActive = true;
    _hapticsPaused = false;
}

void HapticFeedbackController::OnCreate() {
    TheInstance() = this;
    UpdateValue();
}

// The timer may run below zero, which simply means that the next request can play.
void HapticFeedbackController::OnFrame() { _hapticTimer -= GetScene()->Clock().deltaTime; }

}  // namespace dangle
