/*
 * Checks when routines start, wait, resume and end in a scene stepped by a headless driver, and
 * that their coroutine frames are released. Small routines write to a trace or raise a counter
 * around each wait, and a Guard local counts the destruction of the frame that holds it. The tests
 * start them on an object or component, step the driver, and compare the trace and counters with
 * the expected order. RoutineTest supplies a shared scene and counters; the wait table and the
 * RoutineScene tests build their own scene, as they vary the frame time, the systems or the
 * scene's lifetime.
 */
#include "engine/routine/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/routine/routine_scheduler.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

using Trace = std::vector<std::string>;

// Writes its frame callbacks into a trace; may run an action in OnFrame.
class Probe : public Component {
    DANGLE_COMPONENT(Probe)
public:
    Trace* trace = nullptr;
    std::function<void()> onFrame;

protected:
    void OnFrame() override {
        if (trace) trace->push_back("Frame");
        // The exchange empties the member before the call, so an action runs in one frame only,
        // and it could set a new one while it runs.
        if (onFrame) std::exchange(onFrame, nullptr)();
    }
    void OnLateFrame() override {
        if (trace) trace->push_back("Late");
    }
    void OnPhysicsStep() override {
        if (trace) trace->push_back("Physics");
    }
};

// A local of a routine: counts the destruction of the routine's frame.
struct Guard {
    int* destroyed;
    explicit Guard(int* d) : destroyed(d) {}
    // A copy would count the same frame twice.
    Guard(const Guard&) = delete;
    ~Guard() {
        // Null turns the counting off, for tests that do not look at destruction.
        if (destroyed) ++*destroyed;
    }
};

enum class Await { Frame, Seconds, Physics };

// Loops for ever, so its Guard goes away only when the frame is destroyed from outside. That makes
// the destroyed counter proof that whatever stopped the routine also released its frame. The
// seconds value matters for Await::Seconds alone.
Routine Waiter(Await what, double seconds, int* resumes, int* destroyed) {
    Guard guard(destroyed);
    for (;;) {
        if (what == Await::Frame) co_await WaitFrame{};
        else if (what == Await::Seconds) co_await WaitSeconds{seconds};
        else co_await WaitPhysicsStep{};
        ++*resumes;
    }
}

// Writes "start" up to the first wait and "end" on the resume numbered by frames; with 0 frames it
// never suspends. The name is taken by value so that the coroutine frame owns it: a reference to
// the caller's temporary would dangle after the first wait.
Routine Steps(Trace* trace, std::string name, int frames) {
    trace->push_back(name + " start");
    for (int i = 0; i < frames; ++i) co_await WaitFrame{};
    trace->push_back(name + " end");
}

// The two entries around the await show whether the wait suspended at all and in which step it
// ended.
Routine WaitFor(Trace* trace, RoutineHandle other, int* destroyed) {
    Guard guard(destroyed);
    trace->push_back("W wait");
    co_await other;
    trace->push_back("W resumed");
}

// The inner routine has run nothing yet when it is passed in: it takes its first step at the
// co_await, so "P start" comes before the inner routine's first entry. Routine is moved, which
// leaves the awaiting expression as its owner.
Routine Nested(Trace* trace, Routine inner, int* destroyed) {
    Guard guard(destroyed);
    trace->push_back("P start");
    co_await std::move(inner);
    trace->push_back("P after");
}

Routine Tag(Trace* trace, std::string text, Await what) {
    for (;;) {
        // Anything other than Frame waits for the physics step here, Seconds included.
        if (what == Await::Frame) co_await WaitFrame{};
        else co_await WaitPhysicsStep{};
        trace->push_back(text);
    }
}

class RoutineTest : public ::testing::Test {
protected:
    Scene scene;
    SceneObject* parent = scene.CreateObject("Parent");
    // Host sits below Parent so that the stop cases can also act on an ancestor.
    SceneObject* host = scene.CreateObject("Host", parent);
    HeadlessDriver driver{scene, 0.05f};  // two or three fixed steps of 0.02 s a frame
    Trace trace;
    int resumes = 0;
    int destroyed = 0;
};

TEST_F(RoutineTest, FirstStepRunsInsideTheStartCall) {
    RoutineHandle h = StartRoutine(*host, Steps(&trace, "A", 1));
    // StartRoutine returns only once the routine has reached its first wait or its end, so the
    // entry is there before any frame has run.
    EXPECT_EQ(trace, (Trace{"A start"}));
    EXPECT_TRUE(h.IsRunning());
    driver.Step();
    EXPECT_EQ(trace, (Trace{"A start", "A end"}));
    EXPECT_FALSE(h.IsRunning());
    // WasSet stays true after the end. It tells a handle that once named a routine from an empty
    // one, while IsRunning is false for both.
    EXPECT_TRUE(h.WasSet());

    RoutineHandle done = StartRoutine(*host, Steps(&trace, "B", 0));  // no wait: ends in the call
    EXPECT_FALSE(done.IsRunning());
    EXPECT_TRUE(done.WasSet());
    EXPECT_FALSE(RoutineHandle().WasSet());
    EXPECT_FALSE(RoutineHandle().IsRunning());
    RoutineHandle().Stop();  // harmless
}

TEST_F(RoutineTest, PhysicsWaitsResumeAfterEachStepAndFrameWaitsAfterOnFrame) {
    host->Add<Probe>()->trace = &trace;
    StartRoutine(*host, Tag(&trace, "P", Await::Physics));
    StartRoutine(*host, Tag(&trace, "F", Await::Frame));
    driver.Step();  // 0.05 s: two fixed steps
    // Waits resume after the component callbacks of their phase: each P follows a Physics, and F
    // falls between OnFrame and OnLateFrame.
    EXPECT_EQ(trace, (Trace{"Physics", "P", "Physics", "P", "Frame", "F", "Late"}));
    trace.clear();
    // The 0.01 s left over from the first frame joins the next 0.05 s, and 0.06 s holds three
    // steps of 0.02 s.
    driver.Step();  // three fixed steps
    EXPECT_EQ(trace, (Trace{"Physics", "P", "Physics", "P", "Physics", "P", "Frame", "F", "Late"}));
}

TEST_F(RoutineTest, AFrameWaitStartedInOnFrameResumesTheNextFrame) {
    auto* probe = host->Add<Probe>();
    probe->trace = &trace;
    // The wait begins before this frame's waits are resumed, yet it must not be served by that
    // same pass. Otherwise "A end" would come before the first "Late".
    probe->onFrame = [&] { StartRoutine(*host, Steps(&trace, "A", 1)); };
    driver.Step(2);
    // The number of fixed steps differs from frame to frame and says nothing about the order
    // tested here.
    std::erase(trace, "Physics");
    EXPECT_EQ(trace, (Trace{"Frame", "A start", "Late", "Frame", "A end", "Late"}));
}

struct WaitCase {
    const char* name;
    Await what;
    double seconds;
    float dt;
    // Running totals, not resumes per frame. The length of the list also sets how many frames the
    // test runs.
    std::vector<int> resumesAfterEachFrame;
};

// googletest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of its raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

// ZerosThen(24, {1}) stands for 25 frames, with the first resume in the last of them.
std::vector<int> ZerosThen(int zeros, std::vector<int> tail) {
    std::vector<int> v(static_cast<size_t>(zeros), 0);
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
}

class RoutineWaits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(RoutineWaits, ResumeFrames) {
    const WaitCase& c = GetParam();
    Scene scene;
    SceneObject* host = scene.CreateObject("Host");
    HeadlessDriver driver(scene, c.dt);
    int resumes = 0, destroyed = 0;
    StartRoutine(*host, Waiter(c.what, c.seconds, &resumes, &destroyed));
    std::vector<int> seen;
    for (size_t i = 0; i < c.resumesAfterEachFrame.size(); ++i) {
        driver.Step();
        seen.push_back(resumes);
        if (c.what == Await::Physics) {
            // The routine starts before the first frame and waits again at once after each resume,
            // so no fixed step may be missed or served twice.
            EXPECT_EQ(static_cast<uint64_t>(resumes), scene.Clock().fixedStepCount);
        }
    }
    EXPECT_EQ(seen, c.resumesAfterEachFrame);
}

// Each wait counts from the frame that resumed the routine, not from the moment it was due. With
// frames of 0.05 s, a wait of 0.12 s resumes at 0.15; the next is due at 0.27 and resumes at 0.30,
// in frame six. Counting from the due time would give 0.24 and frame five. For physics, the totals
// are the whole steps of 0.02 s in the time so far: 0.05, 0.10, 0.15 and 0.20 s hold 2, 5, 7 and
// 10.
INSTANTIATE_TEST_SUITE_P(
    Table, RoutineWaits,
    ::testing::Values(WaitCase{"Frame", Await::Frame, 0, 0.05f, {1, 2, 3, 4}},
                      WaitCase{"ZeroSecondsIsAFrame", Await::Seconds, 0, 0.05f, {1, 2, 3, 4}},
                      WaitCase{"NegativeSecondsIsAFrame", Await::Seconds, -1, 0.05f, {1, 2, 3}},
                      WaitCase{"OneFrameOfSeconds", Await::Seconds, 0.05, 0.05f, {1, 2, 3}},
                      WaitCase{"TwoFramesOfSeconds", Await::Seconds, 0.1, 0.05f, {0, 1, 1, 2, 2, 3}},
                      WaitCase{"DueBetweenFramesResumesAfter", Await::Seconds, 0.12, 0.05f, {0, 0, 1, 1, 1, 2}},
                      // 25 frames of 0.02f add up to a hair below 0.5: the wait is still due then.
                      WaitCase{"FloatFramesReachTheDueTime", Await::Seconds, 0.5, 0.02f, ZerosThen(24, {1})},
                      WaitCase{"PhysicsTwoOrThreeStepsAFrame", Await::Physics, 0, 0.05f, {2, 5, 7, 10}},
                      WaitCase{"PhysicsSomeFramesNoStep", Await::Physics, 0, 1.0f / 60.0f, {0, 1, 2, 3, 4, 5, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, AwaitingAHandleResumesWhenThatRoutineEnds) {
    RoutineHandle b = StartRoutine(*host, Steps(&trace, "B", 2));
    RoutineHandle w = StartRoutine(*host, WaitFor(&trace, b, nullptr));
    // B needs two resumes to end, so this frame wakes neither routine's final entry.
    driver.Step();
    EXPECT_EQ(trace, (Trace{"B start", "W wait"}));
    driver.Step();  // B ends and W resumes in the same phase
    EXPECT_EQ(trace, (Trace{"B start", "W wait", "B end", "W resumed"}));
    EXPECT_FALSE(w.IsRunning());

    trace.clear();
    StartRoutine(*host, WaitFor(&trace, b, nullptr));  // already ended: no wait at all
    StartRoutine(*host, WaitFor(&trace, RoutineHandle(), nullptr));
    EXPECT_EQ(trace, (Trace{"W wait", "W resumed", "W wait", "W resumed"}));
}

TEST_F(RoutineTest, AStoppedRoutineWakesItsWaitersInTheNextPhase) {
    RoutineHandle b = StartRoutine(*host, Steps(&trace, "B", 100));
    StartRoutine(*host, WaitFor(&trace, b, nullptr));
    b.Stop();
    EXPECT_EQ(trace, (Trace{"B start", "W wait"}));  // not inside Stop
    driver.Step();
    // "B end" is missing because B was cut off, but for its waiters a stopped routine counts as
    // ended.
    EXPECT_EQ(trace, (Trace{"B start", "W wait", "W resumed"}));
}

TEST_F(RoutineTest, NestedRoutineRunsItsFirstStepAtOnceAndTheOuterResumesWhenItEnds) {
    // The inner routine uses up both frames with its two waits, and the outer one carries on in
    // the same pass in which it ends.
    RoutineHandle p = StartRoutine(*host, Nested(&trace, Steps(&trace, "C", 2), nullptr));
    EXPECT_EQ(trace, (Trace{"P start", "C start"}));
    driver.Step();
    EXPECT_TRUE(p.IsRunning());
    driver.Step();
    EXPECT_EQ(trace, (Trace{"P start", "C start", "C end", "P after"}));
    EXPECT_FALSE(p.IsRunning());

    trace.clear();
    // Without a wait in the inner routine, the outer one never suspends either and both finish
    // inside StartRoutine.
    StartRoutine(*host, Nested(&trace, Steps(&trace, "D", 0), nullptr));  // inner ends at once
    EXPECT_EQ(trace, (Trace{"P start", "D start", "D end", "P after"}));
}

TEST_F(RoutineTest, StoppingTheOuterRoutineStopsTheInnerOne) {
    // Outer and inner share one destroyed counter, so the value 2 below needs both Guards to have
    // gone.
    RoutineHandle p =
        StartRoutine(*host, Nested(&trace, Waiter(Await::Frame, 0, &resumes, &destroyed), &destroyed));
    driver.Step();
    EXPECT_EQ(resumes, 1);
    p.Stop();
    EXPECT_EQ(destroyed, 2);  // both frames, the locals' destructors ran
    // More frames show that the inner wait did not stay behind in the scheduler and resume a
    // destroyed frame.
    driver.Step(3);
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(trace, (Trace{"P start"}));
}

struct StopCase {
    const char* name;
    // The act gets everything that some case works on; each lambda leaves the parameters it does
    // not need unnamed.
    std::function<void(Scene&, SceneObject& parent, SceneObject& host, Probe& owner, RoutineHandle&)> act;
    bool runningAfterAct;
    int extraResumes;  // resumes after the act before the routine is gone
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// RoutineTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class RoutineStops : public RoutineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RoutineStops, NeverResumedAgainAndFrameDestroyed) {
    const StopCase& c = GetParam();
    auto* owner = host->Add<Probe>();
    // Started on the component and not on the object, so that one setup serves the cases that
    // destroy the owner as well as those that act on its host or parent.
    RoutineHandle h = StartRoutine(*owner, Waiter(Await::Frame, 0, &resumes, &destroyed));
    driver.Step();
    ASSERT_EQ(resumes, 1);
    c.act(scene, *parent, *host, *owner, h);
    EXPECT_EQ(h.IsRunning(), c.runningAfterAct);
    driver.Step(4);
    EXPECT_EQ(resumes, 1 + c.extraResumes);
    // Exactly one: a leaked frame would leave 0 and a double release would give 2.
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(h.IsRunning());
    // The scheduler must drop its own entry too, not only the coroutine frame.
    EXPECT_EQ(scene.System<RoutineScheduler>().PendingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoutineStops,
    ::testing::Values(
        StopCase{"HostDestroyedNow", [](Scene& s, SceneObject&, SceneObject& h, Probe&, RoutineHandle&) { s.DestroyNow(&h); },
                 false, 0},
        // Destroyed at the end of the next frame: that frame's AfterFrame still resumes it once.
        StopCase{"HostDestroyedAtEndOfFrame",
                 [](Scene& s, SceneObject&, SceneObject& h, Probe&, RoutineHandle&) { s.Destroy(&h); }, true, 1},
        StopCase{"ParentDestroyed",
                 [](Scene& s, SceneObject& p, SceneObject&, Probe&, RoutineHandle&) { s.DestroyNow(&p); }, false, 0},
        StopCase{"HostDeactivated",
                 [](Scene&, SceneObject&, SceneObject& h, Probe&, RoutineHandle&) { h.SetActive(false); }, false, 0},
        StopCase{"ParentDeactivated",
                 [](Scene&, SceneObject& p, SceneObject&, Probe&, RoutineHandle&) { p.SetActive(false); }, false, 0},
        StopCase{"HostDeactivatedAndReactivated",
                 [](Scene&, SceneObject&, SceneObject& h, Probe&, RoutineHandle&) {
                     // Deactivation has already ended the routine, so switching the host back on
                     // before the next frame must not revive it.
                     h.SetActive(false);
                     h.SetActive(true);
                 },
                 false, 0},
        StopCase{"OwnerComponentDestroyed",
                 [](Scene& s, SceneObject&, SceneObject&, Probe& o, RoutineHandle&) { s.DestroyNow(&o); }, false, 0},
        StopCase{"HandleStop", [](Scene&, SceneObject&, SceneObject&, Probe&, RoutineHandle& r) { r.Stop(); }, false, 0},
        StopCase{"StopRoutinesOfHost",
                 [](Scene&, SceneObject&, SceneObject& h, Probe&, RoutineHandle&) { StopRoutines(h); }, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, OwnerComponentDisabledKeepsTheRoutine) {
    auto* owner = host->Add<Probe>();
    RoutineHandle h = StartRoutine(*owner, Waiter(Await::Frame, 0, &resumes, &destroyed));
    // Disabling the owner only silences its callbacks. Destroying it, or deactivating its host,
    // ends the routine, as the table above shows.
    owner->SetEnabled(false);
    driver.Step(2);
    EXPECT_EQ(resumes, 2);
    EXPECT_TRUE(h.IsRunning());
}

// Takes a pointer to the handle because the handle exists only once StartRoutine has returned. It
// is read after the first wait, when the caller has filled it in; a handle passed by value would
// still be empty.
Routine StopsItself(RoutineHandle* self, int* resumes, int* destroyed) {
    Guard guard(destroyed);
    co_await WaitFrame{};
    // The code is running inside the frame that Stop is to end, so the frame has to survive until
    // the next suspension. Destroying it here would pull the locals from under the next line.
    self->Stop();
    ++*resumes;  // the step carries on to the next wait
    co_await WaitFrame{};
    ++*resumes;
}

Routine DestroysItsHost(Scene* scene, SceneObject* host, int* resumes, int* destroyed) {
    Guard guard(destroyed);
    co_await WaitFrame{};
    // The parameters live in the coroutine frame, so resumes can still be used below only because
    // the frame outlives its host until the next wait.
    scene->DestroyNow(host);
    ++*resumes;
    co_await WaitFrame{};
    ++*resumes;
}

TEST_F(RoutineTest, StoppingFromInsideEndsAtTheNextWait) {
    RoutineHandle self;
    self = StartRoutine(*host, StopsItself(&self, &resumes, &destroyed));
    driver.Step();
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(self.IsRunning());

    // A host of its own, so that the fixture's host survives. The counters carry on from the first
    // half, hence 2 and 2 below.
    SceneObject* other = scene.CreateObject("Other");
    RoutineHandle h = StartRoutine(*other, DestroysItsHost(&scene, other, &resumes, &destroyed));
    driver.Step(3);
    EXPECT_EQ(resumes, 2);
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(h.IsRunning());
}

Routine StopsAndStarts(SceneObject* host, RoutineHandle* victim, Trace* trace) {
    co_await WaitFrame{};
    victim->Stop();
    StartRoutine(*host, Steps(trace, "C", 1));
    trace->push_back("K");
}

TEST_F(RoutineTest, RoutinesMayStopAndStartOthersWhileTheyAreResumed) {
    RoutineHandle victim;
    // The victim handle is still empty at this point. That is fine because the routine reads it
    // after its first wait, and the next line fills it before any frame runs.
    StartRoutine(*host, StopsAndStarts(host, &victim, &trace));
    victim = StartRoutine(*host, Steps(&trace, "V", 1));  // due in the same pass, after the first
    driver.Step();
    EXPECT_EQ(trace, (Trace{"V start", "C start", "K"}));  // V stopped before its turn; C waits a frame
    driver.Step();
    EXPECT_EQ(trace, (Trace{"V start", "C start", "K", "C end"}));
}

// With atOnce the exception arises inside StartRoutine, otherwise inside a later resume by the
// scheduler; both paths have to catch it.
Routine Throws(int* destroyed, bool atOnce) {
    Guard guard(destroyed);
    if (!atOnce) co_await WaitFrame{};
    throw std::runtime_error("rope snapped");
}

TEST_F(RoutineTest, AnExceptionIsLoggedAndEndsThatRoutineOnly) {
    LogCapture log;
    RoutineHandle first = StartRoutine(*host, Throws(&destroyed, true));
    EXPECT_FALSE(first.IsRunning());
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(log.ErrorTexts(), (std::vector<std::string>{"Exception in routine: rope snapped"}));
    // Asserted because the next two lines dereference the optional.
    ASSERT_TRUE(log.Lines()[0].context.has_value());
    EXPECT_EQ(log.Lines()[0].context->name, "Host");
    EXPECT_EQ(log.Lines()[0].context->id, host->Id());

    int bystander = 0;
    RoutineHandle later = StartRoutine(*host, Throws(&destroyed, false));
    // A routine that dies of an exception must still wake its waiters, or this one would hang.
    StartRoutine(*host, WaitFor(&trace, later, nullptr));
    StartRoutine(*host, Waiter(Await::Frame, 0, &bystander, nullptr));
    driver.Step(2);
    EXPECT_EQ(log.Count("Exception in routine: rope snapped"), 2);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(trace, (Trace{"W wait", "W resumed"}));
    // Two resumes in two frames: the exception did not cut short the pass in which it was thrown.
    EXPECT_EQ(bystander, 2);
}

TEST_F(RoutineTest, AHostThatCannotRunRoutinesStartsNothing) {
    LogCapture log;
    host->SetActive(false);
    RoutineHandle h = StartRoutine(*host, Steps(&trace, "A", 1));
    // Built directly and not through scene.CreateObject, so it belongs to no scene and there is no
    // scheduler to run on.
    SceneObject loose("Loose");
    RoutineHandle l = StartRoutine(loose, Steps(&trace, "B", 1));
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(h.IsRunning());
    // An unset handle tells a refused start from a routine that ran and has already ended, for
    // which WasSet would be true.
    EXPECT_FALSE(h.WasSet());
    EXPECT_FALSE(l.WasSet());
    EXPECT_EQ(log.ErrorTexts(), (std::vector<std::string>{"Routine not started: its host is inactive",
                                                          "Routine not started: its host belongs to no scene"}));
}

// Each ORDER makes a type of its own, so System<...>() yields a separate system and counter for
// every order used below.
template <int ORDER>
struct CountingSystem : SceneSystem {
    explicit CountingSystem(Scene&) {}
    int Order() const override { return ORDER; }
    void AfterFrame() override { ++frames; }
    int frames = 0;
};

// System<...>() creates a system on first use. This happens while the AfterFrame pass is under
// way, with orders that all lie below that of the late system, which the pass has yet to reach.
Routine CreatesSystems(Scene* scene) {
    co_await WaitFrame{};
    scene->System<CountingSystem<-1>>();
    scene->System<CountingSystem<150>>();
    scene->System<CountingSystem<250>>();
}

TEST(RoutineScene, ARoutineMayCreateSystemsWhileTheSystemsRun) {
    Scene scene;
    auto& late = scene.System<CountingSystem<300>>();  // after the scheduler in AfterFrame
    StartRoutine(*scene.CreateObject("Host"), CreatesSystems(&scene));
    HeadlessDriver driver(scene);
    driver.Step(2);
    // Two frames, two calls: the late system was neither skipped nor called twice when others were
    // added ahead of it.
    EXPECT_EQ(late.frames, 2);
    // New systems join from the next phase on.
    EXPECT_EQ(scene.System<CountingSystem<-1>>().frames, 1);
    // Its turn in the first frame would still have come after the routine's resume, but it counts
    // only the second frame.
    EXPECT_EQ(scene.System<CountingSystem<250>>().frames, 1);
}

TEST(RoutineScene, DestroyingTheSceneDestroysEveryPendingFrame) {
    int destroyed = 0, resumes = 0;
    // Handle, trace and counters are declared outside the block because the Guards write to the
    // counter while the scene is being destroyed.
    RoutineHandle h;
    Trace trace;
    {
        Scene scene;
        SceneObject* host = scene.CreateObject("Host");
        HeadlessDriver driver(scene, 0.05f);
        h = StartRoutine(*host, Waiter(Await::Frame, 0, &resumes, &destroyed));
        StartRoutine(*host, Waiter(Await::Seconds, 10, &resumes, &destroyed));
        StartRoutine(*host, Waiter(Await::Physics, 0, &resumes, &destroyed));
        StartRoutine(*host, WaitFor(&trace, h, &destroyed));
        StartRoutine(*host, Nested(&trace, Waiter(Await::Seconds, 10, &resumes, &destroyed), &destroyed));
        driver.Step(2);
        EXPECT_EQ(destroyed, 0);
    }
    // Three Waiters, one WaitFor, and the Nested routine with its inner one make six frames.
    EXPECT_EQ(destroyed, 6);
    EXPECT_FALSE(h.IsRunning());
    h.Stop();  // the scheduler is gone: still harmless
}

}  // namespace
}  // namespace dangle
