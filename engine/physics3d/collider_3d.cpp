/*
 * Enters colliders in their scene's physics world and computes world-space boxes around their
 * shapes. Disabling looks the world up through the scene, because a collider keeps no pointer to
 * it.
 */
#include "engine/physics3d/collider_3d.h"

#include <algorithm>
#include <cmath>

#include "engine/physics3d/physics3d_world.h"
#include "engine/scene/scene.h"

namespace dangle {

void Collider3D::OnEnable() {
    if (Physics3DWorld* w = Physics3DWorld::For(*this)) w->Add(*this);
}

void Collider3D::OnDisable() {
    if (Scene* s = GetScene())
        if (Physics3DWorld* w = s->GetSystem<Physics3DWorld>()) w->Remove(*this);
}

Bounds BoxCollider3D::WorldBounds() const {
    return Bounds::FromCenterSize(center, size).Transformed(GetTransform().LocalToWorld());
}

Bounds SphereCollider3D::WorldBounds() const {
    const glm::vec3 s = glm::abs(GetTransform().LossyScale());
    // The largest axis scales the radius: 0.5 under scale (1, -3, 2) gives 1.5, a box 3 wide.
    const float r = std::abs(radius) * std::max({s.x, s.y, s.z});
    return Bounds::FromCenterSize(GetTransform().TransformPoint(center), glm::vec3(2.0f * r));
}

Bounds CylinderCollider3D::WorldBounds() const {
    const float r = std::abs(radius);
    return Bounds::FromCenterSize(center, glm::vec3(2.0f * r, std::abs(height), 2.0f * r))
        .Transformed(GetTransform().LocalToWorld());
}

}  // namespace dangle
