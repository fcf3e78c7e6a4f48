#include "engine/services/startup_trace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace dangle::StartupTrace {

namespace {

using Clock = std::chrono::steady_clock;

struct State {
    const Clock::time_point start = Clock::now();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<Step> steps;
};

State& Get() {
    static State state;
    return state;
}

// Starts the clock during static initialisation, on the thread that runs main.
[[maybe_unused]] const bool g_started = (Get(), true);

}  // namespace

double Now() { return std::chrono::duration<double, std::milli>(Clock::now() - Get().start).count(); }

void Mark(std::string name) {
    State& s = Get();
    const double ms = Now();
    const bool main = std::this_thread::get_id() == s.mainThread;
    std::lock_guard lock(s.mutex);
    s.steps.push_back({std::move(name), ms, main});
}

std::vector<Step> Steps() {
    State& s = Get();
    std::lock_guard lock(s.mutex);
    std::vector<Step> steps = s.steps;
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.ms < b.ms; });
    return steps;
}

std::string Format(const std::vector<Step>& steps) {
    std::string out;
    double lastMain = 0.0, lastOther = 0.0;
    for (const Step& s : steps) {
        double& last = s.mainThread ? lastMain : lastOther;
        char line[64];
        std::snprintf(line, sizeof line, " at %.1f ms (+%.1f ms)\n", s.ms, s.ms - last);
        last = s.ms;
        out += (s.mainThread ? "" : "[thread] ") + s.name + line;
    }
    return out;
}

}  // namespace dangle::StartupTrace
