// Particles, trails and debug lines: what they hold frame by frame (no drawing needed).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/debug_lines.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"
#include "engine/services/random.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

// Steps a small scene without drawing, at 60 frames a second, and inspects the particles, trail
// points and debug lines held after each stage. Particle tests build an emitter through the
// fixture, set its fields, call Play, and then advance it by frames through the driver or by an
// exact time with Simulate. Trail tests move an object and step the driver so that points are laid
// and age out. The debug line test counts what remains as durations run out.
constexpr float FRAME = 1.0f / 60.0f;

class Effects : public ::testing::Test {
protected:
    // Play is left to the caller, because the burst is made inside it: spread, speed, size and
    // seed have to be set first. A lifetime range with equal ends gives a fixed lifetime.
    ParticleSystem* MakeBurst(int count, glm::vec2 lifetime) {
        SceneObject* o = scene.CreateObject("Burst");
        auto* ps = o->Add<ParticleSystem>();
        ps->burstCount = count;
        ps->lifetime = lifetime;
        return ps;
    }
    // Must stay declared before the driver, which is constructed from it; members are built in
    // this order and destroyed in reverse.
    Scene scene;
    HeadlessDriver driver{scene, FRAME};
};

TEST_F(Effects, ABurstLivesItsLifetimeAndIsGone) {
    ParticleSystem* ps = MakeBurst(25, {0.5f, 1.0f});
    ps->Play();
    EXPECT_EQ(ps->AliveCount(), 25);
    // Stop ends emission but lets living particles play out, as the next count of 25 shows.
    ps->Stop();
    driver.RunFor(0.45f);
    EXPECT_EQ(ps->AliveCount(), 25) << "none is due before the shortest lifetime";
    // Brings the total to 1.05 s, just past the longest lifetime of 1 s.
    driver.RunFor(0.6f);
    EXPECT_EQ(ps->AliveCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Effects, ColourAndSizeFollowTheLife) {
    ParticleSystem* ps = MakeBurst(1, {1.0f, 1.0f});
    ps->size = {0.4f, 0.4f};
    ps->endSize = 0.5f;
    ps->startColor = Color(1, 0, 0, 1);
    ps->endColor = Color(0, 0, 1, 0);
    ps->Play();
    ps->Simulate(0.5f);
    ASSERT_EQ(ps->AliveCount(), 1);
    const ParticleSystem::Particle& p = ps->Particles()[0];
    EXPECT_NEAR(p.Life(), 0.5f, 1e-6f);
    // endSize is a factor on the starting size. Halfway between 1 and 0.5 it is 0.75, so the size
    // is 0.4 * 0.75 = 0.3.
    EXPECT_NEAR(ps->SizeAt(p), 0.4f * 0.75f, 1e-6f);
    const Color c = ps->ColorAt(p);
    EXPECT_NEAR(c.r, 0.5f, 1e-6f);
    EXPECT_NEAR(c.b, 0.5f, 1e-6f);
    EXPECT_NEAR(c.a, 0.5f, 1e-6f);
}

TEST_F(Effects, FlightFollowsDirectionSpreadGravityAndDrag) {
    ParticleSystem* ps = MakeBurst(40, {10.0f, 10.0f});
    ps->GetTransform().SetPosition({1, 2, 3});
    ps->GetTransform().SetEulerAngles({0, 0, -90});  // the object's up becomes the world's +x
    // With no spread and a fixed speed the particles share one velocity, so the checks below can
    // look at the first alone.
    ps->spread = 0.0f;
    ps->speed = {2.0f, 2.0f};
    ps->Play();
    for (const auto& p : ps->Particles()) {
        EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
        EXPECT_LT(glm::distance(p.velocity, glm::vec3(2, 0, 0)), 1e-4f);
    }
    ps->gravity = {0, -10, 0};
    // Gravity of -10 over 0.1 s adds -1 to y, turning (2, 0, 0) into (2, -1, 0).
    ps->Simulate(0.1f);
    EXPECT_LT(glm::distance(ps->Particles()[0].velocity, glm::vec3(2, -1, 0)), 1e-4f);
    // Cleared so that drag acts alone in the next step.
    ps->gravity = glm::vec3(0.0f);
    ps->drag = 5.0f;
    // Drag takes away 5 * 0.1 = half of the velocity, giving (1, -0.5, 0). The tolerance is tight
    // enough to tell this linear step from an exponential decay, which would keep about 0.61.
    ps->Simulate(0.1f);
    EXPECT_LT(glm::distance(ps->Particles()[0].velocity, glm::vec3(1, -0.5f, 0)), 1e-4f);
}

TEST_F(Effects, SpreadKeepsWithinItsCone) {
    ParticleSystem* ps = MakeBurst(300, {1.0f, 1.0f});
    ps->spread = 30.0f;
    ps->Play();
    // The dot product of two unit vectors is the cosine of the angle between them, so staying
    // within 30 degrees of up means a value of at least about 0.866.
    for (const auto& p : ps->Particles())
        EXPECT_GE(glm::dot(glm::normalize(p.velocity), glm::vec3(0, 1, 0)), std::cos(glm::radians(30.0f)) - 1e-4f);
}

TEST_F(Effects, SteadyEmissionAndItsCap) {
    ParticleSystem* ps = MakeBurst(0, {5.0f, 5.0f});
    ps->emissionRate = 30.0f;
    ps->Play();
    driver.RunFor(1.0f);
    EXPECT_NEAR(ps->AliveCount(), 30, 1);
    ps->maxParticles = 40;
    // With a 5 s lifetime nothing has died yet, so two seconds at 30 a second would hold about 60
    // particles without the cap.
    driver.RunFor(1.0f);
    EXPECT_EQ(ps->AliveCount(), 40);
}

TEST_F(Effects, PlayOnAwakeBurstsWhenEnabled) {
    SceneObject* o = scene.CreateObject("Spark");
    // Inactive during set-up, so that burstCount is already 6 when activation triggers the burst.
    o->SetActive(false);
    auto* ps = o->Add<ParticleSystem>();
    ps->playOnAwake = true;
    ps->burstCount = 6;
    EXPECT_EQ(ps->AliveCount(), 0);
    o->SetActive(true);
    EXPECT_EQ(ps->AliveCount(), 6);
}

TEST_F(Effects, EffectsKeepTheirRandomNumbersToThemselves) {
    Random& game = Service<Random>::Get();
    game.Seed(42);
    // Taken from a separate generator with the same seed. If Play drew from the shared one, its
    // next number would no longer be the first of the sequence.
    const uint32_t expected = Random(42).NextUInt32();
    ParticleSystem* a = MakeBurst(10, {1, 2});
    ParticleSystem* b = MakeBurst(10, {1, 2});
    a->seed = b->seed = 7;
    a->Play();
    b->Play();
    EXPECT_EQ(game.NextUInt32(), expected) << "the game's generator was used";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a->Particles()[static_cast<size_t>(i)].velocity, b->Particles()[static_cast<size_t>(i)].velocity);
    ParticleSystem* c = MakeBurst(10, {1, 2});  // seeded from its own object
    c->Play();
    EXPECT_NE(a->Particles()[0].velocity, c->Particles()[0].velocity);
}

// A seeded burst is the same particles, draw for draw, whatever the code that makes them: the
// cone of a rotated, sized emitter, a start ball, and the ranges of speed, lifetime and size.
TEST_F(Effects, ASeededBurstIsTheSameParticlesDrawForDraw) {
    SceneObject* holder = scene.CreateObject("Holder");
    holder->GetTransform().SetPosition({1.0f, 2.0f, 0.0f});
    holder->GetTransform().SetEulerAngles({0.0f, 0.0f, 30.0f});
    ParticleSystem* ps = MakeBurst(3, {0.3f, 0.6f});
    ps->Object().SetParent(holder, false);
    ps->seed = 7;
    ps->direction = {1.0f, 1.0f, 0.0f};
    ps->spread = 40.0f;
    ps->shapeRadius = 0.5f;
    ps->speed = {1.5f, 3.5f};
    ps->size = {0.08f, 0.16f};
    ps->Play();
    // Hexadecimal literals state the floats exactly. The positions lie within shapeRadius of the
    // holder's (1, 2, 0): the first is about (0.96, 2.42, 0.12), which is 0.44 away.
    struct Expected {
        glm::vec3 position, velocity;
        float lifetime, startSize;
    };
    // As the burst came out before its cone was worked out once per emission.
    const Expected expected[] = {
        {{0x1.ecbc7ap-1f, 0x1.3644bcp+1f, 0x1.fb179cp-4f}, {-0x1.13a124p-2f, 0x1.843ddcp+1f, 0x1.c57912p-1f}, 0x1.c7c34p-2f, 0x1.96c83ep-4f},
        {{0x1.fb7eeep-1f, 0x1.1a24c8p+1f, -0x1.f4adp-4f}, {-0x1.56116ap-4f, 0x1.f05e08p+0f, -0x1.290f2ep+0f}, 0x1.0f3844p-1f, 0x1.44a294p-3f},
        {{0x1.25282ep+0f, 0x1.2edefap+1f, -0x1.6af26ep-4f}, {0x1.7c22c8p-1f, 0x1.df840ep+0f, -0x1.d024a6p-2f}, 0x1.c86a98p-2f, 0x1.185ap-3f},
    };
    // Stops here on a wrong count, since the loop indexes three particles.
    ASSERT_EQ(ps->Particles().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const ParticleSystem::Particle& p = ps->Particles()[i];
        SCOPED_TRACE(i);
        for (int k = 0; k < 3; ++k) {
            // Compared exactly, because one extra or reordered random draw would shift the values
            // after it. Failures print in hexadecimal, to be read against the table.
            EXPECT_EQ(p.position[k], expected[i].position[k]) << std::hexfloat << p.position[k];
            EXPECT_EQ(p.velocity[k], expected[i].velocity[k]) << std::hexfloat << p.velocity[k];
        }
        EXPECT_EQ(p.lifetime, expected[i].lifetime) << std::hexfloat << p.lifetime;
        EXPECT_EQ(p.startSize, expected[i].startSize) << std::hexfloat << p.startSize;
    }
}

class Trails : public Effects {
protected:
    // Points live for 0.5 s and are laid at least 0.1 units apart; the distances and times in the
    // tests below build on these two numbers.
    void SetUp() override {
        mover = scene.CreateObject("Mover");
        trail = mover->Add<TrailRenderer>();
        trail->time = 0.5f;
        trail->minVertexDistance = 0.1f;
    }
    SceneObject* mover = nullptr;
    TrailRenderer* trail = nullptr;
};

TEST_F(Trails, PointsAreLaidAlongTheWayAndAgeOut) {
    for (int i = 0; i < 30; ++i) {  // 0.05 units a frame: a point every other frame
        mover->GetTransform().SetPosition({0.05f * static_cast<float>(i), 0, 0});
        driver.Step();
    }
    const auto& pts = trail->Points();
    ASSERT_GE(pts.size(), 2u);
    for (size_t i = 1; i < pts.size(); ++i) {
        EXPECT_GE(glm::distance(pts[i].position, pts[i - 1].position), 0.1f - 1e-5f);
        EXPECT_GT(pts[i].time, pts[i - 1].time);
    }
    const double now = scene.Clock().time;
    EXPECT_LT(now - pts.front().time, 0.5);
    // The last of the 30 positions is 29 * 0.05 = 1.45.
    EXPECT_LT(1.45f - pts.back().position.x, 0.1f + 1e-5f) << "the newest point lags by less than the spacing";
}

TEST_F(Trails, ATrailLeftStillFadesAndEnds) {
    for (int i = 0; i < 10; ++i) {
        // A step of 0.2 is twice the spacing, so distance does not hold back a point in any frame
        // after the first.
        mover->GetTransform().SetPosition({0.2f * static_cast<float>(i), 0, 0});
        driver.Step();
    }
    trail->autoDestruct = true;
    const auto& pts = trail->Points();
    ASSERT_FALSE(pts.empty());
    const double now = scene.Clock().time;
    // Copied, because pts refers to the trail's own list, which changes as points age out. Asking
    // about now + 0.25, half of the 0.5 s a point lives, needs no stepping.
    const TrailRenderer::Point newest = pts.back();
    EXPECT_NEAR(trail->LifeAt(newest, now + 0.25), 0.5f, 1e-4f);
    EXPECT_NEAR(trail->WidthAt(newest, now + 0.25), 0.5f * trail->startWidth, 1e-4f);
    EXPECT_NEAR(trail->ColorAt(newest, now + 0.25).a, 0.5f, 1e-4f);
    // The run below destroys the object, after which mover, trail and pts dangle. The handle can
    // still be asked and then gives null.
    const Handle<SceneObject> object(mover);
    driver.RunFor(0.55f);  // at rest: nothing new is laid; the last point ages out, the object goes
    EXPECT_EQ(object.Get(), nullptr);
}

TEST_F(Trails, NotEmittingLaysNothing) {
    trail->emitting = false;
    for (int i = 0; i < 10; ++i) {
        mover->GetTransform().SetPosition({0.2f * static_cast<float>(i), 0, 0});
        driver.Step();
    }
    EXPECT_TRUE(trail->Points().empty());
}

TEST(DebugLinesTest, FrameLinesLastOneFrameTimedOnesTheirTime) {
    Scene scene;
    HeadlessDriver driver(scene, FRAME);
    auto& lines = scene.System<DebugLines>();
    lines.AddLine({0, 0, 0}, {1, 0, 0}, Color(1, 0, 0));
    // A line added while disabled is dropped, not stored for later, so enabling starts from an
    // empty list.
    EXPECT_TRUE(lines.Lines().empty()) << "switched off by default";
    lines.enabled = true;
    lines.AddLine({0, 0, 0}, {1, 0, 0}, Color(1, 0, 0));
    lines.Ray({0, 0, 0}, {0, 10, 0}, Color(0, 1, 0), 0.1f);
    lines.Box(Bounds{{0, 0, 0}, {1, 1, 1}}, Color(0, 0, 1), 1.0f);
    // One frame line, one ray, and the twelve edges of the box.
    EXPECT_EQ(lines.Lines().size(), 1u + 1u + 12u);
    driver.Step();
    EXPECT_EQ(lines.Lines().size(), 13u) << "the frame line is drawn once";
    // The ray's 0.1 s is now used up, counting the single step before, while the box has most of
    // its second left.
    driver.RunFor(0.1f);
    EXPECT_EQ(lines.Lines().size(), 12u);
    driver.RunFor(1.0f);
    EXPECT_TRUE(lines.Lines().empty());
    // A grid of 3 by 2 cells needs one more line than cells in each direction: 4 and 3.
    lines.GridXY({0, 0}, 3, 2, 1.0f, 0.0f, Color(1, 1, 1));
    EXPECT_EQ(lines.Lines().size(), 4u + 3u);
}

}  // namespace
}  // namespace dangle
