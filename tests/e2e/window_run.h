#pragma once
// What the window tests share: running a program on a virtual display with its output in a log,
// and looking at the pixels of the picture it saved.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/image.h"

namespace dangle::e2e {

inline bool HaveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// The command prefix that runs a program on a virtual display of its own (tests/e2e/virtual-display).
inline std::string VirtualDisplay() { return std::string("'") + DANGLE_VIRTUAL_DISPLAY + "'"; }

struct LoggedRun {
    int code = -1;
    std::string output;
};

// Runs `command` (which sends its output to `log`) and reads the log. A virtual display that could
// not start (a machine out of resources for a moment) is tried again.
inline LoggedRun RunLogged(const std::string& command, const std::filesystem::path& log) {
    LoggedRun r;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int status = std::system(command.c_str());
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        r.output = text.str();
        if (r.output.find("Xvfb failed to start") == std::string::npos) break;
    }
    return r;
}

inline float Luma(const Color& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

inline std::string Describe(const Color& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(c.r), static_cast<double>(c.g),
                  static_cast<double>(c.b));
    return buf;
}

// Counts the pixels of a region (clipped to the picture) that pass `test`.
template <class Pred>
int Count(const Image& img, glm::ivec2 min, glm::ivec2 max, Pred test) {
    int n = 0;
    for (int y = std::max(min.y, 0); y < std::min(max.y, img.Height()); ++y)
        for (int x = std::max(min.x, 0); x < std::min(max.x, img.Width()); ++x) n += test(img.At(x, y)) ? 1 : 0;
    return n;
}

}  // namespace dangle::e2e
