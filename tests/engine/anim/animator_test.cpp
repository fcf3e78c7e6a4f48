/*
 * Drives an Animator through a headless frame loop and checks its state machine, its clock and the
 * poses it writes to the rig's transform. The fixture builds a small tree, Model with Rig below
 * it, and each driver step is 0.05 s, so expected state times follow from counting frames. Tests
 * read back the state name, times and start count, or the rig's local transform. The pose table
 * works on an AnimatorState alone, with no scene, and the last test checks what a copied tree
 * keeps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

// Returns a fresh controller on each call, so a test that changes it cannot affect another. The
// tests' arithmetic rests on the lengths here: 2 s for Idle 1, 0.4 s for Spin and 0.5 s for Run.
// The single transition ties the bool Fall, when true, to the state of the same name.
std::shared_ptr<AnimatorController> Controller() {
    auto c = std::make_shared<AnimatorController>();
    c->states = {{"Idle 1", 2.0f, true, AnimPose::Breathe, 1.0f}, {"Spin", 0.4f, false, AnimPose::Spin, 1.0f},
                 {"Run", 0.5f, true, AnimPose::Run, 1.0f}, {"Fall", 1.0f, true, AnimPose::Flail, 1.0f},
                 {"Jump_shrink", 0.4f, false, AnimPose::HopShrink, 1.0f}};
    c->parameters = {{"Fall", false}};
    c->transitions = {{"Fall", true, "Fall"}};
    c->defaultState = "Idle 1";
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        Log::SetConsoleEnabled(false);
        model = scene.CreateObject("Model");
        rig = scene.CreateObject("Rig", model);
        // This is the rest height. One-shot poses are expected to bring the rig back to y = 0.5,
        // not to 0.
        rig->GetTransform().SetLocalPosition({0.0f, 0.5f, 0.0f});
        animator = rig->Add<Animator>();
        animator->controller = Controller();
    }
    ~AnimatorTest() override { Log::SetConsoleEnabled(true); }

    // Turns +z by the rig's rotation and takes the angle from the x and z parts: a quarter turn
    // gives (1, 0, 0) and atan2(1, 0) = 90 degrees. A half turn may come out as +180 or -180, so
    // compare its absolute value.
    float TurnAboutY() const {
        const glm::vec3 f = rig->GetTransform().LocalRotation() * glm::vec3(0, 0, 1);
        return glm::degrees(std::atan2(f.x, f.z));
    }

    Scene scene;
    HeadlessDriver driver{scene, 0.05f};
    SceneObject* model;
    SceneObject* rig;
    Animator* animator;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndAdvancesWithSpeed) {
    driver.Step(4);
    EXPECT_EQ(animator->CurrentState(), "Idle 1");
    EXPECT_NEAR(animator->StateTime(), 0.2f, 1e-5);
    animator->speed = 2.0f;
    // Two frames at double speed add 2 * 0.05 * 2 = 0.2 s, giving 0.4 s, which is 0.2 of the 2 s
    // state.
    driver.Step(2);
    EXPECT_NEAR(animator->StateTime(), 0.4f, 1e-5);
    EXPECT_NEAR(animator->NormalizedTime(), 0.2f, 1e-5);
}

TEST_F(AnimatorTest, PlayFromANormalisedTimeAndContinueByDefault) {
    animator->Play("Spin", 0, 0.5f);
    EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-6);
    EXPECT_NEAR(std::fabs(TurnAboutY()), 180.0f, 1e-3) << "the pose is applied at once";
    driver.Step(2);  // 0.1 s of a 0.4 s state
    EXPECT_NEAR(animator->NormalizedTime(), 0.75f, 1e-5);
    const int starts = animator->StateStartCount();
    // Without a start time, playing the current state is no restart; an explicit time, as in the
    // next call, starts it again even from the same state.
    animator->Play("Spin");
    EXPECT_EQ(animator->StateStartCount(), starts) << "the same state keeps going";
    EXPECT_NEAR(animator->NormalizedTime(), 0.75f, 1e-5);
    animator->Play("Spin", -1, 0.0f);
    EXPECT_EQ(animator->StateStartCount(), starts + 1);
    EXPECT_NEAR(animator->NormalizedTime(), 0.0f, 1e-6);
}

TEST_F(AnimatorTest, LoopingWrapsAndOneShotHoldsItsEnd) {
    animator->Play("Run");
    // The loop wraps at 0.5 s, leaving 0.1 s, and 0.1 / 0.5 = 0.2.
    driver.Step(12);  // 0.6 s of a 0.5 s loop
    EXPECT_NEAR(animator->NormalizedTime(), 0.2f, 1e-4);
    animator->Play("Jump_shrink");
    // Twenty frames are 1 s, well past the 0.4 s length, so a looping state would have wrapped
    // here.
    driver.Step(20);
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 1.0f);
    EXPECT_NEAR(rig->GetTransform().LocalScale().x, 0.0f, 1e-6) << "shrunk to nothing";
    EXPECT_NEAR(rig->GetTransform().LocalPosition().y, 0.5f, 1e-5) << "back on the ground";
}

TEST_F(AnimatorTest, BoolParameterDrivesItsTransitionByItsId) {
    const int fall = Animator::StringToHash("Fall");
    // The second string is built at run time, so equal ids must come from the characters and not
    // from a shared literal.
    EXPECT_EQ(fall, Animator::StringToHash(std::string("Fa") + "ll"));
    EXPECT_NE(fall, Animator::StringToHash("Run"));
    EXPECT_FALSE(animator->GetBool(fall));
    animator->SetBool(fall, true);
    EXPECT_EQ(animator->CurrentState(), "Fall");
    // Play moves away from Fall but leaves the bool true, which is why the next SetBool is no
    // change and fires no transition.
    animator->Play("Run");
    animator->SetBool(fall, true);
    EXPECT_EQ(animator->CurrentState(), "Run") << "setting the same value changes nothing";
    animator->SetBool(fall, false);
    EXPECT_EQ(animator->CurrentState(), "Run") << "leaving the value only ends its own state";
    // Here Fall is the current state when the value goes false, so the animator falls back to the
    // default state. This also covers the overload that takes a name.
    animator->SetBool("Fall", true);
    animator->SetBool("Fall", false);
    EXPECT_EQ(animator->CurrentState(), "Idle 1");
}

TEST_F(AnimatorTest, UnknownStatesAndParametersAreReportedOnce) {
    LogCapture logs;
    animator->Play("Dance");
    animator->Play("Dance");
    animator->SetBool("Jump", true);
    EXPECT_EQ(animator->CurrentState(), "Idle 1");
    // Three bad calls give two errors: one for the repeated state and one for the parameter.
    EXPECT_EQ(logs.ErrorTexts().size(), 2u);
    EXPECT_TRUE(logs.Contains("no state \"Dance\""));
}

TEST_F(AnimatorTest, PosesChangeTheRestPoseOfTheModelObject) {
    model->GetTransform().SetLocalPosition({3.0f, 0.0f, 0.0f});
    animator->Play("Spin", 0, 0.25f);
    EXPECT_NEAR(TurnAboutY(), 90.0f, 1e-3);
    EXPECT_EQ(model->GetTransform().LocalPosition(), glm::vec3(3.0f, 0.0f, 0.0f)) << "only the rig is posed";
    animator->Play("Spin", 0, 1.0f);
    EXPECT_NEAR(rig->GetTransform().LocalPosition().y, 0.5f, 1e-6);
}

// Expected result of evaluating one pose at normalised time t. Offsets and scales are relative to
// the rest pose, so no change is a zero offset and a scale of one.
struct PoseCase {
    const char* name;
    AnimPose pose;
    float t;
    glm::vec3 offset;
    glm::vec3 forward;  // where +z points after the pose's turn
    glm::vec3 scale;
};

// The Run row's forward vector is +z tipped down by 12 degrees: sin 12 = 0.2079 and cos 12 =
// 0.9781. In FallOver, +z ends up pointing at +y, which means lying on the back.
const PoseCase POSE_CASES[] = {
    {"StillIsTheRestPose", AnimPose::Still, 0.3f, {0, 0, 0}, {0, 0, 1}, {1, 1, 1}},
    {"SpinHalfWayFacesBack", AnimPose::Spin, 0.5f, {0, 0, 0}, {0, 0, -1}, {1, 1, 1}},
    {"FallOverEndsOnItsBack", AnimPose::FallOver, 1.0f, {0, -0.1f, 0}, {0, 1, 0}, {1, 1, 1}},
    {"HopPeaksHalfWayAtHalfSize", AnimPose::HopShrink, 0.5f, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0.5f}},
    {"BreathingSwellsAtAQuarter", AnimPose::Breathe, 0.25f, {0, 0, 0}, {0, 0, 1}, {0.985f, 1.03f, 0.985f}},
    {"RunBouncesAtAQuarter", AnimPose::Run, 0.25f, {0, 0.12f, 0}, {0, -0.2079f, 0.9781f}, {1, 1, 1}},
};

class Poses : public ::testing::TestWithParam<PoseCase> {};

TEST_P(Poses, AtTheirTime) {
    const PoseCase& k = GetParam();
    AnimatorState s;
    s.pose = k.pose;
    const PoseDelta d = s.Evaluate(k.t);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(d.offset[i], k.offset[i], 1e-4) << "offset " << i;
        EXPECT_NEAR(d.scale[i], k.scale[i], 1e-4) << "scale " << i;
    }
    const glm::vec3 f = d.rotation * glm::vec3(0, 0, 1);
    if (k.pose != AnimPose::Run)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(f[i], k.forward[i], 1e-4) << "forward " << i;
    else
        EXPECT_NEAR(f.y, k.forward.y, 1e-3) << "leans forward by 12 degrees";
}

INSTANTIATE_TEST_SUITE_P(Kinds, Poses, ::testing::ValuesIn(POSE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, CopiesKeepTheControllerTheModelAndTheSpeed) {
    // The reference points at a child inside the tree being copied, so the copy must be redirected
    // to its own child, while the controller stays the same shared object.
    animator->model = rig;
    animator->speed = 1.5f;
    SceneObject* copy = scene.Copy(*model);
    Animator* a = copy->FindInTree<Animator>();
    EXPECT_EQ(a->controller, animator->controller);
    EXPECT_EQ(a->model.Get(), copy->Child(0)) << "a reference inside the copy points into the copy";
    EXPECT_FLOAT_EQ(a->speed, 1.5f);
}

}  // namespace
}  // namespace dangle
