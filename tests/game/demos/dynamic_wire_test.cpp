/*
 * Runs a wire made of hinged rigid bodies in a headless scene and checks how it is laid out,
 * joined, pushed sideways and held together. The fixture supplies two kinematic end points and an
 * unbuilt wire component; the wire is built in the first frame, so the tests set its fields
 * between MakeWire and the first driver step. Sway is observed through the force still pending on
 * a body after a frame, which the next physics step uses up. RecordSway turns those pushes into a
 * time series for the timing tests. Bad set-ups are checked through captured log errors, and the
 * last test runs the demo scene.
 */
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics3d/body_3d.h"
#include "engine/physics3d/collider_3d.h"
#include "engine/physics3d/constant_force_3d.h"
#include "engine/physics3d/hinge_3d.h"
#include "engine/physics3d/physics3d_world.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/time/frame_loop.h"
#include "game/demos/dynamic_wire.h"
#include "game/demos/wire_demo_scene.h"

using namespace dangle;

namespace {

constexpr float DT = 0.02f;  // one frame = one physics step

// Members are initialised in the order written, so the random service is in place before the scene
// exists, and the systems and the driver come after the scene they refer to. The fixed seed makes
// random hold times repeat from run to run.
class WireTest : public ::testing::Test {
protected:
    Random random{7};
    ScopedService<Random> useRandom{random};
    Scene scene;
    Physics3DWorld& world = scene.System<Physics3DWorld>();
    RoutineScheduler& routines = scene.System<RoutineScheduler>();
    HeadlessDriver driver{scene, DT};
    SceneObject* start = nullptr;
    SceneObject* end = nullptr;

    // A wire from (0, 1.5, -2) to `endAt` (4 long by default) between two kinematic points.
    DynamicWire* MakeWire(glm::vec3 endAt = {0, 1.5f, 2}) {
        // Both ends are kinematic, so the pull of the chain does not move them and the tests can
        // compare against fixed positions. Of the two, the end alone carries a hinge: a segment's
        // hinge connects back to the piece before it, which leaves the last segment to be tied on
        // by the end's own hinge.
        start = scene.CreateObject("Start");
        start->GetTransform().SetPosition({0, 1.5f, -2});
        start->Add<Body3D>()->isKinematic = true;
        end = scene.CreateObject("End");
        end->GetTransform().SetPosition(endAt);
        end->Add<Body3D>()->isKinematic = true;
        end->Add<Hinge3D>();
        // Nothing is built yet when the wire is returned. A test can still change segments,
        // simplified or the hold times, and the first frame will use them.
        auto* wire = scene.CreateObject("Wire")->Add<DynamicWire>();
        wire->start = start;
        wire->end = end;
        return wire;
    }
    // The bounds-checked at() throws when the wire has no such segment, for example before the
    // first frame has built it.
    static Body3D* BodyAt(const DynamicWire& w, size_t i) { return w.wireSegments.at(i)->rb.Get(); }
    // Frames until the first sway step has run (the push is then pending on the pushed bodies).
    void RunToFirstSway(const DynamicWire& w) {
        // currentForce is 0 until sway begins about 0.55 s after the build, so 5 s leaves ample
        // room. The helper returns void because ASSERT_TRUE needs to return from it.
        ASSERT_TRUE(driver.RunUntil([&] { return w.currentForce != 0.0f; }, 5.0f));
    }
};

struct LayoutCase {
    const char* name;
    bool simplified;
    int segments;
    float startYaw;  // degrees about y; the wire runs along the start's forward axis
};
class WireLayoutTest : public WireTest, public ::testing::WithParamInterface<LayoutCase> {};

// Walks the chain from start to end. The variable previous holds the body that the next hinge must
// connect to: first the start's body, then each segment's in turn, and finally the last segment's,
// which the end's hinge must hold.
TEST_P(WireLayoutTest, SegmentsAreLaidEndToEndAndJoinedInOrder) {
    const LayoutCase c = GetParam();
    DynamicWire* w = MakeWire();
    w->simplified = c.simplified;
    w->segments = c.segments;
    start->GetTransform().SetEulerAngles({0, c.startYaw, 0});
    driver.Step(1);  // first frame: built, not yet moved by physics
    ASSERT_TRUE(w->IsBuilt());
    ASSERT_EQ(w->wireSegments.size(), static_cast<size_t>(c.segments));
    EXPECT_FLOAT_EQ(w->distance, 4.0f);
    // segmentLength is the y scale, not the length of a piece. Sixteen cylinders over 4 units are
    // 0.25 long but have scale 0.125, because a cylinder is 2 tall at scale 1. Five boxes are 0.8
    // long and have scale 0.8, because a box is 1 tall.
    const float pieceLength = 4.0f / static_cast<float>(c.segments);
    EXPECT_FLOAT_EQ(w->segmentLength, pieceLength / (c.simplified ? 1.0f : 2.0f));

    const glm::vec3 fwd = start->GetTransform().Forward();
    // A turn of 270 degrees about x lays a piece's long y axis along the world's z axis. It does
    // not include the start's yaw, so the turned case expects this same rotation.
    const glm::quat turned = QuatFromEuler({270, 0, 0});
    Body3D* previous = start->Get<Body3D>();
    for (int i = 0; i < c.segments; ++i) {
        SCOPED_TRACE(testing::Message() << c.name << ", segment " << i);
        DynamicWireSegment* seg = w->wireSegments[static_cast<size_t>(i)].Get();
        ASSERT_NE(seg, nullptr);
        SceneObject& o = seg->Object();
        EXPECT_EQ(o.Name(), "WireSegment_" + std::to_string(i + 1));
        EXPECT_EQ(o.Parent(), &w->Object());
        // Centres sit half a piece in from the piece's edge. With 16 segments the first is 0.5 *
        // 0.25 = 0.125 from the start, at z = -1.875 when the start is not turned.
        const glm::vec3 centre = glm::vec3(0, 1.5f, -2) + fwd * ((static_cast<float>(i) + 0.5f) * pieceLength);
        EXPECT_NEAR(glm::distance(o.GetTransform().Position(), centre), 0.0f, 1e-5f);
        // A quaternion and its negative describe the same rotation, so the absolute dot product is
        // compared with 1 instead of comparing the components.
        EXPECT_NEAR(std::abs(glm::dot(o.GetTransform().Rotation(), turned)), 1.0f, 1e-6f);
        const glm::vec3 s = o.GetTransform().LocalScale();
        EXPECT_FLOAT_EQ(s.x, 0.1f);
        EXPECT_FLOAT_EQ(s.y, w->segmentLength);
        EXPECT_FLOAT_EQ(s.z, 0.1f);
        const bool rightCollider =
            c.simplified ? o.Get<BoxCollider3D>() != nullptr : o.Get<CylinderCollider3D>() != nullptr;
        EXPECT_TRUE(rightCollider);

        Body3D* rb = o.Get<Body3D>();
        ASSERT_NE(rb, nullptr);
        EXPECT_EQ(seg->rb.Get(), rb);
        EXPECT_EQ(seg->cf.Get(), o.Get<ConstantForce3D>());
        EXPECT_FLOAT_EQ(seg->restingForce, 1.45f);
        // Masses alternate along the wire, beginning with the heavier 0.2 at index 0.
        EXPECT_FLOAT_EQ(rb->mass, i % 2 == 0 ? 0.2f : 0.1f);
        EXPECT_FLOAT_EQ(rb->drag, 10.0f);
        EXPECT_FLOAT_EQ(rb->angularDrag, 10.0f);
        Hinge3D* h = o.Get<Hinge3D>();
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->useSpring);
        EXPECT_FLOAT_EQ(h->spring, 0.25f);
        EXPECT_FLOAT_EQ(h->damper, 1.0f);
        EXPECT_FLOAT_EQ(h->targetPosition, 0.0f);
        EXPECT_EQ(h->connectedBody.Get(), previous);
        previous = rb;
    }
    EXPECT_EQ(end->Get<Hinge3D>()->connectedBody.Get(), previous);
    // Each piece is exactly distance / segments long (the segments turn about the world's x axis
    // whichever way the start faces, so this holds along the start's forward axis when it faces z).
    if (c.startYaw != 0.0f) return;
    // With no yaw the forward axis is z, so the dot product picks the z extent out of the world
    // bounds. This ties the scale checked above to the real length of the collider.
    const Bounds first = w->wireSegments[0]->Object().Get<Collider3D>()->WorldBounds();
    EXPECT_NEAR(glm::dot(first.Size(), glm::abs(fwd)), pieceLength, 1e-4f);
}
INSTANTIATE_TEST_SUITE_P(Wires, WireLayoutTest,
                         ::testing::Values(LayoutCase{"default cylinders", false, 16, 0},
                                           LayoutCase{"boxes", true, 5, 0},
                                           LayoutCase{"one segment", false, 1, 0},
                                           LayoutCase{"start turned about y", false, 8, 30}));

// The 16 default segments plus the two end points make 18 bodies. Each segment brings one hinge
// and the end adds the closing one, which makes 17 joints.
TEST_F(WireTest, AllSegmentsAndJointsReachThePhysicsWorld) {
    DynamicWire* w = MakeWire();
    driver.Step(2);
    EXPECT_EQ(world.BodyCount(), 16u + 2u);
    EXPECT_EQ(world.JointCount(), 16u + 1u);
    EXPECT_TRUE(end->Get<Hinge3D>()->IsJoined());
    EXPECT_EQ(w->wireSegments.size(), 16u);
}

TEST_F(WireTest, FewerThanOneSegmentIsRefusedWithAClearError) {
    for (int bad : {0, -3}) {
        // A new scene for each bad count keeps the first wire and its log message out of the
        // second run.
        Scene s;
        s.System<RoutineScheduler>();
        HeadlessDriver d(s, DT);
        SceneObject* a = s.CreateObject("A");
        a->Add<Body3D>()->isKinematic = true;
        SceneObject* b = s.CreateObject("B");
        b->GetTransform().SetPosition({0, 0, 2});
        b->Add<Body3D>()->isKinematic = true;
        b->Add<Hinge3D>();
        auto* w = s.CreateObject("Wire")->Add<DynamicWire>();
        w->start = a;
        w->end = b;
        w->segments = bad;
        // The capture has to exist before the first frame, because the error is reported when the
        // wire tries to build.
        LogCapture log;
        // Three seconds is 150 frames and well past the 0.55 s at which sway would begin, so the
        // checks below also show that the build is not reported again each frame and that no sway
        // was scheduled.
        d.RunFor(3.0f);
        EXPECT_FALSE(w->IsBuilt());
        EXPECT_EQ(w->Object().ChildCount(), 0u);
        EXPECT_TRUE(w->wireSegments.empty());
        EXPECT_EQ(b->Get<Hinge3D>()->connectedBody.Get(), nullptr);
        EXPECT_EQ(w->currentForce, 0.0f);  // no sway either
        ASSERT_EQ(log.ErrorTexts().size(), 1u) << bad;
        EXPECT_TRUE(log.Contains("segments is " + std::to_string(bad) + "; a wire needs at least 1 segment"));
    }
}

TEST_F(WireTest, MissingEndsAreReportedNotDereferenced) {
    DynamicWire* w = MakeWire();
    // The hinge is taken away before the first frame, so the wire meets an end object that exists
    // but has nothing to join to the last segment.
    end->Get<Hinge3D>()->SetEnabled(false);
    scene.DestroyNow(static_cast<Component*>(end->Get<Hinge3D>()));
    LogCapture log;
    driver.Step(2);
    EXPECT_FALSE(w->IsBuilt());
    EXPECT_TRUE(log.Contains("end \"End\" has no Hinge3D"));
}

// The set holds the indices of the segments that must carry a push after the first sway step. It
// is empty when no segments are animated.
struct PushCase {
    int segments;
    int animated;
    std::set<int> pushed;
};
class WirePushTest : public WireTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(WirePushTest, SwayPushesTheMiddleSegments) {
    const PushCase c = GetParam();
    DynamicWire* w = MakeWire();
    w->segments = c.segments;
    w->animatedSegments = c.animated;
    RunToFirstSway(*w);
    // The first sway step raises the force from 0 to 0.1, and the same value has to show up along
    // x on the pushed bodies and on no others.
    EXPECT_FLOAT_EQ(w->currentForce, 0.1f);
    std::set<int> pushed;
    for (int i = 0; i < c.segments; ++i) {
        const glm::vec3 f = BodyAt(*w, static_cast<size_t>(i))->PendingForce();
        if (f != glm::vec3(0.0f)) {
            pushed.insert(i);
            EXPECT_EQ(f, glm::vec3(0.1f, 0, 0)) << i;
        }
    }
    EXPECT_EQ(pushed, c.pushed);
    // The next sway step is still many frames away, so after one more physics step no new push can
    // hide an old one that failed to clear.
    driver.Step(1);  // a push lasts one physics step
    for (int i = 0; i < c.segments; ++i) EXPECT_EQ(BodyAt(*w, static_cast<size_t>(i))->PendingForce(), glm::vec3(0.0f));
}
// The pushed window starts at segments / 2 - animated / 2 in whole numbers and is animated long.
// For 16 and 4 that is 8 - 2 = 6, giving 6 to 9; for 5 and 2 it is 2 - 1 = 1, giving 1 and 2.
INSTANTIATE_TEST_SUITE_P(Pushes, WirePushTest,
                         ::testing::Values(PushCase{16, 4, {6, 7, 8, 9}}, PushCase{5, 2, {1, 2}},
                                           PushCase{1, 1, {0}}, PushCase{4, 0, {}}));

TEST_F(WireTest, MorePushedSegmentsThanTheWireHasPushesTheOnesThatExist) {
    DynamicWire* w = MakeWire();
    w->segments = 2;
    // The window starts at 2 / 2 - 6 / 2 = -2, so it overshoots the wire on both sides and only
    // indices 0 and 1 can be pushed.
    w->animatedSegments = 6;  // indices -2 .. 3
    LogCapture log;
    RunToFirstSway(*w);
    EXPECT_NE(BodyAt(*w, 0)->PendingForce(), glm::vec3(0.0f));
    EXPECT_NE(BodyAt(*w, 1)->PendingForce(), glm::vec3(0.0f));
    // Further sway steps happen in these 5 seconds, one every 2 s by default. The single error
    // below shows that the overshoot is reported once and not at each step.
    driver.RunFor(5.0f);
    EXPECT_EQ(log.ErrorTexts().size(), 1u);
    EXPECT_TRUE(log.Contains("animatedSegments 6 reaches past the 2 segments"));
}

TEST_F(WireTest, SwayStartsAfterTheDelayAndRestingForceAfterHalfASecond) {
    DynamicWire* w = MakeWire();
    driver.Step(1);
    // The delays count from the frame that built the wire, so its clock time is the zero point for
    // the measurements below.
    const double built = scene.Clock().time;
    // One segment is enough to detect the moment. Once it changes, the loop below checks that all
    // the others received the same upward force in that frame.
    ConstantForce3D* cf = w->wireSegments[3]->cf.Get();
    EXPECT_EQ(w->PendingCalls("startAnimation"), 1);
    driver.RunUntil([&] { return cf->force != glm::vec3(0.0f); }, 2.0f);
    EXPECT_EQ(cf->force, glm::vec3(0, 1.45f, 0));
    // A delay can end only on a frame, so it may be seen up to one step late but not early.
    EXPECT_NEAR(scene.Clock().time - built, 0.5, DT + 1e-6);
    EXPECT_GE(scene.Clock().time - built, 0.5 - 1e-6);
    for (const auto& s : w->wireSegments) EXPECT_EQ(s->cf->force, glm::vec3(0, 1.45f, 0));
    EXPECT_EQ(w->currentForce, 0.0f);
    RunToFirstSway(*w);
    // Frames fall every 0.02 s, so 0.55 s lies between frame 27 at 0.54 and frame 28 at 0.56. The
    // tolerance of one step covers this.
    EXPECT_NEAR(scene.Clock().time - built, 0.55, DT + 1e-6);
    // The starting call has run and has not been queued again; from here the sway continues
    // without it.
    EXPECT_EQ(w->PendingCalls("startAnimation"), 0);
}

// Each sway step as the pushed middle body sees it: (time, push).
struct Step {
    double time;
    float push;
    bool turnRequested;
    int turnsWaiting;
};
// Records one row per sway step, not per frame: a push lasts a single physics step, and frames
// without one add nothing. A difference of one index therefore means one sway step. The frame is
// run before wireSegments is read, so an unbuilt wire is built by then.
std::vector<Step> RecordSway(HeadlessDriver& driver, Scene& scene, DynamicWire& w, float seconds) {
    std::vector<Step> steps;
    const double end = scene.Clock().time + seconds;
    while (scene.Clock().time < end) {
        driver.Step(1);
        // Index segments / 2 lies inside the pushed window whenever at least one segment is
        // animated and the wire is long enough. With 16 segments it is 8, within 6 to 9.
        Body3D* middle = w.wireSegments[static_cast<size_t>(w.segments / 2)]->rb.Get();
        if (middle->PendingForce().x != 0.0f)
            steps.push_back({scene.Clock().time, middle->PendingForce().x, w.reverseDirectionRequested,
                             w.PendingCalls("reverseDirection")});
    }
    return steps;
}

TEST_F(WireTest, PushRisesInStepsToTheTopThenOneTurnIsHeldHoweverLongItWaits) {
    DynamicWire* w = MakeWire();
    w->animate = true;
    // Equal limits take the randomness out of the hold, so the number of held steps can be
    // predicted.
    w->minHoldTime = w->maxHoldTime = 1.5f;  // 15 sway steps pass before the turn fires
    const std::vector<Step> s = RecordSway(driver, scene, *w, 6.0f);
    ASSERT_GT(s.size(), 40u);
    // Rising: 0.1, 0.2, ... up to the first value not below 1.75.
    size_t top = 0;
    // Row 0 holds 0.1, so row n holds 0.1 * (n + 1). Row 16 is 1.7 and still below 1.75, and row
    // 17 is 1.8, which makes 17 the expected top.
    while (s[top].push < 1.75f) {
        EXPECT_NEAR(s[top].push, 0.1f * static_cast<float>(top + 1), 1e-4f) << top;
        EXPECT_FALSE(s[top].turnRequested);
        ++top;
    }
    EXPECT_EQ(top, 17u);
    EXPECT_NEAR(s[top].push, 1.8f, 1e-4f);
    EXPECT_EQ(s[top].turnsWaiting, 0);  // reached the top at this step; the turn comes at the next
    // Held at the top with exactly one turn waiting.
    size_t i = top + 1;
    int held = 0;
    // Exact comparison of floats works here because a held push is left unchanged, not
    // recalculated.
    while (i < s.size() && s[i].push == s[top].push) {
        // The turn may fire in the frame of the last held step, after that step.
        const bool last = i + 1 < s.size() && s[i + 1].push != s[top].push;
        if (!last) {
            EXPECT_TRUE(s[i].turnRequested) << i;
            EXPECT_EQ(s[i].turnsWaiting, 1) << i;
        }
        EXPECT_LE(s[i].turnsWaiting, 1) << i;
        ++held;
        ++i;
    }
    // A hold of 1.5 s at 0.1 s per step is 15 steps. One either way is allowed because the turn
    // and the steps are timed separately.
    EXPECT_GE(held, 14);
    EXPECT_LE(held, 16);
    // Then falling by 0.1 a step: a second turn would have sent it back up.
    ASSERT_LT(i + 5, s.size());
    for (size_t k = i; k < i + 5; ++k) {
        EXPECT_NEAR(s[k].push, s[k - 1].push - 0.1f, 1e-4f) << k;
        EXPECT_FALSE(s[k].turnRequested);
    }
}

TEST_F(WireTest, PushSwingsBetweenTheBoundsWithRandomHolds) {
    DynamicWire* w = MakeWire();
    w->animate = true;
    const std::vector<Step> s = RecordSway(driver, scene, *w, 20.0f);
    // The low mark starts above any possible push and is updated only after the top has been seen.
    // Otherwise the first climb from 0.1 would count as the lowest point.
    float highest = 0, lowestAfterTop = 10;
    bool seenTop = false;
    int turns = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        highest = std::max(highest, s[i].push);
        if (s[i].push >= 1.75f) seenTop = true;
        if (seenTop) lowestAfterTop = std::min(lowestAfterTop, s[i].push);
        EXPECT_LE(s[i].turnsWaiting, 1);
        const float d = s[i].push - s[i - 1].push;
        // Between neighbouring rows the push either holds or moves by one step of 0.1; anything
        // else would mean a skipped or doubled step.
        EXPECT_TRUE(std::abs(d) < 1e-4f || std::abs(std::abs(d) - 0.1f) < 1e-4f) << i << ": " << d;
        // A turn is counted when its request goes from set to cleared, so a hold still running at
        // the end of the recording is left out.
        if (s[i - 1].turnRequested && !s[i].turnRequested) ++turns;
    }
    EXPECT_NEAR(highest, 1.8f, 1e-4f);
    EXPECT_NEAR(lowestAfterTop, 1.2f, 0.1f + 1e-4f);
    EXPECT_GE(lowestAfterTop, 1.1f - 1e-4f);
    EXPECT_GE(turns, 4);
    // Every hold lasts between minHoldTime and maxHoldTime, give or take one sway step.
    for (size_t i = 1; i < s.size(); ++i) {
        // Finds the first row of a hold; j then runs on to the first row after the turn.
        if (!(s[i].turnRequested && !s[i - 1].turnRequested)) continue;
        size_t j = i;
        while (j < s.size() && s[j].turnRequested) ++j;
        // The recording ended during this hold, so its length is unknown.
        if (j == s.size()) break;
        // Measured from the row before the request, so it spans whole sway steps. The upper limit
        // is the longest hold of 0.5 s plus one sway step of 0.1 s and one frame of 0.02 s.
        const double hold = s[j].time - s[i - 1].time;
        EXPECT_GE(hold, 0.25 - 1e-6);
        EXPECT_LE(hold, 0.5 + 0.1 + DT + 1e-6);
    }
}

TEST_F(WireTest, WithoutAnimateThePushStepsEveryTwoSeconds) {
    DynamicWire* w = MakeWire();
    ASSERT_FALSE(w->animate);
    const std::vector<Step> s = RecordSway(driver, scene, *w, 7.0f);
    // Pushes come at about 0.55, 2.55, 4.55 and 6.55 s after the build, so 7 s holds exactly four.
    ASSERT_EQ(s.size(), 4u);
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_NEAR(s[i].push, 0.1f * static_cast<float>(i + 1), 1e-5f);
        if (i > 0) {
            EXPECT_NEAR(s[i].time - s[i - 1].time, 2.0, DT + 1e-6);
        }
    }
}

struct RunCase {
    const char* name;
    bool animate;
    bool simplified;
};
class WireRunTest : public WireTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(WireRunTest, StaysConnectedAndFiniteForAMinute) {
    const RunCase c = GetParam();
    DynamicWire* w = MakeWire();
    w->animate = c.animate;
    w->simplified = c.simplified;
    // Builds the wire, so that the loop below measures a chain that already exists.
    driver.Step(1);
    const float piece = 4.0f / 16.0f;
    for (int second = 1; second <= 60; ++second) {
        driver.RunFor(1.0f);
        SCOPED_TRACE(testing::Message() << c.name << " at " << second << " s");
        std::vector<glm::vec3> p;
        for (const auto& seg : w->wireSegments) {
            p.push_back(seg->GetTransform().Position());
            ASSERT_TRUE(std::isfinite(p.back().x) && std::isfinite(p.back().y) && std::isfinite(p.back().z));
            ASSERT_GT(p.back().y, 0.0f);
        }
        // The segment positions are centres, so the first and last lie half a piece, 0.125, from
        // the end points, and neighbours lie a full 0.25 apart. The 2 % allowance is 0.005, which
        // catches joints that slowly stretch or come loose.
        ASSERT_NEAR(glm::distance(p.front(), start->GetTransform().Position()), piece / 2, piece * 0.02f);
        ASSERT_NEAR(glm::distance(p.back(), end->GetTransform().Position()), piece / 2, piece * 0.02f);
        for (size_t i = 1; i < p.size(); ++i) ASSERT_NEAR(glm::distance(p[i], p[i - 1]), piece, piece * 0.02f) << i;
    }
}
INSTANTIATE_TEST_SUITE_P(Runs, WireRunTest,
                         ::testing::Values(RunCase{"default", false, false}, RunCase{"animated", true, false},
                                           RunCase{"animated boxes", true, true}));

TEST_F(WireTest, DemoSceneBuildsTheDefaultWireAndReportsIt) {
    WireDemoScene demo;
    demo.Build(scene);
    EXPECT_EQ(demo.Figures(), "wire not built");
    driver.RunFor(3.0f);
    DynamicWire* w = demo.Wire();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsBuilt());
    EXPECT_EQ(w->segments, 16);
    const std::string f = demo.Figures();
    // By 3 s the push has stepped twice, at about 0.55 s and 2.55 s, which gives 0.20. The third
    // step would come near 4.55 s.
    EXPECT_NE(f.find("push 0.20 rising"), std::string::npos) << f;
    EXPECT_NE(f.find("first ("), std::string::npos);
    EXPECT_NE(f.find("middle ("), std::string::npos);
    EXPECT_NE(f.find("last ("), std::string::npos);
}

}  // namespace
