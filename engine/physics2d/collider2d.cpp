/*
 * Edits to a collider's fields and its entry to and exit from the physics world pass through here,
 * while the Box2D work is left to Physics2DWorld. Each setter stores the value at once, but
 * fixtures follow only when the world next syncs. Until then OverlapPoint answers from the old
 * shape.
 */
#include "engine/physics2d/collider2d.h"

#include <box2d/box2d.h>

#include "engine/physics2d/field_change.h"
#include "engine/physics2d/physics2d_world.h"
#include "engine/scene/scene.h"

namespace dangle {

using physics2d_detail::Assign;

void Collider2D::Reflect(FieldBuilder<Collider2D>& b) {
    b.Field("shape", &Collider2D::shape_)
        .Field("offset", &Collider2D::offset_)
        .Field("size", &Collider2D::size_)
        .Field("radius", &Collider2D::radius_)
        .Field("direction", &Collider2D::direction_)
        .Field("isTrigger", &Collider2D::isTrigger_)
        .Field("friction", &Collider2D::friction_)
        .Field("bounciness", &Collider2D::bounciness_);
}

// Before registration there is no list to join, and none is needed: a collider without fixtures
// gets them built from its current fields at the next sync.
void Collider2D::MarkFieldsChanged() {
    if (world_) world_->NoteFieldsChanged(*this);
}

void Collider2D::SetShape(ColliderShape2D shape) {
    if (Assign(shape_, shape)) MarkFieldsChanged();
}
void Collider2D::SetOffset(glm::vec2 offset) {
    if (Assign(offset_, offset)) MarkFieldsChanged();
}
void Collider2D::SetSize(glm::vec2 size) {
    if (Assign(size_, size)) MarkFieldsChanged();
}
void Collider2D::SetRadius(float radius) {
    if (Assign(radius_, radius)) MarkFieldsChanged();
}
void Collider2D::SetDirection(CapsuleDirection2D direction) {
    if (Assign(direction_, direction)) MarkFieldsChanged();
}
void Collider2D::SetIsTrigger(bool trigger) {
    if (Assign(isTrigger_, trigger)) MarkFieldsChanged();
}
void Collider2D::SetFriction(float friction) {
    if (Assign(friction_, friction)) MarkFieldsChanged();
}
void Collider2D::SetBounciness(float bounciness) {
    if (Assign(bounciness_, bounciness)) MarkFieldsChanged();
}

void Collider2D::OnEnable() {
    if (Scene* s = GetScene()) s->System<Physics2DWorld>().Register(*this);
}

// Uses the world that registered the collider; world_ is null if there was none or it is already
// gone.
void Collider2D::OnDisable() {
    if (world_) world_->Unregister(*this);
}

Body2D* Collider2D::AttachedBody() const { return body_; }

bool Collider2D::OverlapPoint(glm::vec2 point) const {
    // A capsule can have three fixtures, two circles and a box, so a hit in one is enough.
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint(b2Vec2(point.x, point.y))) return true;
    return false;
}

}  // namespace dangle
