#pragma once
// Pushes the body on its object at every physics step: `force` and `torque` in world space,
// `relativeForce` and `relativeTorque` in the body's own space.
#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class Physics3DWorld;

class ConstantForce3D : public Component {
    DANGLE_COMPONENT(ConstantForce3D)
public:
    static void Reflect(FieldBuilder<ConstantForce3D>& b) {
        b.Field("force", &ConstantForce3D::force)
            .Field("relativeForce", &ConstantForce3D::relativeForce)
            .Field("torque", &ConstantForce3D::torque)
            .Field("relativeTorque", &ConstantForce3D::relativeTorque);
    }

    glm::vec3 force{0.0f};
    glm::vec3 relativeForce{0.0f};
    glm::vec3 torque{0.0f};
    glm::vec3 relativeTorque{0.0f};

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics3DWorld;
    Physics3DWorld* world_ = nullptr;
};

}  // namespace dangle
