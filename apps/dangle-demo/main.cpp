// dangle-demo: the demonstration scenes, in a window or headless (see game/demos/demo_program.h).
//
//   dangle-demo wire                          the scene in a window (headless when this build has none)
//   dangle-demo morph --headless --seconds 5  5 s of game time, figures printed every second
//   dangle-demo shapes --screenshot shot.png --frames 30   the window's view after 30 frames
//
// Every scene is one row of the table below: its name, a line of help and what makes it.
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "game/demos/demo_program.h"
#include "game/demos/morph_demo_scene.h"
#include "game/demos/wire_demo_scene.h"
#include "demo_window.h"
#include "graph_demo_scenes.h"
#include "shapes_demo_scene.h"

namespace {

using namespace dangle;

template <class T>
std::unique_ptr<DemoScene> Make() {
    return std::make_unique<T>();
}

std::vector<DemoEntry> Demos() {
    return {
        {"wire", "a wire hanging between two posts and swaying", Make<WireDemoScene>},
        {"morph", "a shape morphing where a moving sphere passes", Make<MorphDemoScene>},
        {"graph", "the shortest-path and topological-sort demonstrations of GraphText", Make<GraphDemoScene>},
        {"path", "shortest routes between points (--click X,Y presses at a world point)", Make<PathDemoScene>},
        {"shapes", "the renderer: lit primitives, particles, a trail, debug lines, panels and text", Make<ShapesDemoScene>},
    };
}

// Shows a built scene in a window (see demo_window.h).
DemoWindowRunner Window(const AppWindow::Options& options) { return DemoWindow(options); }

}  // namespace

int Run(int argc, char** argv) {
    // The window's own options (--size, --screenshot, --frames) are taken out first; the program
    // and the scene get the rest.
    std::vector<std::string> args(argv, argv + argc);
    AppWindow::Options window;
    if (const std::string problem = window.TakeArguments(args); !problem.empty()) {
        std::cerr << "dangle-demo: " << problem << "\nRun with --help for more information.\n";
        return DemoProgram::EXIT_BAD_ARGUMENTS;
    }
    std::vector<const char*> rest;
    for (const std::string& a : args) rest.push_back(a.c_str());
    InstallDemoPrimitiveLooks();
    const DemoProgram program(Demos(), Window(window));
    const int code = program.Main(static_cast<int>(rest.size()), rest.data(), std::cout, std::cerr);
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") std::cout << '\n' << AppWindow::Options::Help();
    return code;
}

// Nothing escapes: what is left over is one line and exit status 1.
int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "dangle-demo: internal error: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "dangle-demo: internal error\n";
    }
    return 1;
}
