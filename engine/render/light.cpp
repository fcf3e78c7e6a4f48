/*
 * Derives the light's unit direction from its transform and picks the first enabled light the
 * scene's search yields.
 */
#include "engine/render/light.h"

#include "engine/scene/scene.h"

namespace dangle {

glm::vec3 DirectionalLight::Direction() const { return glm::normalize(GetTransform().Forward()); }

DirectionalLight* DirectionalLight::Find(const Scene& scene) {
    for (DirectionalLight* l : scene.FindAll<DirectionalLight>())
        if (l->Enabled()) return l;
    return nullptr;
}

}  // namespace dangle
