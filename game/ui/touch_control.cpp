/*
 * Turns pointer presses, drags and releases into a marker moving on a plane in the world, with a
 * trail copy hung on it. Two sources drive the same press and release steps: the rope-cutting
 * input through its callbacks, and the per-frame check here for swipes made while cutting is off.
 * A press fixes the plane, and every later move in that swipe projects the pointer onto it. The
 * release hands the trail copy over to this object, which leaves the marker free for the next
 * press.
 */
#include "game/ui/touch_control.h"

#include <cmath>
#include <exception>

#include "engine/input/pointer_input.h"
#include "engine/physics3d/collider_3d.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/ui/ui_event_system.h"
#include "game/input/rope_cutting_input_manager.h"
#include "game/level/level_input_switch.h"
#include "game/ui/sound_manager.h"

namespace dangle {

// Solves dot(normal, origin + enter * direction) + distance = 0 for enter. With normal (0, 0, 1),
// distance -5 and a ray from z = -10 along +z, enter is (10 + 5) / 1 = 15, which lands on z = 5. A
// plane behind the origin still returns true, with a negative enter.
bool TouchControl::Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = glm::dot(ray.direction, normal);
    if (std::abs(along) < 1e-6f) {
        enter = 0.0f;
        return false;
    }
    enter = (-glm::dot(ray.origin, normal) - distance) / along;
    return std::isfinite(enter);
}

void TouchControl::OnFirstFrame() {
    _camera = Handle<Camera>(Camera::Main(*GetScene()));
    RopeCuttingInputManager* input = RopeCuttingInputManager::In(GetScene());
    if (!input) {
        Log::Error("TouchControl: no rope-cutting input to follow", {Object().Name(), Object().Id()});
        return;
    }
    // The callbacks hold a handle instead of `this`: the input keeps them after this component is
    // gone, and they then do nothing.
    Handle<TouchControl> self(this);
    input->onTapDown = [self] {
        if (TouchControl* t = self.Get()) t->OnTapDown();
    };
    input->onTapDrag = [self] {
        if (TouchControl* t = self.Get()) t->OnTapDrag();
    };
    input->onTapUp = [self] {
        if (TouchControl* t = self.Get()) t->OnTapUp();
    };
}

void TouchControl::ShowBlockedSwipes(Scene& scene, bool show) {
    for (TouchControl* t : scene.FindAll<TouchControl>()) t->showBlockedSwipes = show;
}

void TouchControl::OnFrame() {
    if (!showBlockedSwipes && !blockedSwipe_) return;
    Scene& scene = *GetScene();
    const PointerInput* pointer = scene.GetSystem<PointerInput>();
    if (!pointer) return;
    // A blocked swipe under way is followed to its release even if showBlockedSwipes goes off
    // meanwhile; otherwise its trail would stay on the marker and the collider stay on. It calls
    // FollowPointer and not OnTapDrag, which is what keeps it silent.
    if (blockedSwipe_) {
        if (pointer->Held() && !pointer->WentUp()) {
            FollowPointer();
        } else {
            blockedSwipe_ = false;
            OnTapUp();
        }
        return;
    }
    const LevelInputSwitch* input = LevelInputSwitch::Of(GetScene());
    const bool cuttingOff = !input || !input->IsInputEnable();
    // Only the frame of the press starts a blocked swipe, so a finger already down when cutting
    // goes off draws nothing until it is lifted and pressed again.
    if (!cuttingOff || !pointer->WentDown() || UiEventSystem::IsPointerOverUi(scene)) return;
    OnTapDown();
    if (SceneObject* copy = trailClone.Get())
        for (TrailRenderer* r : copy->FindAllInTree<TrailRenderer>(true)) {
            // Fades the fresh copy only; the template keeps its alpha for normal swipes.
            r->startColor.a *= BLOCKED_TRAIL_OPACITY;
            r->endColor.a *= BLOCKED_TRAIL_OPACITY;
        }
    blockedSwipe_ = true;
}

void TouchControl::FollowPointer() {
    SceneObject* marker = player.Get();
    Camera* camera = _camera.Get();
    Scene* scene = GetScene();
    const PointerInput* pointer = scene ? scene->GetSystem<PointerInput>() : nullptr;
    if (!marker || !camera || !pointer) return;
    const Ray ray = camera->ScreenPointToRay(pointer->Position());
    float enter = 0.0f;
    if (!daggingPlane.Raycast(ray, enter)) return;  // parallel: the marker stays
    marker->GetTransform().SetPosition(ray.GetPoint(enter));
}

void TouchControl::SetColliderEnabled(bool enabled) {
    if (SceneObject* marker = player.Get())
        if (BoxCollider3D* box = marker->Get<BoxCollider3D>()) box->SetEnabled(enabled);
}

void TouchControl::OnTapDown() {
    SceneObject* marker = player.Get();
    if (!marker) return;
    // The plane has to be set before FollowPointer, which projects onto it.
    if (Camera* camera = _camera.Get())
        daggingPlane = Plane::Through(camera->Forward(), marker->GetTransform().Position());
    FollowPointer();
    Scene* scene = GetScene();
    if (marker->ChildCount() > 0 && scene) {
        try {
            std::vector<SceneObject*> leftovers;
            // Gathered into a list first, so that destroying does not disturb the walk over the
            // children; those already on their way out are skipped.
            for (const auto& child : marker->Children())
                if (!child->IsDestroyed() && !child->IsDestroyQueued()) leftovers.push_back(child.get());
            for (SceneObject* old : leftovers) {
                // Hidden at once, since the destruction itself may be queued for later.
                old->SetActive(false);
                scene->Destroy(old);
            }
        } catch (const std::exception&) {
            Log::Info(EXTRA_TRAIL_REMOVED, {Object().Name(), Object().Id()});
        }
    }
    // Copied after the marker has moved to the finger, so the new trail does not start with a
    // streak from the last swipe's end.
    if (const SceneObject* tpl = trail.Get(); tpl && scene) trailClone = Handle<SceneObject>(scene->Copy(*tpl, marker));
    SetColliderEnabled(true);
    // Taken after the jump to the finger, so the first drag measures only its own movement.
    previousPos = marker->GetTransform().Position();
}

void TouchControl::OnTapDrag() {
    SceneObject* marker = player.Get();
    if (!marker) return;
    FollowPointer();
    const glm::vec3 now = marker->GetTransform().Position();
    const glm::vec3 moved = now - previousPos;
    // Squared lengths are compared: a step of 0.2 units gives 0.04 and counts as still, 0.3 gives
    // 0.09 and sounds.
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->SwipeSound(glm::dot(moved, moved) > SWIPE_SOUND_MIN_SQUARED);
    previousPos = now;
}

void TouchControl::OnTapUp() {
    SetColliderEnabled(false);
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->SwipeSound(false);
    if (SceneObject* copy = trailClone.Get()) copy->SetParent(&Object(), true);
}

Routine DestroyTrail::DestaroyCall() {
    co_await WaitSeconds{DELAY_SECONDS};
    if (Scene* scene = GetScene()) scene->Destroy(&Object());
}

}  // namespace dangle
