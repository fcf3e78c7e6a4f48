#pragma once
// The 3D physics world of one scene, on Bullet, stepped at the frame loop's fixed step.
//
// Each fixed step, after the components' OnPhysicsStep:
//   1. the world takes in what changed since the last step: new, removed or changed bodies,
//      colliders and hinges, and objects that code (or a moving parent) has moved;
//   2. constant forces and the forces added for this step are applied, drag slows the bodies;
//   3. Bullet advances one step of dt;
//   4. the poses of the dynamic bodies are written back to their objects' transforms, and the
//      forces added for the step are cleared.
// Gravity is (0, -9.81, 0) unless set otherwise.
//
// Components find the world with `scene.System<Physics3DWorld>()`; it is made on first use.
#include <cstddef>
#include <memory>

#include <glm/glm.hpp>

#include "engine/scene/scene_system.h"

namespace dangle {

class Scene;
class Component;
class Body3D;
class Hinge3D;
class Collider3D;
class ConstantForce3D;

class Physics3DWorld : public SceneSystem {
public:
    explicit Physics3DWorld(Scene& scene);
    ~Physics3DWorld() override;
    Physics3DWorld(const Physics3DWorld&) = delete;
    Physics3DWorld& operator=(const Physics3DWorld&) = delete;

    void FixedStep(float dt) override;

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);

    // Counts of what is in the Bullet world now (for tests and figures).
    size_t BodyCount() const;
    size_t JointCount() const;
    size_t StaticColliderCount() const;
    uint64_t StepCount() const;

    // The world of the scene of `component`, made on first use; nullptr when it has no scene.
    static Physics3DWorld* For(const Component& component);

    // Called by the components when they start and stop taking part.
    void Add(Body3D& body);
    void Remove(Body3D& body);
    void Add(Hinge3D& hinge);
    void Remove(Hinge3D& hinge);
    void Add(Collider3D& collider);
    void Remove(Collider3D& collider);
    void Add(ConstantForce3D& force);
    void Remove(ConstantForce3D& force);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dangle
