#include "engine/input/scripted_pointer_source.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace dangle {

namespace {

void CheckFinite(const PointerEvent& event, const char* operation) {
    if (!ScriptedPointerSource::InRange(event.position)) {
        throw std::invalid_argument(std::string("ScriptedPointerSource::") + operation +
                                    ": the position must be finite and at most 1e7 pixels from the origin");
    }
}

}  // namespace

void ScriptedPointerSource::At(double time, PointerEvent event) {
    if (!std::isfinite(time)) throw std::invalid_argument("ScriptedPointerSource::At: the time must be finite");
    CheckFinite(event, "At");
    // After every entry of the same or an earlier time that is still waiting.
    const auto first = timeline_.begin() + static_cast<std::ptrdiff_t>(next_);
    const auto pos = std::upper_bound(first, timeline_.end(), time,
                                      [](double t, const Entry& e) { return t < e.time; });
    timeline_.insert(pos, Entry{time, event});
}

void ScriptedPointerSource::Push(PointerEvent event) {
    CheckFinite(event, "Push");
    pushed_.push_back(event);
}

void ScriptedPointerSource::Clear() {
    timeline_.clear();
    next_ = 0;
    pushed_.clear();
}

void ScriptedPointerSource::Poll(double time, std::vector<PointerEvent>& out) {
    while (next_ < timeline_.size() && timeline_[next_].time <= time + TIME_TOLERANCE) out.push_back(timeline_[next_++].event);
    out.insert(out.end(), pushed_.begin(), pushed_.end());
    pushed_.clear();
    // Drop what has been delivered once nothing of the timeline waits, so long scripts do not grow.
    if (next_ == timeline_.size()) {
        timeline_.clear();
        next_ = 0;
    }
}

}  // namespace dangle
