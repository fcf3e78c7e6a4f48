/*
 * Follows one pointer from press to release and cuts at most the first rope its path meets. Each
 * frame runs press, hold and release in that order, and they share a few flags: isDown spans the
 * swipe, isAnyRopeCut stops the casting after a cut, and skipFrame marks a swipe that has no
 * previous position yet. CastAt turns a screen point into a rope and a segment, which Cut passes
 * on to the rope. Creation publishes the instance to the process, the scene and the level's input
 * switch.
 */
#include "game/input/rope_cutting_input_manager.h"

#include <algorithm>

#include "engine/input/pointer_input.h"
#include "engine/physics2d/physics2d_world.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "engine/ui/ui_event_system.h"
#include "game/rope/rope.h"

namespace dangle {
namespace {

LogContext ContextOf(const SceneObject& o) { return {o.Name(), o.Id()}; }

}  // namespace

RopeCuttingInputManager* RopeCuttingInputManager::In(const Scene* scene) {
    return SceneInstance<RopeCuttingInputManager>(scene);
}

bool RopeCuttingInputManager::IsLaunchingFirstTime() {
    return Service<KeyValueStore>::Get().GetInt(IS_LAUNCHING_FIRST_TIME_KEY, 1) == 1;
}

void RopeCuttingInputManager::SetIsLaunchingFirstTime(bool value) {
    Service<KeyValueStore>::Get().SetInt(IS_LAUNCHING_FIRST_TIME_KEY, value ? 1 : 0);
}

bool RopeCuttingInputManager::IsPointerOverUIObject() {
    Scene* scene = Scene::Current();
    return scene && UiEventSystem::IsPointerOverUi(*scene);
}

void RopeCuttingInputManager::OnCreate() {
    mainCamera = Handle<Camera>(Camera::Main(*GetScene()));
    instance = Handle<RopeCuttingInputManager>(this);
    GetScene()->System<SceneServices>().Provide<RopeCuttingInputManager>(this, this);
    LevelInputSwitch::SetInstance(this);

    // An empty store reads 0, 0 and 1 here, so 0 is stored; a later creation reads that 0 and
    // writes nothing.
    KeyValueStore& store = ServiceOf<KeyValueStore>(*this);
    // (IsLaunchingFirstTime and its setter, on this scene's store.)
    if (store.GetInt(TOTAL_LEVELS_COMPLETED_KEY, 0) == 0 && store.GetInt(LEVEL_INDEX_KEY, 0) == 0 &&
        store.GetInt(IS_LAUNCHING_FIRST_TIME_KEY, 1) == 1)
        store.SetInt(IS_LAUNCHING_FIRST_TIME_KEY, 0);

    // Authoring slips that would silently stop all cutting are worth a line.
    if (Layers::NameToLayer(brokenRopeLayer) < 0)
        Log::Error("RopeCuttingInputManager: no layer named \"" + brokenRopeLayer +
                       "\" for cut ropes; their pieces keep their layer",
                   ContextOf(Object()));
    if (!ropeLayerMask.Contains(Layers::NameToLayer("Rope")))
        Log::Error("RopeCuttingInputManager: ropeLayerMask leaves out the layer \"Rope\"; no rope can be cut",
                   ContextOf(Object()));
}

RopeCuttingInputManager::Target RopeCuttingInputManager::CastAt(glm::vec2 pixel) {
    ++raysCastLastFrame_;
    Camera* camera = mainCamera.Get();
    // The camera taken at creation may have been missing or destroyed since, so an empty handle is
    // looked up again before the ray is given up.
    if (!camera) {
        camera = Camera::Main(*GetScene());
        mainCamera = Handle<Camera>(camera);
        if (!camera) return {};
    }
    const Ray ray = camera->ScreenPointToRay(pixel);
    const RayHit2D hit =
        GetScene()->System<Physics2DWorld>().GetRayIntersection(ray.origin, ray.direction, raycastDist, ropeLayerMask.value);
    if (!hit) return {};
    SceneObject* segment = hit.collider->Object().Parent();
    if (!segment) return {};
    Rope* rope = segment->FindInAncestors<Rope>();
    if (!rope) return {};
    return {Handle<Rope>(rope), Handle<SceneObject>(segment)};
}

void RopeCuttingInputManager::Cut(const Target& target) {
    SceneObject& segment = *target.segment;
    int layer = Layers::NameToLayer(brokenRopeLayer);
    // An unknown layer name falls back to the segment's own layer, so the cut still takes place.
    if (layer < 0) layer = segment.Layer();
    target.rope->SliceFrom(segment, layer);
}

void RopeCuttingInputManager::OnFrame() {
    raysCastLastFrame_ = 0;
    if (!isInputEnable) {
        isAnyRopeCut = false;
        skipFrame = false;
        // isDown still tells here whether a swipe was running; clearing it afterwards lets the
        // closing callback fire only once while input stays off.
        if (isDown && onTapUp) onTapUp();
        isDown = false;
        return;
    }

    Scene& scene = *GetScene();
    const PointerInput& pointer = scene.System<PointerInput>();

    // Press (the ray cast into the interface only when there is a press to judge).
    if (pointer.WentDown() && !UiEventSystem::IsPointerOverUi(scene)) {
        isAnyRopeCut = false;
        if (onTapDown) onTapDown();
        // previousPos still belongs to an earlier swipe, or is the initial (0, 0); without this
        // flag the first rays would sweep from there across the screen and could cut ropes the
        // player never touched.
        skipFrame = true;
        isDown = true;
    }

    // Hold.
    if (isDown && !isAnyRopeCut && pointer.Held()) {
        const glm::vec2 c = pointer.Position();
        const glm::vec2 p = previousPos;
        Target hit;
        const float dx = p.x - c.x;
        const float dy = p.y - c.y;
        const float squared = dx * dx + dy * dy;
        // A move of (3, 4) gives 25 and is sampled along the path; (0.6, 0) gives 0.36, so one ray
        // at the pointer is enough.
        if (!skipFrame && static_cast<double>(squared) > MIN_PATH_SQUARED) {
            // Stepping t in float gives exactly 0, 0.2, 0.4, 0.6, 0.8 and 1.
            for (float t = 0.0f; t <= 1.0f && !hit; t += SAMPLE_STEP)
                hit = CastAt(p + (c - p) * std::clamp(t, 0.0f, 1.0f));
        } else {
            hit = CastAt(c);
        }
        skipFrame = false;
        previousPos = c;
        if (onTapDrag) onTapDrag();
        if (hit) {  // still there after the callback
            Cut(hit);
            isAnyRopeCut = true;
            if (onTapUp) onTapUp();
        }
    }

    // Release.
    if (isDown && pointer.WentUp()) {
        // A swipe that cut something has already had its onTapUp at the cut.
        if (!isAnyRopeCut && onTapUp) onTapUp();
        isAnyRopeCut = false;
    }
    if (pointer.WentUp()) isDown = false;
}

void RegisterInputTypes() { TypeRegistry::Register<RopeCuttingInputManager>(); }

}  // namespace dangle
