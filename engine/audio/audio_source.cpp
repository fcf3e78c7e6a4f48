/*
 * Ties one backend voice to the life of a component. Play stores the backend and the voice it
 * returned, and later calls go to that pair with the scene clock's time. Loop and volume are also
 * kept here, so they carry over to the next Play.
 */
#include "engine/audio/audio_source.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"

namespace dangle {

double AudioSource::Now() const {
    const Scene* scene = GetScene();
    return scene ? scene->Clock().time : 0.0;
}

void AudioSource::Play() {
    if (!clip || !IsActiveAndEnabled()) return;
    // The old voice must end on the backend that started it, before backend_ is looked up again.
    Stop();
    backend_ = &ServiceOf<AudioBackend>(*this);
    voice_ = backend_->Start(clip, loop_, volume_, Now());
}

void AudioSource::Stop() {
    if (backend_ && voice_ != AudioBackend::NO_VOICE) backend_->Stop(voice_, Now());
    // With the pair forgotten, a second Stop does nothing, as when OnDestroy follows OnDisable.
    backend_ = nullptr;
    voice_ = AudioBackend::NO_VOICE;
}

bool AudioSource::IsPlaying() const {
    if (!backend_ || voice_ == AudioBackend::NO_VOICE || !IsActiveAndEnabled()) return false;
    return backend_->IsPlaying(voice_, Now());
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (backend_ && voice_ != AudioBackend::NO_VOICE) backend_->SetLoop(voice_, loop, Now());
}

void AudioSource::SetVolume(float volume) {
    volume_ = volume;
    if (backend_ && voice_ != AudioBackend::NO_VOICE) backend_->SetVolume(voice_, volume, Now());
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void RegisterAudioTypes() {
    TypeRegistry::Register<AudioSource>();
    TypeRegistry::RegisterAsset<AudioClip>();
}

}  // namespace dangle
