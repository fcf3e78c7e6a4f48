// dangle: the game. Until the window exists, it runs a headless smoke run of the engine: a scene of
// spinning objects stepped for a few seconds of game time at a fixed frame time.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>

#include "engine/content/content_library.h"
#include "engine/scene/scene.h"
#include "engine/time/frame_loop.h"

namespace {

using namespace dangle;

class Spinner : public Component {
    DANGLE_COMPONENT(Spinner)
public:
    int frames = 0;
    int steps = 0;

protected:
    void OnFrame() override {
        ++frames;
        GetTransform().Rotate({0, 0, 1});
    }
    void OnPhysicsStep() override { ++steps; }
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Dangle: cut the ropes, merge three of a colour"};
    float seconds = 3.0f;
    bool hasWindow = false;
    app.add_option("--seconds", seconds, "game seconds of the headless smoke run")->check(CLI::PositiveNumber);
    app.add_flag("--has-window", hasWindow, "exit 0 when this build opens the game window");
    app.set_version_flag("--version", std::string(DANGLE_VERSION));
    CLI11_PARSE(app, argc, argv);
    if (hasWindow) return 1;  // not yet

    std::printf("dangle %s: the game window is not built yet; running a headless smoke run of the engine\n",
                DANGLE_VERSION);
    ContentLibrary& content = ContentLibrary::Default();
    content.ApplyLayers();
    Scene scene;
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 1000; ++i) spinners.push_back(scene.CreateObject("Spinner")->Add<Spinner>());
    HeadlessDriver driver(scene);
    const auto start = std::chrono::steady_clock::now();
    driver.RunFor(seconds);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("smoke run: %llu frames, %llu physics steps, %.2f s of game time in %.3f s of wall time; "
                "content root %s\n",
                static_cast<unsigned long long>(scene.Clock().frameCount),
                static_cast<unsigned long long>(scene.Clock().fixedStepCount), scene.Clock().time, wall,
                content.Root().string().c_str());
    const bool ok = spinners.front()->frames == static_cast<int>(scene.Clock().frameCount) &&
                    spinners.back()->steps == static_cast<int>(scene.Clock().fixedStepCount);
    std::printf("smoke run %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
