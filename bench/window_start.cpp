// Start to the first frame shown: the game program itself (dangle), started as a player starts it,
// timed from just before it is started until it says its first frame is on the window, with the
// steps of its start-up (dangle --startup-trace) as medians of several runs: with a fresh data
// directory (the store made anew) and with an existing one.
//
// Needs a display: `xvfb-run -a build/release/bench/bench_window_start [--runs N] [--binary PATH]`.
// Mesa's software rendering is asked for (as bench_software_frame does), so the figure is the same
// on a machine with a GPU. --binary times another build of dangle; one without --startup-trace is
// timed to the log line of its first frame (run with --verbose), with no steps.
//
// Figures (Release, AMD EPYC, 15 processors shared with other builds, Xvfb, Mesa 22.3 llvmpipe),
// medians of 5 to 7 runs, old and new builds in turn:
//                                                  fresh store        existing store
//   before: the game made, then the window opened  266 to 301 ms      255 to 267 ms     (load ~38)
//                                                  170, 249 ms        168, 301 ms       (load ~14)
//   the game made on a thread while the window     209 to 251 ms      175 to 229 ms     (load ~38)
//   opens, the frame drawn on the window, the
//   first frame's glyphs baked meanwhile           105, 185 ms        106, 191 ms       (load ~14)
//   The longest step is loading the OpenGL driver (Mesa and LLVM, ~50 ms); then llvmpipe compiling
//   the shader variants of the first frame that Mesa's disk cache does not hold (~50 ms).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/game_program.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double GOAL_MS = 300.0;
constexpr const char* SHOWN = "first frame: shown";
constexpr double RUN_LIMIT_S = 30.0;

struct Run {
    double shownMs = -1.0;                 // from just before the start to the first frame's line
    double traceShownMs = -1.0;            // the same on the program's own clock (static initialisation)
    std::vector<std::pair<std::string, double>> steps;  // the trace's steps, in order
    std::string output;
};

// "NAME at T ms (+D ms)" -> NAME, T.
std::optional<std::pair<std::string, double>> ParseStep(const std::string& line) {
    const size_t at = line.rfind(" at ");
    if (at == std::string::npos || line.find(" ms (+", at) == std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double ms = std::strtod(line.c_str() + at + 4, &end);
    if (end == line.c_str() + at + 4) return std::nullopt;
    return std::make_pair(line.substr(0, at), ms);
}

bool g_trace = true;  // off for a build of dangle without --startup-trace

Run Start(const std::string& binary, const fs::path& dataDir) {
    Run run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string dir = dataDir.string();
    std::vector<std::string> args = {binary, "--data-dir", dir, "--frames", "3", "--verbose"};
    if (g_trace) args.push_back("--startup-trace");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const Clock::time_point t0 = Clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        run.output = std::string("cannot start ") + binary + ": " + std::strerror(rc);
        return run;
    }
    std::string pending;
    char buf[4096];
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (std::chrono::duration<double>(Clock::now() - t0).count() > RUN_LIMIT_S) {
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(&p, 1, 200) <= 0) continue;
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n <= 0) break;
        const double now = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        pending.append(buf, static_cast<size_t>(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
            const std::string line = pending.substr(0, nl);
            run.output += line + "\n";
            if (const auto step = ParseStep(line)) {
                run.steps.push_back(*step);
                if (step->first == SHOWN && run.shownMs < 0) {
                    run.shownMs = now;
                    run.traceShownMs = step->second;
                }
            } else if (line.find("First frame drawn") != std::string::npos && run.shownMs < 0) {
                run.shownMs = now;  // a build without the trace says so in its log
            }
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (run.shownMs < 0 && g_trace && run.output.find("--startup-trace") != std::string::npos) {
        g_trace = false;  // an older build: timed to its log line instead
        return Start(binary, dataDir);
    }
    return run;
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times `runs` starts; `fresh` gives each its own new data directory, else they share one made by
// a start before them.
bool Report(const std::string& binary, int runs, bool fresh, const fs::path& base) {
    const fs::path shared = base / "existing";
    if (!fresh) Start(binary, shared);
    std::vector<Run> done;
    for (int i = 0; i < runs; ++i) {
        const fs::path dir = fresh ? base / ("fresh-" + std::to_string(i)) : shared;
        Run r = Start(binary, dir);
        if (r.shownMs < 0) {
            std::fprintf(stderr, "window_start: no first frame from %s:\n%s\n", binary.c_str(), r.output.c_str());
            return false;
        }
        done.push_back(std::move(r));
    }
    std::vector<double> shown, beforeMain;
    for (const Run& r : done) {
        shown.push_back(r.shownMs);
        if (r.traceShownMs >= 0) beforeMain.push_back(r.shownMs - r.traceShownMs);
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    const double median = Median(shown);
    std::printf("window_start: %s store: start to the first frame shown, median %.0f ms (min %.0f, max %.0f) of %d runs "
                "(goal <= %.0f ms)%s; load %.1f\n",
                fresh ? "fresh" : "existing", median, *std::min_element(shown.begin(), shown.end()),
                *std::max_element(shown.begin(), shown.end()), runs, GOAL_MS, median <= GOAL_MS ? "" : " OVER THE GOAL",
                load[0]);
    if (beforeMain.empty()) return true;
    std::printf("window_start:   %-48s %7.1f ms\n", "(process start to the trace's clock)", Median(beforeMain));
    // The steps of the first run, in its order, each as the median over the runs.
    for (const auto& [name, ms] : done.front().steps) {
        std::vector<double> at;
        for (const Run& r : done)
            for (const auto& [n, t] : r.steps)
                if (n == name) {
                    at.push_back(t);
                    break;
                }
        std::printf("window_start:   %-48s at %7.1f ms\n", name.c_str(), Median(at));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const dangle::bench::GameProgramArgs args = dangle::bench::ReadGameProgramArgs(argc, argv, 7);
    const int runs = args.runs;
    const std::string& binary = args.binary;
    dangle::bench::UseSoftwareRendering();
    try {
        const dangle::testing::TempDir base("dangle-bench-start-");
        return Report(binary, runs, true, base.Path()) && Report(binary, runs, false, base.Path()) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_start: %s\n", e.what());
        return 1;
    }
}
