#pragma once
// Where a program's start-up time goes: named steps, each with the time it was reached, from any
// thread.
//
//   StartupTrace::Mark("content loaded");
//   for (const StartupTrace::Step& s : StartupTrace::Steps()) ...   // in the order reached
//
// Times are milliseconds since the trace's clock started: the program's static initialisation
// (after the dynamic linker, before main). Cheap enough to mark always; a program prints the steps
// when asked (dangle --startup-trace).
#include <string>
#include <vector>

namespace dangle::StartupTrace {

struct Step {
    std::string name;
    double ms = 0.0;   // since the clock started
    bool mainThread = true;
    // The process's memory when the step was reached, in KiB (0 where the system does not say):
    // resident now, the most resident so far, and what the allocator has handed out.
    long residentKb = 0;
    long peakResidentKb = 0;
    long heapKb = 0;
};

// Milliseconds since the clock started.
double Now();
// Records `name` as reached now.
void Mark(std::string name);
// The steps marked so far, in the order they were reached.
std::vector<Step> Steps();
// The steps as lines: "NAME at T ms (+D ms), resident R MB (peak P MB), heap H MB", D the time
// since the step before on the same thread (MB of 1024 KiB); steps of other threads are marked
// "[thread]".
std::string Format(const std::vector<Step>& steps);

}  // namespace dangle::StartupTrace
