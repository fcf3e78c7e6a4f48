/*
 * Tests how HapticFeedbackController spaces out, maps and silences vibration requests. A played
 * request starts a window of 0.1 s that the controller counts down as time steps; ordinary
 * requests inside it are logged but not sent to the device, while forced ones go through. This
 * state is reached through static members, so the fixture resets it before and after each test.
 * The stored switch is read when a controller is created, so a test writes it to the store before
 * calling Create.
 */
#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "game/ui/haptic_feedback_controller.h"

namespace dangle {
namespace {

class Haptics : public ::testing::Test {
protected:
    // Console output is off for the length of the test and restored by the destructor; the
    // LogCapture still collects messages.
    Haptics() {
        Log::SetConsoleEnabled(false);
        HapticFeedbackController::ResetState();
    }
    ~Haptics() override {
        HapticFeedbackController::ResetState();
        Log::SetConsoleEnabled(true);
    }
    HapticFeedbackController* Create() {
        return scene.CreateObject("Haptics")->Add<HapticFeedbackController>();
    }

    // The services come before the scene, so the scene is destroyed first, while they are still
    // provided.
    LogHapticsDevice device;
    ScopedService<HapticsDevice> providedDevice{device};
    MemoryStore store;
    ScopedService<KeyValueStore> providedStore{store};
    LogCapture logs;
    Scene scene;
    HeadlessDriver driver{scene, 0.05f};
};

TEST_F(Haptics, RequestsInsideTheWindowAreLoggedButNotPlayed) {
    Create();
    logs.Clear();
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact);
    driver.Step();  // 0.05 s
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact);
    EXPECT_EQ(device.Plays(), std::vector<int>{5});
    EXPECT_EQ(logs.Count("Haptic MediumImpact"), 2);
}

TEST_F(Haptics, RequestsFurtherApartBothPlay) {
    Create();
    HapticFeedbackController::TriggerHaptics(HapticKind::HeavyImpact);
    driver.Step(3);  // 0.15 s
    HapticFeedbackController::TriggerHaptics(HapticKind::HeavyImpact);
    EXPECT_EQ(device.Plays(), (std::vector<int>{6, 6}));
}

TEST_F(Haptics, ForcedRequestPlaysInsideTheWindowAndStartsANewOne) {
    Create();
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact);
    driver.Step();
    HapticFeedbackController::OnButtonPressed();
    EXPECT_EQ(device.Plays().size(), 2u);
    EXPECT_FLOAT_EQ(HapticFeedbackController::HapticTimer(), 0.1f);
    // The forced play at 0.05 s set the timer back to 0.1 s, so about 0.05 s remain after this
    // step. Without that restart the first window would be used up here.
    driver.Step();
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact);
    EXPECT_EQ(device.Plays().size(), 2u);
}

TEST_F(Haptics, PausedLogsNothingAndSwitchedOffSaysSo) {
    HapticFeedbackController* c = Create();
    // Creating the controller logs the switch status, which would break the exact log checks
    // below.
    logs.Clear();
    c->OnPauseMusicRequested(true);
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact);
    EXPECT_TRUE(logs.Texts().empty());
    c->OnPauseMusicRequested(false);
    HapticFeedbackController::OnHapticsToggled(false);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store.GetInt("Vibrate", -1), 0);
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact);
    EXPECT_EQ(logs.Texts(), std::vector<std::string>{"Haptic off"});
    EXPECT_TRUE(device.Plays().empty());
}

struct SwitchCase {
    int stored;  // -1: not stored
    bool on;
};

class VibrateSwitch : public Haptics, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(VibrateSwitch, IsReadAtCreation) {
    if (GetParam().stored >= 0) store.SetInt("Vibrate", GetParam().stored);
    Create();
    EXPECT_EQ(HapticFeedbackController::currentlyActive, GetParam().on);
    EXPECT_EQ(logs.Count(GetParam().on ? "Haptic status True" : "Haptic status False"), 1);
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact);
    EXPECT_EQ(device.Plays().size(), GetParam().on ? 1u : 0u);
}

// Nothing stored counts as on. The 2 is off, which shows that a non-zero value is not enough.
INSTANTIATE_TEST_SUITE_P(Stored, VibrateSwitch,
                         ::testing::Values(SwitchCase{-1, true}, SwitchCase{1, true}, SwitchCase{0, false},
                                           SwitchCase{2, false}));

class KindMapping : public Haptics, public ::testing::WithParamInterface<std::pair<HapticKind, int>> {};

TEST_P(KindMapping, UpToMediumPlaysMedium) {
    Create();
    HapticFeedbackController::TriggerHaptics(GetParam().first);
    EXPECT_EQ(device.Plays(), std::vector<int>{GetParam().second});
    // The log names the kind asked for, not the one played: Selection logs its own name although
    // the device gets 5.
    EXPECT_EQ(logs.Count("Haptic " + HapticFeedbackController::KindName(GetParam().first)), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KindMapping,
    ::testing::Values(std::pair{HapticKind::Selection, 5}, std::pair{HapticKind::Success, 5},
                      std::pair{HapticKind::Warning, 5}, std::pair{HapticKind::Failure, 5},
                      std::pair{HapticKind::LightImpact, 5}, std::pair{HapticKind::MediumImpact, 5},
                      std::pair{HapticKind::HeavyImpact, 6}, std::pair{HapticKind::None, 7}));

// The countdown runs in the controller, so with none in the scene 10 steps (0.5 s) leave the
// window running and the second request is dropped.
TEST_F(Haptics, WithoutAControllerTheWindowNeverCloses) {
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact);
    driver.Step(10);
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact);
    EXPECT_EQ(device.Plays().size(), 1u);
}

}  // namespace
}  // namespace dangle
