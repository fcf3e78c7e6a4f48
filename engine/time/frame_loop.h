#pragma once
// One frame of the game, in a fixed order:
//   1. input polled (systems' PollInput);
//   2. fixed steps of `fixedDeltaTime` (at most MAX_FIXED_STEPS a frame): components' OnPhysicsStep,
//      systems' FixedStep (physics, transforms written back, trigger callbacks), systems'
//      AfterFixedStep (routines waiting for the physics step);
//   3. OnFirstFrame for components that have not had it, then OnFrame;
//   4. systems' AfterFrame (routines waiting a frame or seconds, tweens, delayed calls);
//   5. OnLateFrame;
//   6. end of frame: queued destructions; then systems' Draw.
// A frame asked to only draw (SceneClock::drawOnlyNextFrame) runs step 6's Draw alone: no time
// passes and the frame is not counted.
// Game time and real time advance together; the time scale is never changed.
#include <chrono>
#include <cstdint>

#include "engine/scene/scene.h"

namespace dangle {

class FrameLoop {
public:
    static constexpr int MAX_FIXED_STEPS = 5;

    explicit FrameLoop(Scene& scene) : scene_(scene) {}

    // Runs one frame of `dt` seconds.
    void RunFrame(float dt);
    // Runs frames of `dt` until `seconds` of game time have passed (at least one frame).
    void RunFor(float seconds, float dt);
    // Runs `frames` frames of `dt`.
    void RunFrames(int frames, float dt);

    Scene& GetScene() { return scene_; }

private:
    Scene& scene_;
};

// Seconds since program start on the wall clock (used by the windowed game loop only).
double WallSecondsSinceStart();

// A deterministic driver for headless runs: a fixed frame time, no wall clock.
class HeadlessDriver {
public:
    explicit HeadlessDriver(Scene& scene, float frameTime = 1.0f / 60.0f) : loop_(scene), frameTime_(frameTime) {}
    void Step(int frames = 1) { loop_.RunFrames(frames, frameTime_); }
    void RunFor(float seconds) { loop_.RunFor(seconds, frameTime_); }
    // Steps until `done()` is true or `maxSeconds` of game time have passed; returns done().
    template <class Pred>
    bool RunUntil(Pred done, float maxSeconds) {
        const double end = loop_.GetScene().Clock().time + maxSeconds;
        while (!done()) {
            if (loop_.GetScene().Clock().time >= end - 1e-9) return false;
            loop_.RunFrame(frameTime_);
        }
        return true;
    }
    float FrameTime() const { return frameTime_; }
    FrameLoop& Loop() { return loop_; }

private:
    FrameLoop loop_;
    float frameTime_;
};

}  // namespace dangle
