/*
 * Keeps the component listed in the physics world while enabled, so each step applies its forces.
 */
#include "engine/physics3d/constant_force_3d.h"

#include "engine/physics3d/physics3d_world.h"

namespace dangle {

void ConstantForce3D::OnEnable() {
    if (Physics3DWorld* w = Physics3DWorld::For(*this)) w->Add(*this);
}

void ConstantForce3D::OnDisable() {
    if (world_) world_->Remove(*this);
}

}  // namespace dangle
