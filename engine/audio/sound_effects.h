#pragma once
// The scene's player of one-shot sound effects, as code below the presentation layer reaches it:
// a clip, or an entry of the player's numbered clip table. The game's sound manager provides
// itself here when it is created; without one, effects are dropped silently.
#include "engine/audio/audio_clip.h"
#include "engine/services/service_locator.h"

namespace dangle {

class SoundEffects {
public:
    virtual ~SoundEffects() = default;
    virtual void PlaySound(const AudioClipRef& clip) = 0;
    virtual void PlaySound(int clipId) = 0;
};

template <>
struct ServiceDefault<SoundEffects> {
    static SoundEffects& Get();
};

}  // namespace dangle
