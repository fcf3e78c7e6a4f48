#include "engine/services/startup_trace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#endif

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

// Resident and peak resident memory (VmRSS, VmHWM) and the allocator's bytes in use, in KiB.
void ReadMemory(Step& step) {
#if defined(__linux__) && defined(__GLIBC__)
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f)) {
            long kb = 0;
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) step.residentKb = kb;
            else if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) step.peakResidentKb = kb;
        }
        std::fclose(f);
    }
    const struct mallinfo2 m = mallinfo2();
    step.heapKb = static_cast<long>((m.uordblks + m.hblkhd) / 1024);
#else
    (void)step;
#endif
}

}  // namespace

double Now() { return std::chrono::duration<double, std::milli>(Clock::now() - Get().start).count(); }

void Mark(std::string name) {
    State& s = Get();
    // The time and the memory are read together, under the lock: steps in the order of their
    // times are in the order their memory was read.
    std::lock_guard lock(s.mutex);
    Step step{std::move(name), Now(), std::this_thread::get_id() == s.mainThread};
    ReadMemory(step);
    s.steps.push_back(std::move(step));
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
        char line[160];
        if (s.residentKb > 0)
            std::snprintf(line, sizeof line, " at %.1f ms (+%.1f ms), resident %.1f MB (peak %.1f MB), heap %.1f MB\n", s.ms,
                          s.ms - last, static_cast<double>(s.residentKb) / 1024.0,
                          static_cast<double>(s.peakResidentKb) / 1024.0, static_cast<double>(s.heapKb) / 1024.0);
        else
            std::snprintf(line, sizeof line, " at %.1f ms (+%.1f ms)\n", s.ms, s.ms - last);
        last = s.ms;
        out += (s.mainThread ? "" : "[thread] ") + s.name + line;
    }
    return out;
}

}  // namespace dangle::StartupTrace
