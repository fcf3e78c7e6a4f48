#pragma once
// A hinge joint (a Box2D revolute joint) between the Body2D on this object and `connectedBody`.
// `anchor` is in this object's local space and `connectedAnchor` in the connected body's object's
// local space, scale included. A hinge whose connected body is empty (never set) pins its object
// to a fixed point of the world, `connectedAnchor` then being that world point; a hinge whose
// connected body has been destroyed, or is not in the world, holds nothing.
//
// With `autoAnchor` the connected anchor is worked out when the joint is made, so that the two
// anchors meet where the objects stand; the field then reads the worked-out value. Changing the
// connected body, an anchor or a limit rebuilds the joint at the next physics step. Several hinges
// may sit on one object.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/physics2d/body2d.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

class b2Body;
class b2Joint;

namespace dangle {

class Physics2DWorld;

class Hinge2D : public Component {
    DANGLE_COMPONENT(Hinge2D)
public:
    static void Reflect(FieldBuilder<Hinge2D>& b);

    Handle<Body2D> connectedBody;
    glm::vec2 anchor{0.0f};
    glm::vec2 connectedAnchor{0.0f};
    bool autoAnchor = true;
    bool enableCollision = false;
    bool useLimits = false;
    float lowerAngle = 0.0f;  // degrees
    float upperAngle = 0.0f;

    // The Body2D on this object (nullptr when there is none).
    Body2D* AttachedBody() const;
    // True while the Box2D joint exists.
    bool IsBuilt() const { return joint_ != nullptr; }
    b2Joint* NativeJoint() const { return joint_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics2DWorld;

    struct Key {
        const b2Body* a = nullptr;
        const b2Body* b = nullptr;
        glm::vec2 anchor{0.0f}, connectedAnchor{0.0f};
        bool autoAnchor = false, enableCollision = false, useLimits = false;
        float lowerAngle = 0.0f, upperAngle = 0.0f;
        glm::vec3 scaleA{0.0f}, scaleB{0.0f};
        bool operator==(const Key&) const = default;
    };

    Physics2DWorld* world_ = nullptr;
    int32_t index_ = -1;
    b2Joint* joint_ = nullptr;
    mutable Handle<Body2D> ownBody_;
    Key applied_{};
    Handle<Body2D> appliedHandle_;  // connectedBody as the joint was made (compared bit for bit)
    bool reshape_ = false;  // a body's scale changed
};

}  // namespace dangle
