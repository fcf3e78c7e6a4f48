#pragma once
// The trail behind the finger during a swipe, and the swipe sound.
//
// On its first frame it takes the main camera and puts its three handlers on the rope-cutting
// input's onTapDown, onTapDrag and onTapUp (replacing what was there). At a press the marker
// `player` moves under the finger on `daggingPlane`, the plane that faces the camera (its normal
// the camera's forward axis) through the marker's position at the press, so the trail keeps one
// depth for the whole swipe; leftover trail copies still on the marker are removed; a fresh copy
// of `trail` is hung on the marker (its local placement as authored) and the marker's box collider
// goes on. Every held frame the marker follows the finger on that plane and the swipe sound loops
// while it moves more than sqrt(SWIPE_SOUND_MIN_SQUARED) world units a frame (less lets the pass
// under way run out). At the end of a swipe (release, a cut, input off) the collider goes off, the
// sound is let run out and the trail copy is moved under this component's object, keeping its world
// placement, so it stops where the swipe ended and fades there. This component never removes
// released copies: the trail content does (a TrailRenderer with autoDestruct, or DestroyTrail).
//
// The marker's own children are taken for leftover trail copies: the marker carries none of its
// own.
//
// While `showBlockedSwipes` is on (the tutorial's pause sets it) a swipe that the rope input does
// not take, because cutting is off, still draws its trail, at BLOCKED_TRAIL_OPACITY and silent: a
// sign that the game sees the finger but cuts nothing for now.
#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/render/camera.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace dangle {

class TouchControl : public Component {
    DANGLE_COMPONENT(TouchControl)
public:
    static constexpr float SWIPE_SOUND_MIN_SQUARED = 0.05f;
    static constexpr const char* EXTRA_TRAIL_REMOVED = "Extra trail removed";
    static constexpr float BLOCKED_TRAIL_OPACITY = 0.3f;

    // A plane: the points p with dot(normal, p) + distance = 0.
    struct Plane {
        glm::vec3 normal{0.0f, 0.0f, 1.0f};
        float distance = 0.0f;
        static Plane Through(glm::vec3 normal, glm::vec3 point) { return {normal, -glm::dot(normal, point)}; }
        // The distance along `ray` at which it meets the plane; false when it runs parallel.
        bool Raycast(const Ray& ray, float& enter) const;
    };

    static void Reflect(FieldBuilder<TouchControl>& b) {
        b.Field("player", &TouchControl::player).Field("trail", &TouchControl::trail);
    }

    Handle<SceneObject> player;  // the marker that follows the finger; carries a BoxCollider3D
    Handle<Camera> _camera;
    Handle<SceneObject> trail;   // template of the trail copied at every press
    Handle<SceneObject> trailClone;
    bool showBlockedSwipes = false;

    void OnTapDown();
    void OnTapDrag();
    void OnTapUp();

    const Plane& DraggingPlane() const { return daggingPlane; }

    // Sets showBlockedSwipes on every swipe trail of the scene.
    static void ShowBlockedSwipes(Scene& scene, bool show);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    // Moves the marker to where the ray through the pointer meets the dragging plane.
    void FollowPointer();
    void SetColliderEnabled(bool enabled);

    glm::vec3 previousPos{0.0f};
    Plane daggingPlane;
    bool blockedSwipe_ = false;  // a swipe drawn while cutting is off is under way
};

// Removes its object 0.7 s of game time after DestaroyCall is started on it (no game code starts
// it; trail content may).
class DestroyTrail : public Component {
    DANGLE_COMPONENT(DestroyTrail)
public:
    static constexpr float DELAY_SECONDS = 0.7f;

    Routine DestaroyCall();
};

}  // namespace dangle
