#pragma once
// A hinge joint (a Box2D revolute joint) between the Body2D on this object and its connected body.
// The anchor is in this object's local space and the connected anchor in the connected body's
// object's local space, scale included. A hinge whose connected body is empty (never set) pins its
// object to a fixed point of the world, the connected anchor then being that world point; a hinge
// whose connected body has been destroyed, or is not in the world, holds nothing.
//
// With auto anchor the connected anchor is worked out when the joint is made, so that the two
// anchors meet where the objects stand; the field then reads the worked-out value. Several hinges
// may sit on one object.
//
// The fields are read and written through the accessors below. A setter that changes a value
// marks the hinge and puts it, once, on its world's list of changed hinges; the next step makes
// the joint again when the connected body, an anchor or a limit differs from what it was made
// with; a hinge that enters the world is marked too. A hinge also depends on its bodies' Box2D
// bodies and scales: a step in which any body of the world was made or rescaled compares every
// hinge (a body removed takes its joints with it at once); any other step looks at the marked
// hinges only. FieldsWritten() marks the hinge after a
// write behind the setters' back (the reflection codec).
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

    const Handle<Body2D>& ConnectedBody() const { return connectedBody_; }
    void SetConnectedBody(Handle<Body2D> body);
    glm::vec2 Anchor() const { return anchor_; }
    void SetAnchor(glm::vec2 anchor);
    glm::vec2 ConnectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(glm::vec2 anchor);
    bool AutoAnchor() const { return autoAnchor_; }
    void SetAutoAnchor(bool automatic);
    // Whether the two bodies collide with each other.
    bool EnableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);
    bool UseLimits() const { return useLimits_; }
    void SetUseLimits(bool use);
    // Degrees.
    float LowerAngle() const { return lowerAngle_; }
    void SetLowerAngle(float degrees);
    float UpperAngle() const { return upperAngle_; }
    void SetUpperAngle(float degrees);
    // Ties the hinge to `body` at the two given anchors, with automatic anchoring off.
    void Connect(Handle<Body2D> body, glm::vec2 anchor, glm::vec2 connectedAnchor);
    // Marks the hinge as changed after its fields were written behind the setters' back.
    void FieldsWritten() { MarkFieldsChanged(); }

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

    void MarkFieldsChanged();

    Handle<Body2D> connectedBody_;
    glm::vec2 anchor_{0.0f};
    glm::vec2 connectedAnchor_{0.0f};
    bool autoAnchor_ = true;
    bool enableCollision_ = false;
    bool useLimits_ = false;
    float lowerAngle_ = 0.0f;
    float upperAngle_ = 0.0f;
    bool fieldsChanged_ = false;  // on the world's list of hinges whose fields must be compared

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
