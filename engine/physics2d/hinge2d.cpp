/*
 * Holds a hinge's settings and passes changes to Physics2DWorld, which owns the Box2D joint.
 * Setters store and mark; the joint itself is remade at the next sync, so several edits in a row
 * cost one rebuild. Enabling registers the hinge, and disabling removes it together with its
 * joint.
 */
#include "engine/physics2d/hinge2d.h"

#include <box2d/box2d.h>

#include "engine/physics2d/field_change.h"
#include "engine/physics2d/physics2d_world.h"
#include "engine/scene/scene.h"

namespace dangle {

using physics2d_detail::Assign;
using physics2d_detail::AssignBits;

void Hinge2D::Reflect(FieldBuilder<Hinge2D>& b) {
    b.Field("connectedBody", &Hinge2D::connectedBody_)
        .Field("anchor", &Hinge2D::anchor_)
        .Field("connectedAnchor", &Hinge2D::connectedAnchor_)
        .Field("autoAnchor", &Hinge2D::autoAnchor_)
        .Field("enableCollision", &Hinge2D::enableCollision_)
        .Field("useLimits", &Hinge2D::useLimits_)
        .Field("lowerAngle", &Hinge2D::lowerAngle_)
        .Field("upperAngle", &Hinge2D::upperAngle_);
}

void Hinge2D::MarkFieldsChanged() {
    if (world_) world_->NoteFieldsChanged(*this);
}

// Bits are compared because the two kinds of empty handle act differently in SyncHinge: one never
// set pins the hinge to the ground body, one whose target died leaves it without a joint.
void Hinge2D::SetConnectedBody(Handle<Body2D> body) {
    if (AssignBits(connectedBody_, body)) MarkFieldsChanged();
}
void Hinge2D::Connect(Handle<Body2D> body, glm::vec2 anchor, glm::vec2 connectedAnchor) {
    SetConnectedBody(body);
    // With auto anchor left on, BuildJoint would overwrite the connected anchor given here.
    SetAutoAnchor(false);
    SetAnchor(anchor);
    SetConnectedAnchor(connectedAnchor);
}
void Hinge2D::SetAnchor(glm::vec2 anchor) {
    if (Assign(anchor_, anchor)) MarkFieldsChanged();
}
void Hinge2D::SetConnectedAnchor(glm::vec2 anchor) {
    if (Assign(connectedAnchor_, anchor)) MarkFieldsChanged();
}
void Hinge2D::SetAutoAnchor(bool automatic) {
    if (Assign(autoAnchor_, automatic)) MarkFieldsChanged();
}
void Hinge2D::SetEnableCollision(bool enable) {
    if (Assign(enableCollision_, enable)) MarkFieldsChanged();
}
void Hinge2D::SetUseLimits(bool use) {
    if (Assign(useLimits_, use)) MarkFieldsChanged();
}
// The limits may be set in either order: BuildJoint sorts them, so lower 30 and upper -10 give -10
// to 30.
void Hinge2D::SetLowerAngle(float degrees) {
    if (Assign(lowerAngle_, degrees)) MarkFieldsChanged();
}
void Hinge2D::SetUpperAngle(float degrees) {
    if (Assign(upperAngle_, degrees)) MarkFieldsChanged();
}

void Hinge2D::OnEnable() {
    if (Scene* s = GetScene()) s->System<Physics2DWorld>().Register(*this);
}

void Hinge2D::OnDisable() {
    if (world_) world_->Unregister(*this);
}

Body2D* Hinge2D::AttachedBody() const {
    Body2D* b = ownBody_.Get();
    // The cached handle is looked up again once it yields null; a missing body is therefore
    // searched for on each call.
    if (!b) {
        b = Object().Get<Body2D>();
        ownBody_ = b;
    }
    return b;
}

}  // namespace dangle
