// The world's sync by change: a step after which nothing moved, changed parent or layer, and no
// component came or went compares fields only; every kind of change makes the next sync look
// again and takes effect as it did when every step looked.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <box2d/box2d.h>

#include "engine/physics2d/physics2d_world.h"
#include "engine/scene/layers.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

class Physics2DSyncTest : public ::testing::Test {
public:
    void SetUp() override { Physics2DSettings::Global() = Physics2DSettings{}; }
    Physics2DWorld& World() { return scene.System<Physics2DWorld>(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) loop.RunFrame(0.02f);
    }
    // A pendulum: a body on a hinge pinned to the world, its collider on a child object.
    SceneObject* Pendulum(glm::vec2 at, SceneObject* parent = nullptr) {
        SceneObject* o = scene.CreateObject("bob", parent);
        o->GetTransform().SetPosition({at, 0});
        o->Add<Body2D>();
        o->Add<Hinge2D>()->SetAnchor({0.0f, 2.0f});
        SceneObject* shape = scene.CreateObject("shape", o);
        shape->Add<Collider2D>()->SetShape(ColliderShape2D::Circle);
        o->Get<Body2D>()->SetVelocity({3.0f, 0.0f});
        return o;
    }

    Scene scene;
    FrameLoop loop{scene};
};

TEST_F(Physics2DSyncTest, QuietStepsWalkNothing) {
    Pendulum({0, 0});
    Pendulum({5, 0});
    Steps(2);
    const uint64_t walks = World().WalkCount();
    Steps(20);  // swinging: only the world's own write-back moves the objects
    EXPECT_EQ(World().WalkCount(), walks);
    scene.CreateObject("elsewhere")->GetTransform().SetPosition({1, 1, 0});
    Steps(1);
    EXPECT_EQ(World().WalkCount(), walks + 1) << "a moved object makes the next sync look";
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
    Steps(3);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool looks;
    };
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
        EXPECT_EQ(World().WalkCount() > walks, c.looks) << c.what;
        Steps(2);
    }
}

// Each change is made after quiet steps and must show in the world at the next step.
struct ChangeCase {
    const char* name;
    std::function<void(Physics2DSyncTest&, SceneObject& bob, SceneObject& holder)> change;
    std::function<void(SceneObject& bob, SceneObject& holder)> expect;
};

class ChangeAfterQuietSteps : public Physics2DSyncTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeAfterQuietSteps, TakesEffect) {
    SceneObject* holder = scene.CreateObject("holder");
    SceneObject* bob = Pendulum({0, 0}, holder);
    Steps(10);
    GetParam().change(*this, *bob, *holder);
    Steps(1);
    GetParam().expect(*bob, *holder);
}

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
                       EXPECT_TRUE(bob.Child(0)->Get<Collider2D>()->OverlapPoint(p + glm::vec2(1.5f, 0.0f)));
                   }},
        ChangeCase{"MovedColliderChild",
                   [](Physics2DSyncTest&, SceneObject& bob, SceneObject&) { bob.Child(0)->GetTransform().SetLocalPosition({0, -3, 0}); },
                   [](SceneObject& bob, SceneObject&) {
                       const glm::vec2 p = bob.Get<Body2D>()->Position();
                       const glm::vec3 down = bob.Child(0)->GetTransform().Position();
                       EXPECT_TRUE(bob.Child(0)->Get<Collider2D>()->OverlapPoint(glm::vec2(down.x, down.y)));
                       EXPECT_FALSE(bob.Child(0)->Get<Collider2D>()->OverlapPoint(p));
                   }},
        ChangeCase{"ColliderMovedToAnotherBody",
                   [](Physics2DSyncTest& t, SceneObject& bob, SceneObject&) {
                       SceneObject* other = t.scene.CreateObject("other");
                       other->GetTransform().SetPosition({-10, 0, 0});
                       other->Add<Body2D>()->SetBodyType(BodyType2D::Kinematic);
                       t.Steps(3);
                       bob.Child(0)->SetParent(other, false);
                   },
                   [](SceneObject& bob, SceneObject&) {
                       EXPECT_EQ(bob.ChildCount(), 0u);
                       EXPECT_EQ(bob.Get<Body2D>()->NativeBody()->GetFixtureList(), nullptr);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A body whose write-back moves another body below it: the one below (static here, so never
// written back itself) follows its parent, as it did when every step looked.
TEST_F(Physics2DSyncTest, ABodyBelowAFallingBodyFollowsIt) {
    SceneObject* falling = scene.CreateObject("falling");
    falling->GetTransform().SetPosition({0, 10, 0});
    falling->Add<Body2D>();
    falling->Add<Collider2D>();
    SceneObject* below = scene.CreateObject("below", falling);
    below->GetTransform().SetLocalPosition({3, 0, 0});
    below->Add<Body2D>()->SetBodyType(BodyType2D::Static);
    below->Add<Collider2D>();
    Steps(60);
    const glm::vec2 top = falling->Get<Body2D>()->Position();
    ASSERT_LT(top.y, 4.0f);
    const b2Vec2 p = below->Get<Body2D>()->NativeBody()->GetPosition();
    EXPECT_NEAR(p.x, top.x + 3.0f, 1e-3);
    EXPECT_NEAR(p.y, top.y, 0.3f) << "one step behind at most";
}

// Two scenes, two worlds: a change in one makes only that one look again.
TEST(Physics2DSyncScenes, ChangesAreCountedPerScene) {
    Physics2DSettings::Global() = Physics2DSettings{};
    Scene a, b;
    FrameLoop la{a}, lb{b};
    for (Scene* s : {&a, &b}) {
        SceneObject* o = s->CreateObject("box");
        o->Add<Body2D>()->SetBodyType(BodyType2D::Kinematic);
        o->Add<Collider2D>();
    }
    la.RunFrame(0.02f);
    lb.RunFrame(0.02f);
    la.RunFrame(0.02f);
    lb.RunFrame(0.02f);
    const uint64_t wa = a.System<Physics2DWorld>().WalkCount(), wb = b.System<Physics2DWorld>().WalkCount();
    a.Roots().front()->GetTransform().SetPosition({1, 0, 0});
    la.RunFrame(0.02f);
    lb.RunFrame(0.02f);
    EXPECT_EQ(a.System<Physics2DWorld>().WalkCount(), wa + 1);
    EXPECT_EQ(b.System<Physics2DWorld>().WalkCount(), wb);
    EXPECT_NEAR(a.Roots().front()->Get<Body2D>()->Position().x, 1.0f, 1e-5);
}

}  // namespace
}  // namespace dangle
