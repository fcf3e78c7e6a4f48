// The pulsing scale: a sawtooth from scaleMin to scaleMax over 1 / speed seconds of game time.
#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "engine/time/frame_loop.h"
#include "game/ui/pumping_effect.h"

namespace dangle {
namespace {

void ExpectScale(glm::vec3 got, glm::vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

struct PulseCase {
    float speed;
    double time;
    // The fractional part of time * speed, rounded down even for negatives: speed 2 at 0.75 s
    // gives 1.5, so 0.5, and speed -2 at 0.125 s gives -0.25, so 0.75.
    float progress;  // expected fraction of the way from scaleMin to scaleMax
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PulseCase for failures to print readable values.
void PrintTo(const PulseCase& c, std::ostream* os) { *os << "speed " << c.speed << " at " << c.time << " s"; }

class Pulse : public ::testing::TestWithParam<PulseCase> {};

TEST_P(Pulse, ScaleAtTime) {
    PumpingEffect effect;
    effect.speed = GetParam().speed;
    effect.scaleMin = {1, 1, 1};
    effect.scaleMax = {1.4f, 1.2f, 1};
    const float p = GetParam().progress;
    // The factor is scaleMax - scaleMin, so it must change along with them; progress 0.25 expects
    // (1.1, 1.05, 1).
    ExpectScale(effect.ScaleAt(GetParam().time), glm::vec3(1, 1, 1) + glm::vec3(0.4f, 0.2f, 0) * p);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pulse,
    ::testing::Values(PulseCase{2, 0.0, 0}, PulseCase{2, 0.125, 0.25f}, PulseCase{2, 0.25, 0.5f},
                      PulseCase{2, 0.49, 0.98f},   // just before the half second: nearly scaleMax
                      PulseCase{2, 0.5, 0},        // on it: back to scaleMin
                      PulseCase{2, 0.75, 0.5f}, PulseCase{2, 0.999, 0.998f}, PulseCase{2, 1.0, 0},
                      PulseCase{0, 0.0, 0}, PulseCase{0, 0.3, 0}, PulseCase{0, 100.0, 0},
                      PulseCase{1, 2.25, 0.25f}, PulseCase{-2, 0.125, 0.75f}));

TEST(PumpingEffectInScene, DrivesTheLocalScaleEachFrameWhileEnabled) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Counter");
    auto* effect = o->Add<PumpingEffect>();
    effect->speed = 2;
    effect->scaleMin = {1, 1, 1};
    effect->scaleMax = {2, 2, 2};
    // At speed 2 a frame of 0.125 s is a quarter of a pulse, and these values are exact in binary,
    // which lets the list below be compared without a tolerance.
    HeadlessDriver driver(scene, 0.125f);
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        driver.Step();
        seen.push_back(o->GetTransform().LocalScale().x);
    }
    // The first frame already sees 0.125 s; the fourth reaches 0.5 s and wraps to 1, so 2 itself
    // never appears.
    EXPECT_EQ(seen, (std::vector<float>{1.25f, 1.5f, 1.75f, 1.0f, 1.25f}));
    effect->SetEnabled(false);
    // Still enabled, this frame would have moved the scale on to 1.5.
    driver.Step();
    EXPECT_FLOAT_EQ(o->GetTransform().LocalScale().x, 1.25f);
}

TEST(PumpingEffectInScene, SpeedZeroHoldsScaleMin) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Counter");
    // Speed is not set here, so the test relies on the component's default.
    auto* effect = o->Add<PumpingEffect>();
    effect->scaleMin = {0.9f, 0.9f, 1};
    effect->scaleMax = {2, 2, 2};
    HeadlessDriver driver(scene, 0.1f);
    for (int i = 0; i < 10; ++i) {
        driver.Step();
        ExpectScale(o->GetTransform().LocalScale(), {0.9f, 0.9f, 1});
    }
}

}  // namespace
}  // namespace dangle
