#pragma once
// Calls scheduled by name after a delay of game time, hosted by one component: they stop when its
// object is destroyed or deactivated, or when the component is destroyed.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/routine/routine.h"

namespace dangle {

class Component;

class ScheduledCalls {
public:
    // Calls `call` once `seconds` of game time have passed (at the next frame when seconds <= 0).
    void Schedule(Component& owner, std::string name, double seconds, std::function<void()> call);
    // How many calls of that name are waiting.
    int Pending(std::string_view name) const;
    void CancelAll();

private:
    std::vector<std::pair<std::string, RoutineHandle>> calls_;
};

}  // namespace dangle
