#pragma once
// Tweens of transforms and values, and delayed calls, for one scene: `scene.System<TweenManager>()`.
//
// Timing: tweens run on game time, delayed calls on real time (Clock().realTime); both advance in
// AfterFrame, after the routines. A tween created before the manager's AfterFrame of a frame gets its
// first update in that same phase with no time elapsed yet; one created later (by a callback during
// the update, in OnLateFrame, ...) gets it in the next frame. The start value is read at that first
// update (after the delay), so a tween moves from wherever its object is when it starts. On the
// update where the duration is reached the end value is set exactly, then OnUpdate, then OnComplete.
// Several tweens on one property all apply, the one created last winning.
//
// A tween whose object or target is destroyed ends silently: no further update, no completion.
// Callbacks may create and kill tweens, including the one running; an exception thrown by a callback
// is written to the error log and ends that tween.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/scene_system.h"
#include "engine/scene/transform.h"
#include "engine/scene/scene_object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace dangle {

class Scene;

class TweenManager : public SceneSystem {
public:
    // After the routine scheduler in AfterFrame.
    static constexpr int ORDER = 200;
    // Slack when comparing a clock with a tween's end or a call's due time.
    static constexpr double TIME_EPSILON = 1e-6;

    explicit TweenManager(Scene& scene);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Property tweens, bound to the object they change. Durations in seconds; 0 (or less) jumps to
    // the end at the first update.
    Tween Move(SceneObject& object, const glm::vec3& worldTarget, float duration);
    // Moves to world height `worldY`; x and z stay whatever they are meanwhile.
    Tween MoveY(SceneObject& object, float worldY, float duration);
    Tween MoveLocal(SceneObject& object, const glm::vec3& localTarget, float duration);
    // Turns the local rotation the shortest way (spherical interpolation).
    Tween LocalRotate(SceneObject& object, const glm::quat& localTarget, float duration);
    Tween LocalRotate(SceneObject& object, const glm::vec3& localEulerDegrees, float duration);
    Tween Scale(SceneObject& object, const glm::vec3& localScale, float duration);

    Tween Move(Transform& t, const glm::vec3& worldTarget, float duration) { return Move(t.Object(), worldTarget, duration); }
    Tween MoveY(Transform& t, float worldY, float duration) { return MoveY(t.Object(), worldY, duration); }
    Tween MoveLocal(Transform& t, const glm::vec3& localTarget, float duration) {
        return MoveLocal(t.Object(), localTarget, duration);
    }
    Tween LocalRotate(Transform& t, const glm::quat& localTarget, float duration) {
        return LocalRotate(t.Object(), localTarget, duration);
    }
    Tween LocalRotate(Transform& t, const glm::vec3& localEulerDegrees, float duration) {
        return LocalRotate(t.Object(), localEulerDegrees, duration);
    }
    Tween Scale(Transform& t, const glm::vec3& localScale, float duration) { return Scale(t.Object(), localScale, duration); }

    // A value from `from` to `to`, handed to `onValue` on every update (`to` exactly at the end).
    // Bound to `target` when one is given.
    Tween Float(float from, float to, float duration, std::function<void(float)> onValue,
                const SceneObject* target = nullptr);
    // Calls `callback` once `seconds` of real time have passed. Bound to `target` when one is given.
    Tween DelayedCall(float seconds, std::function<void()> callback, const SceneObject* target = nullptr);

    // Kills every tween and delayed call bound to `target`; with `complete` each first jumps to its
    // end value and runs its completion (calls are made). Tweens created by those callbacks are
    // not affected. Returns how many were killed.
    int Kill(const SceneObject& target, bool complete = false);
    int Kill(const Transform& target, bool complete = false) { return Kill(target.Object(), complete); }
    // Kills one tween or delayed call by its id; false when no such tween is active.
    bool Kill(TweenId id, bool complete = false);
    int KillAll(bool complete = false);

    bool IsTweening(const SceneObject& target) const;
    // Tweens and delayed calls not yet completed or killed.
    int ActiveCount() const;

    int Order() const override { return ORDER; }
    void AfterFrame() override;

private:
    friend class Tween;
    using Record = detail::TweenRecord;

    Tween Add(std::shared_ptr<Record> rec);
    void Update(Record& rec);
    void CompleteNow(Record& rec);
    int KillRecords(std::vector<std::shared_ptr<Record>> hits, bool complete);
    void Compact();

    Scene& scene_;
    std::vector<std::shared_ptr<Record>> tweens_;  // in creation order
    int updating_ = 0;                             // > 0 while tweens_ is walked by index
};

}  // namespace dangle
