/*
 * Checks sound playback without a sound device, through a backend that records what was started
 * and tells from a given time whether a voice still sounds. The voice tests call it directly with
 * times of their own. The AudioSource tests provide it as a service and step a headless driver, so
 * the times come from the scene's clock. The last test provides a SoundEffects player through the
 * same kind of scope and checks where effects go once that scope has ended.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/sound_effects.h"
#include "engine/scene/scene.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

TEST(AudioClipTest, LengthComesFromTheSamplesWhenThereAreAny) {
    // The 44100 samples are interleaved for two channels, which makes 22050 frames, or 0.5 s at
    // 44100 Hz.
    auto stereo = AudioClip::FromPcm("beep", std::vector<int16_t>(2 * 22050, 0), 44100, 2);
    EXPECT_FLOAT_EQ(stereo->Length(), 0.5f);
    EXPECT_EQ(stereo->FrameCount(), 22050u);
    EXPECT_FLOAT_EQ(AudioClip::Silent("pause", 1.25f)->Length(), 1.25f);
}

// One voice of a 1 s clip started at time 0, with the change made to it and the time it should
// fall silent.
struct PassCase {
    const char* name;
    bool loop;
    double loopOffAt;  // < 0: never
    double stopAt;     // < 0: never
    double endsAt;     // first time at which it is silent (+inf: still playing at 10 s)
};

// A pass that has begun plays to its end: switching the loop off at 2.3 ends at 3.0, and doing so
// at exactly 2.0 counts the pass from 2.0 as begun, so it also ends at 3.0. The 1e9 marks a voice
// that never ends.
const PassCase PASS_CASES[] = {
    {"OneShotEndsAfterItsLength", false, -1, -1, 1.0},
    {"LoopKeepsGoing", true, -1, -1, 1e9},
    {"LoopOffLetsThePassFinish", true, 2.3, -1, 3.0},
    {"LoopOffOnABoundaryPlaysTheNextPass", true, 2.0, -1, 3.0},
    {"StopSilencesAtOnce", true, -1, 0.4, 0.4},
};

class VoicePasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(VoicePasses, EndWhenTheyShould) {
    const PassCase& k = GetParam();
    NullAudioBackend backend;
    auto clip = AudioClip::Silent("swipe", 1.0f);
    const auto v = backend.Start(clip, k.loop, 1.0f, 0.0);
    if (k.loopOffAt >= 0) backend.SetLoop(v, false, k.loopOffAt);
    if (k.stopAt >= 0) backend.Stop(v, k.stopAt);
    // The voice already carries its change, so asking about an earlier moment would mix the new
    // state with an old time. The stop at 0.4 therefore skips the question at 0.39, while the loop
    // switched off at 2.3 is asked at 2.99.
    const double probe = std::max(k.loopOffAt, k.stopAt);
    if (k.endsAt < 1e8) {
        if (k.endsAt - 0.01 > probe) {
            EXPECT_TRUE(backend.IsPlaying(v, k.endsAt - 0.01));
        }
        // The end is exclusive: at exactly endsAt the voice is already silent.
        EXPECT_FALSE(backend.IsPlaying(v, k.endsAt));
    } else {
        EXPECT_TRUE(backend.IsPlaying(v, 10.0));
    }
}

INSTANTIATE_TEST_SUITE_P(Voices, VoicePasses, ::testing::ValuesIn(PASS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NullAudioBackendTest, LoopTurnedOnAgainBeforeThePassEndsKeepsPlaying) {
    NullAudioBackend backend;
    const auto v = backend.Start(AudioClip::Silent("swipe", 1.0f), true, 1.0f, 0.0);
    // Off at 0.5 would end the voice at 1.0, but the switch at 0.9 comes in time. Off at 5.2 ends
    // it at 6.0, so the switch at 6.5 is too late.
    backend.SetLoop(v, false, 0.5);
    backend.SetLoop(v, true, 0.9);
    EXPECT_TRUE(backend.IsPlaying(v, 5.0));
    backend.SetLoop(v, false, 5.2);
    EXPECT_FALSE(backend.IsPlaying(v, 6.0));
    backend.SetLoop(v, true, 6.5);
    EXPECT_FALSE(backend.IsPlaying(v, 6.6)) << "a finished voice does not come back";
}

// Members are destroyed in reverse order, so the scene and its sources go while the backend and
// its service registration still exist. Keep the declarations in this order.
class AudioSourceTest : public ::testing::Test {
protected:
    AudioSourceTest() {
        object = scene.CreateObject("Music");
        source = object->Add<AudioSource>();
        source->clip = AudioClip::Silent("theme", 2.0f);
    }
    NullAudioBackend backend;  // outlives the scene's sources
    ScopedService<AudioBackend> provided{backend};
    Scene scene;
    // One step is 0.1 s, so Step(5) advances the clock by half a second.
    HeadlessDriver driver{scene, 0.1f};
    SceneObject* object;
    AudioSource* source;
};

TEST_F(AudioSourceTest, RecordsEveryPlayWithClipTimeAndLoop) {
    driver.Step(5);
    source->SetLoop(true);
    source->Play();
    driver.Step(5);
    source->SetLoop(false);
    source->Play();
    ASSERT_EQ(backend.Plays().size(), 2u);
    EXPECT_EQ(backend.Plays()[0].clip, source->clip);
    EXPECT_NEAR(backend.Plays()[0].time, 0.5, 1e-6);
    EXPECT_TRUE(backend.Plays()[0].loop);
    EXPECT_NEAR(backend.Plays()[1].time, 1.0, 1e-6);
    EXPECT_FALSE(backend.Plays()[1].loop);
    EXPECT_EQ(backend.PlayedNames(), (std::vector<std::string>{"theme", "theme"}));
    // The first play began at 0.5 and would loop on past 1.0, so a count of one shows that the
    // second play replaced it.
    EXPECT_EQ(backend.PlayingCount(1.0), 1) << "playing again cuts the pass in progress";
}

TEST_F(AudioSourceTest, PlaysOnTheGameClock) {
    source->Play();
    // The clip lasts 2 s: 19 steps reach 1.9 s and the next one reaches its end.
    driver.Step(19);
    EXPECT_TRUE(source->IsPlaying());
    driver.Step();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, DisablingSilencesAndADisabledSourceDoesNotStart) {
    source->SetLoop(true);
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(backend.PlayingCount(0.0), 0);
    source->Play();
    // The record still holds just the first play, so the refused one never reached the backend.
    EXPECT_EQ(backend.Plays().size(), 1u);
    source->SetEnabled(true);
    EXPECT_FALSE(source->IsPlaying()) << "enabling again does not resume";
    // The source itself is enabled here; the inactive object alone keeps it from playing.
    object->SetActive(false);
    source->Play();
    EXPECT_EQ(backend.Plays().size(), 1u);
}

TEST_F(AudioSourceTest, NoClipNoSoundAndDestroyingStops) {
    source->clip.reset();
    source->Play();
    EXPECT_TRUE(backend.Plays().empty());
    source->clip = AudioClip::Silent("theme", 2.0f);
    source->playOnAwake = true;
    // The original existed before playOnAwake was set, so the one recorded play belongs to the
    // copy.
    SceneObject* copy = scene.Copy(*object);
    EXPECT_EQ(backend.Plays().size(), 1u) << "a copy that plays on awake starts when created";
    scene.DestroyNow(copy);
    // The clock has not moved since the copy started its 2 s clip, so the silence comes from
    // destroying it and not from the clip running out.
    EXPECT_EQ(backend.PlayingCount(scene.Clock().time), 0);
}

// Effects reach the player that provides itself, and only while it does; without one they are
// dropped, not handed to the player that was there before.
TEST(SoundEffectsTest, WithoutAPlayerEffectsAreDropped) {
    struct Player : SoundEffects {
        std::vector<int> ids;
        int clips = 0;
        void PlaySound(const AudioClipRef&) override { ++clips; }
        void PlaySound(int clipId) override { ids.push_back(clipId); }
    } player;
    {
        ScopedService<SoundEffects> provided{player};
        Service<SoundEffects>::Get().PlaySound(4);
        Service<SoundEffects>::Get().PlaySound(AudioClip::Silent("x", 1.0f));
        EXPECT_EQ(player.ids, std::vector<int>{4});
        EXPECT_EQ(player.clips, 1);
    }
    // The scope above has ended, yet Get still returns a usable object. The unchanged counts below
    // show that it does not forward to the old player.
    SoundEffects& fallback = Service<SoundEffects>::Get();
    EXPECT_NE(&fallback, static_cast<SoundEffects*>(&player));
    fallback.PlaySound(5);
    fallback.PlaySound(AudioClip::Silent("x", 1.0f));
    EXPECT_EQ(player.ids, std::vector<int>{4});
    EXPECT_EQ(player.clips, 1);
}

}  // namespace
}  // namespace dangle
