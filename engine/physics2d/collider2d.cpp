/*
 * Ties a collider component to the physics world of its scene: enabling registers it and disabling
 * withdraws it. No Box2D shape is made here; Physics2DWorld fills fixtures_ at its next sync, and
 * until then a point test finds nothing.
 */
#include "engine/physics2d/collider2d.h"

#include <box2d/box2d.h>

#include "engine/physics2d/physics2d_world.h"
#include "engine/scene/scene.h"

namespace dangle {

void Collider2D::Reflect(FieldBuilder<Collider2D>& b) {
    b.Field("shape", &Collider2D::shape)
        .Field("offset", &Collider2D::offset)
        .Field("size", &Collider2D::size)
        .Field("radius", &Collider2D::radius)
        .Field("direction", &Collider2D::direction)
        .Field("isTrigger", &Collider2D::isTrigger)
        .Field("friction", &Collider2D::friction)
        .Field("bounciness", &Collider2D::bounciness);
}

void Collider2D::OnEnable() {
    if (Scene* s = GetScene()) s->System<Physics2DWorld>().Register(*this);
}

void Collider2D::OnDisable() {
    // world_ is null when no world holds the collider, so there is nothing to withdraw.
    if (world_) world_->Unregister(*this);
}

Body2D* Collider2D::AttachedBody() const { return body_; }

bool Collider2D::OverlapPoint(glm::vec2 point) const {
    for (b2Fixture* f : fixtures_)
        if (f->TestPoint(b2Vec2(point.x, point.y))) return true;
    return false;
}

}  // namespace dangle
