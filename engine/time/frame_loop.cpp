#include "engine/time/frame_loop.h"

namespace dangle {

namespace {
// Systems may be created while those of a phase run (a routine's first tween, a delayed call's first
// routine): walk a copy of the list, so it can grow meanwhile. A new system joins from the next phase.
template <class Fn>
void EachSystem(Scene& scene, Fn fn) {
    const std::vector<SceneSystem*> systems = scene.Systems();
    for (SceneSystem* s : systems) fn(*s);
}
}  // namespace

void FrameLoop::RunFrame(float dt) {
    SceneClock& clock = scene_.Clock();
    if (clock.drawOnlyNextFrame) {
        clock.drawOnlyNextFrame = false;
        EachSystem(scene_, [](SceneSystem& s) { s.Draw(); });
        return;
    }
    clock.deltaTime = dt;

    EachSystem(scene_, [](SceneSystem& s) { s.PollInput(); });

    double& accumulator = clock.fixedAccumulator;
    accumulator += dt;
    int steps = 0;
    const double step = clock.fixedDeltaTime;
    // The small tolerance keeps 1/50 s frames from drifting into an extra or a missing step.
    while (accumulator + 1e-7 >= step && steps < MAX_FIXED_STEPS) {
        accumulator -= step;
        ++steps;
        clock.inFixedStep = true;
        scene_.DispatchPhysicsStep();
        EachSystem(scene_, [&](SceneSystem& s) { s.FixedStep(static_cast<float>(step)); });
        ++clock.fixedStepCount;
        clock.inFixedStep = false;
        EachSystem(scene_, [](SceneSystem& s) { s.AfterFixedStep(); });
    }
    if (steps == MAX_FIXED_STEPS && accumulator > step) accumulator = 0.0;  // spiral of death guard

    clock.time += dt;
    clock.realTime += dt;

    scene_.DispatchFirstFrameAndFrame();
    EachSystem(scene_, [](SceneSystem& s) { s.AfterFrame(); });
    scene_.DispatchLateFrame();
    scene_.EndOfFrame();
    ++clock.frameCount;
    EachSystem(scene_, [](SceneSystem& s) { s.Draw(); });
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
