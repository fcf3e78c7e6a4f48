#pragma once
// Shows the burst where a rope is cut: a copy of `ropecutParticle` at the cut, at the top of the
// scene, removed after one second of real time.
#include "engine/reflect/type_info.h"
#include "engine/scene/scene.h"
#include "game/core/singleton.h"

namespace dangle {

class ParticleManager : public Singleton<ParticleManager> {
    DANGLE_COMPONENT(ParticleManager)
public:
    static void Reflect(FieldBuilder<ParticleManager>& b) { b.Field("ropecutParticle", &ParticleManager::ropecutParticle); }

    static constexpr float PARTICLE_LIFETIME = 1.0f;

    Handle<SceneObject> ropecutParticle;

    // The burst's copy, or nullptr without a template.
    SceneObject* ShowRopeCutParticle(glm::vec3 pos);
    void DestroyParticle(SceneObject* a);

protected:
    // Copies the burst ahead of the next cut whenever none is waiting (the template is a loaded one,
    // which does not change): the cut then only places it.
    void OnFrame() override;

private:
    PreparedCopy nextBurst_;
};

}  // namespace dangle
