#pragma once
// The scene's sun: light of one colour arriving from one direction, along its object's forward
// axis. The renderer uses the first enabled light of the scene (its default light when there is
// none) and adds its own ambient light.
#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/scene/component.h"

namespace dangle {

class Scene;

class DirectionalLight : public Component {
    DANGLE_COMPONENT(DirectionalLight)
public:
    static void Reflect(FieldBuilder<DirectionalLight>& b) {
        b.Field("color", &DirectionalLight::color).Field("intensity", &DirectionalLight::intensity);
    }

    Color color{1.0f, 0.97f, 0.92f, 1.0f};
    float intensity = 1.0f;

    // The direction in which the light travels (unit length).
    glm::vec3 Direction() const;

    // The first enabled light on an active object, or nullptr.
    static DirectionalLight* Find(const Scene& scene);
};

}  // namespace dangle
