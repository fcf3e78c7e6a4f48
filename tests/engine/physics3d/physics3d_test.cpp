/*
 * Steps a scene through a headless frame loop and compares where bodies end up with values worked
 * out by hand. A test creates primitives, sets fields on their components, advances a number of
 * frames, then reads transforms, velocities and hinge state back. Bodies, joints and static
 * colliders are counted through the world object, which lives in the same scene. Settings made
 * before the first step are in place when the body or hinge is first simulated, so several tests
 * depend on what is set before which step. Parameterised suites reuse the same fixture with a
 * table of cases.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics3d/body_3d.h"
#include "engine/physics3d/collider_3d.h"
#include "engine/physics3d/constant_force_3d.h"
#include "engine/physics3d/hinge_3d.h"
#include "engine/physics3d/physics3d_world.h"
#include "engine/physics3d/primitives.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"

using namespace dangle;

namespace {

// Step counts below convert with this value: 50 steps are one simulated second. Changing it shifts
// the fixed tolerances and thresholds too.
constexpr float DT = 0.02f;  // one physics step per frame

// Member order matters: the driver and the world reference are both built from the scene, so it
// must be constructed first and destroyed last. GoogleTest builds a new fixture for each test,
// which is why the body and joint counts start from zero.
class Physics3DTest : public ::testing::Test {
protected:
    Scene scene;
    HeadlessDriver driver{scene, DT};
    Physics3DWorld& world = scene.System<Physics3DWorld>();

    // The position is set before the body is added, so the body starts out at that place. The
    // collider comes with the primitive.
    Body3D* MakeBody(const char* name, glm::vec3 pos, PrimitiveType shape = PrimitiveType::Box) {
        SceneObject* o = CreatePrimitive(scene, shape);
        o->SetName(name);
        o->GetTransform().SetPosition(pos);
        return o->Add<Body3D>();
    }
    void Steps(int n) { driver.Step(n); }
};

// A unit quaternion holds axis * sin(a/2) and cos(a/2), so the dot product gives the signed sine
// of the half angle. For 90 degrees about z, s and w are both 0.7071, atan2 gives 45 degrees and
// doubling gives 90. The axis must have unit length. The result is not wrapped to half a turn, so
// q and -q read 360 degrees apart.
float AngleAbout(const glm::quat& q, const glm::vec3& axis) {
    // Signed angle of a rotation that turns only about `axis`.
    const float s = glm::dot(glm::vec3(q.x, q.y, q.z), axis);
    return glm::degrees(2.0f * std::atan2(s, q.w));
}

TEST_F(Physics3DTest, BodyFallsUnderGravityAndMovesItsObject) {
    Body3D* b = MakeBody("ball", {0, 10, 0}, PrimitiveType::Sphere);
    b->angularDrag = 0;
    Steps(50);  // 1 s
    // The drop is 9.81 * 0.0004 * 1275 = 5.003, so y ends near 4.997. The continuous formula would
    // give 5.095, which the tolerance rejects, so this also pins the order in which velocity and
    // position are updated.
    const float y = b->GetTransform().Position().y;
    // Semi-implicit Euler: y = 10 - g dt^2 n(n+1)/2 after n steps.
    EXPECT_NEAR(y, 10.0f - 9.81f * DT * DT * 50 * 51 / 2, 1e-3f);
    EXPECT_NEAR(b->Velocity().y, -9.81f, 1e-3f);
    EXPECT_EQ(world.BodyCount(), 1u);
}

// The run must be long enough to settle. Each step divides the remaining error by 1 + dt * drag:
// 1.2 over 100 steps for drag 10, 1.04 over 400 steps for drag 2, and 2 over 50 steps for drag 50.
struct DragCase {
    float drag;
    float seconds;
};
class DragTest : public Physics3DTest, public ::testing::WithParamInterface<DragCase> {};

// For drag 10 the settled speed is 9.81 * 1.2 / 10 = 1.177, clearly apart from the 0.981 that g /
// drag would give, so the test fixes the discrete rule and not just the trend.
TEST_P(DragTest, TerminalSpeedFollowsTheDragRule) {
    const DragCase c = GetParam();
    Body3D* b = MakeBody("falling", {0, 0, 0});
    b->drag = c.drag;
    Steps(static_cast<int>(c.seconds / DT));
    // v <- v / (1 + dt drag) + g dt settles at g (1 + dt drag) / drag.
    const float expected = 9.81f * (1 + DT * c.drag) / c.drag;
    EXPECT_NEAR(-b->Velocity().y, expected, expected * 1e-3f);
}
INSTANTIATE_TEST_SUITE_P(Drags, DragTest, ::testing::Values(DragCase{10, 2}, DragCase{2, 8}, DragCase{50, 1}));

TEST_F(Physics3DTest, AddedForceActsForOneStepOnly) {
    Body3D* b = MakeBody("pushed", {0, 0, 0});
    b->useGravity = false;
    b->AddForce({10, 0, 0});
    b->AddForce({10, 0, 0});
    // Forces add up until a step uses them, and that step also clears the sum.
    EXPECT_EQ(b->PendingForce(), glm::vec3(20, 0, 0));
    Steps(1);
    EXPECT_EQ(b->PendingForce(), glm::vec3(0.0f));
    EXPECT_NEAR(b->Velocity().x, 20 * DT, 1e-5f);  // mass 1
    // Had the force stayed on, ten more steps would raise the speed from 0.4 to 4.4.
    Steps(10);
    EXPECT_NEAR(b->Velocity().x, 20 * DT, 1e-5f);
}

struct ForceCase {
    const char* name;
    glm::vec3 rotationDegrees;
    glm::vec3 force, relativeForce;
    glm::vec3 expectedAcceleration;  // mass 2
};
class ConstantForceTest : public Physics3DTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ConstantForceTest, PushesEveryStep) {
    const ForceCase c = GetParam();
    Body3D* b = MakeBody("pushed", {0, 0, 0}, PrimitiveType::Sphere);
    b->useGravity = false;
    b->mass = 2;
    b->angularDrag = 0;
    // Nothing turns this body afterwards, so a relative force keeps one world direction for the
    // whole run.
    b->GetTransform().SetEulerAngles(c.rotationDegrees);
    auto* f = b->Object().Add<ConstantForce3D>();
    f->force = c.force;
    f->relativeForce = c.relativeForce;
    // Fifty steps last one second, so the final velocity equals the acceleration and can be
    // compared with it directly.
    Steps(50);
    const glm::vec3 v = b->Velocity();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.expectedAcceleration[i], 1e-3f) << c.name << " axis " << i;
}
// In the turned case, 90 degrees about y carries local z onto world x, so 4 / mass 2 gives 2 along
// x. In the last case the two forces add: (2 + 2) / 2 = 2 along y.
INSTANTIATE_TEST_SUITE_P(
    Forces, ConstantForceTest,
    ::testing::Values(ForceCase{"world", {0, 0, 0}, {4, 0, 0}, {0, 0, 0}, {2, 0, 0}},
                      ForceCase{"relative, turned about y", {0, 90, 0}, {0, 0, 0}, {0, 0, 4}, {2, 0, 0}},
                      ForceCase{"both", {0, 0, 0}, {0, 2, 0}, {0, 2, 0}, {0, 2, 0}}));

// Only the direction of the spin is checked, because its size depends on the inertia of the
// sphere.
TEST_F(Physics3DTest, ConstantForceTorqueTurnsTheBody) {
    Body3D* b = MakeBody("spun", {0, 0, 0}, PrimitiveType::Sphere);
    b->useGravity = false;
    b->angularDrag = 0;
    b->Object().Add<ConstantForce3D>()->torque = {0, 0.1f, 0};
    Steps(10);
    EXPECT_GT(b->AngularVelocity().y, 0.0f);
    EXPECT_NEAR(b->AngularVelocity().x, 0.0f, 1e-6f);
}

TEST_F(Physics3DTest, FrozenAxesDoNotMove) {
    Body3D* b = MakeBody("frozen", {0, 5, 0});
    b->constraints = Body3D::FREEZE_POSITION_Y;
    // Gravity stays on, so only the constraint holds y. The push lasts one step and gives 50 *
    // 0.02 = 1 unit per second, about 0.4 units over the run, which shows the other axes remain
    // free.
    b->AddForce({50, 0, 0});
    Steps(20);
    EXPECT_FLOAT_EQ(b->GetTransform().Position().y, 5.0f);
    EXPECT_GT(b->GetTransform().Position().x, 0.1f);
}

TEST_F(Physics3DTest, BodyRestsOnStaticColliderAndFallsWhenCodeMovesItAway) {
    // This object gets no body, which makes its collider a static one.
    SceneObject* ground = CreatePrimitive(scene, PrimitiveType::Box);
    ground->GetTransform().SetLocalScale({10, 1, 10});
    ground->GetTransform().SetPosition({0, -0.5f, 0});  // top face at y = 0
    Body3D* b = MakeBody("crate", {0, 1, 0});
    Steps(100);
    EXPECT_EQ(world.StaticColliderCount(), 1u);
    // The unit box rests with its centre half a unit above the ground's top face.
    EXPECT_NEAR(b->GetTransform().Position().y, 0.5f, 0.05f);
    // The crate has been at rest for over a second, so the move must reach the static collider and
    // also get a resting body falling again.
    ground->GetTransform().SetPosition({0, -50, 0});
    Steps(25);
    EXPECT_LT(b->GetTransform().Position().y, 0.0f);
}

TEST_F(Physics3DTest, CodeMovesDynamicAndKinematicBodies) {
    Body3D* dyn = MakeBody("dynamic", {0, 0, 0});
    dyn->useGravity = false;
    Body3D* kin = MakeBody("kinematic", {5, 0, 0});
    kin->isKinematic = true;
    Steps(2);
    // Steps write poses to transforms, and these writes go the other way. Both bodies have already
    // been simulated, so a later change must replace the pose the world holds instead of being
    // overwritten by it.
    dyn->GetTransform().SetPosition({0, 3, 0});
    kin->GetTransform().SetPosition({5, 3, 0});
    Steps(2);
    EXPECT_NEAR(dyn->GetTransform().Position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(kin->GetTransform().Position().y, 3.0f, 1e-6f);
    // A kinematic body feels no force and no gravity.
    kin->AddForce({0, 100, 0});
    Steps(5);
    EXPECT_NEAR(kin->GetTransform().Position().y, 3.0f, 1e-6f);
}

TEST_F(Physics3DTest, MovingAParentMovesTheBodiesUnderIt) {
    SceneObject* parent = scene.CreateObject("parent");
    Body3D* b = MakeBody("child", {1, 0, 0});
    // The parent is still at the origin here, so the child's local and world positions agree, and
    // later parent moves simply add to them.
    b->Object().SetParent(parent);
    b->isKinematic = true;
    Steps(1);
    parent->GetTransform().SetPosition({0, 0, 4});
    Steps(1);
    // A dynamic body pinned by a hinge to the kinematic child follows it.
    Body3D* d = MakeBody("hanger", {1, -1, 4});
    d->Object().Add<Hinge3D>()->connectedBody = b;
    // The hinge must join while the child is at (1, 0, 4), so that the hanger's offset of one unit
    // down is fixed before the parent moves. With the parent at z = 6 that offset leads to (1, -1,
    // 6).
    Steps(1);
    parent->GetTransform().SetPosition({0, 0, 6});
    Steps(100);
    EXPECT_NEAR(glm::distance(d->GetTransform().Position(), glm::vec3(1, -1, 6)), 0.0f, 0.02f);
}

TEST_F(Physics3DTest, TogglingKinematicAtRunTime) {
    Body3D* b = MakeBody("held", {0, 0, 0});
    b->isKinematic = true;
    Steps(10);
    EXPECT_FLOAT_EQ(b->GetTransform().Position().y, 0.0f);
    b->isKinematic = false;
    // Ten steps of free fall cover 9.81 * 0.0004 * 55 = 0.216 units, enough to pass the -0.1
    // limit.
    Steps(10);
    EXPECT_LT(b->GetTransform().Position().y, -0.1f);
}

// A pendulum: a box whose hinge (about z) sits one unit to its left, on a fixed point of the world.
TEST_F(Physics3DTest, HingeToTheWorldKeepsItsPivotAndTurnsOnlyAboutItsAxis) {
    Body3D* b = MakeBody("bob", {1, 0, 0});
    b->GetTransform().SetLocalScale(glm::vec3(0.2f));
    auto* h = b->Object().Add<Hinge3D>();
    // -5 * 0.2 = -1 from a centre at x = 1 puts the pivot at the world origin, so the length of p
    // below is the distance to the pivot.
    h->anchor = {-5, 0, 0};  // local space, scale included: one unit to the left
    h->axis = {0, 0, 1};
    float lowest = 0;
    // Single steps catch a joint that drifts in mid-swing and recovers by the end. Three seconds
    // is ample for a drop from horizontal to pass the bottom.
    for (int i = 0; i < 150; ++i) {
        Steps(1);
        const glm::vec3 p = b->GetTransform().Position();
        lowest = std::min(lowest, p.y);
        ASSERT_NEAR(glm::length(p), 1.0f, 0.01f) << "step " << i;
        ASSERT_NEAR(p.z, 0.0f, 1e-4f);
    }
    EXPECT_TRUE(h->IsJoined());
    EXPECT_LT(lowest, -0.99f);  // it swung through the bottom
    EXPECT_EQ(h->connectedAnchor, glm::vec3(0.0f));  // the pivot in world space
    const glm::quat q = b->GetTransform().Rotation();
    EXPECT_NEAR(std::abs(q.x) + std::abs(q.y), 0.0f, 1e-3f);
    // The hinge measures from the pose in which it joined. The body started unrotated, so both
    // angles share the same zero.
    EXPECT_NEAR(AngleAbout(q, {0, 0, 1}), h->Angle(), 0.5f);
}

struct SpringCase {
    glm::vec3 axis;
    float target;
};
class HingeSpringTest : public Physics3DTest, public ::testing::WithParamInterface<SpringCase> {};

TEST_P(HingeSpringTest, SpringTurnsTheBodyToTheTargetAngle) {
    const SpringCase c = GetParam();
    Body3D* b = MakeBody("dial", {0, 0, 0});
    b->useGravity = false;
    // With the default anchor and no gravity the body turns in place about its centre, leaving the
    // spring as the only drive.
    auto* h = b->Object().Add<Hinge3D>();
    h->axis = c.axis;
    h->useSpring = true;
    h->spring = 2;
    h->damper = 0.5f;
    h->targetPosition = c.target;
    Steps(200);
    EXPECT_NEAR(h->Angle(), c.target, 0.5f);
    EXPECT_NEAR(AngleAbout(b->GetTransform().Rotation(), c.axis), c.target, 0.5f);
}
// The negative target checks the sign of the angle, and the zero target checks that a spring
// already at its goal stays there.
INSTANTIATE_TEST_SUITE_P(Targets, HingeSpringTest,
                         ::testing::Values(SpringCase{{1, 0, 0}, 45}, SpringCase{{1, 0, 0}, -30},
                                           SpringCase{{0, 1, 0}, 60}, SpringCase{{0, 0, 1}, 0}));

TEST_F(Physics3DTest, SpringHoldsTheJointPoseAgainstAPush) {
    Body3D* a = MakeBody("a", {0, 0, 0});
    a->isKinematic = true;
    Body3D* b = MakeBody("b", {0, 0, 1});
    b->useGravity = false;
    auto* h = b->Object().Add<Hinge3D>();
    h->connectedBody = a;
    h->useSpring = true;
    h->spring = 5;
    h->damper = 1;
    Steps(5);
    EXPECT_EQ(h->connectedAnchor, glm::vec3(0, 0, 1));  // b's centre in a's local space
    b->AddTorque({1, 0, 0});
    Steps(1);
    // Without this check the final one would also pass if the push had never turned the hinge.
    EXPECT_GT(std::abs(h->Angle()), 0.0f);
    Steps(300);
    EXPECT_NEAR(h->Angle(), 0.0f, 0.5f);
    EXPECT_NEAR(glm::distance(b->GetTransform().Position(), glm::vec3(0, 0, 1)), 0.0f, 1e-3f);
}

TEST_F(Physics3DTest, AnAuthoredConnectedAnchorPullsTheBodyToIt) {
    Body3D* a = MakeBody("a", {0, 0, 0});
    a->isKinematic = true;
    Body3D* b = MakeBody("b", {0, 0, 0});
    b->useGravity = false;
    b->drag = 5;
    auto* h = b->Object().Add<Hinge3D>();
    h->connectedBody = a;
    // This has to be off before the first step. Left on, joining would replace the anchor with b's
    // centre in a's space, (0, 0, 0), and nothing would pull the body upwards.
    h->autoConfigureConnectedAnchor = false;
    h->connectedAnchor = {0, 2, 0};
    Steps(100);
    EXPECT_EQ(h->connectedAnchor, glm::vec3(0, 2, 0));
    EXPECT_NEAR(glm::distance(b->GetTransform().Position(), glm::vec3(0, 2, 0)), 0.0f, 1e-3f);
}

TEST_F(Physics3DTest, HingeBetweenBodiesKeepsTheirAnchorsTogether) {
    Body3D* top = MakeBody("top", {0, 0, 0});
    top->isKinematic = true;
    Body3D* bob = MakeBody("bob", {0, -1, 0});
    auto* h = bob->Object().Add<Hinge3D>();
    h->connectedBody = top;
    // One unit above a centre at y = -1 is the centre of the top body, so the distance between the
    // bodies must stay 1. The force below would give a free body of mass 1 a speed of 6 units per
    // second.
    h->anchor = {0, 1, 0};
    bob->AddForce({300, 0, 0});
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        ASSERT_NEAR(glm::distance(bob->GetTransform().Position(), glm::vec3(0.0f)), 1.0f, 0.01f) << "step " << i;
    }
    EXPECT_EQ(world.JointCount(), 1u);
}

TEST_F(Physics3DTest, LosingTheConnectedBodyHoldsToTheWorldAndLosingItsOwnBodyIsReported) {
    Body3D* a = MakeBody("a", {0, 0, 0});
    a->isKinematic = true;
    Body3D* b = MakeBody("b", {0, -1, 0});
    auto* h = b->Object().Add<Hinge3D>();
    h->connectedBody = a;
    Steps(2);
    // From here on the pointer a is dangling. The hinge must keep its pivot as a fixed world
    // point; a released body would fall about 5 units in the next 50 steps.
    scene.DestroyNow(&a->Object());
    Steps(50);
    EXPECT_TRUE(h->IsJoined());
    EXPECT_NEAR(b->GetTransform().Position().y, -1.0f, 0.02f);  // held where it was

    // Capture starts only now, so the error count covers just the loss of the hinge's own body.
    LogCapture log;
    // The cast picks the overload that removes a single component, leaving the object and its
    // hinge alive for the checks below.
    scene.DestroyNow(static_cast<Component*>(b));
    Steps(2);
    EXPECT_FALSE(h->IsJoined());
    EXPECT_EQ(world.JointCount(), 0u);
    // Two steps ran without a body, yet the problem is reported once and not once per step.
    EXPECT_EQ(log.ErrorTexts().size(), 1u);
    EXPECT_TRUE(log.Contains("Hinge3D needs an enabled Body3D"));
}

TEST_F(Physics3DTest, DisabledBodyLeavesTheWorld) {
    Body3D* b = MakeBody("b", {0, 0, 0});
    Steps(1);
    EXPECT_EQ(world.BodyCount(), 1u);
    b->SetEnabled(false);
    // Read after the body is disabled, since the earlier step already moved it. Exact equality
    // holds because nothing may write the transform any more.
    const float y = b->GetTransform().Position().y;
    Steps(5);
    EXPECT_EQ(world.BodyCount(), 0u);
    EXPECT_EQ(b->GetTransform().Position().y, y);
    EXPECT_EQ(world.StaticColliderCount(), 1u);  // its collider stays behind, static
}

struct BoundsCase {
    const char* name;
    PrimitiveType type;
    glm::vec3 position, eulerDegrees, scale;
    glm::vec3 min, max;
};
class ColliderBoundsTest : public Physics3DTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ColliderBoundsTest, WorldBoundsFollowTheTransform) {
    const BoundsCase c = GetParam();
    SceneObject* o = CreatePrimitive(scene, c.type);
    o->GetTransform().SetPosition(c.position);
    o->GetTransform().SetEulerAngles(c.eulerDegrees);
    // Scale acts along the object's own axes even though it is set after the rotation. The box
    // with half extents (1, 2, 0.5) turned 90 degrees about z therefore spans (2, 1, 0.5).
    o->GetTransform().SetLocalScale(c.scale);
    // No step has run, so the bounds must come from the current transform and not from simulated
    // state.
    const Bounds b = o->Get<Collider3D>()->WorldBounds();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.min[i], c.min[i], 1e-4f) << c.name << " min " << i;
        EXPECT_NEAR(b.max[i], c.max[i], 1e-4f) << c.name << " max " << i;
    }
}
// The sphere takes its largest scale: 0.5 * 3 = 1.5 around y = 1 gives -0.5 to 2.5. The cylinder,
// 2 high with radius 0.5, scales to 0.5 long and 0.05 in radius, and the turn about x lays it
// along z.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ColliderBoundsTest,
    ::testing::Values(
        BoundsCase{"unit box", PrimitiveType::Box, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0.5f, 1.5f, 2.5f}, {1.5f, 2.5f, 3.5f}},
        BoundsCase{"box turned 90 about z", PrimitiveType::Box, {0, 0, 0}, {0, 0, 90}, {2, 4, 1}, {-2, -1, -0.5f}, {2, 1, 0.5f}},
        BoundsCase{"sphere scaled by its largest axis", PrimitiveType::Sphere, {0, 1, 0}, {0, 0, 0}, {1, 3, 2},
                   {-1.5f, -0.5f, -1.5f}, {1.5f, 2.5f, 1.5f}},
        BoundsCase{"wire cylinder along z", PrimitiveType::Cylinder, {0, 0, 0}, {270, 0, 0}, {0.1f, 0.25f, 0.1f},
                   {-0.05f, -0.05f, -0.25f}, {0.05f, 0.05f, 0.25f}}));

TEST_F(Physics3DTest, PrimitivesCarryTheirCollidersAndTheDressing) {
    int dressed = 0;
    SetPrimitiveDressing([&](SceneObject& o, PrimitiveType t) {
        ++dressed;
        EXPECT_EQ(o.Name(), PrimitiveName(t));
    });
    SceneObject* box = CreatePrimitive(scene, PrimitiveType::Box);
    SceneObject* sphere = CreatePrimitive(scene, PrimitiveType::Sphere);
    SceneObject* cyl = CreatePrimitive(scene, PrimitiveType::Cylinder, box);
    // The hook outlives this test while the lambda refers to a local counter, so it is replaced
    // before the test can end. Doing this ahead of the ASSERT lines matters, because a failing one
    // returns at once.
    SetPrimitiveDressing({});
    EXPECT_EQ(dressed, 3);
    ASSERT_NE(box->Get<BoxCollider3D>(), nullptr);
    ASSERT_NE(sphere->Get<SphereCollider3D>(), nullptr);
    ASSERT_NE(cyl->Get<CylinderCollider3D>(), nullptr);
    EXPECT_EQ(cyl->Parent(), box);
    EXPECT_EQ(box->Get<BoxCollider3D>()->size, glm::vec3(1.0f));
    EXPECT_EQ(sphere->Get<SphereCollider3D>()->radius, 0.5f);
    EXPECT_EQ(cyl->Get<CylinderCollider3D>()->height, 2.0f);
}

TEST_F(Physics3DTest, ScaledCylinderCollidesAtItsScaledSize) {
    SceneObject* ground = CreatePrimitive(scene, PrimitiveType::Box);
    ground->GetTransform().SetLocalScale({10, 1, 10});
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    Body3D* post = MakeBody("post", {0, 3, 0}, PrimitiveType::Cylinder);
    // Half the scaled length puts the resting centre at 0.5. A collider that ignored the scale
    // would rest at 1.
    post->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});  // 1 long, radius 0.25
    post->constraints = Body3D::FREEZE_ROTATION;              // standing up
    Steps(150);
    EXPECT_NEAR(post->GetTransform().Position().y, 0.5f, 0.05f);
}

}  // namespace
