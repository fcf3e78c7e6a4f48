#pragma once
// A component that plays one clip at a time on the audio backend. Disabling the component (or
// deactivating its object, or destroying it) silences it.
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class AudioSource : public Component {
    DANGLE_COMPONENT(AudioSource)
public:
    AudioClipRef clip;
    bool playOnAwake = false;  // start playing each time the component becomes enabled and active

    static void Reflect(FieldBuilder<AudioSource>& b) {
        b.Field("clip", &AudioSource::clip)
            .Field("loop", &AudioSource::loop_)
            .Field("volume", &AudioSource::volume_)
            .Field("playOnAwake", &AudioSource::playOnAwake);
    }

    // Starts `clip` from its beginning (a pass in progress is cut off). Does nothing without a clip
    // or while the component is not enabled and active.
    void Play();
    void Stop();
    bool IsPlaying() const;

    bool Loop() const { return loop_; }
    // Turning looping off lets the pass in progress finish and then the sound ends.
    void SetLoop(bool loop);
    float Volume() const { return volume_; }
    void SetVolume(float volume);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    double Now() const;

    bool loop_ = false;
    float volume_ = 1.0f;
    AudioBackend* backend_ = nullptr;  // the backend of the current voice
    AudioBackend::Voice voice_ = AudioBackend::NO_VOICE;
};

// Registers the audio source and the clip asset for content files (idempotent).
void RegisterAudioTypes();

}  // namespace dangle
