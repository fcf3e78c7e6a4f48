#pragma once
// A rigid body of the 3D physics world (Bullet). The body moves its object; moving the object from
// code (or moving one of its parents) moves the body at the next physics step.
//
// Units are SI: kilograms, metres, seconds, newtons. Drag is applied once per physics step of dt
// seconds as  v <- v / (1 + dt * drag)  (and the same for the angular velocity with `angularDrag`),
// which slows a body down smoothly and stays stable for any drag.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class Physics3DWorld;

class Body3D : public Component {
    DANGLE_COMPONENT(Body3D)
public:
    // Bits of `constraints`: axes along or about which the body does not move (world axes).
    static constexpr int FREEZE_POSITION_X = 1 << 0;
    static constexpr int FREEZE_POSITION_Y = 1 << 1;
    static constexpr int FREEZE_POSITION_Z = 1 << 2;
    static constexpr int FREEZE_ROTATION_X = 1 << 3;
    static constexpr int FREEZE_ROTATION_Y = 1 << 4;
    static constexpr int FREEZE_ROTATION_Z = 1 << 5;
    static constexpr int FREEZE_POSITION = FREEZE_POSITION_X | FREEZE_POSITION_Y | FREEZE_POSITION_Z;
    static constexpr int FREEZE_ROTATION = FREEZE_ROTATION_X | FREEZE_ROTATION_Y | FREEZE_ROTATION_Z;

    static void Reflect(FieldBuilder<Body3D>& b) {
        b.Field("mass", &Body3D::mass)
            .Field("drag", &Body3D::drag)
            .Field("angularDrag", &Body3D::angularDrag)
            .Field("useGravity", &Body3D::useGravity)
            .Field("isKinematic", &Body3D::isKinematic)
            .Field("constraints", &Body3D::constraints);
    }

    // Fields are read by the world at every physics step; changing them takes effect at the next.
    float mass = 1.0f;           // kilograms; a dynamic body never weighs less than 1e-7
    float drag = 0.0f;           // linear drag, per second
    float angularDrag = 0.05f;   // angular drag, per second
    bool useGravity = true;
    bool isKinematic = false;    // moved only by code; pushes dynamic bodies but feels no force
    int constraints = 0;         // FREEZE_* bits

    // A force in world space (newtons) acting through the centre of mass during the next physics
    // step; forces added before one step add up.
    void AddForce(const glm::vec3& force);
    // A torque in world space (newton metres) acting during the next physics step.
    void AddTorque(const glm::vec3& torque);
    // The force and torque gathered for the next physics step so far.
    const glm::vec3& PendingForce() const { return force_; }
    const glm::vec3& PendingTorque() const { return torque_; }

    // Velocities in world space, as of the last physics step (or as set since).
    const glm::vec3& Velocity() const { return velocity_; }
    const glm::vec3& AngularVelocity() const { return angularVelocity_; }  // radians per second
    void SetVelocity(const glm::vec3& v);
    void SetAngularVelocity(const glm::vec3& w);

    bool IsSleeping() const { return sleeping_; }
    void WakeUp();

    // The world the body lives in while it is enabled (nullptr otherwise).
    Physics3DWorld* World() const { return world_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics3DWorld;

    Physics3DWorld* world_ = nullptr;
    glm::vec3 force_{0.0f};
    glm::vec3 torque_{0.0f};
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    bool velocityChanged_ = false;
    bool wakeRequested_ = false;
    bool sleeping_ = false;
};

}  // namespace dangle
