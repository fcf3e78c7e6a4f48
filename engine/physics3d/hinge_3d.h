#pragma once
// A hinge joint between the body on its object and `connectedBody` (or a fixed point of the world
// when there is none): the two keep their anchors together and turn relative to each other only
// about `axis`. The relative angle is 0 in the pose the two had when the joint was made.
//
// With `useSpring`, a spring of strength `spring` (newton metres per radian) and damper `damper`
// (newton metre seconds per radian) pulls the angle towards `targetPosition` (degrees). The
// physics engine limits both to what one step can follow, so a very stiff spring or a very
// strong damper on a light body still stays stable.
//
// Changing the connected body, the anchors, the axis or the spring takes effect at the next
// physics step; a change of the connected body, the anchor or the axis makes the joint anew from
// the poses of that moment.
#include <glm/glm.hpp>

#include "engine/physics3d/body_3d.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace dangle {

class Physics3DWorld;

class Hinge3D : public Component {
    DANGLE_COMPONENT(Hinge3D)
public:
    static void Reflect(FieldBuilder<Hinge3D>& b) {
        b.Field("connectedBody", &Hinge3D::connectedBody)
            .Field("anchor", &Hinge3D::anchor)
            .Field("axis", &Hinge3D::axis)
            .Field("autoConfigureConnectedAnchor", &Hinge3D::autoConfigureConnectedAnchor)
            .Field("connectedAnchor", &Hinge3D::connectedAnchor)
            .Field("useSpring", &Hinge3D::useSpring)
            .Field("spring", &Hinge3D::spring)
            .Field("damper", &Hinge3D::damper)
            .Field("targetPosition", &Hinge3D::targetPosition)
            .Field("enableCollision", &Hinge3D::enableCollision);
    }

    Handle<Body3D> connectedBody;        // empty: the hinge holds its body to the world
    glm::vec3 anchor{0.0f};              // in the object's local space, scale included
    glm::vec3 axis{1.0f, 0.0f, 0.0f};    // in the object's local space
    // When on, `connectedAnchor` is computed when the joint is made: the anchor's world position in
    // the connected object's local space (in world space when there is no connected body).
    bool autoConfigureConnectedAnchor = true;
    glm::vec3 connectedAnchor{0.0f};
    bool useSpring = false;
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;         // degrees
    bool enableCollision = false;        // whether the two bodies collide with each other

    // The own body's turn about the axis against the connected body (or the world) in degrees,
    // counter-clockwise when the axis points at the viewer, as of the last physics step.
    float Angle() const { return angle_; }
    // Whether the joint exists in the physics world (it needs a Body3D on its own object).
    bool IsJoined() const { return joined_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics3DWorld;
    Physics3DWorld* world_ = nullptr;
    float angle_ = 0.0f;
    bool joined_ = false;
};

}  // namespace dangle
