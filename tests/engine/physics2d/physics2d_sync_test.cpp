// The world's sync by change: a step after which nothing moved, changed parent or layer, and no
// component came or went walks no parents, and one in which no field was written either compares
// no body, collider or hinge at all; every kind of change makes the next sync look again and
// takes effect as it did when every step looked.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "engine/physics2d/physics2d_world.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/layers.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

// The members are public because the cases in the tables are lambdas outside the class that step
// the loop and create objects in the scene.
class Physics2DSyncTest : public ::testing::Test {
public:
    // The settings are shared by the whole process, so they go back to their defaults before each
    // test and do not depend on what ran earlier.
    void SetUp() override { Physics2DSettings::Global() = Physics2DSettings{}; }
    Physics2DWorld& World() { return scene.System<Physics2DWorld>(); }
    // Each frame lasts 0.02 seconds, so 50 steps are one second. The tests count on a frame
    // running the physics sync once.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) loop.RunFrame(0.02f);
    }
    // A pendulum: a body on a hinge pinned to the world, its collider on a child object.
    SceneObject* Pendulum(glm::vec2 at, SceneObject* parent = nullptr) {
        SceneObject* o = scene.CreateObject("bob", parent);
        o->GetTransform().SetPosition({at, 0});
        o->Add<Body2D>();
        // The anchor is in the body's own space, two units above it. No connected body is set,
        // which is what pins the hinge to the world.
        o->Add<Hinge2D>()->SetAnchor({0.0f, 2.0f});
        SceneObject* shape = scene.CreateObject("shape", o);
        shape->Add<Collider2D>()->SetShape(ColliderShape2D::Circle);
        // A sideways push makes it swing, so the body moves in each step while nothing outside the
        // physics touches it.
        o->Get<Body2D>()->SetVelocity({3.0f, 0.0f});
        return o;
    }

    Scene scene;
    // Built from the scene, so it has to stay declared below it: members are made in the order of
    // their declaration.
    FrameLoop loop{scene};
};

TEST_F(Physics2DSyncTest, QuietStepsWalkNothing) {
    Pendulum({0, 0});
    Pendulum({5, 0});
    // The first steps put the new bodies into the world and have to look at them, so the count is
    // taken after that.
    Steps(2);
    const uint64_t walks = World().WalkCount();
    Steps(20);  // swinging: only the world's own write-back moves the objects
    EXPECT_EQ(World().WalkCount(), walks);
    scene.CreateObject("elsewhere")->GetTransform().SetPosition({1, 1, 0});
    Steps(1);
    EXPECT_EQ(World().WalkCount(), walks + 1) << "a moved object makes the next sync look";
    // One sync uses the change up: the next five steps add no further walk.
    Steps(5);
    EXPECT_EQ(World().WalkCount(), walks + 1);
}

// Only moves of objects that carry a body or collider, or hold one below them, make the next sync
// look: an object beside them (the interface, a trail) moves freely. The watch goes with an object
// moved to another parent, and ends when its components leave the world.
TEST_F(Physics2DSyncTest, OnlyMovesAtOrAboveBodiesAndCollidersMakeTheSyncLook) {
    SceneObject* holder = scene.CreateObject("holder");
    SceneObject* beside = scene.CreateObject("beside");
    SceneObject* other = scene.CreateObject("other");
    SceneObject* bob = Pendulum({0, 0}, holder);
    // Lets the creation of all these objects be dealt with, so that a walk counted below comes
    // from the case itself.
    Steps(3);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool looks;
    };
    // The cases run in order on one scene and build on each other. The body starts under holder,
    // the fourth case moves it under other, and from then on moving other counts and moving holder
    // does not. After the body is switched off, other no longer has anything to watch for.
    const std::vector<Case> cases = {
        {"an object beside them", [&] { beside->GetTransform().SetPosition({4, 4, 0}); }, false},
        {"the body's parent", [&] { holder->GetTransform().SetPosition({1, 0, 0}); }, true},
        {"the collider's object", [&] { bob->Child(0)->GetTransform().SetLocalPosition({0.1f, 0, 0}); }, true},
        {"the body moved under another parent", [&] { bob->SetParent(other); }, true},
        {"its new parent", [&] { other->GetTransform().SetPosition({0, 1, 0}); }, true},
        {"its old parent", [&] { holder->GetTransform().SetPosition({2, 0, 0}); }, false},
        {"the body switched off", [&] { bob->SetActive(false); }, true},
        {"the switched-off body's parent", [&] { other->GetTransform().SetPosition({0, 2, 0}); }, false},
    };
    for (const Case& c : cases) {
        const uint64_t walks = World().WalkCount();
        c.change();
        Steps(1);
        // Asks whether there was any walk, not how many, so a change that needs more than one
        // still passes.
        EXPECT_EQ(World().WalkCount() > walks, c.looks) << c.what;
        // Quiet steps between the cases, so that the effects of one change are not counted for the
        // next.
        Steps(2);
    }
}

// Each change is made after quiet steps and must show in the world at the next step.
struct ChangeCase {
    const char* name;
    // Gets the fixture as well, because one of the changes needs to create an object and run steps
    // of its own.
    std::function<void(Physics2DSyncTest&, SceneObject& bob, SceneObject& holder)> change;
    std::function<void(SceneObject& bob, SceneObject& holder)> expect;
};

class ChangeAfterQuietSteps : public Physics2DSyncTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeAfterQuietSteps, TakesEffect) {
    SceneObject* holder = scene.CreateObject("holder");
    SceneObject* bob = Pendulum({0, 0}, holder);
    // Ten steps without outside changes bring the world to the state in which it no longer looks
    // at anything. A change made while it was still looking would be picked up anyway and prove
    // nothing.
    Steps(10);
    GetParam().change(*this, *bob, *holder);
    Steps(1);
    GetParam().expect(*bob, *holder);
}

// MovedAncestor shifts the holder by 20 and asks for an x above 15, which leaves room for the
// bob's own movement. The collider cases ask the collider about points instead of reading its
// fields, so the answer depends on the shape and place it really has.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeAfterQuietSteps,
    ::testing::Values(
        ChangeCase{"MovedAncestor",
                   [](Physics2DSyncTest&, SceneObject&, SceneObject& holder) { holder.GetTransform().SetPosition({20, 0, 0}); },
                   [](SceneObject& bob, SceneObject&) { EXPECT_GT(bob.Get<Body2D>()->Position().x, 15.0f); }},
        ChangeCase{"FieldOnAQuietStep",
                   [](Physics2DSyncTest&, SceneObject& bob, SceneObject&) { bob.Get<Body2D>()->SetLinearDrag(7.5f); },
                   [](SceneObject& bob, SceneObject&) { EXPECT_FLOAT_EQ(bob.Get<Body2D>()->NativeBody()->GetLinearDamping(), 7.5f); }},
        ChangeCase{"ColliderSizeOnAQuietStep",
                   [](Physics2DSyncTest&, SceneObject& bob, SceneObject&) { bob.Child(0)->Get<Collider2D>()->SetRadius(2.0f); },
                   [](SceneObject& bob, SceneObject&) {
                       const glm::vec2 p = bob.Get<Body2D>()->Position();
                       // The point is 1.5 from the centre: inside the new radius of 2 and outside
                       // the 0.5 the circle starts with.
                       EXPECT_TRUE(bob.Child(0)->Get<Collider2D>()->OverlapPoint(p + glm::vec2(1.5f, 0.0f)));
                   }},
        ChangeCase{"MovedColliderChild",
                   [](Physics2DSyncTest&, SceneObject& bob, SceneObject&) { bob.Child(0)->GetTransform().SetLocalPosition({0, -3, 0}); },
                   [](SceneObject& bob, SceneObject&) {
                       const glm::vec2 p = bob.Get<Body2D>()->Position();
                       const glm::vec3 down = bob.Child(0)->GetTransform().Position();
                       EXPECT_TRUE(bob.Child(0)->Get<Collider2D>()->OverlapPoint(glm::vec2(down.x, down.y)));
                       // The circle now lies 3 below the body and its radius is 0.5, so the body's
                       // own position is no longer in it.
                       EXPECT_FALSE(bob.Child(0)->Get<Collider2D>()->OverlapPoint(p));
                   }},
        ChangeCase{"ColliderMovedToAnotherBody",
                   [](Physics2DSyncTest& t, SceneObject& bob, SceneObject&) {
                       SceneObject* other = t.scene.CreateObject("other");
                       other->GetTransform().SetPosition({-10, 0, 0});
                       other->Add<Body2D>()->SetBodyType(BodyType2D::Kinematic);
                       // The new body enters the world before the collider is moved, so the step
                       // that follows has just the move to notice.
                       t.Steps(3);
                       bob.Child(0)->SetParent(other, false);
                   },
                   [](SceneObject& bob, SceneObject&) {
                       EXPECT_EQ(bob.ChildCount(), 0u);
                       // The bob had one collider, so after the move its Box2D body must be left
                       // without any shape.
                       EXPECT_EQ(bob.Get<Body2D>()->NativeBody()->GetFixtureList(), nullptr);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A swinging bob on a hinge to a kinematic body above it (its connected anchor worked out), its
// circle collider on a child object. Each case writes one field (or changes a body the hinge
// depends on) after quiet steps, and the next step must show it in Box2D.
struct Rig {
    Physics2DSyncTest& t;
    SceneObject* top;
    SceneObject* bob;
    Body2D* body;
    Collider2D* collider;
    Hinge2D* hinge;
    // Read afresh at each call, since a change may replace the fixture and a stored pointer would
    // then be stale. It needs the body to be in the world.
    b2Fixture* Fixture() const { return body->NativeBody()->GetFixtureList(); }
    // The cast is unchecked and the result is used at once, so the cases assert IsBuilt before
    // they call it.
    b2RevoluteJoint* Joint() const { return static_cast<b2RevoluteJoint*>(hinge->NativeJoint()); }
    // Whether the collider holds a point given in its own object's space.
    bool Holds(glm::vec2 local) const {
        // OverlapPoint takes a world position. Going through the object's transform lets the
        // checks use fixed local points although the bob has swung and turned by then.
        const glm::vec3 p = collider->GetTransform().TransformPoint(glm::vec3(local, 0.0f));
        return collider->OverlapPoint({p.x, p.y});
    }
};

struct FieldCase {
    const char* name;
    std::function<void(Rig&)> change;
    std::function<void(Rig&)> expect;
    int steps = 1;  // steps between the change and the check
};

class FieldChangeAfterQuietSteps : public Physics2DSyncTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldChangeAfterQuietSteps, TakesEffectAtTheNextStep) {
    SceneObject* top = scene.CreateObject("top");
    // The top stands at (0, 2) and the bob at the origin with its anchor at (0, 2), so the two
    // meet at the top's centre and the connected anchor comes out as (0, 0).
    top->GetTransform().SetPosition({0, 2, 0});
    top->Add<Body2D>()->SetBodyType(BodyType2D::Kinematic);
    SceneObject* bob = scene.CreateObject("bob");
    auto* body = bob->Add<Body2D>();
    auto* hinge = bob->Add<Hinge2D>();
    hinge->SetConnectedBody(top->Get<Body2D>());
    hinge->SetAnchor({0.0f, 2.0f});
    SceneObject* shape = scene.CreateObject("shape", bob);
    auto* collider = shape->Add<Collider2D>();
    collider->SetShape(ColliderShape2D::Circle);
    body->SetVelocity({3.0f, 0.0f});
    Rig rig{*this, top, bob, body, collider, hinge};
    Steps(10);
    // A case that changes the hinge or its bodies says something only if the joint existed before
    // the change.
    ASSERT_TRUE(hinge->IsBuilt());
    GetParam().change(rig);
    Steps(GetParam().steps);
    GetParam().expect(rig);
}

// Degrees to radians. The hinge's angles are set in degrees and Box2D reports its limits in
// radians: -30 becomes about -0.5236.
constexpr float DEG = 0.017453292f;

// Some cases write one field, run three steps and then write another. The first write only
// prepares the ground; the steps let it settle, so that the last write alone has to cause what is
// checked.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldChangeAfterQuietSteps,
    ::testing::Values(
        FieldCase{"Mass", [](Rig& r) { r.body->SetMass(3.0f); },
                  [](Rig& r) { EXPECT_FLOAT_EQ(r.body->NativeBody()->GetMass(), 3.0f); }},
        FieldCase{"GravityScale", [](Rig& r) { r.body->SetGravityScale(0.25f); },
                  [](Rig& r) { EXPECT_FLOAT_EQ(r.body->NativeBody()->GetGravityScale(), 0.25f); }},
        FieldCase{"AngularDrag", [](Rig& r) { r.body->SetAngularDrag(2.0f); },
                  [](Rig& r) { EXPECT_FLOAT_EQ(r.body->NativeBody()->GetAngularDamping(), 2.0f); }},
        FieldCase{"FixedRotation", [](Rig& r) { r.body->SetFixedRotation(true); },
                  [](Rig& r) { EXPECT_TRUE(r.body->NativeBody()->IsFixedRotation()); }},
        FieldCase{"BodyType", [](Rig& r) { r.body->SetBodyType(BodyType2D::Static); },
                  [](Rig& r) { EXPECT_EQ(r.body->NativeBody()->GetType(), b2_staticBody); }},
        FieldCase{"SimulatedOff", [](Rig& r) { r.body->SetSimulated(false); },
                  [](Rig& r) { EXPECT_FALSE(r.body->InWorld()); }},
        FieldCase{"SimulatedOffAndOnAgain",
                  [](Rig& r) {
                      r.body->SetSimulated(false);
                      // The body is out of the world for these steps, so switching it on again has
                      // to bring it back, not just leave it there.
                      r.t.Steps(3);
                      r.body->SetSimulated(true);
                  },
                  [](Rig& r) { EXPECT_TRUE(r.body->InWorld()); }},
        FieldCase{"ColliderShape", [](Rig& r) { r.collider->SetShape(ColliderShape2D::Box); },
                  [](Rig& r) { EXPECT_EQ(r.Fixture()->GetType(), b2Shape::e_polygon); }},
        FieldCase{"ColliderSize",
                  [](Rig& r) {
                      r.collider->SetShape(ColliderShape2D::Box);
                      r.t.Steps(3);
                      // The width of 3 reaches 1.5 to each side, so the point at 1.4 is inside.
                      r.collider->SetSize({3.0f, 0.5f});
                  },
                  [](Rig& r) { EXPECT_TRUE(r.Holds({1.4f, 0.0f})); }},
        FieldCase{"ColliderOffset", [](Rig& r) { r.collider->SetOffset({1.5f, 0.0f}); },
                  [](Rig& r) {
                      EXPECT_TRUE(r.Holds({1.5f, 0.0f}));
                      // The circle's radius is 0.5 and its centre is now at 1.5, so it begins at
                      // 1.0 and the object's origin is outside.
                      EXPECT_FALSE(r.Holds({0.0f, 0.0f}));
                  }},
        FieldCase{"ColliderCapsuleDirection",
                  [](Rig& r) {
                      r.collider->SetShape(ColliderShape2D::Capsule);
                      r.collider->SetSize({0.5f, 3.0f});
                      r.t.Steps(3);
                      // Upright, the capsule reaches 0.25 to each side. Lying down it reaches 1.5,
                      // so the point at 1.2 is inside only after the turn.
                      r.collider->SetDirection(CapsuleDirection2D::Horizontal);
                  },
                  [](Rig& r) { EXPECT_TRUE(r.Holds({1.2f, 0.0f})) << "upright it is 0.5 wide"; }},
        FieldCase{"ColliderTrigger", [](Rig& r) { r.collider->SetIsTrigger(true); },
                  [](Rig& r) { EXPECT_TRUE(r.Fixture()->IsSensor()); }},
        FieldCase{"ColliderFriction", [](Rig& r) { r.collider->SetFriction(0.9f); },
                  [](Rig& r) { EXPECT_FLOAT_EQ(r.Fixture()->GetFriction(), 0.9f); }},
        FieldCase{"ColliderBounciness", [](Rig& r) { r.collider->SetBounciness(0.7f); },
                  [](Rig& r) { EXPECT_FLOAT_EQ(r.Fixture()->GetRestitution(), 0.7f); }},
        FieldCase{"HingeConnectedBody", [](Rig& r) { r.hinge->SetConnectedBody(nullptr); },
                  [](Rig& r) {
                      ASSERT_TRUE(r.hinge->IsBuilt());
                      // Without a connected body the joint still needs a second body. It has to be
                      // a static one, and no longer the top's.
                      EXPECT_NE(r.Joint()->GetBodyB(), r.top->Get<Body2D>()->NativeBody());
                      EXPECT_EQ(r.Joint()->GetBodyB()->GetType(), b2_staticBody) << "pinned to the world";
                  }},
        FieldCase{"HingeAnchor", [](Rig& r) { r.hinge->SetAnchor({0.0f, 1.0f}); },
                  [](Rig& r) {
                      ASSERT_TRUE(r.hinge->IsBuilt());
                      // Side A of the joint is the hinge's own body and side B the connected one,
                      // so the hinge's own anchor is read from A.
                      EXPECT_NEAR(r.Joint()->GetLocalAnchorA().y, 1.0f, 1e-5);
                  }},
        FieldCase{"HingeConnectedAnchor",
                  [](Rig& r) {
                      // While the automatic anchor is on, the connected anchor is worked out from
                      // where the objects stand, so a value written to the field would not be the
                      // one in use.
                      r.hinge->SetAutoAnchor(false);
                      r.t.Steps(3);
                      r.hinge->SetConnectedAnchor({1.0f, 0.0f});
                  },
                  [](Rig& r) {
                      ASSERT_TRUE(r.hinge->IsBuilt());
                      EXPECT_NEAR(r.Joint()->GetLocalAnchorB().x, 1.0f, 1e-5);
                  }},
        FieldCase{"HingeAutoAnchor",
                  [](Rig& r) {
                      r.hinge->SetAutoAnchor(false);
                      r.t.Steps(3);
                      // The top moves 3 to the right in the same frame: the anchors no longer meet.
                      r.top->GetTransform().SetPosition({3.0f, 2.0f, 0.0f});
                      r.hinge->SetAutoAnchor(true);
                  },
                  [](Rig& r) {
                      // The bob's anchor is still near x = 0 while the top is at 3, so seen from
                      // the top it lies near -3. The old value was near 0, far from the bound of
                      // -2.5.
                      EXPECT_LT(r.hinge->ConnectedAnchor().x, -2.5f) << "worked out again where the objects stand";
                  }},
        FieldCase{"HingeEnableCollision", [](Rig& r) { r.hinge->SetEnableCollision(true); },
                  [](Rig& r) {
                      ASSERT_TRUE(r.hinge->IsBuilt());
                      EXPECT_TRUE(r.Joint()->GetCollideConnected());
                  }},
        FieldCase{"HingeUseLimits", [](Rig& r) { r.hinge->SetUseLimits(true); },
                  [](Rig& r) {
                      ASSERT_TRUE(r.hinge->IsBuilt());
                      EXPECT_TRUE(r.Joint()->IsLimitEnabled());
                  }},
        FieldCase{"HingeLowerAngle", [](Rig& r) { r.hinge->SetLowerAngle(-30.0f); },
                  [](Rig& r) {
                      ASSERT_TRUE(r.hinge->IsBuilt());
                      EXPECT_NEAR(r.Joint()->GetLowerLimit(), -30.0f * DEG, 1e-5);
                  }},
        FieldCase{"HingeUpperAngle", [](Rig& r) { r.hinge->SetUpperAngle(40.0f); },
                  [](Rig& r) {
                      ASSERT_TRUE(r.hinge->IsBuilt());
                      EXPECT_NEAR(r.Joint()->GetUpperLimit(), 40.0f * DEG, 1e-5);
                  }},
        FieldCase{"HingeAddedLater",
                  [](Rig& r) {
                      // The hinge is gone at once and the pointer in the rig must not be used
                      // until it is set again below. The steps between let the world run without
                      // any hinge.
                      r.t.scene.DestroyNow(r.hinge);
                      r.t.Steps(3);
                      r.hinge = r.bob->Add<Hinge2D>();  // no field written: pinned where the bob is
                  },
                  [](Rig& r) {
                      ASSERT_TRUE(r.hinge->IsBuilt());
                      EXPECT_EQ(r.Joint()->GetBodyB()->GetType(), b2_staticBody);
                  }},
        // The hinge's own fields untouched: its bodies change.
        FieldCase{"ConnectedBodyDestroyed", [](Rig& r) { r.t.scene.DestroyNow(r.top->Get<Body2D>()); },
                  [](Rig& r) { EXPECT_FALSE(r.hinge->IsBuilt()); }},
        FieldCase{"ConnectedBodyOutOfTheSimulation", [](Rig& r) { r.top->Get<Body2D>()->SetSimulated(false); },
                  [](Rig& r) {
                      // Held, the bob stays within 2 of the top; free, it falls about 5 in a second.
                      const glm::vec3 d = r.bob->GetTransform().Position() - r.top->GetTransform().Position();
                      // The bound lies between the two outcomes: a bob still held would be 2 away
                      // after the 50 steps, which are one second, and a free one has fallen well
                      // past 4.
                      EXPECT_GT(glm::length(d), 4.0f);
                  },
                  50},
        FieldCase{"ConnectedBodyBackInTheWorld",
                  [](Rig& r) {
                      r.top->Get<Body2D>()->SetEnabled(false);
                      r.t.Steps(3);
                      // Checked in the middle of the change: without this, a joint that never went
                      // away would pass the final check as well.
                      EXPECT_FALSE(r.hinge->IsBuilt());
                      r.top->Get<Body2D>()->SetEnabled(true);
                  },
                  [](Rig& r) {
                      ASSERT_TRUE(r.hinge->IsBuilt());
                      // The joint must hang on the Box2D body the top has now, which need not be
                      // the one it had before it was switched off.
                      EXPECT_EQ(r.Joint()->GetBodyB(), r.top->Get<Body2D>()->NativeBody());
                  }},
        FieldCase{"OwnBodyRescaled", [](Rig& r) { r.bob->GetTransform().SetLocalScale({2.0f, 2.0f, 1.0f}); },
                  [](Rig& r) {
                      ASSERT_TRUE(r.hinge->IsBuilt());
                      // The anchor (0, 2) on a body scaled by 2 lies 4 from its centre. Box2D
                      // knows no scale, so the joint has to be given the scaled distance although
                      // no field of the hinge was written.
                      EXPECT_NEAR(r.Joint()->GetLocalAnchorA().y, 4.0f, 1e-4) << "the anchor in the scaled space";
                  }},
        FieldCase{"ConnectedBodyRescaled",
                  [](Rig& r) {
                      // The connected anchor is fixed by hand, so the rescaling is the only thing
                      // that can move it: 1 times 2 gives the 2 that is checked.
                      r.hinge->SetAutoAnchor(false);
                      r.hinge->SetConnectedAnchor({1.0f, 0.0f});
                      r.t.Steps(3);
                      r.top->GetTransform().SetLocalScale({2.0f, 2.0f, 1.0f});
                  },
                  [](Rig& r) {
                      ASSERT_TRUE(r.hinge->IsBuilt());
                      EXPECT_NEAR(r.Joint()->GetLocalAnchorB().x, 2.0f, 1e-4);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// Only what was written is compared: a quiet step looks at no component, a written field at its
// component alone, and a write of the value a field already holds at none.
TEST_F(Physics2DSyncTest, AQuietStepComparesNothingAndAWriteOnlyItsComponent) {
    SceneObject* a = Pendulum({0, 0});
    SceneObject* b = Pendulum({5, 0});
    Steps(3);
    using Counts = Physics2DWorld::SyncCounts;
    // Puts the counts of the last sync in the order bodies, colliders, hinges, which is the order
    // of the lists in the cases. As a vector they are printed whole when a comparison fails.
    auto counts = [&] {
        const Counts c = World().LastSyncCounts();
        return std::vector<size_t>{c.bodies, c.colliders, c.hinges};
    };
    // Taken before the quiet steps and compared after the last case, so it covers everything in
    // between.
    const uint64_t walks = World().WalkCount();
    for (int i = 0; i < 5; ++i) {
        Steps(1);
        EXPECT_EQ(counts(), (std::vector<size_t>{0, 0, 0})) << "quiet step " << i;
    }
    struct Case {
        const char* what;
        std::function<void()> write;
        std::vector<size_t> compared;
    };
    Collider2D* collider = b->Child(0)->Get<Collider2D>();
    // The order matters: "the same value again" is a write without effect only because the case
    // before it left 0.5 there. Two fields written on one body count once, since what is counted
    // is components and not fields.
    const std::vector<Case> cases = {
        {"a body's field", [&] { a->Get<Body2D>()->SetGravityScale(0.5f); }, {1, 0, 0}},
        {"the same value again", [&] { a->Get<Body2D>()->SetGravityScale(0.5f); }, {0, 0, 0}},
        {"two fields of one body", [&] { b->Get<Body2D>()->SetMass(2.0f), b->Get<Body2D>()->SetLinearDrag(0.1f); }, {1, 0, 0}},
        {"a collider's field", [&] { collider->SetFriction(0.2f); }, {0, 1, 0}},
        {"the same size again", [&] { collider->SetSize(collider->Size()); }, {0, 0, 0}},
        {"a hinge's field", [&] { a->Get<Hinge2D>()->SetUseLimits(true); }, {0, 0, 1}},
        {"the same connected body again", [&] { a->Get<Hinge2D>()->SetConnectedBody(a->Get<Hinge2D>()->ConnectedBody()); }, {0, 0, 0}},
        {"one of each", [&] {
             b->Get<Body2D>()->SetAngularDrag(1.0f);
             collider->SetRadius(0.4f);
             b->Get<Hinge2D>()->SetLowerAngle(-5.0f);
         }, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        c.write();
        Steps(1);
        EXPECT_EQ(counts(), c.compared) << c.what;
        // The second step shows that the note of a written field is dropped once it has been
        // compared. Otherwise the component would be compared again in each later step.
        Steps(1);
        EXPECT_EQ(counts(), (std::vector<size_t>{0, 0, 0})) << "the step after: " << c.what;
    }
    EXPECT_EQ(World().WalkCount(), walks) << "writing fields walks no parents";
}

// A value written and set back before the step gives Box2D nothing: a body asleep on its hinge
// stays asleep (a joint made again, or a field given again, would wake it).
TEST_F(Physics2DSyncTest, AValueWrittenAndSetBackBeforeTheStepChangesNothing) {
    SceneObject* bob = Pendulum({0, 0});
    // Takes back the push that Pendulum gives. The bob then hangs straight below its anchor, where
    // gravity alone does not move it.
    bob->Get<Body2D>()->SetVelocity({0.0f, 0.0f});
    // 60 steps are 1.2 seconds, more than the half second of rest after which Box2D puts a body to
    // sleep.
    Steps(60);
    Body2D* body = bob->Get<Body2D>();
    Hinge2D* hinge = bob->Get<Hinge2D>();
    Collider2D* collider = bob->Child(0)->Get<Collider2D>();
    // The cases below look for the body being woken, so it has to be asleep to begin with.
    ASSERT_FALSE(body->IsAwake());
    // Kept to be compared by address: a hinge built again would have another joint, even with the
    // same values.
    b2Joint* joint = hinge->NativeJoint();
    struct Case {
        const char* what;
        std::function<void()> there, back;
    };
    // Each second write has to restore exactly the value in force, such as mass 1, drag 0 or
    // radius 0.5. A different one would be a real change and would wake the body.
    const std::vector<Case> cases = {
        {"mass", [&] { body->SetMass(4.0f); }, [&] { body->SetMass(1.0f); }},
        {"gravity scale", [&] { body->SetGravityScale(3.0f); }, [&] { body->SetGravityScale(1.0f); }},
        {"linear drag", [&] { body->SetLinearDrag(2.0f); }, [&] { body->SetLinearDrag(0.0f); }},
        {"simulated", [&] { body->SetSimulated(false); }, [&] { body->SetSimulated(true); }},
        {"body type", [&] { body->SetBodyType(BodyType2D::Kinematic); }, [&] { body->SetBodyType(BodyType2D::Dynamic); }},
        {"collider radius", [&] { collider->SetRadius(3.0f); }, [&] { collider->SetRadius(0.5f); }},
        {"hinge anchor", [&] { hinge->SetAnchor({0.0f, 3.0f}); }, [&] { hinge->SetAnchor({0.0f, 2.0f}); }},
        {"hinge limits", [&] { hinge->SetUseLimits(true); }, [&] { hinge->SetUseLimits(false); }},
        {"connected body", [&] { hinge->SetConnectedBody(body); }, [&] { hinge->SetConnectedBody(nullptr); }},
    };
    for (const Case& c : cases) {
        c.there();
        // No step runs between the two writes, so the sync sees a field marked as written whose
        // value is the one Box2D already has.
        c.back();
        Steps(1);
        EXPECT_FALSE(body->IsAwake()) << c.what;
        EXPECT_EQ(hinge->NativeJoint(), joint) << c.what;
    }
    // What does change wakes it.
    hinge->SetAnchor({0.0f, 2.5f});
    Steps(1);
    EXPECT_TRUE(body->IsAwake());
}

// Fields written through the reflection codec (as loading and copying write them) reach Box2D
// once the writer says it is done.
TEST_F(Physics2DSyncTest, FieldsWrittenThroughTheCodecTakeEffect) {
    SceneObject* bob = Pendulum({0, 0});
    Steps(5);
    Body2D* body = bob->Get<Body2D>();
    Hinge2D* hinge = bob->Get<Hinge2D>();
    // Writes through the field's address, past the setters. The cast is unchecked, so the value
    // passed must have exactly the field's type: 0.5f and not 0.5 for a float.
    auto write = [](Component& c, const char* field, auto value) {
        const TypeInfo& ti = c.Type();
        const FieldInfo* f = ti.FindField(field);
        ASSERT_NE(f, nullptr) << field;
        *static_cast<decltype(value)*>(ti.FieldAddress(*f, c)) = value;
        // A write to raw memory tells nobody. This call is what marks the component as changed,
        // and without it the next sync would have no reason to compare it.
        ti.FieldsWritten(c);
    };
    write(*body, "gravityScale", 0.5f);
    write(*hinge, "useLimits", true);
    Steps(1);
    EXPECT_FLOAT_EQ(body->NativeBody()->GetGravityScale(), 0.5f);
    EXPECT_FLOAT_EQ(body->GravityScale(), 0.5f);
    ASSERT_TRUE(hinge->IsBuilt());
    EXPECT_TRUE(static_cast<b2RevoluteJoint*>(hinge->NativeJoint())->IsLimitEnabled());
}

// A body whose write-back moves another body below it: the one below (static here, so never
// written back itself) follows its parent, as it did when every step looked.
TEST_F(Physics2DSyncTest, ABodyBelowAFallingBodyFollowsIt) {
    SceneObject* falling = scene.CreateObject("falling");
    falling->GetTransform().SetPosition({0, 10, 0});
    falling->Add<Body2D>();
    falling->Add<Collider2D>();
    SceneObject* below = scene.CreateObject("below", falling);
    below->GetTransform().SetLocalPosition({3, 0, 0});
    // Box2D does not move a static body by itself, so whatever movement it shows has to come from
    // following its parent.
    below->Add<Body2D>()->SetBodyType(BodyType2D::Static);
    below->Add<Collider2D>();
    Steps(60);
    const glm::vec2 top = falling->Get<Body2D>()->Position();
    // At about 5 units in the first second, 1.2 seconds make some 7, from 10 down to about 3.
    // Without this check the ones below would also hold if nothing had moved.
    ASSERT_LT(top.y, 4.0f);
    const b2Vec2 p = below->Get<Body2D>()->NativeBody()->GetPosition();
    EXPECT_NEAR(p.x, top.x + 3.0f, 1e-3);
    // After 1.2 seconds it falls at about 12 units a second, which is some 0.24 in a step of 0.02,
    // so the tolerance allows one step of delay and not two.
    EXPECT_NEAR(p.y, top.y, 0.3f) << "one step behind at most";
}

// Two scenes, two worlds: a change in one makes only that one look again.
TEST(Physics2DSyncScenes, ChangesAreCountedPerScene) {
    Physics2DSettings::Global() = Physics2DSettings{};
    Scene a, b;
    FrameLoop la{a}, lb{b};
    for (Scene* s : {&a, &b}) {
        SceneObject* o = s->CreateObject("box");
        // Kinematic, so gravity does not move it and the boxes stay where they are until the test
        // moves one.
        o->Add<Body2D>()->SetBodyType(BodyType2D::Kinematic);
        o->Add<Collider2D>();
    }
    // The frames of the two scenes alternate, and each scene gets two, so both are settled before
    // the counts are taken.
    la.RunFrame(0.02f);
    lb.RunFrame(0.02f);
    la.RunFrame(0.02f);
    lb.RunFrame(0.02f);
    const uint64_t wa = a.System<Physics2DWorld>().WalkCount(), wb = b.System<Physics2DWorld>().WalkCount();
    a.Roots().front()->GetTransform().SetPosition({1, 0, 0});
    la.RunFrame(0.02f);
    // The second scene is stepped as well: its count must stay the same because it had nothing to
    // look at, not because it did not run.
    lb.RunFrame(0.02f);
    EXPECT_EQ(a.System<Physics2DWorld>().WalkCount(), wa + 1);
    EXPECT_EQ(b.System<Physics2DWorld>().WalkCount(), wb);
    // The walk must also have had its effect: the body stands where its object was moved to.
    EXPECT_NEAR(a.Roots().front()->Get<Body2D>()->Position().x, 1.0f, 1e-5);
}

}  // namespace
}  // namespace dangle
