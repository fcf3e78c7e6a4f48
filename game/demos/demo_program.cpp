/*
 * Turns a command line into one run of a demonstration scene. Main checks the arguments, then
 * gives a built scene to the window runner or falls through to RunHeadless. Both ways go through
 * Build, which seeds the random service and registers the types before the scene creates anything.
 * RunHeadless advances the clock in stretches of up to a second and prints the figures after each.
 */
#include "game/demos/demo_program.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "engine/physics3d/physics3d_types.h"
#include "engine/physics3d/physics3d_world.h"
#include "engine/routine/routine_scheduler.h"
#include "engine/scene/scene.h"
#include "engine/services/random.h"
#include "engine/time/frame_loop.h"
#include "game/demos/demos_types.h"

namespace dangle {

namespace {

// demo is declared after scene so that it is destroyed first, while the objects it may refer to
// still exist.
struct BuiltScene {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    std::unique_ptr<DemoScene> demo;
};

BuiltScene Build(const DemoEntry& entry, const DemoRunOptions& opt) {
    // Seeded before anything is built, so random draws made while building also start from the
    // chosen seed.
    Service<Random>::Get().Seed(opt.seed);
    RegisterPhysics3DTypes();
    RegisterDemoTypes();
    BuiltScene b;
    // The systems exist before any object asks for them.
    b.scene->System<Physics3DWorld>();
    b.scene->System<RoutineScheduler>();
    b.demo = entry.make();
    b.demo->Configure(opt.sceneArgs);  // checked by Main
    b.demo->Build(*b.scene);
    return b;
}

std::string Stamp(double time) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "t=%6.2f s  ", time);
    return buf;
}

}  // namespace

const DemoEntry* DemoProgram::Find(const std::string& name) const {
    for (const DemoEntry& d : demos_)
        if (d.name == name) return &d;
    return nullptr;
}

int DemoProgram::RunHeadless(const DemoRunOptions& opt, std::ostream& out) const {
    const DemoEntry* entry = Find(opt.name);
    // Main has already checked the name; this covers direct callers.
    if (!entry) return EXIT_BAD_ARGUMENTS;
    BuiltScene b = Build(*entry, opt);
    Scene& scene = *b.scene;
    HeadlessDriver driver(scene, HEADLESS_FRAME_TIME);
    const double end = opt.seconds;
    double next = 1.0;
    // A run of 2.5 seconds aims for 1, 2 and 2.5 and prints three lines. The small tolerance keeps
    // rounding in the clock from causing one more, almost empty stretch.
    while (scene.Clock().time < end - 1e-9) {
        driver.RunFor(static_cast<float>(std::min(next, end) - scene.Clock().time));
        out << Stamp(scene.Clock().time) << b.demo->Figures() << '\n' << std::flush;
        next += 1.0;
    }
    return 0;
}

int DemoProgram::Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) const {
    std::string names, help;
    std::vector<std::string> nameList;
    for (const DemoEntry& d : demos_) {
        nameList.push_back(d.name);
        names += names.empty() ? "" : ", ";
        names += d.name;
        help += "\n  " + d.name + ": " + d.summary;
    }

    CLI::App app{"dangle-demo: the demonstration scenes" + help, "dangle-demo"};
    DemoRunOptions opt;
    app.add_option("name", opt.name, "the scene: " + names)->required()->check(CLI::IsMember(nameList));
    app.add_flag("--headless", opt.headless, "run without a window, printing figures every second");
    const CLI::Validator positiveSeconds(
        [](std::string& text) -> std::string {
            // An empty result accepts the value. strtod must use up the whole text, so "5s" fails
            // at the s, and the negated comparison also rejects NaN, which a test for v <= 0 would
            // let through.
            char* rest = nullptr;
            const double v = std::strtod(text.c_str(), &rest);
            if (text.empty() || *rest != '\0' || !(v > 0.0) || v > MAX_SECONDS)
                return "expected a number of seconds above 0 and at most " +
                       std::to_string(static_cast<int>(MAX_SECONDS)) + ", got \"" + text + "\"";
            return {};
        },
        "SECONDS");
    CLI::Option* sec =
        app.add_option("--seconds", opt.seconds, "seconds of game time to run (default 10)")->check(positiveSeconds);
    app.add_option("--seed", opt.seed, "seed of the random generator (default 1)");
    app.set_version_flag("--version", std::string(DANGLE_VERSION));
    app.allow_extras();  // handed to the scene
    // Help and version requests arrive as exceptions derived from ParseError, so their handlers
    // must come before the general one.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        out << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        out << DANGLE_VERSION << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "dangle-demo: " << e.what() << "\nRun with --help for more information.\n";
        return EXIT_BAD_ARGUMENTS;
    }
    // Tells an explicit --seconds 10 from the default of 10.
    opt.secondsGiven = sec->count() > 0;
    opt.sceneArgs = app.remaining();
    // IsMember has vetted the name, so Find is not null here. This object serves only the check;
    // Build makes another and configures it with the same arguments.
    if (const std::string problem = Find(opt.name)->make()->Configure(opt.sceneArgs); !problem.empty()) {
        err << "dangle-demo " << opt.name << ": " << problem << '\n';
        return EXIT_BAD_ARGUMENTS;
    }

    char secs[32];
    std::snprintf(secs, sizeof secs, "%g", opt.seconds);
    if (!opt.headless) {
        if (window_) {
            const DemoEntry* entry = Find(opt.name);
            BuiltScene b = Build(*entry, opt);
            return window_(*b.scene, *b.demo, opt);
        }
        out << "dangle-demo: this build has no window; running \"" << opt.name << "\" headless for " << secs << " s"
            << (opt.secondsGiven ? "" : " (--seconds S to change)") << '\n';
    } else {
        out << "dangle-demo: \"" << opt.name << "\" headless for " << secs << " s, seed " << opt.seed << '\n';
    }
    return RunHeadless(opt, out);
}

}  // namespace dangle
