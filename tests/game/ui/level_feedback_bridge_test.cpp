/*
 * Tests that calls on the LevelFeedback interface reach the sound manager and the haptics
 * controller. The constructor installs the bridge, which LevelFeedback::Get then returns; sound
 * and effect calls go on to the SoundManager in the scene, and stay silent when there is none. The
 * audio backend and the haptics device record what was played. The destructor removes the bridge
 * because the instance is global and would outlast the test.
 */
#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/scene/scene.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "game/level/level_feedback.h"
#include "game/ui/haptic_feedback_controller.h"
#include "game/ui/level_feedback_bridge.h"
#include "game/ui/sound_manager.h"

namespace dangle {
namespace {

class LevelFeedbackBridgeTest : public ::testing::Test {
protected:
    LevelFeedbackBridgeTest() {
        Log::SetConsoleEnabled(false);
        HapticFeedbackController::ResetState();
        InstallLevelFeedbackBridge();
    }
    ~LevelFeedbackBridgeTest() override {
        LevelFeedback::SetInstance(nullptr);
        HapticFeedbackController::ResetState();
        Log::SetConsoleEnabled(true);
    }
    SoundManager* CreateManager() {
        SceneObject* oneShot = scene.CreateObject("One Shot");
        oneShot->Add<AudioSource>();
        SceneObject* swipe = scene.CreateObject("Swipe");
        swipe->Add<AudioSource>()->clip = AudioClip::Silent("swish", 0.3f);
        SceneObject* holder = scene.CreateObject("Sound Manager");
        // Inactive while its fields are filled, so that startup code tied to activation finds the
        // clips and sources in place.
        holder->SetActive(false);
        auto* m = holder->Add<SoundManager>();
        m->audioSource = oneShot->Get<AudioSource>();
        m->swipeSound = swipe->Get<AudioSource>();
        m->winSound = AudioClip::Silent("win", 1.0f);
        m->failSound = AudioClip::Silent("fail", 1.0f);
        m->ropeCutSound1 = AudioClip::Silent("cut 1", 0.2f);
        m->ropeCutSound2 = AudioClip::Silent("cut 2", 0.2f);
        for (int i = 0; i < 18; ++i) m->clips.push_back(AudioClip::Silent("clip " + std::to_string(i), 0.5f));
        // Order matters: index 0 is returned as the merge effect and index 1 as the win effect.
        m->fxTemplate = {scene.CreateObject("Merge FX"), scene.CreateObject("Win FX")};
        holder->SetActive(true);
        return m;
    }

    NullAudioBackend backend;
    ScopedService<AudioBackend> providedBackend{backend};
    MemoryStore store;
    ScopedService<KeyValueStore> providedStore{store};
    LogHapticsDevice device;
    ScopedService<HapticsDevice> providedDevice{device};
    Scene scene;
};

TEST_F(LevelFeedbackBridgeTest, PlaysTheSoundManagersClipsAndTheControllersImpulses) {
    SoundManager* m = CreateManager();
    LevelFeedback& f = LevelFeedback::Get();
    f.PlayWinSound();
    f.PlayFailSound();
    f.PlayRopeCutSound(1);
    f.PlayRopeCutSound(2);
    f.PlayClip(5);
    EXPECT_EQ(backend.PlayedNames(), (std::vector<std::string>{"win", "fail", "cut 1", "cut 2", "clip 5"}));
    // Comes after the PlayedNames check, so the swish is not in that list; it starts the loop that
    // the next call has to end.
    m->SwipeSound(true);
    f.StopSwipeSoundLoop();
    EXPECT_FALSE(m->swipeSound->Loop());
    // No controller exists here: the trigger is static, and the first request after ResetState
    // plays without one.
    f.TriggerHaptics(HapticKind::HeavyImpact);
    EXPECT_EQ(device.Plays(), std::vector<int>{6});
    EXPECT_EQ(f.MergeEffectTemplate(), m->fxTemplate[0].Get());
    EXPECT_EQ(f.WinEffectTemplate(), m->fxTemplate[1].Get());
}

// The bridge itself is installed, so Get returns a usable object; only the manager behind it is
// absent.
TEST_F(LevelFeedbackBridgeTest, WithoutASoundManagerEverythingIsSilent) {
    LevelFeedback& f = LevelFeedback::Get();
    f.PlayWinSound();
    f.PlayClip(5);
    f.StopSwipeSoundLoop();
    EXPECT_TRUE(backend.Plays().empty());
    EXPECT_EQ(f.MergeEffectTemplate(), nullptr);
}

}  // namespace
}  // namespace dangle
