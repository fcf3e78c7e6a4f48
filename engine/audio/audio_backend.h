#pragma once
// What plays sounds: a device backend (SDL_mixer, in the windowed game) or the null backend of
// headless runs and tests. Sources start voices on it; every operation gets the game time of the
// call so that a backend without a device can time the voices itself.
#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/services/service_locator.h"

namespace dangle {

class AudioBackend {
public:
    using Voice = uint64_t;  // 0 is never a voice
    static constexpr Voice NO_VOICE = 0;

    virtual ~AudioBackend() = default;
    // Starts one voice of `clip` (non-null) and returns it.
    virtual Voice Start(const AudioClipRef& clip, bool loop, float volume, double now) = 0;
    // Silences the voice at once. Unknown or finished voices are ignored.
    virtual void Stop(Voice voice, double now) = 0;
    // Turning looping off lets the pass in progress finish; turning it on keeps a playing voice going.
    virtual void SetLoop(Voice voice, bool loop, double now) = 0;
    virtual void SetVolume(Voice voice, float volume, double now) = 0;
    virtual bool IsPlaying(Voice voice, double now) = 0;
};

// Without a provided backend, sounds go to a process-wide NullAudioBackend. A provided backend must
// outlive every source that played on it.
template <>
struct ServiceDefault<AudioBackend> {
    static AudioBackend& Get();
};

}  // namespace dangle
