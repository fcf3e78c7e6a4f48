/*
 * Runs each delayed call as a routine on its owner and keeps the handle under a name.
 */
#include "game/demos/scheduled_calls.h"

#include <algorithm>

namespace dangle {

namespace {
// Parameters are taken by value because the routine resumes after its caller has returned.
Routine CallAfter(double seconds, std::function<void()> call) {
    co_await WaitSeconds{seconds};
    call();
}
}  // namespace

void ScheduledCalls::Schedule(Component& owner, std::string name, double seconds, std::function<void()> call) {
    // Finished entries are dropped only here, so counting must still test whether each is running.
    std::erase_if(calls_, [](const auto& c) { return !c.second.IsRunning(); });
    RoutineHandle h = StartRoutine(owner, CallAfter(seconds, std::move(call)));
    calls_.emplace_back(std::move(name), std::move(h));
}

int ScheduledCalls::Pending(std::string_view name) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const auto& c) {
        return c.first == name && c.second.IsRunning();
    }));
}

void ScheduledCalls::CancelAll() {
    for (auto& c : calls_) c.second.Stop();
    calls_.clear();
}

}  // namespace dangle
