#include "engine/time/frame_loop.h"

namespace dangle {

void FrameLoop::RunFrame(float dt) {
    SceneClock& clock = scene_.Clock();
    clock.deltaTime = dt;

    for (SceneSystem* s : scene_.Systems()) s->PollInput();

    fixedAccumulator_ += dt;
    int steps = 0;
    const double step = clock.fixedDeltaTime;
    // The small tolerance keeps 1/50 s frames from drifting into an extra or a missing step.
    while (fixedAccumulator_ + 1e-7 >= step && steps < MAX_FIXED_STEPS) {
        fixedAccumulator_ -= step;
        ++steps;
        clock.inFixedStep = true;
        scene_.DispatchPhysicsStep();
        for (SceneSystem* s : scene_.Systems()) s->FixedStep(static_cast<float>(step));
        ++clock.fixedStepCount;
        clock.inFixedStep = false;
        for (SceneSystem* s : scene_.Systems()) s->AfterFixedStep();
    }
    if (steps == MAX_FIXED_STEPS && fixedAccumulator_ > step) fixedAccumulator_ = 0.0;  // spiral of death guard

    clock.time += dt;
    clock.realTime += dt;

    scene_.DispatchFirstFrameAndFrame();
    for (SceneSystem* s : scene_.Systems()) s->AfterFrame();
    scene_.DispatchLateFrame();
    scene_.EndOfFrame();
    ++clock.frameCount;
    for (SceneSystem* s : scene_.Systems()) s->Draw();
}

void FrameLoop::RunFor(float seconds, float dt) {
    const double end = scene_.Clock().time + seconds;
    do {
        RunFrame(dt);
    } while (scene_.Clock().time < end - 1e-9);
}

void FrameLoop::RunFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) RunFrame(dt);
}

double WallSecondsSinceStart() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace dangle
