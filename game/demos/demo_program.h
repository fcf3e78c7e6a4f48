#pragma once
// The dangle-demo program, apart from its table of scenes (which apps/dangle-demo/main.cpp holds):
//
//   dangle-demo NAME [--headless] [--seconds S] [--seed N]
//
// Headless runs step the scene at a fixed 1/60 s frame and print the scene's figures after every
// second of game time (and at the end of a run that is not a whole number of seconds). Without
// --headless the scene opens in the window that the window runner provides; a program without one
// says so and runs headless. A bad command line prints what is wrong to `err` and returns 2.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "game/demos/demo_scene.h"

namespace dangle {

class Scene;

struct DemoEntry {
    std::string name;
    std::string summary;
    std::function<std::unique_ptr<DemoScene>()> make;
};

struct DemoRunOptions {
    std::string name;
    bool headless = false;
    float seconds = 10.0f;
    bool secondsGiven = false;
    uint64_t seed = 1;
    std::vector<std::string> sceneArgs;  // the arguments the program does not take, for the scene
};

// Shows the built scene in a window until it closes (or `seconds` pass when given); returns the
// exit code.
using DemoWindowRunner = std::function<int(Scene&, DemoScene&, const DemoRunOptions&)>;

class DemoProgram {
public:
    static constexpr float HEADLESS_FRAME_TIME = 1.0f / 60.0f;
    static constexpr double MAX_SECONDS = 86400.0;
    static constexpr int EXIT_BAD_ARGUMENTS = 2;

    DemoProgram(std::vector<DemoEntry> demos, DemoWindowRunner window = {})
        : demos_(std::move(demos)), window_(std::move(window)) {}

    // Parses the command line and runs the scene; returns the exit code.
    int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) const;

    // Builds the named scene (with its physics world and routines) and runs it headless, printing
    // figures to `out`.
    int RunHeadless(const DemoRunOptions& options, std::ostream& out) const;

private:
    const DemoEntry* Find(const std::string& name) const;

    std::vector<DemoEntry> demos_;
    DemoWindowRunner window_;
};

}  // namespace dangle
