#pragma once
// A weak handle to one tween or delayed call of a TweenManager (see tween_manager.h).
//
//   tweens.Move(character, slot, 0.25f).SetEase(Ease::OutBack).OnComplete([=] { ... });
//
// Copies refer to the same tween. Every operation is harmless once the tween has completed or been
// killed, or after its manager is gone; the fluent setters return the handle so they chain.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/tween/ease.h"

namespace dangle {

class SceneObject;
class TweenManager;

using TweenId = uint64_t;

namespace detail {
struct TweenRecord;
}

class Tween {
public:
    Tween() = default;

    // Waiting for its delay or running: false once it has completed or been killed, and as soon as
    // its object or target is destroyed.
    bool IsActive() const;
    // Unique within the process; 0 for an empty handle.
    TweenId Id() const { return id_; }

    Tween& SetEase(Ease ease);
    // Postpones the start (game time for tweens, real time for delayed calls). Only before the
    // tween has started.
    Tween& SetDelay(float seconds);
    // Binds the tween to `target`: Kill(target) finds it, and it ends silently when `target` is
    // destroyed. Property tweens are bound to the object they move; nullptr unbinds.
    Tween& SetTarget(const SceneObject* target);
    // Runs after every update, once the new value has been applied.
    Tween& OnUpdate(std::function<void()> callback);
    // Runs once, when the end value has been reached (also when killed with completion).
    Tween& OnComplete(std::function<void()> callback);

    // Ends the tween; with `complete` it first jumps to its end value and runs its completion.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

private:
    friend class TweenManager;
    Tween(std::weak_ptr<detail::TweenRecord> record, TweenId id) : record_(std::move(record)), id_(id) {}

    std::weak_ptr<detail::TweenRecord> record_;
    TweenId id_ = 0;
};

}  // namespace dangle
