// dangle-demo: the demonstration scenes, in a window or headless.
//
//   dangle-demo wire                          the scene in a window (headless when this build has none)
//   dangle-demo morph --headless --seconds 5  runs 5 s of game time, printing figures every second
//
// Every scene is one row of DEMOS below: a name, a line of help and the function that makes it.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics3d/physics3d_types.h"
#include "engine/physics3d/physics3d_world.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/scene/scene.h"
#include "engine/services/random.h"
#include "engine/time/frame_loop.h"
#include "game/demos/demo_scene.h"
#include "game/demos/demos_types.h"
#include "game/demos/morph_demo_scene.h"
#include "game/demos/wire_demo_scene.h"

namespace {

using namespace dangle;

struct DemoEntry {
    const char* name;
    const char* summary;
    std::function<std::unique_ptr<DemoScene>()> make;
};

template <class T>
std::unique_ptr<DemoScene> Make() {
    return std::make_unique<T>();
}

// The scenes, in the order the help lists them.
const std::vector<DemoEntry>& Demos() {
    static const std::vector<DemoEntry> DEMOS = {
        {"wire", "a wire hanging between two posts and swaying", Make<WireDemoScene>},
        {"morph", "a shape morphing where a moving sphere passes", Make<MorphDemoScene>},
    };
    return DEMOS;
}

const DemoEntry* FindDemo(const std::string& name) {
    for (const DemoEntry& d : Demos())
        if (name == d.name) return &d;
    return nullptr;
}

struct RunOptions {
    std::string name;
    bool headless = false;
    float seconds = 10.0f;
    bool secondsGiven = false;
    uint64_t seed = 1;
};

constexpr float HEADLESS_FRAME_TIME = 1.0f / 60.0f;
constexpr double MAX_SECONDS = 86400.0;

// Steps the scene at a fixed frame time and prints the figures after every second of game time
// (and at the end when the run is not a whole number of seconds).
int RunHeadless(Scene& scene, const DemoScene& demo, const RunOptions& opt) {
    HeadlessDriver driver(scene, HEADLESS_FRAME_TIME);
    const double end = opt.seconds;
    double next = 1.0;
    while (scene.Clock().time < end - 1e-9) {
        driver.RunFor(static_cast<float>(std::min(next, end) - scene.Clock().time));
        std::printf("t=%6.2f s  %s\n", scene.Clock().time, demo.Figures().c_str());
        std::fflush(stdout);
        next += 1.0;
    }
    return 0;
}

// The window half: opens the scene in a window and runs it until the window closes. This build
// has no renderer yet, so there is no window to open.
bool WindowAvailable() { return false; }
int RunWindowed(Scene&, DemoScene&, const RunOptions&) { return 1; }

int Run(const RunOptions& opt) {
    const DemoEntry* entry = FindDemo(opt.name);
    Service<Random>::Get().Seed(opt.seed);
    RegisterPhysics3DTypes();
    RegisterDemoTypes();

    Scene scene;
    // The systems exist before any object asks for them.
    scene.System<Physics3DWorld>();
    scene.System<RoutineScheduler>();
    std::unique_ptr<DemoScene> demo = entry->make();
    demo->Build(scene);

    if (!opt.headless) {
        if (WindowAvailable()) return RunWindowed(scene, *demo, opt);
        std::printf("dangle-demo: this build has no window; running \"%s\" headless for %g s%s\n", entry->name,
                    opt.seconds, opt.secondsGiven ? "" : " (--seconds S to change)");
    } else {
        std::printf("dangle-demo: \"%s\" headless for %g s, seed %llu\n", entry->name, opt.seconds,
                    static_cast<unsigned long long>(opt.seed));
    }
    return RunHeadless(scene, *demo, opt);
}

}  // namespace

int main(int argc, char** argv) {
    std::string names, help;
    std::vector<std::string> nameList;
    for (const DemoEntry& d : Demos()) {
        nameList.emplace_back(d.name);
        names += names.empty() ? "" : ", ";
        names += d.name;
        help += std::string("\n  ") + d.name + ": " + d.summary;
    }

    CLI::App app{"dangle-demo: the demonstration scenes" + help};
    RunOptions opt;
    app.add_option("name", opt.name, "the scene: " + names)->required()->check(CLI::IsMember(nameList));
    app.add_flag("--headless", opt.headless, "run without a window, printing figures every second");
    const CLI::Validator positiveSeconds(
        [](std::string& text) -> std::string {
            char* rest = nullptr;
            const double v = std::strtod(text.c_str(), &rest);
            if (text.empty() || *rest != '\0' || !(v > 0.0) || v > MAX_SECONDS)
                return "expected a number of seconds above 0 and at most " + std::to_string(int(MAX_SECONDS)) +
                       ", got \"" + text + "\"";
            return {};
        },
        "SECONDS");
    CLI::Option* sec =
        app.add_option("--seconds", opt.seconds, "seconds of game time to run (default 10)")->check(positiveSeconds);
    app.add_option("--seed", opt.seed, "seed of the random generator");
    app.set_version_flag("--version", std::string(DANGLE_VERSION));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "dangle-demo: %s\nRun with --help for more information.\n", e.what());
        return 2;
    }
    opt.secondsGiven = sec->count() > 0;
    return Run(opt);
}
