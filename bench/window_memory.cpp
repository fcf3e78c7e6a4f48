// Peak memory of the game in its window: the game program itself (dangle) playing the heaviest
// level (011_tight_budget) with its recorded solution for 600 frames at 540 x 960, as a player
// starts it, several times. The figure is the most memory the process had resident (its ru_maxrss,
// as `/usr/bin/time -f %M` says it), median of the runs. While it runs, its mappings are read
// (/proc/PID/smaps) to say where the resident memory was at its most: the OpenGL driver's
// libraries (Mesa's llvmpipe and LLVM), the other libraries and the program, the main heap, and the
// other anonymous memory (other threads' heaps, large blocks, stacks); with what of it is shared
// with other processes (Pss, private).
//
// Needs a display: `xvfb-run -a build/release/bench/bench_window_memory [--runs N] [--binary PATH]`.
// Mesa's software rendering is asked for (as bench_software_frame does). MB here are 1024 KiB.
//
// Figures (Release, AMD EPYC, 15 processors shared with other builds, Xvfb, Mesa 22.3 llvmpipe
// with its shader cache warm), medians of 5 runs, old and new builds in turn (load 7 to 15), MB at
// the most resident reading:
//                                     peak      LLVM  swrast  other libs  main heap  other   private
//                                                                                   anon
//   before: a 1024 x 1024 font atlas, 135.1 to   54.0  9.0     28.9        22.2       22.6    84 MB
//   every level template kept         135.7 MB
//   the atlas grown by rows, checked  121.8 to   54.0  9.0     28.9        22.5        9.2    74 MB
//   levels let go, the making         122.4 MB
//   thread's memory given back
// The goal (100 MB) is not met with llvmpipe: its libraries alone are ~63 MB resident, the other
// libraries and the program ~29 MB, and of the heap's ~35 MB at its peak (heaptrack) the driver's
// own allocations (its context, the compiled shaders and their variants) are ~28 MB, the game's
// ~6 MB (dangle-play, headless, on the same level: 12 MB resident in all). The floor, measured
// with a program of a few lines that opens the same window and context (SDL, a 3.3 core context,
// 540 x 960) and shows 600 frames: 73.5 MB clearing only, 94.5 MB drawing one triangle with one
// trivial shader (llvmpipe compiling it pages in much of LLVM), 97.3 MB with SDL_mixer linked too. Pss depends on what else maps the same libraries (other processes
// drawing with Mesa); private memory is what this process alone holds.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/game_program.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double GOAL_MB = 100.0;
constexpr double RUN_LIMIT_S = 60.0;
constexpr int LEVEL_INDEX = 10;  // 011_tight_budget: the most bodies and ropes of the shipped levels
constexpr const char* SOLUTION = "011_tight_budget.json";

// Resident memory by where it is, in KiB.
struct Where {
    long resident = 0;  // VmRSS, the kernel's count
    long total = 0, pss = 0, privateKb = 0;
    long llvm = 0, swrast = 0, libraries = 0, heap = 0, anonymous = 0;
};

// The process's mappings now; total 0 when they cannot be read (the process has ended).
Where Read(pid_t pid) {
    Where w;
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &w.resident) == 1) break;
    }
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string line;
    long* into = nullptr;
    while (std::getline(in, line)) {
        unsigned long start = 0, end = 0;
        char perms[8] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %7s", &start, &end, perms) == 3) {
            // "start-end perms offset dev inode [name]"
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode, name;
            fields >> range >> perms >> offset >> dev >> inode;
            std::getline(fields, name);
            name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
            into = name.empty()                               ? &w.anonymous
                   : name == "[heap]"                         ? &w.heap
                   : name.find("libLLVM") != std::string::npos ? &w.llvm
                   : name.find("swrast") != std::string::npos  ? &w.swrast
                                                               : &w.libraries;
            continue;
        }
        long kb = 0;
        char key[64] = {};
        if (std::sscanf(line.c_str(), "%63[^:]: %ld kB", key, &kb) != 2) continue;
        if (!std::strcmp(key, "Rss")) {
            w.total += kb;
            if (into) *into += kb;
        } else if (!std::strcmp(key, "Pss")) {
            w.pss += kb;
        } else if (!std::strcmp(key, "Private_Clean") || !std::strcmp(key, "Private_Dirty")) {
            w.privateKb += kb;
        }
    }
    return w;
}

struct Run {
    long peakKb = -1;  // ru_maxrss
    Where most;        // the mappings at the most resident reading
    int status = -1;
};

Run Play(const std::string& binary, const std::string& dataDir) {
    Run run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string script = std::string(DANGLE_CONTENT_DIR) + "/levels/solutions/" + SOLUTION;
    std::vector<std::string> args = {binary, "--level", std::to_string(LEVEL_INDEX), "--script", script,
                                     "--frames", "600", "--data-dir", dataDir};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "window_memory: cannot start %s: %s\n", binary.c_str(), std::strerror(rc));
        return run;
    }
    const Clock::time_point t0 = Clock::now();
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::duration<double>(Clock::now() - t0).count() > RUN_LIMIT_S) {
            ::kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            std::fprintf(stderr, "window_memory: %s took over %.0f s\n", binary.c_str(), RUN_LIMIT_S);
            return run;
        }
        const Where now = Read(pid);
        // (Chosen by the kernel's count: the mappings read while a library is being mapped can
        // add up to more than is resident.)
        if (now.resident > run.most.resident) run.most = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKb = usage.ru_maxrss;
    return run;
}

double Mb(long kb) { return static_cast<double>(kb) / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
    const dangle::bench::GameProgramArgs args = dangle::bench::ReadGameProgramArgs(argc, argv, 5);
    const int runs = args.runs;
    const std::string& binary = args.binary;
    dangle::bench::UseSoftwareRendering();
    std::vector<Run> done;
    try {
        const dangle::testing::TempDir base("dangle-bench-memory-");
        for (int i = 0; i < runs; ++i) {
            Run r = Play(binary, (base.Path() / ("run-" + std::to_string(i))).string());
            if (r.status != 0 || r.peakKb <= 0) {
                std::fprintf(stderr, "window_memory: %s did not play the level (exit status %d; run under xvfb-run -a)\n",
                             binary.c_str(), r.status);
                return 1;
            }
            done.push_back(r);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_memory: %s\n", e.what());
        return 1;
    }
    std::sort(done.begin(), done.end(), [](const Run& a, const Run& b) { return a.peakKb < b.peakKb; });
    const Run& median = done[done.size() / 2];
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    const double peak = Mb(median.peakKb);
    std::printf("window_memory: peak resident memory of dangle on 011_tight_budget, 600 frames: median %.1f MB "
                "(%ld KiB; min %.1f, max %.1f) of %d runs (goal <= %.0f MB)%s; load %.1f\n",
                peak, median.peakKb, Mb(done.front().peakKb), Mb(done.back().peakKb), runs, GOAL_MB,
                peak <= GOAL_MB ? "" : " OVER THE GOAL", load[0]);
    const Where& w = median.most;
    std::printf("window_memory: at its most resident when read (%.1f MB; its mappings %.1f MB, of them %.1f MB Pss, "
                "%.1f MB private):\n",
                Mb(w.resident), Mb(w.total), Mb(w.pss), Mb(w.privateKb));
    std::printf("window_memory:   %-58s %6.1f MB\n", "LLVM (the driver's shader compiler)", Mb(w.llvm));
    std::printf("window_memory:   %-58s %6.1f MB\n", "Mesa's software rasteriser (swrast_dri)", Mb(w.swrast));
    std::printf("window_memory:   %-58s %6.1f MB\n", "other libraries, the program, shared memory", Mb(w.libraries));
    std::printf("window_memory:   %-58s %6.1f MB\n", "main heap (the driver's and the main thread's)", Mb(w.heap));
    std::printf("window_memory:   %-58s %6.1f MB\n", "other anonymous memory (threads' heaps, large blocks)", Mb(w.anonymous));
    return 0;
}
