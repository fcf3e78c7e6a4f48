/*
 * Places a burst at a rope cut and clears it away again. OnFrame prepares a copy of the template
 * in advance, and ShowRopeCutParticle hands that prepared copy to the scene, activates it, starts
 * its particle systems and schedules its removal.
 */
#include "game/level/particle_manager.h"

#include "engine/render/particle_system.h"
#include "engine/tween/tween_manager.h"

namespace dangle {

SceneObject* ParticleManager::ShowRopeCutParticle(glm::vec3 pos) {
    const SceneObject* tpl = ropecutParticle.Get();
    Scene* scene = GetScene();
    if (!tpl || !scene) return nullptr;
    const glm::quat upright(1.0f, 0.0f, 0.0f, 0.0f);
    SceneObject* copy = scene->Copy(*tpl, nextBurst_, nullptr, pos, upright);
    copy->SetActive(true);
    for (ParticleSystem* burst : copy->FindAllInTree<ParticleSystem>()) burst->Play();
    const Handle<SceneObject> h(copy);
    // Two removals are scheduled for the same copy. The lambda keeps a handle, not a pointer, so
    // if the scene's own removal came first, DestroyParticle gets null and does nothing.
    scene->System<TweenManager>().DelayedCall(PARTICLE_LIFETIME, [this, h] { DestroyParticle(h.Get()); }, &Object());
    // The next level's set-up kills every delayed call; the burst must not outlive its second then.
    scene->Destroy(copy, PARTICLE_LIFETIME);
    return copy;
}

void ParticleManager::OnFrame() {
    if (nextBurst_) return;
    if (const SceneObject* tpl = ropecutParticle.Get()) nextBurst_ = Scene::PrepareCopy(*tpl);
}

void ParticleManager::DestroyParticle(SceneObject* a) {
    if (a && !a->IsDestroyed() && a->GetScene()) a->GetScene()->DestroyNow(a);
}

}  // namespace dangle
