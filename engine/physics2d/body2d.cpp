/*
 * Gives a scene object a Box2D body, with angles in degrees outside and radians inside. Settings
 * are kept in fields, and a changed one is reported to the physics world that holds the component.
 * Motion goes straight to body_ while there is one; without it, position and rotation come from
 * the transform, and velocities wait in the pending fields.
 */
#include "engine/physics2d/body2d.h"

#include <box2d/box2d.h>

#include "engine/physics2d/field_change.h"
#include "engine/physics2d/physics2d_world.h"
#include "engine/scene/scene.h"

namespace dangle {

// Pending velocities are not listed, so reflection does not see them.
void Body2D::Reflect(FieldBuilder<Body2D>& b) {
    b.Field("bodyType", &Body2D::bodyType_)
        .Field("mass", &Body2D::mass_)
        .Field("linearDrag", &Body2D::linearDrag_)
        .Field("angularDrag", &Body2D::angularDrag_)
        .Field("gravityScale", &Body2D::gravityScale_)
        .Field("simulated", &Body2D::simulated_)
        .Field("fixedRotation", &Body2D::fixedRotation_);
}

void Body2D::MarkFieldsChanged() {
    // With no world the new value just stays in its field.
    if (world_) world_->NoteFieldsChanged(*this);
}

using physics2d_detail::Assign;

void Body2D::SetBodyType(BodyType2D type) {
    // Reports only when Assign returns true; the other setters follow the same pattern.
    if (Assign(bodyType_, type)) MarkFieldsChanged();
}
void Body2D::SetMass(float kg) {
    if (Assign(mass_, kg)) MarkFieldsChanged();
}
void Body2D::SetLinearDrag(float drag) {
    if (Assign(linearDrag_, drag)) MarkFieldsChanged();
}
void Body2D::SetAngularDrag(float drag) {
    if (Assign(angularDrag_, drag)) MarkFieldsChanged();
}
void Body2D::SetGravityScale(float scale) {
    if (Assign(gravityScale_, scale)) MarkFieldsChanged();
}
void Body2D::SetSimulated(bool simulated) {
    if (Assign(simulated_, simulated)) MarkFieldsChanged();
}
void Body2D::SetFixedRotation(bool fixed) {
    if (Assign(fixedRotation_, fixed)) MarkFieldsChanged();
}

void Body2D::OnEnable() {
    if (Scene* s = GetScene()) s->System<Physics2DWorld>().Register(*this);
}

void Body2D::OnDisable() {
    if (world_) world_->Unregister(*this);
}

glm::vec2 Body2D::Position() const {
    if (body_) return {body_->GetPosition().x, body_->GetPosition().y};
    const glm::vec3 p = GetTransform().Position();
    return {p.x, p.y};
}

float Body2D::Rotation() const {
    if (body_) return glm::degrees(body_->GetAngle());
    // The angle of the turned x axis, within -180 to 180: a transform turned by 270 gives -90,
    // whereas a body's own angle is not wrapped.
    const glm::vec3 x = GetTransform().Rotation() * glm::vec3(1, 0, 0);
    return glm::degrees(std::atan2(x.y, x.x));
}

void Body2D::SetPosition(glm::vec2 position) {
    Transform& t = GetTransform();
    const float z = t.Position().z;
    t.SetPosition({position.x, position.y, z});
    if (body_) {
        body_->SetTransform(b2Vec2(position.x, position.y), body_->GetAngle());
        // SetTransform does not wake a sleeping body.
        body_->SetAwake(true);
        // Taken after the write, so that they describe the transform as this call left it.
        writtenPos_ = t.Position();
        writtenVersion_ = t.Version();
    }
}

glm::vec2 Body2D::Velocity() const {
    if (body_) return {body_->GetLinearVelocity().x, body_->GetLinearVelocity().y};
    return pendingVelocity_;
}

void Body2D::SetVelocity(glm::vec2 velocity) {
    if (body_) body_->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    else pendingVelocity_ = velocity;
}

float Body2D::AngularVelocity() const {
    if (body_) return glm::degrees(body_->GetAngularVelocity());
    return pendingAngularVelocity_;
}

void Body2D::SetAngularVelocity(float degreesPerSecond) {
    // Box2D wants radians (180 becomes about 3.14); the pending value stays in degrees, as
    // AngularVelocity returns it unconverted.
    if (body_) body_->SetAngularVelocity(glm::radians(degreesPerSecond));
    else pendingAngularVelocity_ = degreesPerSecond;
}

// Without a body the force is dropped, not kept for later; the same goes for AddImpulse. The
// `true` wakes a sleeping body.
void Body2D::AddForce(glm::vec2 force) {
    if (body_) body_->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
}

void Body2D::AddImpulse(glm::vec2 impulse) {
    if (body_) body_->ApplyLinearImpulseToCenter(b2Vec2(impulse.x, impulse.y), true);
}

void Body2D::WakeUp() {
    if (body_) body_->SetAwake(true);
}

bool Body2D::IsAwake() const { return body_ && body_->IsAwake(); }

// A body that exists but is disabled does not count.
bool Body2D::InWorld() const { return body_ && body_->IsEnabled(); }

}  // namespace dangle
