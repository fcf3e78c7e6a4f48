/*
 * Checks the ease curves and the tweens that run on them, by stepping a scene without a display
 * and looking at positions, values and callbacks. TweenTest's driver advances the scene by 0.05 s
 * a step, and on a step the tween manager moves its tweens on, applies their values and runs their
 * callbacks. Most expected numbers follow from that step: a tween of 0.5 s takes ten. Later tests
 * cover killing, destroyed targets, callbacks that change the set of tweens, and exceptions.
 */
#include "engine/tween/tween_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

// ---- eases --------------------------------------------------------------------------------------

struct EaseCase {
    Ease ease;
    // Expected values at a quarter, half and three quarters of the progress. They may lie outside
    // 0 to 1, as the back and elastic eases overshoot.
    float at25, at50, at75;
};

void PrintTo(const EaseCase& c, std::ostream* os) { *os << EaseName(c.ease); }

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

// Whatever happens in between, each curve has to start at 0 and end at 1, or a tween would jump at
// its ends.
TEST_P(EaseTable, Values) {
    const EaseCase& c = GetParam();
    EXPECT_FLOAT_EQ(ApplyEase(c.ease, 0.0f), 0.0f);
    EXPECT_NEAR(ApplyEase(c.ease, 0.25f), c.at25, 1e-5f);
    EXPECT_NEAR(ApplyEase(c.ease, 0.5f), c.at50, 1e-5f);
    EXPECT_NEAR(ApplyEase(c.ease, 0.75f), c.at75, 1e-5f);
    EXPECT_NEAR(ApplyEase(c.ease, 1.0f), 1.0f, 1e-6f);
    // Progress outside [0, 1] is clamped.
    EXPECT_FLOAT_EQ(ApplyEase(c.ease, -0.5f), ApplyEase(c.ease, 0.0f));
    EXPECT_FLOAT_EQ(ApplyEase(c.ease, 1.5f), ApplyEase(c.ease, 1.0f));
}

// The numbers can be worked out by hand: at 0.25, InQuad gives 0.25 * 0.25 = 0.0625 and OutQuad
// gives 1 - 0.75 * 0.75 = 0.4375. The last argument turns the ease's name into the test's name, so
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, EaseTable,
                         ::testing::Values(EaseCase{Ease::Linear, 0.250000f, 0.500000f, 0.750000f},
                                           EaseCase{Ease::InQuad, 0.062500f, 0.250000f, 0.562500f},
                                           EaseCase{Ease::OutQuad, 0.437500f, 0.750000f, 0.937500f},
                                           EaseCase{Ease::InOutQuad, 0.125000f, 0.500000f, 0.875000f},
                                           EaseCase{Ease::InCubic, 0.015625f, 0.125000f, 0.421875f},
                                           EaseCase{Ease::OutCubic, 0.578125f, 0.875000f, 0.984375f},
                                           EaseCase{Ease::InOutCubic, 0.062500f, 0.500000f, 0.937500f},
                                           EaseCase{Ease::InSine, 0.076120f, 0.292893f, 0.617317f},
                                           EaseCase{Ease::OutSine, 0.382683f, 0.707107f, 0.923880f},
                                           EaseCase{Ease::InOutSine, 0.146447f, 0.500000f, 0.853553f},
                                           EaseCase{Ease::InBack, -0.064137f, -0.087698f, 0.182590f},
                                           EaseCase{Ease::OutBack, 0.817410f, 1.087697f, 1.064137f},
                                           EaseCase{Ease::InOutBack, -0.099682f, 0.500000f, 1.099682f},
                                           EaseCase{Ease::OutElastic, 0.911612f, 1.015625f, 1.005524f},
                                           EaseCase{Ease::OutBounce, 0.472656f, 0.765625f, 0.972656f}),
                         [](const auto& info) { return std::string(EaseName(info.param.ease)); });

TEST(Ease, OutBackPeaksAtTenPercentOvershoot) {
    // Maximum of 1 + u^2 ((s+1) u + s), u = t - 1: at u = -2s / (3 (s+1)).
    const float peakT = 1.0f - 2.0f * BACK_OVERSHOOT / (3.0f * (BACK_OVERSHOOT + 1.0f));
    // With s near 1.70158, u is -0.419897 and the peak is at 1 - 0.419897 = 0.580103. The curve
    // there is 1 + 0.176313 * 0.567195, about 1.100004.
    EXPECT_NEAR(peakT, 0.580103f, 1e-5f);
    EXPECT_NEAR(ApplyEase(Ease::OutBack, peakT), 1.100004f, 1e-5f);
    // Being lower on both sides shows that this point is a maximum and not just a point of the
    // right height.
    EXPECT_LT(ApplyEase(Ease::OutBack, peakT - 0.02f), ApplyEase(Ease::OutBack, peakT));
    EXPECT_LT(ApplyEase(Ease::OutBack, peakT + 0.02f), ApplyEase(Ease::OutBack, peakT));
    EXPECT_EQ(DEFAULT_EASE, Ease::OutQuad);
}

// ---- tweens -------------------------------------------------------------------------------------

class Probe : public Component {
    DANGLE_COMPONENT(Probe)
public:
    // Runs once, inside the next frame, which lets a test act in the middle of a frame instead of
    // between two steps.
    std::function<void()> onFrame;

protected:
    void OnFrame() override {
        // The member is emptied before the call, so the callback does not run again in the next
        // frame and may set a new one for it.
        if (onFrame) std::exchange(onFrame, nullptr)();
    }
};

class TweenTest : public ::testing::Test {
protected:
    static constexpr float DT = 0.05f;
    // The order of these members matters: the driver and the manager refer to the scene, so it
    // must be built first and destroyed last.
    Scene scene;
    HeadlessDriver driver{scene, DT};
    TweenManager& tweens = scene.System<TweenManager>();
    SceneObject* box = scene.CreateObject("Box");
    SceneObject* other = scene.CreateObject("Other");

    float X() const { return box->GetTransform().Position().x; }
};

TEST_F(TweenTest, MoveReachesItsTargetExactlyAtTheDuration) {
    int updates = 0, completions = 0;
    std::vector<float> xs;
    Tween t = tweens.Move(*box, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).OnUpdate([&] { ++updates; }).OnComplete([&] {
        ++completions;
    });
    EXPECT_TRUE(t.IsActive());
    for (int i = 0; i < 10; ++i) {
        driver.Step();
        xs.push_back(X());
        EXPECT_EQ(completions, i == 9 ? 1 : 0) << "frame " << i + 1;
    }
    // On linear ease each step adds 0.05 / 0.5 of the distance 10, so frame n ends at x = n.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(xs[i], static_cast<float>(i + 1), 1e-4f);
    EXPECT_EQ(xs[9], 10.0f);  // exactly the end value
    EXPECT_EQ(updates, 10);
    EXPECT_FALSE(t.IsActive());
    // Further steps must not run the completion again, and the finished tween must be gone from
    // the manager.
    driver.Step(3);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndZeroDurationJumpsAtTheFirstUpdate) {
    tweens.Move(*box, {8, 0, 0}, 0.5f);
    // 8 * (1 - 0.5 * 0.5) = 6.
    driver.Step(5);  // half the time: out-quad is three quarters of the way
    EXPECT_NEAR(X(), 6.0f, 1e-4f);

    bool done = false;
    // A duration of zero leaves no progress to compute by division; the tween must land on its end
    // value and complete in one update.
    tweens.Move(*other, {0, 3, 0}, 0.0f).OnComplete([&] { done = true; });
    driver.Step();
    EXPECT_TRUE(done);
    EXPECT_EQ(other->GetTransform().Position().y, 3.0f);
}

TEST_F(TweenTest, TheStartValueIsReadAtTheFirstUpdate) {
    tweens.Move(*box, {10, 0, 0}, 0.5f).SetEase(Ease::Linear);
    box->GetTransform().SetPosition({4, 0, 0});  // before the tween starts
    driver.Step();
    // 4 + 0.1 * (10 - 4) = 4.6. A start value read when Move was called would give 1 instead.
    EXPECT_NEAR(X(), 4.6f, 1e-4f);  // a tenth of the way from 4

    // After a delay, the start is wherever the object is when the delay ends.
    tweens.Move(*other, {10, 0, 0}, 0.1f).SetEase(Ease::Linear).SetDelay(0.1f);
    // Half of the 0.1 s delay passes here. The next step ends the delay and reads the start at 6,
    // the one after is half-way at 6 + 0.5 * 4 = 8, and the last reaches 10.
    driver.Step();
    other->GetTransform().SetPosition({6, 0, 0});
    driver.Step();  // delay over: starts from 6 with no time elapsed
    EXPECT_NEAR(other->GetTransform().Position().x, 6.0f, 1e-4f);
    driver.Step();
    EXPECT_NEAR(other->GetTransform().Position().x, 8.0f, 1e-4f);
    driver.Step();
    EXPECT_EQ(other->GetTransform().Position().x, 10.0f);
}

TEST_F(TweenTest, ATweenCreatedDuringTheFrameStartsWithNoTimeElapsed) {
    Tween t;
    box->GetTransform().SetPosition({2, 0, 0});
    // The tween is made while the frame is running. If that frame's 0.05 s counted for it, x would
    // already be 3 after the step, not 2.
    other->Add<Probe>()->onFrame = [&] { t = tweens.Move(*box, {12, 0, 0}, 0.5f).SetEase(Ease::Linear); };
    driver.Step();
    EXPECT_TRUE(t.IsActive());
    EXPECT_NEAR(X(), 2.0f, 1e-5f);
    driver.Step(10);
    EXPECT_EQ(X(), 12.0f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, MoveYChangesOnlyTheWorldHeight) {
    // Under a parent turned a quarter about z, world height is the box's local x.
    SceneObject* parent = scene.CreateObject("Parent");
    parent->GetTransform().SetPosition({0, 1, 0});
    parent->GetTransform().SetEulerAngles({0, 0, 90});
    box->SetParent(parent, false);
    box->GetTransform().SetPosition({3, 0, 5});
    bool done = false;
    tweens.MoveY(*box, 2.0f, 0.2f).OnComplete([&] { done = true; });
    driver.Step(2);
    glm::vec3 p = box->GetTransform().Position();
    // Two of four steps are done. A tween that had stored the whole start position would pull x
    // back to 3 in the next step; MoveY must read x and z anew and write the height alone.
    box->GetTransform().SetPosition({-7, p.y, 5});  // someone else moves x meanwhile
    driver.Step(2);
    ASSERT_TRUE(done);
    p = box->GetTransform().Position();
    EXPECT_NEAR(p.x, -7.0f, 1e-4f);
    EXPECT_NEAR(p.y, 2.0f, 1e-4f);
    EXPECT_NEAR(p.z, 5.0f, 1e-4f);

    // Move takes a world position too, so its target has to be converted through the turned and
    // shifted parent.
    tweens.Move(*box, {1, 2, 3}, 0.1f);
    driver.Step(2);
    p = box->GetTransform().Position();
    EXPECT_NEAR(glm::length(p - glm::vec3(1, 2, 3)), 0.0f, 1e-4f);
}

TEST_F(TweenTest, MoveLocalAndScaleWorkInTheParentSpace) {
    SceneObject* parent = scene.CreateObject("Parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    box->SetParent(parent, false);
    tweens.MoveLocal(box->GetTransform(), {1, 0, 0}, 0.1f);
    tweens.Scale(box->GetTransform(), {3, 1, 0.5f}, 0.1f).SetEase(Ease::Linear);
    driver.Step();
    // Half-way from scale 1 to 3 on linear ease.
    EXPECT_NEAR(box->GetTransform().LocalScale().x, 2.0f, 1e-5f);
    driver.Step();
    EXPECT_EQ(box->GetTransform().LocalPosition(), glm::vec3(1, 0, 0));
    // The parent's offset plus its scale times the local position: 10 + 2 * 1 = 12.
    EXPECT_NEAR(box->GetTransform().Position().x, 12.0f, 1e-4f);
    EXPECT_EQ(box->GetTransform().LocalScale(), glm::vec3(3, 1, 0.5f));
}

float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // The absolute value treats q and -q as the same rotation. The limit of 1 guards acos, which
    // gives NaN when rounding pushes the dot product slightly above 1.
    return 2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b)))));
}

TEST_F(TweenTest, LocalRotateTakesTheShortestWay) {
    // From yaw 10 to yaw 340 (= -20): through -5 half-way, not through 175. The quaternion of 340
    // degrees about y is the negative of that of -20 degrees: same rotation, opposite hemisphere.
    box->GetTransform().SetLocalEulerAngles({0, 10, 0});
    const glm::quat target = QuatFromEuler({0, 340, 0});
    // Makes sure the case is the hard one: with a negative dot product, plain interpolation
    // between the two quaternions would take the long way round.
    ASSERT_LT(glm::dot(box->GetTransform().LocalRotation(), target), 0.0f);
    tweens.LocalRotate(*box, target, 0.2f).SetEase(Ease::Linear);
    driver.Step(2);
    EXPECT_LT(AngleBetween(box->GetTransform().LocalRotation(), QuatFromEuler({0, -5, 0})), 1e-3f);
    driver.Step(2);
    EXPECT_LT(AngleBetween(box->GetTransform().LocalRotation(), QuatFromEuler({0, -20, 0})), 1e-4f);

    // Euler overload, and out-back overshoots past the target before settling.
    other->GetTransform().SetLocalEulerAngles({0, 0, 0});
    std::vector<float> yaw;
    // The peak of about 1.1 times 90 is 99 degrees. The sixth step, at progress 0.6, falls close
    // to the peak at 0.58, so one of the ten samples must exceed 95 even though the peak itself is
    // not hit.
    tweens.LocalRotate(*other, glm::vec3(0, 90, 0), 0.5f).SetEase(Ease::OutBack).OnUpdate([&] {
        yaw.push_back(glm::degrees(glm::angle(other->GetTransform().LocalRotation())));
    });
    driver.Step(10);
    ASSERT_EQ(yaw.size(), 10u);
    EXPECT_GT(*std::max_element(yaw.begin(), yaw.end()), 95.0f);
    EXPECT_NEAR(yaw.back(), 90.0f, 1e-3f);
}

TEST_F(TweenTest, FloatHandsEveryValueAndEndsExactlyAtTo) {
    std::vector<float> up, down;
    tweens.Float(0.0f, 1.0f, 0.2f, [&](float v) { up.push_back(v); }).SetEase(Ease::Linear);
    tweens.Float(1.0f, 0.0f, 0.2f, [&](float v) { down.push_back(v); });  // default ease
    // Six steps for tweens of four: the sizes checked below show that the setter is not called
    // after the end.
    driver.Step(6);
    ASSERT_EQ(up.size(), 4u);
    EXPECT_NEAR(up[0], 0.25f, 1e-5f);
    EXPECT_NEAR(up[1], 0.5f, 1e-5f);
    EXPECT_NEAR(up[2], 0.75f, 1e-5f);
    EXPECT_EQ(up[3], 1.0f);
    ASSERT_EQ(down.size(), 4u);
    EXPECT_NEAR(down[1], 0.25f, 1e-5f);  // out-quad at half: three quarters of the way down
    EXPECT_EQ(down[3], 0.0f);
}

TEST_F(TweenTest, KillWithoutCompletionStopsWhereItIsAndWithCompletionJumpsToTheEnd) {
    int completions = 0, otherCompletions = 0;
    tweens.Move(*box, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    // A value tween moves no object by itself; passing box as its target is what lets Kill(*box)
    // find it, hence the count of 2.
    tweens.Float(0, 1, 0.5f, [](float) {}, box).OnComplete([&] { ++completions; });
    tweens.Move(*other, {0, 10, 0}, 0.5f).OnComplete([&] { ++otherCompletions; });
    driver.Step(2);
    EXPECT_TRUE(tweens.IsTweening(*box));
    EXPECT_EQ(tweens.Kill(*box), 2);
    EXPECT_FALSE(tweens.IsTweening(*box));
    EXPECT_EQ(tweens.Kill(*box), 0);
    driver.Step(10);
    // Two of ten steps were made before the kill, so x stays at 2 however many steps follow.
    EXPECT_NEAR(X(), 2.0f, 1e-4f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(otherCompletions, 1);  // untouched

    int updates = 0;
    tweens.Move(*box, {5, 5, 5}, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completions; });
    tweens.Move(*box, {-1, 0, 0}, 1.0f).SetDelay(3.0f);  // not started yet: still jumps to its end
    driver.Step();
    // With true, both tweens go to their ends, including the one still in its delay. The first
    // tween's OnUpdate has then run twice, once for the step and once for the jump.
    EXPECT_EQ(tweens.Kill(box->GetTransform(), true), 2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(box->GetTransform().Position(), glm::vec3(-1, 0, 0));  // the later tween applies last
    driver.Step(30);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillByIdAndThroughTheHandle) {
    // The calls add 1, 10 and 100, so the sum tells which of them ran: 110 is b and c without a.
    int calls = 0;
    Tween a = tweens.DelayedCall(0.1f, [&] { ++calls; });
    Tween b = tweens.DelayedCall(0.1f, [&] { calls += 10; });
    Tween c = tweens.Float(0, 1, 0.1f, [](float) {}).OnComplete([&] { calls += 100; });
    EXPECT_NE(a.Id(), b.Id());
    EXPECT_TRUE(tweens.Kill(a.Id()));
    EXPECT_FALSE(tweens.Kill(a.Id()));
    // Completes at once, inside this call; no step is needed for the callback to run.
    c.Complete();
    EXPECT_EQ(calls, 100);
    driver.Step(3);
    EXPECT_EQ(calls, 110);
    EXPECT_FALSE(b.IsActive());
    b.Kill(true);  // ended already: nothing happens
    EXPECT_EQ(calls, 110);
}

TEST_F(TweenTest, DelayedCallsRunOnRealTime) {
    int called = 0;
    bool gameTimeTweenDone = false;
    tweens.DelayedCall(0.1f, [&] { ++called; });
    tweens.Float(0, 1, 0.1f, [](float) {}).OnComplete([&] { gameTimeTweenDone = true; });
    // The value tween runs on game time, so the jump of 5 s finishes it in the next step. The
    // delayed call counts real time, where that step is just 0.05 s of the 0.1 s it needs.
    scene.Clock().time += 5.0;  // game time jumps; real time does not
    driver.Step();
    EXPECT_TRUE(gameTimeTweenDone);
    EXPECT_EQ(called, 0);
    driver.Step();  // 0.1 s of real time
    EXPECT_EQ(called, 1);
    driver.Step(5);
    EXPECT_EQ(called, 1);
}

TEST_F(TweenTest, BoundDelayedCallsDieWithTheirTarget) {
    std::vector<std::string> calls;
    tweens.DelayedCall(0.1f, [&] { calls.push_back("box"); }, box);
    tweens.DelayedCall(0.1f, [&] { calls.push_back("other"); }).SetTarget(other);
    tweens.DelayedCall(0.1f, [&] { calls.push_back("free"); });
    // The call bound to box is killed here and the one bound to other ends with its object, so of
    // the three just the unbound call can still run.
    EXPECT_EQ(tweens.Kill(*box), 1);
    scene.DestroyNow(other);
    driver.Step(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"free"}));
}

TEST_F(TweenTest, KillAllWithAndWithoutCompletion) {
    std::vector<std::string> calls;
    tweens.Move(*box, {1, 0, 0}, 1.0f).OnComplete([&] { calls.push_back("move"); });
    tweens.DelayedCall(1.0f, [&] { calls.push_back("call"); });
    EXPECT_EQ(tweens.KillAll(), 2);
    driver.Step(30);
    EXPECT_TRUE(calls.empty());
    // No step was made before KillAll, so the move had not changed anything yet.
    EXPECT_EQ(X(), 0.0f);

    tweens.Move(*box, {1, 0, 0}, 1.0f).OnComplete([&] { calls.push_back("move"); });
    tweens.DelayedCall(1.0f, [&] { calls.push_back("call"); });
    EXPECT_EQ(tweens.KillAll(true), 2);
    // Completions run during KillAll itself, in the order in which the tweens were created.
    EXPECT_EQ(calls, (std::vector<std::string>{"move", "call"}));
    EXPECT_EQ(X(), 1.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweensSilently) {
    int callbacks = 0;
    Tween move = tweens.Move(*box, {10, 0, 0}, 0.5f).OnUpdate([&] { ++callbacks; }).OnComplete([&] { ++callbacks; });
    Tween value = tweens.Float(0, 1, 0.5f, [&](float) { ++callbacks; }, box).OnComplete([&] { ++callbacks; });
    driver.Step();
    // One call from the move's OnUpdate and one from the value tween's setter.
    EXPECT_EQ(callbacks, 2);
    scene.DestroyNow(box);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(value.IsActive());
    // The handles turn inactive as soon as the object is gone, but the manager still holds both
    // entries until it next clears them out, so they are counted here.
    EXPECT_EQ(tweens.KillAll(true), 2);  // completing them runs nothing either
    driver.Step(20);
    EXPECT_EQ(callbacks, 2);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    // A chain: the second move starts from the end of the first.
    tweens.Move(*box, {1, 0, 0}, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
        tweens.Move(*box, {1, 4, 0}, 0.1f).SetEase(Ease::Linear);
    });
    // The second step completes the first move and creates the next one, which gets no time in
    // that same step; y is therefore still 0, and 2 one step later.
    driver.Step(2);
    EXPECT_EQ(box->GetTransform().Position(), glm::vec3(1, 0, 0));
    driver.Step();
    EXPECT_NEAR(box->GetTransform().Position().y, 2.0f, 1e-4f);
    driver.Step();
    EXPECT_EQ(box->GetTransform().Position(), glm::vec3(1, 4, 0));

    // A tween created by a completion inside Kill(target, true) is not killed with the others.
    Tween next;
    tweens.Move(*other, {5, 0, 0}, 1.0f).OnComplete([&] { next = tweens.Move(*other, {5, 5, 0}, 0.1f); });
    // The count covers the tweens present when Kill was called. Including new ones could go on
    // without end if completions kept starting tweens.
    EXPECT_EQ(tweens.Kill(*other, true), 1);
    EXPECT_TRUE(next.IsActive());
    driver.Step(2);
    EXPECT_EQ(other->GetTransform().Position(), glm::vec3(5, 5, 0));

    // KillAll from an update callback: later tweens of the same pass get no update.
    std::vector<float> later;
    // This tween comes first in the pass, so its setter removes the second one before that has had
    // its turn.
    tweens.Float(0, 1, 1.0f, [&](float) { tweens.KillAll(); });
    tweens.Float(0, 1, 1.0f, [&](float v) { later.push_back(v); });
    driver.Step(3);
    EXPECT_TRUE(later.empty());
    EXPECT_EQ(tweens.ActiveCount(), 0);

    // A tween completing itself from its own update completes once.
    int completions = 0;
    Tween self;
    // The setter captures self by reference and first runs in a later step, when the handle has
    // been assigned. Completing from inside its own update must not lead to a second completion
    // when that update returns.
    self = tweens.Float(0, 1, 1.0f, [&](float) { self.Complete(); }).OnComplete([&] { ++completions; });
    driver.Step(3);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, AnExceptionInACallbackIsLoggedAndEndsThatTweenOnly) {
    LogCapture log;
    int values = 0;
    bool survivorDone = false;
    tweens.Float(0, 1, 0.5f, [&](float) {
        ++values;
        throw std::runtime_error("bad value");
    });
    tweens.DelayedCall(0.05f, [] { throw std::runtime_error("bad call"); });
    tweens.Move(*box, {1, 0, 0}, 0.1f).OnComplete([&] { survivorDone = true; });
    driver.Step(3);
    // One value in three steps: the tween is dropped after its first exception rather than called
    // again in each frame.
    EXPECT_EQ(values, 1);
    EXPECT_TRUE(survivorDone);
    // Both throw in the first step and are logged in the order of creation, while the move created
    // after them still finishes.
    EXPECT_EQ(log.ErrorTexts(), (std::vector<std::string>{"Exception in tween callback: bad value",
                                                          "Exception in tween callback: bad call"}));
}

TEST(TweenScene, HandlesOutliveTheirScene) {
    // The handle and the counter are declared outside the block so that they outlive the scene and
    // its manager.
    Tween t;
    int completions = 0;
    {
        Scene scene;
        SceneObject* box = scene.CreateObject("Box");
        // The duration of 1 s is far from over when the scene goes away, and destroying the scene
        // must not complete the tweens.
        t = scene.System<TweenManager>().Move(*box, {1, 0, 0}, 1.0f).OnComplete([&] { ++completions; });
        scene.System<TweenManager>().DelayedCall(1.0f, [&] { ++completions; });
        HeadlessDriver(scene).Step();
    }
    EXPECT_FALSE(t.IsActive());
    // On a handle whose manager is gone, the setters and Kill do nothing and can still be chained.
    // Even Kill(true) runs no completion, so the counter stays 0.
    t.SetEase(Ease::Linear).OnComplete(nullptr).Kill(true);
    EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace dangle
