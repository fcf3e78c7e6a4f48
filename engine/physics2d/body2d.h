#pragma once
// A 2D rigid body. The body moves its object after every physics step; moving the object (or one
// of its ancestors) moves the body at the next step.
//
// The fields (type, mass, drags, gravity scale, simulated, fixed rotation) are read and written
// through the accessors below. A setter that changes a value marks the body and puts it, once, on
// its world's list of changed bodies; the next step gives Box2D what differs from what it was
// given and leaves every unmarked body alone. Writing the value a field already holds marks
// nothing; a value written and set back before the step marks the body, and the step then finds
// nothing to give. The reflection codec (content loading, Scene::Copy) writes the fields directly
// and then calls FieldsWritten(), which marks the body as a setter would.
//
// The Box2D body is made lazily, at the first physics step (or query) after the component is
// enabled on an active object, and removed when the component is disabled or destroyed or its
// object deactivated. `simulated` false keeps the body but takes it out of the world: it neither
// moves nor collides, and its hinges hold nothing.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

class b2Body;

namespace dangle {

class Collider2D;
class Physics2DWorld;

enum class BodyType2D { Dynamic, Kinematic, Static };
DANGLE_ENUM_INFO(BodyType2D, "body type", {BodyType2D::Dynamic, "Dynamic"}, {BodyType2D::Kinematic, "Kinematic"},
                 {BodyType2D::Static, "Static"})

class Body2D : public Component {
    DANGLE_COMPONENT(Body2D)
public:
    static void Reflect(FieldBuilder<Body2D>& b);

    BodyType2D BodyType() const { return bodyType_; }
    void SetBodyType(BodyType2D type);
    // kg; the rotational inertia follows from the colliders' shapes.
    float Mass() const { return mass_; }
    void SetMass(float kg);
    // Linear and angular damping.
    float LinearDrag() const { return linearDrag_; }
    void SetLinearDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    float GravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    bool Simulated() const { return simulated_; }
    void SetSimulated(bool simulated);
    bool FixedRotation() const { return fixedRotation_; }
    void SetFixedRotation(bool fixed);
    // Marks the body as changed after its fields were written behind the setters' back.
    void FieldsWritten() { MarkFieldsChanged(); }

    // World position of the body's origin (its object's position), and its turn about z in degrees.
    glm::vec2 Position() const;
    float Rotation() const;
    // Moves the object and the body at once (the velocity is kept).
    void SetPosition(glm::vec2 position);
    glm::vec2 Velocity() const;
    void SetVelocity(glm::vec2 velocity);
    float AngularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    void AddForce(glm::vec2 force);
    void AddImpulse(glm::vec2 impulse);
    void WakeUp();
    bool IsAwake() const;
    // True while a Box2D body exists and takes part in the simulation.
    bool InWorld() const;

    b2Body* NativeBody() const { return body_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics2DWorld;

    void MarkFieldsChanged();

    BodyType2D bodyType_ = BodyType2D::Dynamic;
    float mass_ = 1.0f;
    float linearDrag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float gravityScale_ = 1.0f;
    bool simulated_ = true;
    bool fixedRotation_ = false;
    bool fieldsChanged_ = false;  // on the world's list of bodies whose fields must be compared

    Physics2DWorld* world_ = nullptr;
    int32_t index_ = -1;
    b2Body* body_ = nullptr;
    // Pose last written to (or read from) the object, and the transform versions of the object and
    // of its ancestors at that time, to tell moves by others from ours.
    glm::vec3 writtenPos_{0.0f};
    glm::quat writtenRot_{1.0f, 0.0f, 0.0f, 0.0f};
    uint64_t writtenVersion_ = 0;
    uint64_t ancestorVersions_ = 0;
    // The object's world rotation when the body took its angle, and that angle (radians).
    glm::quat baseRot_{1.0f, 0.0f, 0.0f, 0.0f};
    float baseAngle_ = 0.0f;
    float baseCos_ = 1.0f, baseSin_ = 0.0f;
    bool baseIsTurnAboutZ_ = true;  // the base rotation has no tilt out of the x-y plane
    int depth_ = 0;
    bool hasBodyBelow_ = false;  // another body of the world hangs somewhere below this one
    const SceneObject* parent_ = nullptr;  // the parent the depth was counted under
    glm::vec3 lossyScale_{1.0f};  // the object's world scale as of the last sync
    // Values given to Box2D.
    BodyType2D appliedType_ = BodyType2D::Dynamic;
    float appliedMass_ = -1.0f;
    float appliedLinearDrag_ = 0.0f;
    float appliedAngularDrag_ = 0.0f;
    float appliedGravityScale_ = 1.0f;
    bool appliedSimulated_ = true;
    bool appliedFixedRotation_ = false;
    bool massDirty_ = false;  // queued for UpdateMass
    // Kept while no Box2D body exists.
    glm::vec2 pendingVelocity_{0.0f};
    float pendingAngularVelocity_ = 0.0f;
    std::vector<Collider2D*> colliders_;  // colliders whose fixtures are on this body
};

}  // namespace dangle
