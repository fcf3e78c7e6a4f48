/*
 * Checks the sound manager against a recording audio backend and an in-memory store, with time
 * advanced by hand in frames of 0.05 s. Create builds the manager from whatever the store holds at
 * that moment, so a test writes its switches first. Effects and music follow separate switches:
 * the first gates new plays, the second controls the music source. The timing tests add up frames
 * to pin down when a one-shot source is removed and when a loop runs out.
 */
#include <gtest/gtest.h>

#include "engine/audio/null_audio_backend.h"
#include "engine/scene/scene.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "game/ui/sound_manager.h"

namespace dangle {
namespace {

// The fixture keeps log output off the console while it lives; the capture below still collects
// the errors that the tests count.
class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() { Log::SetConsoleEnabled(false); }
    ~SoundManagerTest() override { Log::SetConsoleEnabled(true); }

    // The sound manager of a scene, created with the switches as stored now.
    SoundManager* Create() {
        SceneObject* oneShot = scene.CreateObject("One Shot");
        oneShot->Add<AudioSource>();
        SceneObject* music = scene.CreateObject("Music");
        music->Add<AudioSource>()->clip = theme;
        SceneObject* swipe = scene.CreateObject("Swipe");
        swipe->Add<AudioSource>()->clip = swish;
        SceneObject* holder = scene.CreateObject("Sound Manager");
        // The manager reads its switches when its object becomes active. Holding the object
        // inactive lets every source and clip be attached first, so the music switch finds its
        // source.
        holder->SetActive(false);
        auto* m = holder->Add<SoundManager>();
        m->audioSource = oneShot->Get<AudioSource>();
        m->bgAudio = music->Get<AudioSource>();
        m->swipeSound = swipe->Get<AudioSource>();
        // Valid effect numbers are therefore 0 to 17.
        for (int i = 0; i < 18; ++i) m->clips.push_back(AudioClip::Silent("clip " + std::to_string(i), 0.5f));
        m->winSound = AudioClip::Silent("win", 1.0f);
        holder->SetActive(true);  // created now
        return m;
    }
    int PlaysOf(const std::string& name) const {
        int n = 0;
        // The backend's list keeps plays that have ended, so this counts starts and not what is
        // sounding now.
        for (const auto& p : backend.Plays()) n += p.clip->name == name;
        return n;
    }

    // Services are declared before the scene, so they outlive it and the components in it can
    // still reach them while they are destroyed.
    NullAudioBackend backend;
    ScopedService<AudioBackend> providedBackend{backend};
    MemoryStore store;
    ScopedService<KeyValueStore> providedStore{store};
    LogCapture logs;
    Scene scene;
    HeadlessDriver driver{scene, 0.05f};
    AudioClipRef theme = AudioClip::Silent("theme", 30.0f);
    AudioClipRef swish = AudioClip::Silent("swish", 0.3f);
};

struct SwitchCase {
    const char* name;
    int sound;  // -1: not stored
    int music;
    bool effects;
    bool musicOn;
};

// A missing key counts as on, and any stored number but 1 as off: sound 1 with music 2 gives
// effects without music, and sound 2 is just as silent as 0.
const SwitchCase SWITCH_CASES[] = {
    {"MissingKeysMeanOn", -1, -1, true, true},
    {"SoundOffMusicOn", 0, 1, false, true},
    {"TwoCountsAsOff", 1, 2, true, false},
    {"BothOff", 2, 0, false, false},
};

class SoundSwitches : public SoundManagerTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SoundSwitches, AreReadAtCreation) {
    const SwitchCase& k = GetParam();
    if (k.sound >= 0) store.SetInt("Sound", k.sound);
    if (k.music >= 0) store.SetInt("Music", k.music);
    SoundManager* m = Create();
    EXPECT_EQ(m->isSoundEnable, k.effects);
    EXPECT_EQ(m->bgAudio->Enabled(), k.musicOn);
    EXPECT_EQ(m->bgAudio->IsPlaying(), k.musicOn);
    // The music loops only if it was switched on; a source that stays off is left without the flag
    // as well.
    EXPECT_EQ(m->bgAudio->Loop(), k.musicOn);

    m->PlaySound(m->winSound);
    m->PlaySound(4);
    m->SwipeSound(true);
    EXPECT_EQ(PlaysOf("win"), k.effects ? 1 : 0);
    EXPECT_EQ(PlaysOf("clip 4"), k.effects ? 1 : 0);
    EXPECT_EQ(PlaysOf("swish"), k.effects ? 1 : 0);
    EXPECT_EQ(PlaysOf("theme"), k.musicOn ? 1 : 0) << "the music follows its own switch";
}

INSTANTIATE_TEST_SUITE_P(Stored, SoundSwitches, ::testing::ValuesIn(SWITCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundManagerTest, NumberedEffectWithEffectsOffDoesNotLookTheNumberUp) {
    SoundManager* m = Create();
    m->isSoundEnable = false;
    // 40 lies beyond the 18 clips, but with effects off the call returns before the lookup, so
    // nothing is logged.
    m->PlaySound(40);
    EXPECT_TRUE(logs.ErrorTexts().empty());
    m->isSoundEnable = true;
    m->PlaySound(40);
    EXPECT_EQ(logs.ErrorTexts().size(), 1u) << "a number outside the table is reported, never read";
    m->PlaySound(16);
    ASSERT_EQ(PlaysOf("clip 16"), 1);
    // Effects are played once; only the music and the swipe loop.
    EXPECT_FALSE(backend.Plays().back().loop);
}

TEST_F(SoundManagerTest, OneShotSourceIsRemovedPointOneSecondsAfterItsClip) {
    SoundManager* m = Create();
    driver.Step(2);
    // Played at 0.1 s, the clip of 0.5 s ends at 0.6 and its source goes at 0.7. The steps below
    // stop at 0.55, 0.65 and 0.7, one on each side of the clip's end and one at the removal.
    m->PlaySound(8);  // 0.5 s at 0.1
    m->PlaySound(8);
    std::vector<SceneObject*> copies;
    // Copies carry the same name as the original source, so the original is left out by address.
    for (const auto& r : scene.Roots())
        if (r->Name() == "One Shot" && r.get() != &m->audioSource->Object()) copies.push_back(r.get());
    ASSERT_EQ(copies.size(), 2u) << "overlapping effects each get their own source";
    // A handle turns false once its object is destroyed, which the raw pointers in the list would
    // not show.
    Handle<SceneObject> first = copies[0];
    driver.Step(9);  // 0.55
    EXPECT_TRUE(copies[0]->Get<AudioSource>()->IsPlaying());
    driver.Step(2);  // 0.65
    EXPECT_TRUE(first) << "kept 0.1 s beyond the clip's end";
    EXPECT_FALSE(copies[0]->Get<AudioSource>()->IsPlaying());
    driver.Step();  // 0.7
    EXPECT_FALSE(first);
}

TEST_F(SoundManagerTest, SwipeLoopKeepsItsPassAndIsLetRunOut) {
    SoundManager* m = Create();
    m->SwipeSound(true);
    driver.Step(2);
    m->SwipeSound(true);
    EXPECT_EQ(PlaysOf("swish"), 1) << "a running pass is not restarted";
    // Eight frames make 0.4 s, and with a clip of 0.3 s the second pass runs from 0.3 to 0.6.
    // Switching off here clears only the loop flag, so the sound ends at 0.6 and not at once.
    driver.Step(6);  // 0.4 s: in its second pass
    EXPECT_TRUE(m->swipeSound->IsPlaying());
    m->SwipeSound(false);
    EXPECT_FALSE(m->swipeSound->Loop());
    driver.Step(3);  // 0.55: the pass runs to 0.6
    EXPECT_TRUE(m->swipeSound->IsPlaying()) << "not cut off";
    driver.Step(1);
    EXPECT_FALSE(m->swipeSound->IsPlaying());
}

TEST_F(SoundManagerTest, MutingLaterDoesNotStopWhatPlays) {
    SoundManager* m = Create();
    m->PlaySound(m->winSound);
    // The flag is read when an effect starts, so clearing it leaves the running win sound alone:
    // 0.2 s later it still has most of its second to play.
    m->isSoundEnable = false;
    driver.Step(4);
    EXPECT_EQ(backend.PlayingCount(scene.Clock().time), 2) << "the win sound and the music";
}

TEST_F(SoundManagerTest, MusicSwitchedOffIsSilencedAndOnAgainLoops) {
    SoundManager* m = Create();
    m->EnableBgSound(false);
    EXPECT_FALSE(m->bgAudio->IsPlaying());
    m->EnableBgSound(true);
    EXPECT_TRUE(m->bgAudio->IsPlaying());
    EXPECT_TRUE(m->bgAudio->Loop());
}

TEST_F(SoundManagerTest, IsTheInstanceAndTheScenesEffectPlayerWhileItExists) {
    SoundManager* m = Create();
    EXPECT_EQ(SoundManager::Instance(), m);
    EXPECT_EQ(Service<SoundEffects>::Provided(), m);
    Service<SoundEffects>::Get().PlaySound(5);
    EXPECT_EQ(PlaysOf("clip 5"), 1);
    // Destroying the object must withdraw both registrations, or later callers would reach a
    // manager that no longer exists.
    scene.DestroyNow(&m->Object());
    EXPECT_EQ(SoundManager::Instance(), nullptr);
    EXPECT_EQ(Service<SoundEffects>::Provided(), nullptr);
}

}  // namespace
}  // namespace dangle
