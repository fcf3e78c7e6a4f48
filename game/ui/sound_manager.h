#pragma once
// Plays every sound of the game: one-shot effects (each on its own copy of the `audioSource`
// template, removed 0.1 s after its clip ends), the swipe loop and the background music, under
// the two persisted switches "Sound" (effects) and "Music" (1 on, any other value off, missing
// on). It also holds the merge and win effect templates the level spawns.
//
// One per scene: `SoundManager::Instance()` is the one created last in the process, `In(scene)`
// the one of a scene; it is also its scene's SoundEffects service (and the process's), which code
// below the presentation layer plays effects through. It reads its switches from its scene's store.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sound_effects.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace dangle {

class SoundManager : public Component, public SoundEffects {
    DANGLE_COMPONENT(SoundManager)
public:
    static constexpr float SOURCE_LINGER = 0.1f;  // a one-shot source outlives its clip by this
    // The game's own entries of the clip table: the stars of a win (1, 2, 3, rising) and the
    // refusing "no" (a swipe across a chain, a tap on a locked level).
    static constexpr int STAR_CLIP_FIRST = 1;
    static constexpr int REFUSE_CLIP = 6;

    bool isSoundEnable = true;
    std::vector<Handle<SceneObject>> fxTemplate;  // 0: merge effect, 1: win effect
    Handle<AudioSource> bgAudio;
    Handle<AudioSource> swipeSound;
    AudioClipRef winSound;
    AudioClipRef failSound;
    AudioClipRef ropeCutSound1;
    AudioClipRef ropeCutSound2;
    AudioClipRef buttonTapSound;
    std::vector<AudioClipRef> clips;  // effects by number: 4, 5, 8, 13, 16 and 17 are played; 1-3, 6 above
    Handle<AudioSource> audioSource;  // copied for every one-shot sound

    static void Reflect(FieldBuilder<SoundManager>& b) {
        b.Field("isSoundEnable", &SoundManager::isSoundEnable)
            .Field("fxTemplate", &SoundManager::fxTemplate)
            .Field("bgAudio", &SoundManager::bgAudio)
            .Field("swipeSound", &SoundManager::swipeSound)
            .Field("winSound", &SoundManager::winSound)
            .Field("failSound", &SoundManager::failSound)
            .Field("ropeCutSound1", &SoundManager::ropeCutSound1)
            .Field("ropeCutSound2", &SoundManager::ropeCutSound2)
            .Field("buttonTapSound", &SoundManager::buttonTapSound)
            .Field("clips", &SoundManager::clips)
            .Field("audioSource", &SoundManager::audioSource);
    }

    // The sound manager created last, while it exists.
    static SoundManager* Instance();
    // The sound manager created last in `scene`, while it exists.
    static SoundManager* In(const Scene* scene);

    // Plays `clip` once, if effects are on and the clip is set.
    void PlaySound(const AudioClipRef& clip) override;
    // Plays `clips[clipId]` once, if effects are on (the table is not looked at otherwise). A
    // number outside the table is reported on the error log and plays nothing.
    void PlaySound(int clipId) override;
    void PlayButtonClickSound() { PlaySound(buttonTapSound); }
    // true keeps the swipe loop going (a pass under way is not restarted); false, or effects off,
    // lets the pass under way finish and the sound end.
    void SwipeSound(bool enable);
    // Switches the background music on (playing, looped) or off (its source disabled).
    void EnableBgSound(bool enable);

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace dangle
