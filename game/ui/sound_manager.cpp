/*
 * Plays one-shot clips on short-lived copies of a template source and controls two lasting
 * sources, one for swiping and one for music. On creation the instance registers itself globally
 * and with its scene, then applies the stored switches. isSoundEnable gates the clips and the
 * swipe loop, while music follows EnableBgSound alone.
 */
#include "game/ui/sound_manager.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"

namespace dangle {
namespace {

Handle<SoundManager>& TheInstance() {
    static Handle<SoundManager> instance;
    return instance;
}

bool SwitchOn(const Component& c, const char* key) { return ServiceOf<KeyValueStore>(c).GetInt(key, 1) == 1; }

}  // namespace

SoundManager* SoundManager::Instance() { return TheInstance().Get(); }
SoundManager* SoundManager::In(const Scene* scene) { return SceneInstance<SoundManager>(scene); }

void SoundManager::OnCreate() {
    TheInstance() = this;
    Service<SoundEffects>::Provide(this);
    if (Scene* scene = GetScene()) {
        SceneServices& services = scene->System<SceneServices>();
        services.Provide<SoundManager>(this, this);
        services.Provide<SoundEffects>(this, this);
    }
    isSoundEnable = SwitchOn(*this, "Sound");
    EnableBgSound(SwitchOn(*this, "Music"));
}

void SoundManager::OnDestroy() {
    // If another provider has taken the global slot meanwhile, it stays in place.
    if (Service<SoundEffects>::Provided() == this) Service<SoundEffects>::Provide(nullptr);
    if (Scene* scene = GetScene()) {
        SceneServices& services = scene->System<SceneServices>();
        services.Withdraw<SoundManager>(this);
        services.Withdraw<SoundEffects>(this);
    }
}

void SoundManager::PlaySound(const AudioClipRef& clip) {
    if (!isSoundEnable || !clip) return;
    const AudioSource* tpl = audioSource.Get();
    if (!tpl) return;
    Scene* scene = GetScene();
    // A copy per sound lets clips overlap without cutting each other off.
    AudioSource* one = scene->Copy(*tpl);
    if (!one) return;
    SceneObject& object = one->Object();
    if (!object.Active()) object.SetActive(true);
    one->clip = clip;
    one->SetLoop(false);
    one->Play();
    // The delay keeps the copy alive until its clip has ended, plus SOURCE_LINGER.
    scene->Destroy(&object, clip->Length() + SOURCE_LINGER);
}

void SoundManager::PlaySound(int clipId) {
    // Tested before the range, so a bad id is logged only while sound is on.
    if (!isSoundEnable) return;
    if (clipId < 0 || clipId >= static_cast<int>(clips.size())) {
        Log::Error("SoundManager has no clip " + std::to_string(clipId), {Object().Name(), Object().Id()});
        return;
    }
    PlaySound(clips[static_cast<size_t>(clipId)]);
}

void SoundManager::SwipeSound(bool enable) {
    AudioSource* swipe = swipeSound.Get();
    if (!swipe) return;
    if (!enable || !isSoundEnable) {
        // The source is not stopped, only its looping, so the pass under way can play out.
        swipe->SetLoop(false);
        return;
    }
    swipe->SetEnabled(true);
    swipe->SetLoop(true);
    // Repeated calls during a swipe do not restart the sound.
    if (!swipe->IsPlaying()) swipe->Play();
}

void SoundManager::EnableBgSound(bool enable) {
    AudioSource* music = bgAudio.Get();
    if (!music) return;
    music->SetEnabled(enable);
    if (enable) {
        music->Play();
        music->SetLoop(true);
    }
}

}  // namespace dangle
