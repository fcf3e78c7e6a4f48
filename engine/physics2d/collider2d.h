#pragma once
// A 2D collider: circle, box or capsule, with an offset, in the local space of its object (scale
// included). It belongs to the nearest enabled Body2D on its object or above it; without one it is
// a static collider at its object's place. The object's layer decides what it collides with (the
// layer matrix of Physics2DSettings) and what the ray query sees. A trigger collides with nothing
// but reports entering colliders, after the step, to every TriggerListener2D component on the
// objects of both colliders.
//
// The fields (shape, offset, size, radius, capsule direction, trigger, friction, bounciness) are
// read and written through the accessors below. A setter that changes a value marks the collider
// and puts it, once, on its world's list of changed colliders; the next step makes its fixtures
// again when its fields differ from those they were made from. A step after which nothing moved,
// changed parent or layer and no component came or went looks at the marked colliders only.
// FieldsWritten() marks the collider after a write behind the setters' back (the reflection codec).
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

class b2Body;
class b2Fixture;

namespace dangle {

class Body2D;
class Physics2DWorld;

enum class ColliderShape2D { Circle, Box, Capsule };
DANGLE_ENUM_INFO(ColliderShape2D, "collider shape", {ColliderShape2D::Circle, "Circle"}, {ColliderShape2D::Box, "Box"},
                 {ColliderShape2D::Capsule, "Capsule"})
enum class CapsuleDirection2D { Vertical, Horizontal };
DANGLE_ENUM_INFO(CapsuleDirection2D, "capsule direction", {CapsuleDirection2D::Vertical, "Vertical"},
                 {CapsuleDirection2D::Horizontal, "Horizontal"})

class Collider2D : public Component {
    DANGLE_COMPONENT(Collider2D)
public:
    static void Reflect(FieldBuilder<Collider2D>& b);

    ColliderShape2D Shape() const { return shape_; }
    void SetShape(ColliderShape2D shape);
    glm::vec2 Offset() const { return offset_; }
    void SetOffset(glm::vec2 offset);
    // Box and capsule.
    glm::vec2 Size() const { return size_; }
    void SetSize(glm::vec2 size);
    // Circle.
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    CapsuleDirection2D Direction() const { return direction_; }
    void SetDirection(CapsuleDirection2D direction);
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    float Friction() const { return friction_; }
    void SetFriction(float friction);
    float Bounciness() const { return bounciness_; }
    void SetBounciness(float bounciness);
    // Marks the collider as changed after its fields were written behind the setters' back.
    void FieldsWritten() { MarkFieldsChanged(); }

    // The body this collider's fixtures are on (nullptr when static or not in the world yet).
    Body2D* AttachedBody() const;
    bool InWorld() const { return !fixtures_.empty(); }
    // Whether a world point lies inside the collider (false while it is not in the world).
    bool OverlapPoint(glm::vec2 point) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics2DWorld;

    void MarkFieldsChanged();

    struct Params {
        ColliderShape2D shape;
        glm::vec2 offset, size;
        float radius;
        CapsuleDirection2D direction;
        bool isTrigger;
        float friction, bounciness;
        bool operator==(const Params&) const = default;
    };
    Params CurrentParams() const {
        return {shape_, offset_, size_, radius_, direction_, isTrigger_, friction_, bounciness_};
    }

    ColliderShape2D shape_ = ColliderShape2D::Box;
    glm::vec2 offset_{0.0f};
    glm::vec2 size_{1.0f, 1.0f};
    float radius_ = 0.5f;
    CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
    bool isTrigger_ = false;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
    bool fieldsChanged_ = false;  // on the world's list of colliders whose fields must be compared

    Physics2DWorld* world_ = nullptr;
    int32_t index_ = -1;
    uint64_t order_ = 0;  // registration order, for stable query results
    Body2D* body_ = nullptr;
    b2Body* staticBody_ = nullptr;  // own static body when no Body2D holds this collider
    std::vector<b2Fixture*> fixtures_;
    // Objects from this one up to the body's (exclusive); kept inline for the usual short chains.
    struct ObjectChain {
        static constexpr size_t INLINE = 4;
        const SceneObject* first[INLINE] = {};
        std::vector<const SceneObject*> rest;
        size_t count = 0;
        void clear() {
            count = 0;
            rest.clear();
        }
        void push_back(const SceneObject* o) {
            if (count < INLINE) first[count] = o;
            else rest.push_back(o);
            ++count;
        }
        size_t size() const { return count; }
        const SceneObject* operator[](size_t i) const { return i < INLINE ? first[i] : rest[i - INLINE]; }
    };
    ObjectChain chain_;
    bool attachDirty_ = true;
    bool reshape_ = false;      // the body's scale changed
    bool unbuildable_ = false;  // the last build gave no shape (non-finite placement)
    Params applied_{};
    uint64_t appliedVersions_ = 0;
    glm::vec3 appliedScale_{0.0f};
    glm::vec3 staticPos_{0.0f};
    glm::quat staticRot_{1.0f, 0.0f, 0.0f, 0.0f};
    int appliedLayer_ = -1;
    float zOffset_ = 0.0f;  // world z of this collider's object relative to its body's
};

// Implemented by components that want to hear about colliders entering a trigger on their object.
class TriggerListener2D {
public:
    virtual ~TriggerListener2D() = default;
    // `other` is the collider that entered (or, on the entering collider's side, the trigger).
    virtual void OnTriggerEnter2D(Collider2D& other) = 0;
};

}  // namespace dangle
