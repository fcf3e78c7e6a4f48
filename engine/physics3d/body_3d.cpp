/*
 * Gathers forces, velocities and wake requests on the component; the physics world takes them up
 * at its next step. Enabling and disabling enter and remove the body.
 */
#include "engine/physics3d/body_3d.h"

#include "engine/physics3d/physics3d_world.h"

namespace dangle {

void Body3D::AddForce(const glm::vec3& force) { force_ += force; }
void Body3D::AddTorque(const glm::vec3& torque) { torque_ += torque; }

void Body3D::SetVelocity(const glm::vec3& v) {
    velocity_ = v;
    // The next step then sends both velocities to Bullet.
    velocityChanged_ = true;
}

void Body3D::SetAngularVelocity(const glm::vec3& w) {
    angularVelocity_ = w;
    velocityChanged_ = true;
}

void Body3D::WakeUp() {
    wakeRequested_ = true;
    sleeping_ = false;
}

void Body3D::OnEnable() {
    if (Physics3DWorld* w = Physics3DWorld::For(*this)) w->Add(*this);
}

void Body3D::OnDisable() {
    if (world_) world_->Remove(*this);
}

}  // namespace dangle
