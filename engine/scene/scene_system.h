#pragma once
// A per-scene service that the frame loop calls at fixed points of every frame (physics, routines,
// tweens, input, drawing). Systems run in ascending `Order()` within each phase.
namespace dangle {

class SceneObject;

class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual int Order() const { return 0; }
    // 1. Start of the frame, before the fixed steps.
    virtual void PollInput() {}
    // 2. Inside each fixed step, after the components' OnPhysicsStep.
    virtual void FixedStep(float dt) {}
    // 2b. After every system's FixedStep of the same step.
    virtual void AfterFixedStep() {}
    // 4. After OnFrame of all components, before OnLateFrame.
    virtual void AfterFrame() {}
    // 6. After the end-of-frame destructions.
    virtual void Draw() {}
    // Whether this frame's Draw puts the scene on a screen (the renderer's does, unless it has been
    // told not to draw). In a frame without such a system nothing is seen: work that only feeds
    // the picture (meshes reshaped each frame, the interface's drawing list) can be left out then
    // (Scene::IsDrawn).
    virtual bool Draws() const { return false; }
};

}  // namespace dangle
