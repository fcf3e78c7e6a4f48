/*
 * Carries coroutines from launch to destruction as shared records kept in start order. Launch
 * checks the host, links the promise to a new record and runs the first step through Resume. Each
 * awaiter then writes into that record what it waits for, and Pump compares this with the frame
 * stamp or the scene clock. A started routine ends in Finish, which destroys its frame and queues
 * its waiters for DrainReady. Since a step or a local's destructor can call back into the
 * scheduler, records_ is walked by index with busy_ raised, and Compact erases finished records
 * once busy_ is back at zero.
 */
#include "engine/routine/routine_scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/scene/scene.h"
#include "engine/services/log.h"

namespace dangle {

namespace detail {

// One started routine. Owned by its scheduler; handles and waiters refer to it weakly.
struct RoutineRecord : std::enable_shared_from_this<RoutineRecord> {
    enum class Wait { None, Frame, Seconds, PhysicsStep, Other };

    RoutineScheduler* scheduler = nullptr;
    Routine::Frame frame;
    Handle<SceneObject> host;
    Handle<Component> owner;
    // Tells a routine started without a component from one whose component has gone: the owner
    // handle reads null in both cases, but just the second must stop.
    bool hasOwner = false;
    uint64_t epoch = 0;  // the host's deactivation epoch at the start
    LogContext context;

    Wait wait = Wait::None;
    uint64_t frameStamp = 0;  // frame and seconds waits: resume once this many frames have begun
    double due = 0.0;         // seconds waits: game time
    uint64_t fixedStep = 0;   // physics waits: resume once this many fixed steps have run
    std::weak_ptr<RoutineRecord> awaited;
    std::vector<std::weak_ptr<RoutineRecord>> waiters;
    std::weak_ptr<RoutineRecord> child;  // started by `co_await SomeRoutine()`

    bool running = false;        // its body is executing (somewhere up the stack)
    bool stopRequested = false;  // stopped while running: ends at its next suspension
    bool finished = false;       // frame destroyed; never resumed again
};

}  // namespace detail

namespace {

// Must be called while an exception is being handled, since a bare throw with none active ends the
// program.
std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

// ---- Routine ------------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    // Without this check, self-assignment would destroy the frame and keep a dangling handle to
    // it.
    if (this != &other) {
        if (frame_) frame_.destroy();
        frame_ = std::exchange(other.frame_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (frame_) frame_.destroy();
}

// Returning normally from here sends the coroutine on to its final suspend point, so resume()
// returns as usual and AfterStep finds the frame done.
void Routine::promise_type::unhandled_exception() {
    const std::string text = "Exception in routine: " + CurrentExceptionText();
    if (record) Log::Error(text, record->context);
    else Log::Error(text);
}

Routine::Awaiter Routine::promise_type::await_transform(const RoutineHandle& h) {
    return Awaiter{this, Awaiter::Kind::Other, 0.0, h.record_};
}

bool Routine::Awaiter::await_ready() const {
    detail::RoutineRecord* self = promise->record;
    if (self->stopRequested) return false;  // suspend here and end
    if (kind != Kind::Other) return false;
    auto o = other.lock();
    // A routine awaiting its own handle goes straight on, as it would otherwise wait for an end
    // that its own wait prevents. An empty or expired handle counts as ended too.
    if (!o || o.get() == self) return true;
    return !(!o->finished && !o->stopRequested && o->scheduler->HostValid(*o));
}

void Routine::Awaiter::await_suspend(std::coroutine_handle<>) const {
    using Wait = detail::RoutineRecord::Wait;
    detail::RoutineRecord* self = promise->record;
    if (self->stopRequested) return;
    RoutineScheduler& s = *self->scheduler;
    const SceneClock& clock = s.scene_.Clock();
    switch (kind) {
        case Kind::Frame:
            self->wait = Wait::Frame;
            // PollInput raises the stamp by one, so a wait begun at stamp 7 asks for 8 and sleeps
            // through the AfterFrame of the frame it began in.
            self->frameStamp = s.frameStamp_ + 1;
            break;
        case Kind::Seconds:
            // With zero or less the due time goes unread. A wait of 1.0 begun at game time 2.0 is
            // due at 3.0, but it also needs the next frame stamp, so a tiny wait cannot resume in
            // the same pass.
            self->wait = seconds > 0.0 ? Wait::Seconds : Wait::Frame;
            self->frameStamp = s.frameStamp_ + 1;
            self->due = clock.time + seconds;
            break;
        case Kind::PhysicsStep:
            self->wait = Wait::PhysicsStep;
            self->fixedStep = clock.fixedStepCount + 1;
            break;
        case Kind::Other:
            self->wait = Wait::Other;
            self->awaited = other;
            if (auto o = other.lock()) o->waiters.push_back(self->weak_from_this());
            break;
    }
}

Routine::NestedAwaiter::~NestedAwaiter() {
    if (child) child.destroy();  // never started
}

// Launches the inner routine from within the outer one's step. The host is checked first, which
// also makes dereferencing the host handle below valid.
bool Routine::NestedAwaiter::await_ready() {
    detail::RoutineRecord* self = promise->record;
    RoutineScheduler& s = *self->scheduler;
    if (self->stopRequested || !s.HostValid(*self)) return false;
    Component* owner = self->hasOwner ? self->owner.Get() : nullptr;
    // Emptying child hands the frame over to Launch, so the destructor has nothing left to free.
    // Passing the owner on means that losing the component ends both routines.
    auto rec = s.Launch(*self->host.Get(), owner, std::exchange(child, {}), true);
    if (self->stopRequested) return false;
    // An inner routine that was refused or ended in its first step leaves nothing to wait for, so
    // the outer one goes on without suspending.
    if (!rec || rec->finished) return true;
    started = rec;
    self->child = rec;
    return false;
}

void Routine::NestedAwaiter::await_suspend(std::coroutine_handle<>) {
    detail::RoutineRecord* self = promise->record;
    if (self->stopRequested) return;
    self->wait = detail::RoutineRecord::Wait::Other;
    self->awaited = started;
    if (auto o = started.lock()) o->waiters.push_back(self->weak_from_this());
}

// ---- RoutineHandle ------------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const {
    auto rec = record_.lock();
    return rec && !rec->finished && !rec->stopRequested && rec->scheduler->HostValid(*rec);
}

void RoutineHandle::Stop() const {
    if (auto rec = record_.lock()) rec->scheduler->Stop(rec);
}

// ---- RoutineScheduler ---------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler(Scene& scene) : scene_(scene) {}

RoutineScheduler::~RoutineScheduler() {
    // Set before frames are destroyed: a local's destructor may try to start a routine, which
    // Launch must now refuse, and Finish stops queueing waiters.
    shuttingDown_ = true;
    // Never lowered again, so a Stop called by a destructor cannot compact records_ under this
    // loop.
    ++busy_;
    for (size_t i = 0; i < records_.size(); ++i) {
        std::shared_ptr<Record> rec = records_[i];
        Finish(rec);
    }
    records_.clear();
    ready_.clear();
}

RoutineHandle RoutineScheduler::Start(SceneObject& host, Routine routine) {
    auto rec = Launch(host, nullptr, routine.Release(), false);
    return rec ? RoutineHandle(rec) : RoutineHandle();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    auto rec = Launch(owner.Object(), &owner, routine.Release(), false);
    return rec ? RoutineHandle(rec) : RoutineHandle();
}

// Takes ownership of the frame in every case: a refused launch destroys it here, an accepted one
// leaves it to Finish. Returns null on refusal, but a routine that already ended in its first step
// still returns its record, with finished set. A nested launch passes quiet, so its refusal is not
// logged.
std::shared_ptr<RoutineScheduler::Record> RoutineScheduler::Launch(SceneObject& host, Component* owner,
                                                                   Routine::Frame frame, bool quiet) {
    const LogContext context{host.Name(), host.Id()};
    const char* problem = nullptr;
    if (!frame) problem = "the routine is empty (moved from or started already)";
    else if (shuttingDown_) problem = "its scene is shutting down";
    else if (host.IsDestroyed() || host.HandlesReleased()) problem = "its host is destroyed";
    else if (host.GetScene() != &scene_) problem = "its host belongs to another scene";
    else if (!host.ActiveInTree()) problem = "its host is inactive";
    else if (owner && (owner->IsDestroyed() || owner->HandlesReleased())) problem = "its component is destroyed";
    if (problem) {
        if (frame) frame.destroy();
        if (!quiet && !shuttingDown_) Log::Error(std::string("Routine not started: ") + problem, context);
        return nullptr;
    }
    auto rec = std::make_shared<Record>();
    rec->scheduler = this;
    rec->frame = frame;
    rec->host = Handle<SceneObject>(&host);
    if (owner) {
        rec->owner = Handle<Component>(owner);
        rec->hasOwner = true;
    }
    rec->epoch = scene_.DeactivationEpoch(host);
    rec->context = context;
    // Awaiters reach their record and the scheduler through this pointer, so it must be set before
    // the first resume.
    frame.promise().record = rec.get();
    records_.push_back(rec);
    Resume(rec);
    return rec;
}

// The old wait is cleared before the body runs, because the next co_await writes a new one into
// the same fields. The running flag keeps Finish from destroying the frame until control is back
// here.
void RoutineScheduler::Resume(const std::shared_ptr<Record>& rec) {
    rec->wait = Record::Wait::None;
    rec->awaited.reset();
    rec->running = true;
    rec->frame.resume();
    rec->running = false;
    AfterStep(rec);
}

void RoutineScheduler::AfterStep(const std::shared_ptr<Record>& rec) {
    if (rec->finished) return;
    if (rec->frame.done() || rec->stopRequested || !HostValid(*rec)) Finish(rec);
}

void RoutineScheduler::Finish(const std::shared_ptr<Record>& rec) {
    if (rec->finished) return;
    if (rec->running) {  // never destroy a frame that is executing; it ends at its next suspension
        rec->stopRequested = true;
        return;
    }
    // Marked before the child and the frame are torn down, so a destructor that calls back into
    // Finish or Stop for this record returns at once.
    rec->finished = true;
    rec->wait = Record::Wait::None;
    std::vector<std::weak_ptr<Record>> waiters = std::move(rec->waiters);
    rec->waiters.clear();
    // The inner routine goes first, as a stack unwinds.
    if (auto child = rec->child.lock()) Stop(child);
    rec->child.reset();
    // Destroying the frame runs the locals' destructors, which may start or stop routines.
    if (Routine::Frame f = std::exchange(rec->frame, {})) f.destroy();
    // Waiters are queued, not resumed, so that no waiting body runs in the middle of this
    // teardown. One that was stopped or has moved on to another wait is passed over.
    for (auto& w : waiters) {
        auto wr = w.lock();
        if (!wr || wr->finished || wr->wait != Record::Wait::Other || wr->awaited.lock() != rec) continue;
        if (!wr->scheduler->shuttingDown_) wr->scheduler->ready_.push_back(wr);
    }
}

void RoutineScheduler::Stop(const std::shared_ptr<Record>& rec) {
    if (rec->finished) return;
    if (rec->running) rec->stopRequested = true;
    else Finish(rec);
    // Erasing during a walk would shift later records down and make the index loop skip some.
    if (busy_ == 0) Compact();
}

bool RoutineScheduler::HostValid(const Record& rec) const {
    const SceneObject* host = rec.host.Get();
    if (!host || host->IsDestroyed()) return false;
    if (rec.hasOwner) {
        const Component* c = rec.owner.Get();
        if (!c || c->IsDestroyed()) return false;
    }
    // The epoch catches a host switched off and on again between two phases: it is active now, yet
    // a start epoch of 4 against a current 5 ends the routine.
    return host->ActiveInTree() && scene_.DeactivationEpoch(*host) == rec.epoch;
}

bool RoutineScheduler::Due(const Record& rec, Phase phase) const {
    const SceneClock& clock = scene_.Clock();
    switch (rec.wait) {
        case Record::Wait::Frame: return phase == Phase::Frame && frameStamp_ >= rec.frameStamp;
        case Record::Wait::Seconds:
            // With the slack, a wait due at 3.0 also resumes at 2.9999995, so rounding in the
            // clock does not cost an extra frame.
            return phase == Phase::Frame && frameStamp_ >= rec.frameStamp && clock.time + TIME_EPSILON >= rec.due;
        case Record::Wait::PhysicsStep: return phase == Phase::Physics && clock.fixedStepCount >= rec.fixedStep;
        case Record::Wait::Other: {
            auto o = rec.awaited.lock();
            return !o || o->finished;
        }
        case Record::Wait::None: return false;
    }
    return false;
}

void RoutineScheduler::Pump(Phase phase) {
    ++busy_;
    DrainReady();
    // Routines started during the pass are visited too; their waits are not due before the next
    // frame or step.
    for (size_t i = 0; i < records_.size(); ++i) {
        // The copied pointer stays usable when a resumed body starts routines and records_
        // reallocates.
        std::shared_ptr<Record> rec = records_[i];
        if (rec->finished || rec->running) continue;
        if (!HostValid(*rec)) {
            Finish(rec);
            continue;
        }
        if (Due(*rec, phase)) {
            Resume(rec);
            DrainReady();
        }
    }
    --busy_;
    if (busy_ == 0) Compact();
}

void RoutineScheduler::DrainReady() {
    while (!ready_.empty()) {
        std::vector<std::weak_ptr<Record>> batch;
        // Resumed routines may end others and so add to ready_. Swapping it out keeps this loop's
        // iterators valid, and the outer loop takes the new batch.
        batch.swap(ready_);
        for (auto& w : batch) {
            auto rec = w.lock();
            if (!rec || rec->finished || rec->running || rec->wait != Record::Wait::Other) continue;
            if (auto o = rec->awaited.lock(); o && !o->finished) continue;
            if (!HostValid(*rec)) Finish(rec);
            else Resume(rec);
        }
    }
}

// Finishes routines that lost their host but resumes nothing: waiters queued here stay in ready_
// until the next Pump.
void RoutineScheduler::Sweep() {
    ++busy_;
    for (size_t i = 0; i < records_.size(); ++i) {
        std::shared_ptr<Record> rec = records_[i];
        if (!rec->finished && !rec->running && !HostValid(*rec)) Finish(rec);
    }
    --busy_;
    if (busy_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    records_.erase(std::remove_if(records_.begin(), records_.end(), [](const auto& r) { return r->finished; }),
                   records_.end());
}

void RoutineScheduler::StopAll(const SceneObject& host) {
    ++busy_;
    for (size_t i = 0; i < records_.size(); ++i) {
        std::shared_ptr<Record> rec = records_[i];
        if (!rec->finished && rec->host.Get() == &host) Stop(rec);
    }
    --busy_;
    if (busy_ == 0) Compact();
}

void RoutineScheduler::StopAll() {
    ++busy_;
    // A routine started by a destructor during this loop lands at the end of records_, so it is
    // reached and stopped too.
    for (size_t i = 0; i < records_.size(); ++i) {
        std::shared_ptr<Record> rec = records_[i];
        Stop(rec);
    }
    --busy_;
    if (busy_ == 0) Compact();
}

size_t RoutineScheduler::PendingCount() const {
    return static_cast<size_t>(
        std::count_if(records_.begin(), records_.end(), [](const auto& r) { return !r->finished; }));
}

void RoutineScheduler::PollInput() { ++frameStamp_; }
void RoutineScheduler::AfterFixedStep() { Pump(Phase::Physics); }
void RoutineScheduler::AfterFrame() { Pump(Phase::Frame); }
void RoutineScheduler::Draw() { Sweep(); }

// ---- free functions -----------------------------------------------------------------------------

RoutineHandle StartRoutine(SceneObject& host, Routine routine) {
    Scene* scene = host.GetScene();
    if (!scene) {
        Log::Error("Routine not started: its host belongs to no scene", LogContext{host.Name(), host.Id()});
        // Returning destroys the by-value routine, whose destructor frees the frame that never
        // ran.
        return {};
    }
    return scene->System<RoutineScheduler>().Start(host, std::move(routine));
}

RoutineHandle StartRoutine(Component& owner, Routine routine) {
    Scene* scene = owner.Object().GetScene();
    if (!scene) {
        Log::Error("Routine not started: its host belongs to no scene",
                   LogContext{owner.Object().Name(), owner.Object().Id()});
        return {};
    }
    return scene->System<RoutineScheduler>().Start(owner, std::move(routine));
}

void StopRoutines(SceneObject& host) {
    if (Scene* scene = host.GetScene())
        if (auto* s = scene->GetSystem<RoutineScheduler>()) s->StopAll(host);
}

}  // namespace dangle
