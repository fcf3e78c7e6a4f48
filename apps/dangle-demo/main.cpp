// dangle-demo: the demonstration scenes, in a window or headless (see game/demos/demo_program.h).
//
//   dangle-demo wire                          the scene in a window (headless when this build has none)
//   dangle-demo morph --headless --seconds 5  5 s of game time, figures printed every second
//
// Every scene is one row of the table below: its name, a line of help and what makes it.
#include <iostream>
#include <memory>

#include "game/demos/demo_program.h"
#include "game/demos/morph_demo_scene.h"
#include "game/demos/wire_demo_scene.h"
#include "graph_demo_scenes.h"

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
    };
}

// Shows a built scene in a window; empty while this program has no renderer, in which case the
// scenes run headless.
DemoWindowRunner Window() { return {}; }

}  // namespace

int main(int argc, char** argv) {
    const DemoProgram program(Demos(), Window());
    return program.Main(argc, argv, std::cout, std::cerr);
}
