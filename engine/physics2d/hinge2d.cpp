/*
 * Registers a hinge with its scene's physics world while it is enabled and looks up the body it
 * hangs on. The Box2D joint itself is made and removed by Physics2DWorld.
 */
#include "engine/physics2d/hinge2d.h"

#include <box2d/box2d.h>

#include "engine/physics2d/physics2d_world.h"
#include "engine/scene/scene.h"

namespace dangle {

void Hinge2D::Reflect(FieldBuilder<Hinge2D>& b) {
    b.Field("connectedBody", &Hinge2D::connectedBody)
        .Field("anchor", &Hinge2D::anchor)
        .Field("connectedAnchor", &Hinge2D::connectedAnchor)
        .Field("autoAnchor", &Hinge2D::autoAnchor)
        .Field("enableCollision", &Hinge2D::enableCollision)
        .Field("useLimits", &Hinge2D::useLimits)
        .Field("lowerAngle", &Hinge2D::lowerAngle)
        .Field("upperAngle", &Hinge2D::upperAngle);
}

void Hinge2D::OnEnable() {
    if (Scene* s = GetScene()) s->System<Physics2DWorld>().Register(*this);
}

void Hinge2D::OnDisable() {
    if (world_) world_->Unregister(*this);
}

Body2D* Hinge2D::AttachedBody() const {
    Body2D* b = ownBody_.Get();
    // The handle remembers the body found last, so the object is searched only when it yields
    // null.
    if (!b) {
        b = Object().Get<Body2D>();
        ownBody_ = b;
    }
    return b;
}

}  // namespace dangle
