#pragma once
// Turns the player's swipes into rope cuts.
//
// Every frame it follows the primary pointer (PointerInput). A press that does not start over the
// user interface begins a swipe. While the pointer is held, rays from the main camera through the
// pointer's path since the previous frame go into the 2D physics world on `ropeLayerMask`; the
// first rope segment hit is cut with Rope::SliceFrom, its pieces moving to the layer named
// `brokenRopeLayer`, and the swipe cuts nothing more until the pointer is lifted and pressed again.
//
// Rays per held frame: one through the pointer in the press frame and whenever the pointer moved
// by at most sqrt(0.4) pixels; otherwise six, at the fractions 0, 0.2, ..., 1 of the path from the
// previous frame's position to this one, stopping at the first hit. A hit counts when the
// collider's object has a parent (the segment) with a Rope on it or above it; any other collider is
// passed over as if the ray had met nothing.
//
// Callbacks: `onTapDown` once per swipe in its press frame; `onTapDrag` in every held frame of a
// swipe that has not cut yet (the press frame included), after the rays and before a cut;
// `onTapUp` once per swipe, in the frame of its cut (right after the cut) or at the release when
// nothing was cut, and once more in the first frame found with input off while a swipe is on.
//
// `isInputEnable` is the master switch (the level's LevelInputSwitch): off ends a swipe in progress
// at the next frame and cuts nothing until it is on again and the pointer is pressed anew.
//
// Creation step: the main camera is taken, `instance` is set, and on a first launch (nothing under
// "TotalLevelsCompleted" and "LevelIndex", "IsLaunchingFirstTime" reading true) 0 is stored under
// "IsLaunchingFirstTime".
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/input/layer_mask.h"
#include "game/level/level_input_switch.h"
#include "game/rope/rope.h"

namespace dangle {

class Rope;
class SceneObject;

class RopeCuttingInputManager : public Component, public LevelInputSwitch {
    DANGLE_COMPONENT(RopeCuttingInputManager)
public:
    static constexpr float DEFAULT_RAYCAST_DIST = 500.0f;
    // Squared pixels a pointer must move in a frame for the path to be sampled.
    static constexpr double MIN_PATH_SQUARED = 0.4;
    static constexpr float SAMPLE_STEP = 0.2f;
    static constexpr int MAX_RAYS_PER_FRAME = 6;
    static constexpr const char* IS_LAUNCHING_FIRST_TIME_KEY = "IsLaunchingFirstTime";
    static constexpr const char* TOTAL_LEVELS_COMPLETED_KEY = "TotalLevelsCompleted";
    static constexpr const char* LEVEL_INDEX_KEY = "LevelIndex";

    static void Reflect(FieldBuilder<RopeCuttingInputManager>& b) {
        b.Field("ropeLayerMask", &RopeCuttingInputManager::ropeLayerMask)
            .Field("brokenRopeLayer", &RopeCuttingInputManager::brokenRopeLayer)
            .Field("raycastDist", &RopeCuttingInputManager::raycastDist)
            .Field("isInputEnable", &RopeCuttingInputManager::isInputEnable);
    }

    // The input manager created last in the process; empty once it is destroyed.
    static inline Handle<RopeCuttingInputManager> instance;
    static RopeCuttingInputManager* Instance() { return instance.Get(); }
    // The input manager created last in `scene`, while it exists: what the scene's parts call.
    static RopeCuttingInputManager* In(const Scene* scene);

    // Authored: the layers the rays can hit (must take in "Rope" and leave out "Rope Input
    // Disable"), the layer a cut rope's pieces go to, and the longest ray.
    LayerMask ropeLayerMask;
    std::string brokenRopeLayer;
    float raycastDist = DEFAULT_RAYCAST_DIST;

    bool isAnyRopeCut = false;
    std::function<void()> onTapDown;
    std::function<void()> onTapDrag;
    std::function<void()> onTapUp;
    bool isInputEnable = true;

    // Backed by the int under "IsLaunchingFirstTime" (1 when absent means true); writing stores 1 or 0.
    static bool IsLaunchingFirstTime();
    static void SetIsLaunchingFirstTime(bool value);

    // Whether the primary pointer of the current scene is over a user-interface element.
    static bool IsPointerOverUIObject();

    // LevelInputSwitch.
    Component& HostComponent() override { return *this; }
    void SetInputEnable(bool enable) override { isInputEnable = enable; }
    bool IsInputEnable() const override { return isInputEnable; }

    // A swipe is in progress.
    bool IsDown() const { return isDown; }
    Camera* MainCamera() const { return mainCamera.Get(); }
    // Ray queries made by the last per-frame step (0 to 6).
    int RaysCastLastFrame() const { return raysCastLastFrame_; }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    struct Target {
        Handle<Rope> rope;
        Handle<SceneObject> segment;
        explicit operator bool() const { return rope && segment; }
    };
    // One ray through the screen point; the rope segment it cuts, if any.
    Target CastAt(glm::vec2 pixel);
    void Cut(const Target& target);

    Handle<Camera> mainCamera;
    glm::vec2 previousPos{0.0f};
    bool skipFrame = false;
    bool isDown = false;
    int raysCastLastFrame_ = 0;
};

// Registers the component types of this module with the content loader (safe to call again).
void RegisterInputTypes();

}  // namespace dangle
