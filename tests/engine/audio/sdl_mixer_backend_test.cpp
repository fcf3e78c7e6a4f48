// The SDL_mixer backend on SDL's dummy sound driver (no sound card needed; time runs for real).
#include "engine/audio/sdl_mixer_backend.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/synth.h"
#include "engine/services/log.h"

namespace dangle {
namespace {

// Opens a fresh mixer for each test. The time argument is 0.0 throughout, because playback runs in
// real time: the tests sleep or poll for a change instead of naming a moment.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the subsystem starts, since SDL chooses its driver then. The final 1
        // replaces a value already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        std::string problem;
        mixer = SdlMixerBackend::Open(problem);
        ASSERT_TRUE(mixer) << problem;
    }
    void TearDown() override {
        // The mixer is released while SDL audio is still up. The shutdown after it also matters to
        // the MixerOpen test, which needs the subsystem to be off.
        mixer.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    static AudioClipRef Tone(float seconds) {
        SynthBuffer b(seconds);
        SynthBuffer::Note n;
        n.duration = seconds;
        b.Tone(n);
        return b.ToClip("tone", 0.3f);
    }
    static void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
    // Polls every 10 ms until the predicate holds, or gives up and returns false after the
    // deadline. The predicate is tested first, so a condition already met costs no wait. The
    // steady clock keeps changes of the system time out of it.
    template <class Pred>
    static bool WaitFor(Pred done, double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Wait(0.01);
        }
        return true;
    }
    std::unique_ptr<SdlMixerBackend> mixer;
};

TEST_F(MixerTest, AVoicePlaysItsClipOnceAndEnds) {
    const AudioBackend::Voice v = mixer->Start(Tone(0.15f), false, 1.0f, 0.0);
    ASSERT_NE(v, AudioBackend::NO_VOICE);
    EXPECT_TRUE(mixer->IsPlaying(v, 0.0));
    EXPECT_TRUE(WaitFor([&] { return !mixer->IsPlaying(v, 0.0); }, 2.0));
}

TEST_F(MixerTest, StopSilencesAtOnceAndUnknownVoicesAreIgnored) {
    const AudioBackend::Voice v = mixer->Start(Tone(2.0f), false, 0.5f, 0.0);
    mixer->Stop(v, 0.0);
    EXPECT_FALSE(mixer->IsPlaying(v, 0.0));
    // Stopping a voice that has already stopped must do no harm, and neither must calls with a
    // number that Start did not return, such as 12345.
    mixer->Stop(v, 0.0);
    mixer->SetLoop(12345, true, 0.0);
    mixer->SetVolume(12345, 0.2f, 0.0);
    EXPECT_FALSE(mixer->IsPlaying(12345, 0.0));
    // Capturing starts only here, so the exact comparison below covers just the clip without
    // samples. Both calls fail, but the message appears once; the null clip is tried after the
    // comparison.
    LogCapture log;
    const AudioClipRef silent = AudioClip::Silent("no samples", 1.0f);
    EXPECT_EQ(mixer->Start(silent, false, 1.0f, 0.0), AudioBackend::NO_VOICE);
    EXPECT_EQ(mixer->Start(silent, false, 1.0f, 0.0), AudioBackend::NO_VOICE);
    EXPECT_EQ(log.ErrorTexts(), std::vector<std::string>{"Sound \"no samples\" has no samples to play"}) << "said once";
    EXPECT_EQ(mixer->Start(nullptr, false, 1.0f, 0.0), AudioBackend::NO_VOICE);
}

TEST_F(MixerTest, LoopingOffLetsThePassFinishAndOnAgainKeepsItGoing) {
    const AudioClipRef clip = Tone(0.2f);
    const AudioBackend::Voice v = mixer->Start(clip, true, 1.0f, 0.0);
    // The clip lasts 0.2 s, so the voice is now in its second pass.
    Wait(0.3);
    EXPECT_TRUE(mixer->IsPlaying(v, 0.0)) << "loops past its length";
    mixer->SetLoop(v, false, 0.0);
    mixer->SetLoop(v, true, 0.0);  // changed its mind: keeps looping
    // Longer than two whole passes, so a voice whose loop had stayed off would have finished by
    // now.
    Wait(0.45);
    EXPECT_TRUE(mixer->IsPlaying(v, 0.0));
    mixer->SetLoop(v, false, 0.0);
    EXPECT_TRUE(mixer->IsPlaying(v, 0.0)) << "the pass in progress is not cut off";
    EXPECT_TRUE(WaitFor([&] { return !mixer->IsPlaying(v, 0.0); }, 1.0));
}

TEST_F(MixerTest, ASinglePassAskedToLoopGoesOn) {
    const AudioBackend::Voice v = mixer->Start(Tone(0.1f), false, 1.0f, 0.0);
    // Asked during the only pass. Waiting 0.3 s, three times the clip's length, then shows that
    // the voice really continued.
    mixer->SetLoop(v, true, 0.0);
    Wait(0.3);
    mixer->Update();
    EXPECT_TRUE(mixer->IsPlaying(v, 0.0));
    mixer->Stop(v, 0.0);
}

TEST_F(MixerTest, MoreVoicesThanChannelsTakeTheOldest) {
    const AudioClipRef clip = Tone(2.0f);
    std::vector<AudioBackend::Voice> voices;
    // One start more than there are channels. The tones last 2 s, so none ends by itself: the
    // first voice must have been replaced, and the second must still be there.
    for (int i = 0; i < SdlMixerBackend::VOICES + 1; ++i) voices.push_back(mixer->Start(clip, false, 1.0f, 0.0));
    EXPECT_FALSE(mixer->IsPlaying(voices.front(), 0.0));
    EXPECT_TRUE(mixer->IsPlaying(voices.back(), 0.0));
    EXPECT_TRUE(mixer->IsPlaying(voices[1], 0.0));
}

TEST_F(MixerTest, AfterCloseNothingPlays) {
    mixer->Close();
    EXPECT_FALSE(mixer->IsOpen());
    EXPECT_EQ(mixer->Start(Tone(0.1f), false, 1.0f, 0.0), AudioBackend::NO_VOICE);
}

// Uses no fixture, because MixerTest would start the audio subsystem. The failure is reported by a
// null result together with a text in problem.
TEST(MixerOpen, NeedsTheAudioSubsystem) {
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
    std::string problem;
    EXPECT_EQ(SdlMixerBackend::Open(problem), nullptr);
    EXPECT_NE(problem.find("audio subsystem"), std::string::npos);
}

TEST(MixerFormat, ClipsBecomeStereoAtTheDeviceRate) {
    const auto mono = AudioClip::FromPcm("m", {0, 1000, 2000, 3000}, 22050, 1);
    // Going from 22050 to 44100 Hz doubles the 4 frames to 8. Frame f sits at out[2 * f] and out[2
    // * f + 1], so out[2] is frame 1, between 0 and 1000, and out[4] is the original second
    // sample.
    const std::vector<int16_t> out = SdlMixerBackend::ToDeviceFormat(*mono);
    ASSERT_EQ(out.size(), 8u * 2u);  // twice the frames, two channels
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 500) << "halfway between two samples";
    EXPECT_EQ(out[4], 1000);
    EXPECT_EQ(out[5], 1000);
    const auto stereo = AudioClip::FromPcm("s", {1, -1, 2, -2}, 44100, 2);
    // Already stereo at the device rate, so the samples must pass through unchanged.
    EXPECT_EQ(SdlMixerBackend::ToDeviceFormat(*stereo), (std::vector<int16_t>{1, -1, 2, -2}));
    EXPECT_TRUE(SdlMixerBackend::ToDeviceFormat(*AudioClip::Silent("none", 1.0f)).empty());
}

}  // namespace
}  // namespace dangle
