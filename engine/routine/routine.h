#pragma once
// Timed routines: C++20 coroutines hosted by a scene object and driven by the frame loop.
//
//   Routine LevelView::CheckAndWait() {
//       co_await WaitFrame{};
//       co_await WaitSeconds{1.0};
//       while (gameLogic->HoldsWaitingCharacters()) co_await WaitFrame{};
//       ...
//   }
//   checkAndWait_ = StartRoutine(*this, CheckAndWait());
//
// A routine body runs up to its first co_await inside the start call. Afterwards it resumes:
//   co_await WaitFrame{}         in the AfterFrame phase of the next frame (the first frame that
//                                begins after the wait);
//   co_await WaitSeconds{s}      in the first such AfterFrame whose game time has reached the time
//                                of the wait plus s (s <= 0 is a frame wait);
//   co_await WaitPhysicsStep{}   in the AfterFixedStep phase of the next fixed step;
//   co_await handle              when that routine has ended (at once if it is not running; a
//                                routine stopped from outside wakes its waiters in the next phase);
//   co_await SomeRoutine()       starts it on the same host (its first step runs at once) and waits
//                                until it ends; stopping the outer routine stops the inner one.
// Nothing else can be awaited inside a routine.
//
// A routine stops for good, without being resumed again, when its host is destroyed or leaves the
// active tree (even if it is re-activated before the routine would have resumed), when the
// component that started it is destroyed, or when it is stopped through its handle. Its coroutine
// frame is then destroyed, so the destructors of its locals run. A routine that stops itself, or
// loses its host, while it runs carries on to its next co_await and ends there.
//
// An exception that leaves a routine body is written to the error log (with the host as context)
// and ends that routine only.
//
// Coroutine parameters are copied into the frame only when passed by value: take values or handles,
// never references to things that may go away while the routine waits.
#include "engine/services/std_compat.h"  // <coroutine>, on both toolchains
#include <cstdint>
#include <memory>
#include <utility>

namespace dangle {

class Component;
class SceneObject;
class RoutineScheduler;

struct WaitFrame {};
struct WaitSeconds {
    double seconds = 0.0;
};
struct WaitPhysicsStep {};

namespace detail {
struct RoutineRecord;
}

class RoutineHandle;

// The return type of a routine body. Holds the suspended coroutine until it is started; a routine
// that is never started is destroyed without running.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Frame = std::coroutine_handle<promise_type>;

    struct Awaiter {
        enum class Kind { Frame, Seconds, PhysicsStep, Other };
        promise_type* promise;
        Kind kind;
        double seconds = 0.0;
        std::weak_ptr<detail::RoutineRecord> other;

        bool await_ready() const;
        void await_suspend(std::coroutine_handle<>) const;
        void await_resume() const noexcept {}
    };

    struct NestedAwaiter {
        promise_type* promise;
        Frame child;
        std::weak_ptr<detail::RoutineRecord> started;

        NestedAwaiter(promise_type* p, Frame c) : promise(p), child(c) {}
        NestedAwaiter(NestedAwaiter&& o) noexcept
            : promise(o.promise), child(std::exchange(o.child, {})), started(std::move(o.started)) {}
        NestedAwaiter(const NestedAwaiter&) = delete;
        ~NestedAwaiter();

        bool await_ready();
        void await_suspend(std::coroutine_handle<>);
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineRecord* record = nullptr;  // set when started

        Routine get_return_object() { return Routine(Frame::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception();

        Awaiter await_transform(WaitFrame) { return {this, Awaiter::Kind::Frame, 0.0, {}}; }
        Awaiter await_transform(WaitSeconds w) { return {this, Awaiter::Kind::Seconds, w.seconds, {}}; }
        Awaiter await_transform(WaitPhysicsStep) { return {this, Awaiter::Kind::PhysicsStep, 0.0, {}}; }
        Awaiter await_transform(const RoutineHandle& h);
        NestedAwaiter await_transform(Routine&& r) { return NestedAwaiter(this, r.Release()); }
    };

    Routine(Routine&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // False for a moved-from or already started routine.
    bool Valid() const { return static_cast<bool>(frame_); }

private:
    friend class RoutineScheduler;
    explicit Routine(Frame frame) : frame_(frame) {}
    Frame Release() { return std::exchange(frame_, {}); }

    Frame frame_;
};

// A weak reference to a started routine. Copies refer to the same routine.
class RoutineHandle {
public:
    RoutineHandle() = default;

    // True from the start call until the routine ends or is stopped, and false as soon as its host
    // is destroyed or deactivated.
    bool IsRunning() const;
    // Ends the routine (its frame is destroyed, it is never resumed). Harmless on an ended
    // routine or an empty handle; safe from inside the routine itself.
    void Stop() const;
    // True when this handle was returned by a start call (even if that routine has ended since).
    bool WasSet() const { return wasSet_; }

private:
    friend class RoutineScheduler;
    friend struct Routine::promise_type;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineRecord> record)
        : record_(std::move(record)), wasSet_(true) {}

    std::weak_ptr<detail::RoutineRecord> record_;
    bool wasSet_ = false;
};

// Starts `routine` hosted by `host` (through the host scene's RoutineScheduler); its first step runs
// before this returns. A host that is destroyed, inactive in the tree or outside any scene starts
// nothing: the error is logged and the handle reads as not running.
RoutineHandle StartRoutine(SceneObject& host, Routine routine);
// Starts `routine` hosted by the component's object; it also stops when the component is destroyed.
RoutineHandle StartRoutine(Component& owner, Routine routine);
// Stops every routine hosted by `host` (a component's routines included).
void StopRoutines(SceneObject& host);

}  // namespace dangle
