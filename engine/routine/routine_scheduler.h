#pragma once
// The per-scene system that owns and resumes routines (see routine.h for what a routine may await).
//
// Phases: frame and seconds waits resume in AfterFrame, physics-step waits in AfterFixedStep, in the
// order the routines were started. Routines whose host has gone are dropped in every phase (and in
// Draw, right after the end-of-frame destructions), their frames destroyed without resuming them.
// Destroying the scheduler (with its scene) destroys every pending frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/scene_system.h"

namespace dangle {

class Scene;

class RoutineScheduler : public SceneSystem {
public:
    // Before the tween manager in AfterFrame: routines resume, then tweens advance.
    static constexpr int ORDER = 100;
    // Slack when comparing game time with a wait's due time.
    static constexpr double TIME_EPSILON = 1e-6;

    explicit RoutineScheduler(Scene& scene);
    ~RoutineScheduler() override;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(SceneObject& host, Routine routine);
    RoutineHandle Start(Component& owner, Routine routine);
    void StopAll(const SceneObject& host);
    void StopAll();
    // Routines started and not yet ended (those whose host has just gone may still count until the
    // next phase).
    size_t PendingCount() const;

    int Order() const override { return ORDER; }
    void PollInput() override;
    void AfterFixedStep() override;
    void AfterFrame() override;
    void Draw() override;

private:
    friend class RoutineHandle;
    friend class Routine;
    friend struct Routine::Awaiter;
    friend struct Routine::NestedAwaiter;
    friend struct Routine::promise_type;
    using Record = detail::RoutineRecord;
    enum class Phase { Physics, Frame };

    std::shared_ptr<Record> Launch(SceneObject& host, Component* owner, Routine::Frame frame, bool quiet);
    void Resume(const std::shared_ptr<Record>& rec);
    void AfterStep(const std::shared_ptr<Record>& rec);
    void Finish(const std::shared_ptr<Record>& rec);
    void Stop(const std::shared_ptr<Record>& rec);
    bool HostValid(const Record& rec) const;
    bool Due(const Record& rec, Phase phase) const;
    void Pump(Phase phase);
    void DrainReady();
    void Sweep();
    void Compact();

    Scene& scene_;
    std::vector<std::shared_ptr<Record>> records_;  // in start order
    std::vector<std::weak_ptr<Record>> ready_;      // waiters whose routine has ended
    uint64_t frameStamp_ = 0;                       // frames begun since this scheduler exists
    uint64_t nextSerial_ = 1;
    int busy_ = 0;                                  // > 0 while records_ is walked by index
    bool shuttingDown_ = false;
};

}  // namespace dangle
