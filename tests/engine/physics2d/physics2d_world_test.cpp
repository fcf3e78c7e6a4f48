/*
 * Builds small scenes in memory, runs them frame by frame and checks that transforms, bodies,
 * hinges, colliders, ray queries, triggers and settings stay in agreement with Box2D. A shared
 * fixture resets the global layer names and physics settings, then owns one scene and the loop
 * that drives it. A typical test creates objects, changes fields, steps the loop and compares the
 * result with hand-worked motion at 0.02 seconds a frame. Field changes are mostly checked after a
 * further step, because that is when they reach Box2D, while ray queries must see changes with no
 * step between.
 */
#include "engine/physics2d/physics2d_world.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include "engine/scene/layers.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

// These numbers double as bit positions in ray masks: layer 8 is mask bit 1u << 8, which is 256.
// The names given to them in SetUp are what the settings and mask lookups refer to.
constexpr int ROPE = 8;
constexpr int ROPE_INPUT_DISABLE = 9;
constexpr int BROKEN = 10;

class Physics2DTest : public ::testing::Test {
protected:
    // Layer names and the global settings outlive a single test, so both are put back to a known
    // state here. The scene and loop members are already constructed when this runs, but the test
    // bodies ask for the world only afterwards.
    void SetUp() override {
        Layers::Reset();
        Layers::Define(ROPE, "Rope");
        Layers::Define(ROPE_INPUT_DISABLE, "Rope Input Disable");
        Layers::Define(BROKEN, "Broken Rope");
        Physics2DSettings::Global() = Physics2DSettings{};
    }

    Physics2DWorld& World() { return scene.System<Physics2DWorld>(); }
    void Steps(int n) {
        // One frame carries 0.02 seconds, so the expected values below take 50 calls as one second
        // of motion.
        for (int i = 0; i < n; ++i) loop.RunFrame(0.02f);
    }
    // A dynamic body with a box collider on its own object.
    SceneObject* Box(const std::string& name, glm::vec2 at, glm::vec2 size = {1, 1}, SceneObject* parent = nullptr) {
        SceneObject* o = scene.CreateObject(name, parent);
        o->GetTransform().SetPosition({at, 0});
        // Adding the body makes the box fall under gravity; without it the collider would behave
        // like the ones StaticBox makes. The position is set first, so the body starts where the
        // test wants it.
        o->Add<Body2D>();
        auto* c = o->Add<Collider2D>();
        c->SetSize(size);
        return o;
    }
    // There is no Body2D here, so the collider stays put and can serve as ground or as a trigger
    // zone. It also does not count towards BodyCount.
    SceneObject* StaticBox(const std::string& name, glm::vec2 at, glm::vec2 size, int layer = 0) {
        SceneObject* o = scene.CreateObject(name);
        o->SetLayer(layer);
        o->GetTransform().SetPosition({at, 0});
        o->Add<Collider2D>()->SetSize(size);
        return o;
    }

    Scene scene;
    // Declared after the scene it is built from, so it is destroyed before that scene.
    FrameLoop loop{scene};
};

glm::vec2 XY(const glm::vec3& v) { return {v.x, v.y}; }

TEST_F(Physics2DTest, BodyFallsAndMovesItsObject) {
    SceneObject* o = Box("box", {0, 10});
    Steps(50);  // one second
    const float y = o->GetTransform().Position().y;
    // The exact fall in one second is 4.905. Box2D updates velocity before position, so 50 steps
    // of 0.02 give about 5.003 instead, which is why the tolerance is as wide as 0.15.
    EXPECT_NEAR(y, 10 - 0.5f * 9.81f, 0.15f);
    EXPECT_LT(o->Get<Body2D>()->Velocity().y, -9.0f);
}

TEST_F(Physics2DTest, MovingTheObjectOrAnAncestorMovesTheBody) {
    SceneObject* holder = scene.CreateObject("holder");
    SceneObject* o = Box("box", {0, 0}, {1, 1}, holder);
    // A kinematic body ignores gravity, so each change of position seen below comes from the
    // transforms alone.
    o->Get<Body2D>()->SetBodyType(BodyType2D::Kinematic);
    Steps(1);
    o->GetTransform().SetPosition({3, 4, 0});
    Steps(1);
    EXPECT_NEAR(o->Get<Body2D>()->Position().x, 3, 1e-5);
    EXPECT_NEAR(o->Get<Body2D>()->Position().y, 4, 1e-5);
    // The object was placed at (3, 4) while the holder stood at the origin, so that is its local
    // offset. Moving the holder by 10 must carry the body to x = 13.
    holder->GetTransform().SetPosition({10, 0, 0});
    Steps(1);
    EXPECT_NEAR(o->Get<Body2D>()->Position().x, 13, 1e-5);
    EXPECT_NEAR(XY(o->GetTransform().Position()).x, 13, 1e-5);
    // A turned ancestor turns the body.
    holder->GetTransform().SetEulerAngles({0, 0, 90});
    Steps(1);
    EXPECT_NEAR(o->Get<Body2D>()->Rotation(), 90, 1e-3);
    // A quarter turn maps the local offset (3, 4) to (-4, 3). Added to the holder at (10, 0), this
    // gives (6, 3).
    EXPECT_NEAR(o->Get<Body2D>()->Position().x, 10 - 4, 1e-4);
    EXPECT_NEAR(o->Get<Body2D>()->Position().y, 3, 1e-4);
}

TEST_F(Physics2DTest, BodyAtRestUnderAStillParentIsNotTeleported) {
    // The world's own write-back must not read as a move: velocity survives many steps.
    SceneObject* parent = scene.CreateObject("parent");
    parent->GetTransform().SetPosition({1, 2, 0});
    // The offset and scale make the write-back go through a real conversion: world (0, 0) is local
    // (-0.5, -1) under this parent. A rounding difference mistaken for a move would reset the
    // body, which the velocity check would show.
    parent->GetTransform().SetLocalScale({2, 2, 2});
    SceneObject* o = Box("box", {0, 0}, {1, 1}, parent);
    o->Get<Body2D>()->SetGravityScale(0);
    o->Get<Body2D>()->SetVelocity({1, 0});
    Steps(50);
    EXPECT_NEAR(o->GetTransform().Position().x, 1.0f, 1e-3);
    EXPECT_NEAR(o->Get<Body2D>()->Velocity().x, 1.0f, 1e-5);
}

TEST_F(Physics2DTest, TiltedObjectKeepsItsTiltWhileTheBodyTurns) {
    SceneObject* o = Box("tilted", {0, 0});
    const glm::quat tilt = QuatFromEuler({30, 0, 0});
    o->GetTransform().SetRotation(tilt);
    auto* b = o->Get<Body2D>();
    b->SetGravityScale(0);
    // Drag would slow the spin, and the body would then fall short of the quarter turn expected
    // after one second.
    b->SetAngularDrag(0);
    b->SetAngularVelocity(90);  // a quarter turn a second
    Steps(50);
    const float turned = b->Rotation();
    EXPECT_NEAR(turned, 90, 1.0f);
    // The body knows only its angle about z. That turn is applied on the outside of the original
    // tilt, so the 30 degrees about x must survive in the object's rotation.
    const glm::quat expected = glm::angleAxis(glm::radians(turned), glm::vec3(0, 0, 1)) * tilt;
    const glm::quat got = o->GetTransform().Rotation();
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped before comparing with 1.
    EXPECT_NEAR(std::abs(glm::dot(got, expected)), 1.0f, 1e-5);
}

TEST_F(Physics2DTest, NestedBodiesEachFollowTheirOwnPhysics) {
    SceneObject* parent = Box("parent", {0, 0});
    SceneObject* child = Box("child", {3, 0}, {1, 1}, parent);
    Steps(50);
    EXPECT_NEAR(parent->GetTransform().Position().y, -0.5f * 9.81f, 0.15f);
    // If the parent's fall were added to the child's own, the child would end near -9.8 instead of
    // -4.9. Each body's result has to be written as a world position, whatever its parent did in
    // the same step.
    EXPECT_NEAR(child->GetTransform().Position().y, -0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(child->GetTransform().Position().x, 3.0f, 1e-3);
    EXPECT_NEAR(child->Get<Body2D>()->Velocity().y, -9.81f, 0.2f);
}

TEST_F(Physics2DTest, HingeAnchorsFollowALaterScaleChange) {
    SceneObject* anchor = scene.CreateObject("anchor");
    anchor->Add<Body2D>()->SetBodyType(BodyType2D::Static);
    SceneObject* seg = scene.CreateObject("segment");
    seg->GetTransform().SetPosition({0, -1, 0});
    seg->Add<Body2D>();
    auto* h = seg->Add<Hinge2D>();
    h->SetAutoAnchor(false);
    h->SetConnectedBody(anchor->Get<Body2D>());
    // The local point (0, 1) on a segment at (0, -1) lies on the static body's origin, so the
    // hinge starts out satisfied and nothing should move.
    h->SetAnchor({0, 1});
    Steps(50);
    EXPECT_NEAR(seg->GetTransform().Position().y, -1.0f, 1e-3);
    // At half scale the same local anchor is only 0.5 above the segment's origin. The joint must
    // pick this up after it has been built and draw the segment up to y = -0.5.
    seg->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    Steps(100);
    EXPECT_NEAR(seg->GetTransform().Position().y, -0.5f, 1e-2);
}

struct PinCase {
    const char* name;
    glm::vec2 anchor;
    // Set on the object before the hinge is added, so the anchor is scaled with it: (0, 1) at
    // scale 0.3 is a world point 0.3 above the origin.
    glm::vec3 scale;
};

class HingePinTest : public Physics2DTest, public ::testing::WithParamInterface<PinCase> {};

TEST_P(HingePinTest, HingeWithoutConnectedBodyHoldsItsAnchorStill) {
    const PinCase& pc = GetParam();
    SceneObject* o = Box("pinned", {2, 5});
    o->GetTransform().SetLocalScale(pc.scale);
    auto* h = o->Add<Hinge2D>();
    h->SetAnchor(pc.anchor);
    // Taken before stepping, because the body may swing afterwards. For the side case the pin is
    // (2 + 0.5 * 2, 5), which is (3, 5); the body turns about that point while the point itself
    // stays still.
    const glm::vec3 pin = o->GetTransform().TransformPoint({pc.anchor, 0});
    Steps(100);
    const glm::vec3 now = o->GetTransform().TransformPoint({pc.anchor, 0});
    EXPECT_NEAR(now.x, pin.x, 0.01f);
    EXPECT_NEAR(now.y, pin.y, 0.01f);
    EXPECT_TRUE(h->IsBuilt());
    EXPECT_FLOAT_EQ(h->ConnectedAnchor().x, pin.x);  // auto anchor: the world point
    EXPECT_FLOAT_EQ(h->ConnectedAnchor().y, pin.y);
    // Only a pin through the box's centre leaves gravity no lever arm, so only this case must hang
    // without moving. The side case swings, so its velocity is not checked.
    if (pc.anchor == glm::vec2(0, 0)) {
        EXPECT_NEAR(o->Get<Body2D>()->Velocity().y, 0.0f, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HingePinTest,
                         ::testing::Values(PinCase{"origin", {0, 0}, {1, 1, 1}}, PinCase{"top", {0, 1}, {1, 1, 1}},
                                           PinCase{"scaledTop", {0, 1}, {0.3f, 0.3f, 0.3f}},
                                           PinCase{"side", {0.5f, 0}, {2, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Physics2DTest, AnchorsAreInTheObjectsScaledLocalSpace) {
    // A segment scaled to 0.5 with its point (0, 1) pinned to a static body's origin hangs with its
    // origin 0.5 below that point.
    SceneObject* anchor = scene.CreateObject("anchor");
    anchor->GetTransform().SetPosition({0, 3, 0});
    anchor->Add<Body2D>()->SetBodyType(BodyType2D::Static);
    SceneObject* seg = scene.CreateObject("segment");
    seg->GetTransform().SetPosition({0, 2.5f, 0});
    seg->GetTransform().SetLocalScale({0.5f, 0.5f, 0.5f});
    seg->Add<Body2D>()->SetMass(0.2f);
    auto* h = seg->Add<Hinge2D>();
    h->SetAutoAnchor(false);
    h->SetConnectedBody(anchor->Get<Body2D>());
    // The anchor ends up 1 * 0.5 above the segment's origin, and 3 - 0.5 = 2.5 is where the
    // segment already is. Were the scale ignored, the hinge would pull it down to y = 2.
    h->SetAnchor({0, 1});
    h->SetConnectedAnchor({0, 0});
    Steps(100);
    EXPECT_NEAR(seg->GetTransform().Position().x, 0, 1e-3);
    EXPECT_NEAR(seg->GetTransform().Position().y, 2.5f, 1e-3);
}

TEST_F(Physics2DTest, HingeWhoseConnectedBodyIsGoneHoldsNothing) {
    SceneObject* anchor = scene.CreateObject("anchor");
    anchor->Add<Body2D>()->SetBodyType(BodyType2D::Static);
    SceneObject* o = Box("hanging", {0, -1});
    auto* h = o->Add<Hinge2D>();
    h->SetConnectedBody(anchor->Get<Body2D>());
    Steps(20);
    EXPECT_NEAR(o->GetTransform().Position().y, -1, 0.01f);
    // A hinge that was given a body and lost it must differ from one that never had any. The
    // latter is pinned to the world, as HingePinTest checks, while this one must let go.
    scene.DestroyNow(anchor);
    Steps(50);
    EXPECT_FALSE(h->IsBuilt());
    // Fifty steps of free fall cover about 5 units, so the box should be near -6, clear of the
    // limit at -5.
    EXPECT_LT(o->GetTransform().Position().y, -1 - 4.0f);  // fell freely, not pinned to the world
}

TEST_F(Physics2DTest, HingeToAnInactiveBodyHoldsNothingUntilItComesBack) {
    SceneObject* anchor = scene.CreateObject("anchor");
    anchor->Add<Body2D>()->SetBodyType(BodyType2D::Static);
    SceneObject* o = Box("hanging", {0, -1});
    auto* h = o->Add<Hinge2D>();
    h->SetConnectedBody(anchor->Get<Body2D>());
    Steps(5);
    ASSERT_TRUE(h->IsBuilt());
    anchor->SetActive(false);
    Steps(10);
    EXPECT_FALSE(h->IsBuilt());
    // Ten free steps give about 9.81 * 0.2 = 1.96 units a second, so passing -1 shows that the
    // joint let go rather than stretched.
    EXPECT_LT(o->Get<Body2D>()->Velocity().y, -1.0f);
    anchor->SetActive(true);
    Steps(1);
    EXPECT_TRUE(h->IsBuilt());
}

TEST_F(Physics2DTest, ChangingTheConnectedBodyOrAnchorRebuildsTheJoint) {
    SceneObject* a = scene.CreateObject("a");
    a->Add<Body2D>()->SetBodyType(BodyType2D::Static);
    SceneObject* b = scene.CreateObject("b");
    b->GetTransform().SetPosition({5, 0, 0});
    b->Add<Body2D>()->SetBodyType(BodyType2D::Static);
    SceneObject* o = Box("o", {0, -1});
    auto* h = o->Add<Hinge2D>();
    h->SetAutoAnchor(false);
    h->SetConnectedBody(a->Get<Body2D>());
    Steps(1);
    b2Joint* first = h->NativeJoint();
    ASSERT_NE(first, nullptr);
    // The hinge's own body is side A of the native joint and the connected one is side B. The
    // joint is fetched again after each change, since a rebuild leaves the earlier pointer
    // invalid.
    EXPECT_EQ(first->GetBodyB(), a->Get<Body2D>()->NativeBody());
    h->SetConnectedBody(b->Get<Body2D>());
    Steps(1);
    ASSERT_TRUE(h->IsBuilt());
    EXPECT_EQ(h->NativeJoint()->GetBodyB(), b->Get<Body2D>()->NativeBody());
    h->SetConnectedAnchor({0, -2});
    Steps(1);
    // GetAnchorB returns a world point. The body b is at (5, 0), so the connected anchor (0, -2)
    // lies at (5, -2), and the box is then drawn there from (0, -1).
    EXPECT_NEAR(h->NativeJoint()->GetAnchorB().y, -2, 1e-5);
    Steps(200);
    EXPECT_NEAR(o->GetTransform().Position().x, 5, 0.05f);
    EXPECT_NEAR(o->GetTransform().Position().y, -2, 0.05f);
}

TEST_F(Physics2DTest, SeveralHingesOnOneObjectAndRemovalAtRunTime) {
    SceneObject* left = scene.CreateObject("left");
    left->GetTransform().SetPosition({-1, 0, 0});
    left->Add<Body2D>()->SetBodyType(BodyType2D::Static);
    SceneObject* right = scene.CreateObject("right");
    right->GetTransform().SetPosition({1, 0, 0});
    right->Add<Body2D>()->SetBodyType(BodyType2D::Static);
    SceneObject* o = Box("o", {0, 0});
    auto* h1 = o->Add<Hinge2D>();
    h1->SetConnectedBody(left->Get<Body2D>());
    h1->SetAnchor({-1, 0});
    auto* h2 = o->Add<Hinge2D>();
    h2->SetConnectedBody(right->Get<Body2D>());
    // The two hinges pin the points (-1, 0) and (1, 0), which keeps the box both up and level.
    // Either one alone would leave it free to turn.
    h2->SetAnchor({1, 0});
    Steps(50);
    EXPECT_NEAR(o->GetTransform().Position().y, 0, 0.01f);
    EXPECT_NEAR(o->Get<Body2D>()->Rotation(), 0, 0.5f);
    scene.DestroyNow(h2);
    Steps(50);
    // Swings about the left pin now.
    EXPECT_LT(o->GetTransform().Position().y, -0.3f);
}

TEST_F(Physics2DTest, SimulatedFalseTakesTheBodyOutOfTheWorld) {
    SceneObject* o = Box("o", {0, 0});
    auto* b = o->Get<Body2D>();
    b->SetSimulated(false);
    Steps(25);
    EXPECT_FLOAT_EQ(o->GetTransform().Position().y, 0);
    EXPECT_FALSE(b->InWorld());
    // The mask ~0u admits every layer, so the miss shows that the collider left the world together
    // with its body.
    EXPECT_FALSE(World().GetRayIntersection({0, 0, -10}, {0, 0, 1}, 100, ~0u));
    // The body has to take this position on its return. Coming back with the place it had when it
    // left would put the box at x = 0 again.
    o->GetTransform().SetPosition({4, 0, 0});  // moved while out of the world
    b->SetSimulated(true);
    Steps(25);
    EXPECT_NEAR(o->GetTransform().Position().x, 4, 1e-4);
    EXPECT_LT(o->GetTransform().Position().y, -0.5f);
}

TEST_F(Physics2DTest, DisablingAndReenablingRemovesAndRemakesTheBody) {
    SceneObject* o = Box("o", {0, 0});
    Steps(1);
    EXPECT_EQ(World().BodyCount(), 1u);
    o->Get<Body2D>()->SetEnabled(false);
    // No step runs between the call and this check: disabling removes the body at once. Enabling
    // is checked only after the next step.
    EXPECT_EQ(World().BodyCount(), 0u);
    Steps(10);
    EXPECT_LT(o->GetTransform().Position().y, 0.0f);  // it fell for one step only
    const float y = o->GetTransform().Position().y;
    // One step from rest drops the box by 9.81 * 0.02 * 0.02, about 0.004. A lower value would
    // mean it went on falling while disabled.
    EXPECT_GT(y, -0.01f);
    o->Get<Body2D>()->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(World().BodyCount(), 1u);
    EXPECT_LT(o->GetTransform().Position().y, y);
}

TEST_F(Physics2DTest, FieldChangesReachBox2DAtTheNextStep) {
    SceneObject* o = Box("o", {0, 0});
    auto* b = o->Get<Body2D>();
    b->SetMass(2.5f);
    Steps(1);
    // Read from the native body rather than the component, to prove that the value was passed on.
    EXPECT_NEAR(b->NativeBody()->GetMass(), 2.5f, 1e-5);
    b->SetGravityScale(3);
    b->SetLinearDrag(0);
    b->SetVelocity({0, 0});
    Steps(10);
    // v = g * 3 * t over 10 steps
    EXPECT_NEAR(b->Velocity().y, -9.81f * 3 * 0.2f, 0.05f);
    EXPECT_FLOAT_EQ(b->NativeBody()->GetGravityScale(), 3.0f);
}

TEST_F(Physics2DTest, ColliderSizeFollowsScaleAndAttachesToTheBodyAbove) {
    SceneObject* o = scene.CreateObject("o");
    o->GetTransform().SetLocalScale({2, 2, 2});
    auto* body = o->Add<Body2D>();
    body->SetBodyType(BodyType2D::Static);
    SceneObject* child = scene.CreateObject("child", o);
    child->GetTransform().SetLocalPosition({0, 0.5f, 0});
    auto* c = child->Add<Collider2D>();
    c->SetSize({1, 1});
    Steps(1);
    EXPECT_EQ(c->AttachedBody(), body);
    // The child's centre is at world (0, 1) and its unit box doubles, covering x from -1 to 1 and
    // y from 0 to 2. The three points test the top corner, the right side and the bottom.
    EXPECT_TRUE(c->OverlapPoint({0.9f, 1.9f}));
    EXPECT_FALSE(c->OverlapPoint({1.1f, 1.0f}));
    EXPECT_FALSE(c->OverlapPoint({0, -0.1f}));
    // Scaling later reshapes it.
    o->GetTransform().SetLocalScale({1, 1, 1});
    Steps(1);
    EXPECT_FALSE(c->OverlapPoint({0.9f, 1.9f}));
    // At scale 1 the centre drops to (0, 0.5) and the box covers x from -0.5 to 0.5 and y from 0
    // to 1, so the old corner point is now outside.
    EXPECT_TRUE(c->OverlapPoint({0.4f, 0.9f}));
}

TEST_F(Physics2DTest, CircleAndCapsuleShapes) {
    SceneObject* o = scene.CreateObject("o");
    auto* circle = o->Add<Collider2D>();
    circle->SetShape(ColliderShape2D::Circle);
    circle->SetRadius(1);
    circle->SetOffset({5, 0});
    auto* capsule = o->Add<Collider2D>();
    capsule->SetShape(ColliderShape2D::Capsule);
    capsule->SetSize({1, 3});
    Steps(1);
    EXPECT_TRUE(circle->OverlapPoint({5.9f, 0}));
    // This point is about 1.13 from the centre (5, 0), outside radius 1, though a square of the
    // same width would contain it.
    EXPECT_FALSE(circle->OverlapPoint({5.8f, 0.8f}));
    EXPECT_TRUE(capsule->OverlapPoint({0, 1.45f}));
    // The capsule has radius 0.5 and its upper cap is centred at (0, 1). This point is about 0.64
    // from there, while the one at (0, 1.45) is only 0.45 away.
    EXPECT_FALSE(capsule->OverlapPoint({0.45f, 1.45f}));  // the rounded end
    EXPECT_TRUE(capsule->OverlapPoint({0.45f, 0}));
}

TEST_F(Physics2DTest, LayerMatrixDecidesWhatCollides) {
    World().Settings().SetCollision(ROPE, 0, false);
    StaticBox("ground", {0, 0}, {10, 1});
    SceneObject* solid = Box("solid", {-2, 2});
    SceneObject* ghost = Box("ghost", {2, 2});
    ghost->SetLayer(ROPE);
    Steps(100);
    // The ground's top is at 0.5 and the box is one unit high, so it rests with its centre at 1.
    EXPECT_NEAR(solid->GetTransform().Position().y, 1.0f, 0.05f);
    EXPECT_LT(ghost->GetTransform().Position().y, -5.0f);
}

TEST_F(Physics2DTest, LayerChangeAtRunTimeRefilters) {
    StaticBox("ground", {0, 0}, {10, 1});
    SceneObject* box = Box("box", {0, 2});
    Steps(60);
    // Resting contact must exist before the layer changes. The point of the test is that a contact
    // already made is filtered again, not just new ones.
    ASSERT_NEAR(box->GetTransform().Position().y, 1.0f, 0.05f);
    World().Settings().SetCollision(BROKEN, 0, false);
    box->SetLayer(BROKEN);
    Steps(30);
    EXPECT_LT(box->GetTransform().Position().y, 0.0f);
}

// ---- ray query ----------------------------------------------------------------------------------------

class RayQueryTest : public Physics2DTest {
protected:
    // Makes a collider without a body and keeps its z, which the ray queries use to tell near from
    // far even though Box2D itself has no depth.
    Collider2D* At(const std::string& name, glm::vec3 at, int layer, bool trigger = false) {
        SceneObject* o = scene.CreateObject(name);
        o->SetLayer(layer);
        o->GetTransform().SetPosition(at);
        auto* c = o->Add<Collider2D>();
        c->SetIsTrigger(trigger);
        return c;
    }
};

TEST_F(RayQueryTest, NearestColliderOnTheMaskAndNeverOneOnRopeInputDisable) {
    Collider2D* hidden = At("hidden", {0, 0, -1}, ROPE_INPUT_DISABLE);
    Collider2D* farRope = At("far", {0, 0, 2}, ROPE);
    Collider2D* nearRope = At("near", {0.2f, 0, 0}, ROPE);
    const uint32_t ropeMask = Layers::Mask({"Rope"});
    const glm::vec3 camera(0, 0, -10);

    RayHit2D hit = World().GetRayIntersection(camera, {0, 0, 1}, 500, ropeMask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider, nearRope);
    EXPECT_NEAR(hit.distance, 10, 1e-4);

    // Both layers on the mask: the nearer hidden collider wins.
    EXPECT_EQ(World().GetRayIntersection(camera, {0, 0, 1}, 500, ropeMask | (1u << ROPE_INPUT_DISABLE)).collider,
              hidden);
    // The farther rope collider is met only once the nearer one is gone.
    nearRope->SetEnabled(false);
    // No step runs after the collider is disabled, so the query itself has to leave it out.
    EXPECT_EQ(World().GetRayIntersection(camera, {0, 0, 1}, 500, ropeMask).collider, farRope);
    // Out of reach.
    EXPECT_FALSE(World().GetRayIntersection(camera, {0, 0, 1}, 11.0f, ropeMask));
    // A slanted ray meets the plane elsewhere.
    EXPECT_FALSE(World().GetRayIntersection(camera, {0.3f, 0, 1}, 500, ropeMask));
    // Nothing behind the camera.
    EXPECT_FALSE(World().GetRayIntersection({0, 0, 10}, {0, 0, 1}, 500, ropeMask));
}

TEST_F(RayQueryTest, SeesObjectsMadeOrMovedSinceTheLastStep) {
    Collider2D* c = At("c", {3, 3, 0}, ROPE);
    const uint32_t mask = 1u << ROPE;
    EXPECT_EQ(World().GetRayIntersection({3, 3, -5}, {0, 0, 1}, 100, mask).collider, c);
    c->Object().GetTransform().SetPosition({-3, 3, 0});
    // The loop never runs in this test, so the query must take in the new transform before it
    // casts; otherwise the old place would still report a hit.
    EXPECT_FALSE(World().GetRayIntersection({3, 3, -5}, {0, 0, 1}, 100, mask));
    EXPECT_EQ(World().GetRayIntersection({-3, 3, -5}, {0, 0, 1}, 100, mask).collider, c);
    c->Object().SetActive(false);
    EXPECT_FALSE(World().GetRayIntersection({-3, 3, -5}, {0, 0, 1}, 100, mask));
}

TEST_F(RayQueryTest, TriggersAreHitUnlessAskedOtherwiseAndFlatRaysCastInThePlane) {
    Collider2D* t = At("t", {0, 0, 0}, ROPE, true);
    const uint32_t mask = 1u << ROPE;
    EXPECT_EQ(World().GetRayIntersection({0, 0, -5}, {0, 0, 1}, 100, mask).collider, t);
    // The last argument set to false leaves triggers out, and nothing else lies on this ray.
    EXPECT_FALSE(World().GetRayIntersection({0, 0, -5}, {0, 0, 1}, 100, mask, false));
    Collider2D* wall = At("wall", {5, 0, 0}, ROPE);
    RayHit2D hit = World().GetRayIntersection({2, 0, 0}, {1, 0, 0}, 100, mask);
    EXPECT_EQ(hit.collider, wall);
    // This ray has no z part, so it is cast within the plane and stops at the wall's left edge: 5
    // - 0.5 - 2 = 2.5.
    EXPECT_NEAR(hit.distance, 2.5f, 0.02f);
}

// 2^53 is a whole number in float whose neighbours lie 2^30 away: a flat ray of reach 500 from there
// ends where it starts. It meets nothing instead of reaching Box2D as a ray of no length.
TEST_F(RayQueryTest, AFlatRayWhoseEndRoundsToItsStartMeetsNothing) {
    At("wall", {5, 0, 0}, ROPE);
    const float far = 9007199254740992.0f;
    // Holds the premise in place: if the sum were kept at a higher precision, the ray would have a
    // length and the checks below would test something else.
    ASSERT_EQ(far + 500.0f, far);
    EXPECT_FALSE(World().GetRayIntersection({far, 0, 0}, {1, 0, 0}, 500, 1u << ROPE));
    // Below a power of two the neighbouring floats lie half as far apart, here 2^29, and 500 is
    // still lost in rounding.
    EXPECT_FALSE(World().GetRayIntersection({0, far, 0}, {0, -1, 0}, 500, 1u << ROPE));
}

// ---- triggers ------------------------------------------------------------------------------------------

struct TriggerProbe : Component, TriggerListener2D {
    DANGLE_COMPONENT(TriggerProbe)
public:
    std::vector<std::string> entered;
    bool worldLocked = false;
    // Left null, the lock check is skipped; the capsule's probe is used that way.
    b2World* world = nullptr;
    void OnTriggerEnter2D(Collider2D& other) override {
        entered.push_back(other.Name());
        // Box2D locks its world while stepping and allows no bodies to be created or destroyed
        // then. Seeing it locked here would mean that listeners are called from inside the step.
        if (world && world->IsLocked()) worldLocked = true;
    }
};

TEST_F(Physics2DTest, TriggerEnterFiresOncePerEnteringColliderAfterTheStep) {
    SceneObject* zone = StaticBox("zone", {0, -3}, {20, 2});
    zone->Get<Collider2D>()->SetIsTrigger(true);
    auto* probe = zone->Add<TriggerProbe>();
    probe->world = &World().NativeWorld();

    SceneObject* capsule = scene.CreateObject("capsule");  // three fixtures, one collider
    capsule->GetTransform().SetPosition({-3, 0, 0});
    capsule->Add<Body2D>();
    capsule->Add<Collider2D>()->SetShape(ColliderShape2D::Capsule);
    capsule->Get<Collider2D>()->SetSize({1, 2});
    auto* capsuleProbe = capsule->Add<TriggerProbe>();

    SceneObject* twin = Box("twin", {3, 0});  // two colliders on one body
    SceneObject* second = scene.CreateObject("twinChild", twin);
    // It has no body of its own, so it joins the twin's, yet it must be reported as a separate
    // entry.
    second->Add<Collider2D>();

    std::vector<std::pair<std::string, std::string>> heard;
    World().AddTriggerEnterListener(
        [&](Collider2D& t, Collider2D& o) { heard.emplace_back(t.Name(), o.Name()); });

    Steps(150);  // everything falls through the zone and beyond
    std::vector<std::string> entered = probe->entered;
    // The order of entries within a step is not part of the contract being tested, so the names
    // are sorted before comparing.
    std::sort(entered.begin(), entered.end());
    EXPECT_EQ(entered, (std::vector<std::string>{"capsule", "twin", "twinChild"}));
    EXPECT_FALSE(probe->worldLocked);
    // Both sides of a pair are told: the capsule is no trigger, but its listener hears of the
    // zone.
    EXPECT_EQ(capsuleProbe->entered, std::vector<std::string>{"zone"});
    // One call for each entering collider, not one for each fixture or for each side. The trigger
    // comes first in the pair, as the loop below checks.
    EXPECT_EQ(heard.size(), 3u);
    for (auto& [t, o] : heard) EXPECT_EQ(t, "zone");
}

// Destroys whatever enters, from within the callback. This relies on events being delivered after
// the step, when the Box2D world is no longer locked.
struct Destroyer : Component, TriggerListener2D {
    DANGLE_COMPONENT(Destroyer)
public:
    int count = 0;
    void OnTriggerEnter2D(Collider2D& other) override {
        ++count;
        other.GetScene()->DestroyNow(&other.Object());
    }
};

TEST_F(Physics2DTest, TriggerListenerMayDestroyTheEnteringObject) {
    SceneObject* zone = StaticBox("zone", {0, -2}, {20, 1});
    zone->Get<Collider2D>()->SetIsTrigger(true);
    auto* d = zone->Add<Destroyer>();
    Box("a", {-1, 0});
    Box("b", {1, 0});
    Steps(100);
    // Both boxes start at the same height and so enter in the same step. The second event must
    // still arrive after the first has destroyed its object.
    EXPECT_EQ(d->count, 2);
    EXPECT_EQ(World().BodyCount(), 0u);
}

// ---- settings --------------------------------------------------------------------------------------------

TEST_F(Physics2DTest, SettingsReadTheSectionAndNameProblems) {
    Physics2DSettings s;
    std::vector<std::pair<std::string, std::string>> problems;
    const auto j = nlohmann::json::parse(R"({
        "gravity": [0, -20], "velocityIterations": 12, "positionIterations": 6, "fixedStep": 0.01,
        "ignoreCollisions": [["Rope", "*"], ["Broken Rope", "Default"]]})");
    EXPECT_TRUE(s.Read(j, problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s.gravity, glm::vec2(0, -20));
    EXPECT_EQ(s.velocityIterations, 12);
    EXPECT_EQ(s.positionIterations, 6);
    EXPECT_FLOAT_EQ(s.fixedStep, 0.01f);
    for (int l = 0; l < Layers::COUNT; ++l) {
        // The star pairs the layer with all layers, itself included, and a pair works in both
        // directions whichever name comes first.
        EXPECT_FALSE(s.Collides(ROPE, l));
        EXPECT_FALSE(s.Collides(l, ROPE));
    }
    EXPECT_FALSE(s.Collides(0, BROKEN));
    EXPECT_TRUE(s.Collides(BROKEN, BROKEN));
    EXPECT_TRUE(s.Collides(0, 0));

    Physics2DSettings bad;
    problems.clear();
    const auto k = nlohmann::json::parse(
        R"({"gravity": 3, "fixedStep": 0, "velocityIterations": "x", "ignoreCollisions": [["Rope", "Ropes"], [1]], "extra": 1})");
    EXPECT_FALSE(bad.Read(k, problems));
    std::vector<std::string> lines;
    for (auto& [p, what] : problems) lines.push_back(p + ": " + what);
    // The order is checked too: unknown keys first, then the known ones in the reader's own
    // sequence, not in that of the text. One bad value does not stop the rest from being read.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "/physics2d/extra: unknown key",
                         "/physics2d/gravity: expected vector of 2 numbers, got int",
                         "/physics2d/velocityIterations: expected int, got string",
                         "/physics2d/fixedStep: must be above 0 and at most 0.1",
                         "/physics2d/ignoreCollisions/0/1: unknown layer \"Ropes\"",
                         "/physics2d/ignoreCollisions/1: expected a pair of layer names",
                     }));
    EXPECT_EQ(bad.velocityIterations, 8);  // kept
    // The pair with the unknown name is dropped whole, so the rope layer still collides with the
    // default one.
    EXPECT_TRUE(bad.Collides(ROPE, 0));
}

TEST_F(Physics2DTest, WorldTakesTheFixedStepFromTheSettings) {
    // Set before the new scene's world is requested, since the world hands the step length on to
    // that scene's clock. SetUp restores the global value for the next test.
    Physics2DSettings::Global().fixedStep = 0.01f;
    Scene other;
    other.System<Physics2DWorld>();
    EXPECT_FLOAT_EQ(other.Clock().fixedDeltaTime, 0.01f);
}

}  // namespace
}  // namespace dangle
