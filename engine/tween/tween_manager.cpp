/*
 * Changes object transforms and float values over time, and runs delayed calls. The manager's list
 * owns one record per tween, while Tween handles hold weak references to it. AfterFrame passes
 * each unfinished record to Update, which waits for the delay, reads the start value, applies the
 * eased value and runs the callbacks. Callbacks may create or kill tweens in the middle of this,
 * so a record is ended by setting its finished flag, and Compact erases flagged records once no
 * pass is running.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/scene/scene.h"
#include "engine/services/log.h"

namespace dangle {

namespace detail {

// The kind decides which values count: Move, MoveLocal and Scale use startV and endV, LocalRotate
// uses startQ and endQ, MoveY and Float use from and to, and Call uses action. Float and Call
// leave subject unset.
struct TweenRecord {
    enum class Kind { Move, MoveY, MoveLocal, LocalRotate, Scale, Float, Call };

    TweenManager* manager = nullptr;
    TweenId id = 0;
    Kind kind = Kind::Call;
    Handle<SceneObject> subject;  // the object whose transform changes (property tweens)
    Handle<SceneObject> target;   // what Kill(target) matches; its destruction ends the tween

    glm::vec3 startV{0.0f};
    glm::vec3 endV{0.0f};
    glm::quat startQ{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat endQ{1.0f, 0.0f, 0.0f, 0.0f};
    float from = 0.0f;
    float to = 0.0f;
    std::function<void(float)> onValue;
    std::function<void()> action;  // a delayed call's callback
    std::function<void()> onUpdate;
    std::function<void()> onComplete;

    Ease ease = DEFAULT_EASE;
    bool realTime = false;
    // Read from the clock that realTime selects; the tween begins at createdAt + delay on that
    // same clock.
    double createdAt = 0.0;
    double delay = 0.0;
    double duration = 0.0;
    bool started = false;
    bool finished = false;  // completed or killed: never updated again
};

}  // namespace detail

namespace {

using Record = detail::TweenRecord;
using Kind = Record::Kind;

// Starts at 1 because 0 is the id of an empty handle.
TweenId g_nextTweenId = 1;

// A handle that was never set is not gone, so a float tween or delayed call without a target keeps
// running.
bool Gone(const Handle<SceneObject>& h) {
    if (!h.WasSet()) return false;
    const SceneObject* o = h.Get();
    return !o || o->IsDestroyed();
}

bool Alive(const Record& rec) { return !Gone(rec.subject) && !Gone(rec.target); }

// Spherical interpolation along the great arc from a to b; u may leave [0, 1] (overshooting eases).
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float u) {
    // For nearly equal rotations sin(theta) approaches zero and the division below would break
    // down, so a normalized straight blend is used. ReadStart has already made the dot product
    // non-negative, which keeps theta away from pi, the other zero.
    const float d = glm::dot(a, b);
    if (d > 0.9995f) return glm::normalize(a + (b - a) * u);
    const float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
    const float s = std::sin(theta);
    return (a * (std::sin((1.0f - u) * theta) / s)) + (b * (std::sin(u * theta) / s));
}

// Call it from inside a catch block: the bare throw rethrows the exception being handled, and
// without one the program would terminate.
void LogCallbackFailure() {
    std::string what;
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "unknown exception";
    }
    Log::Error("Exception in tween callback: " + what);
}

// Runs a callback; an exception is logged and ends the tween. False when it threw.
bool Invoke(Record& rec, const std::function<void()>& callback) {
    if (!callback) return true;
    std::function<void()> fn = callback;  // the callback may replace itself through a handle
    try {
        fn();
        return true;
    } catch (...) {
        LogCallbackFailure();
        rec.finished = true;
        return false;
    }
}

// Runs when the delay is over, not at creation, so the tween starts from wherever the object is by
// then.
void ReadStart(Record& rec) {
    SceneObject* o = rec.subject.Get();
    if (!o) return;
    const Transform& t = o->GetTransform();
    switch (rec.kind) {
        case Kind::Move: rec.startV = t.Position(); break;
        case Kind::MoveY: rec.from = t.Position().y; break;
        case Kind::MoveLocal: rec.startV = t.LocalPosition(); break;
        case Kind::Scale: rec.startV = t.LocalScale(); break;
        case Kind::LocalRotate:
            rec.startQ = t.LocalRotation();
            if (glm::dot(rec.startQ, rec.endQ) < 0.0f) rec.endQ = -rec.endQ;  // the shortest way
            break;
        case Kind::Float:
        case Kind::Call: break;
    }
}

// Sets the value at eased fraction u, or the exact end value.
void Apply(Record& rec, float u, bool atEnd) {
    if (rec.kind == Kind::Float) {
        // The end passes the stored value itself, since from + (to - from) can differ from it by
        // rounding.
        if (rec.onValue) rec.onValue(atEnd ? rec.to : rec.from + (rec.to - rec.from) * u);
        return;
    }
    if (rec.kind == Kind::Call) return;
    SceneObject* o = rec.subject.Get();
    if (!o) return;
    Transform& t = o->GetTransform();
    const glm::vec3 v = atEnd ? rec.endV : rec.startV + (rec.endV - rec.startV) * u;
    switch (rec.kind) {
        case Kind::Move: t.SetPosition(v); break;
        case Kind::MoveLocal: t.SetLocalPosition(v); break;
        case Kind::Scale: t.SetLocalScale(v); break;
        case Kind::MoveY: {
            // Takes the current position each time, so x and z changed by other code during the
            // tween are kept.
            glm::vec3 p = t.Position();
            p.y = atEnd ? rec.to : rec.from + (rec.to - rec.from) * u;
            t.SetPosition(p);
            break;
        }
        case Kind::LocalRotate: t.SetLocalRotation(atEnd ? rec.endQ : Slerp(rec.startQ, rec.endQ, u)); break;
        case Kind::Float:
        case Kind::Call: break;
    }
}

// Catches what onValue or a transform setter throws, so one failing tween ends without stopping
// the pass over the others.
bool ApplyGuarded(Record& rec, float u, bool atEnd) {
    try {
        Apply(rec, u, atEnd);
        return true;
    } catch (...) {
        LogCallbackFailure();
        rec.finished = true;
        return false;
    }
}

}  // namespace

// ---- Tween --------------------------------------------------------------------------------------

bool Tween::IsActive() const {
    // A finished record can stay in the list until Compact runs, so a successful lock alone does
    // not mean the tween is active.
    auto rec = record_.lock();
    return rec && !rec->finished && Alive(*rec);
}

Tween& Tween::SetEase(Ease ease) {
    // Takes effect at the next update even in mid-run. The value may jump, because it is computed
    // from the start value rather than from the previous one.
    if (auto rec = record_.lock()) rec->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Negative delays become 0. For a delayed call this adds to its own wait: 2 seconds with a
    // delay of 1 fires after 3.
    if (auto rec = record_.lock(); rec && !rec->started) rec->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetTarget(const SceneObject* target) {
    // The subject stays as it was, so a property tween still ends when the object it moves is
    // destroyed.
    if (auto rec = record_.lock()) rec->target = Handle<SceneObject>(target);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto rec = record_.lock()) rec->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto rec = record_.lock()) rec->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    // The locked pointer keeps the record alive through the call. The finished test also protects
    // the manager pointer, since the manager's destructor marks its records finished.
    if (auto rec = record_.lock(); rec && !rec->finished) rec->manager->KillRecords({rec}, complete);
}

// ---- TweenManager -------------------------------------------------------------------------------

TweenManager::TweenManager(Scene& scene) : scene_(scene) {}

TweenManager::~TweenManager() {
    for (auto& rec : tweens_) rec->finished = true;
    tweens_.clear();
}

Tween TweenManager::Add(std::shared_ptr<Record> rec) {
    rec->manager = this;
    rec->id = g_nextTweenId++;
    // A tween made in OnFrame has elapsed 0 at that frame's AfterFrame, because the clock has
    // already advanced; one made during the fixed steps has already elapsed one frame time.
    rec->createdAt = rec->realTime ? scene_.Clock().realTime : scene_.Clock().time;
    rec->duration = std::max(0.0, rec->duration);
    // The id and the weak pointer are taken before push_back moves rec away and leaves it null.
    const TweenId id = rec->id;
    std::weak_ptr<Record> weak = rec;
    tweens_.push_back(std::move(rec));
    return Tween(std::move(weak), id);
}

namespace {
std::shared_ptr<Record> PropertyTween(Kind kind, SceneObject& object, float duration) {
    auto rec = std::make_shared<Record>();
    rec->kind = kind;
    rec->subject = Handle<SceneObject>(&object);
    // Bound to the moved object by default, so Kill(object) finds the tween.
    rec->target = rec->subject;
    rec->duration = duration;
    return rec;
}
}  // namespace

Tween TweenManager::Move(SceneObject& object, const glm::vec3& worldTarget, float duration) {
    auto rec = PropertyTween(Kind::Move, object, duration);
    rec->endV = worldTarget;
    return Add(std::move(rec));
}

Tween TweenManager::MoveY(SceneObject& object, float worldY, float duration) {
    auto rec = PropertyTween(Kind::MoveY, object, duration);
    rec->to = worldY;
    return Add(std::move(rec));
}

Tween TweenManager::MoveLocal(SceneObject& object, const glm::vec3& localTarget, float duration) {
    auto rec = PropertyTween(Kind::MoveLocal, object, duration);
    rec->endV = localTarget;
    return Add(std::move(rec));
}

Tween TweenManager::LocalRotate(SceneObject& object, const glm::quat& localTarget, float duration) {
    auto rec = PropertyTween(Kind::LocalRotate, object, duration);
    // Slerp takes the angle from the dot product, which holds for unit quaternions.
    rec->endQ = glm::normalize(localTarget);
    return Add(std::move(rec));
}

// The angles become a quaternion and the shortest way is taken: from no rotation, 270 degrees
// about one axis turns 90 degrees the other way.
Tween TweenManager::LocalRotate(SceneObject& object, const glm::vec3& localEulerDegrees, float duration) {
    return LocalRotate(object, QuatFromEuler(localEulerDegrees), duration);
}

Tween TweenManager::Scale(SceneObject& object, const glm::vec3& localScale, float duration) {
    auto rec = PropertyTween(Kind::Scale, object, duration);
    rec->endV = localScale;
    return Add(std::move(rec));
}

Tween TweenManager::Float(float from, float to, float duration, std::function<void(float)> onValue,
                          const SceneObject* target) {
    auto rec = std::make_shared<Record>();
    rec->kind = Kind::Float;
    rec->from = from;
    rec->to = to;
    rec->duration = duration;
    rec->onValue = std::move(onValue);
    if (target) rec->target = Handle<SceneObject>(target);
    return Add(std::move(rec));
}

// The wait is stored as the duration of a record that has no value to apply; Update runs the
// action when that duration ends, before any onComplete.
Tween TweenManager::DelayedCall(float seconds, std::function<void()> callback, const SceneObject* target) {
    auto rec = std::make_shared<Record>();
    rec->kind = Kind::Call;
    rec->realTime = true;
    rec->duration = seconds;
    rec->ease = Ease::Linear;
    rec->action = std::move(callback);
    if (target) rec->target = Handle<SceneObject>(target);
    return Add(std::move(rec));
}

// With createdAt 2.0, delay 0.5 and duration 1.0, nothing happens at time 2.4. At 2.75 the
// progress is 0.25, which OutQuad turns into 0.4375, and at 3.5 the exact end value is set.
void TweenManager::Update(Record& rec) {
    if (!Alive(rec)) {
        rec.finished = true;
        return;
    }
    const SceneClock& clock = scene_.Clock();
    const double now = rec.realTime ? clock.realTime : clock.time;
    const double begin = rec.createdAt + rec.delay;
    // The tolerance lets a tween begin when summed frame times fall just short. Elapsed may then
    // be slightly negative, which ApplyEase clamps to 0.
    if (now + TIME_EPSILON < begin) return;
    if (!rec.started) {
        rec.started = true;
        ReadStart(rec);
    }
    const double elapsed = now - begin;
    // The zero duration test also keeps the division below from dividing by zero.
    const bool atEnd = rec.duration <= 0.0 || elapsed + TIME_EPSILON >= rec.duration;
    const float u = atEnd ? 1.0f : ApplyEase(rec.ease, static_cast<float>(elapsed / rec.duration));
    if (!ApplyGuarded(rec, u, atEnd) || rec.finished) return;
    if (!Invoke(rec, rec.onUpdate) || rec.finished) return;  // killed by its own callback
    if (!atEnd) return;
    // Set before the completion callbacks, so a Kill from inside them skips this record and cannot
    // complete it twice.
    rec.finished = true;
    // The update callback may have destroyed the object; the completion is then dropped.
    if (!Alive(rec)) return;
    if (!Invoke(rec, rec.action)) return;
    Invoke(rec, rec.onComplete);
}

// The caller has already set finished, so that flag cannot signal a stop here; Alive and the
// callback results do. It also works for a tween still in its delay, as the end value needs no
// start value.
void TweenManager::CompleteNow(Record& rec) {
    if (!Alive(rec)) return;
    if (!ApplyGuarded(rec, 1.0f, true)) return;
    if (!Invoke(rec, rec.onUpdate) || !Alive(rec)) return;
    if (!Invoke(rec, rec.action)) return;
    Invoke(rec, rec.onComplete);
}

// The vector is taken by value so that it shares ownership: callbacks may kill other tweens and
// compact the list while these records are still in use.
int TweenManager::KillRecords(std::vector<std::shared_ptr<Record>> hits, bool complete) {
    // Mark them all first: a completion that kills or creates tweens sees a consistent list.
    for (auto& rec : hits) rec->finished = true;
    if (complete)
        for (auto& rec : hits) CompleteNow(*rec);
    // During an AfterFrame pass erasing would shift the indices being walked, so the pass compacts
    // when it ends.
    if (updating_ == 0) Compact();
    return static_cast<int>(hits.size());
}

// Matches the target, not the moved object, so a tween rebound with SetTarget is found by its new
// target. Hits are gathered first because completions may change the list.
int TweenManager::Kill(const SceneObject& target, bool complete) {
    std::vector<std::shared_ptr<Record>> hits;
    for (auto& rec : tweens_)
        if (!rec->finished && rec->target.WasSet() && rec->target.Get() == &target) hits.push_back(rec);
    return KillRecords(std::move(hits), complete);
}

bool TweenManager::Kill(TweenId id, bool complete) {
    for (auto& rec : tweens_)
        if (rec->id == id && !rec->finished) return KillRecords({rec}, complete) > 0;
    return false;
}

int TweenManager::KillAll(bool complete) {
    std::vector<std::shared_ptr<Record>> hits;
    for (auto& rec : tweens_)
        if (!rec->finished) hits.push_back(rec);
    return KillRecords(std::move(hits), complete);
}

// Tweens still waiting for their delay and delayed calls bound to the target count too.
bool TweenManager::IsTweening(const SceneObject& target) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const auto& rec) {
        return !rec->finished && rec->target.WasSet() && rec->target.Get() == &target;
    });
}

int TweenManager::ActiveCount() const {
    // The Alive test leaves out records whose object is destroyed but which Update has not yet
    // flagged.
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                          [](const auto& rec) { return !rec->finished && Alive(*rec); }));
}

void TweenManager::AfterFrame() {
    ++updating_;
    // Tweens created by callbacks during this pass wait for the next frame.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n && i < tweens_.size(); ++i) {
        // A copy of the pointer, because a callback that adds a tween can reallocate the list
        // during Update.
        std::shared_ptr<Record> rec = tweens_[i];
        if (!rec->finished) Update(*rec);
    }
    --updating_;
    if (updating_ == 0) Compact();
}

// The remaining records keep their order, so updates still run in order of creation. Erasing a
// record drops the list's ownership, and its handles expire once no one else holds it.
void TweenManager::Compact() {
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& rec) { return rec->finished; }),
                  tweens_.end());
}

}  // namespace dangle
