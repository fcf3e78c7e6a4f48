/*
 * Runs the demo program's Main in-process with made-up arguments and checks its exit code and the
 * text it writes to the two streams. The program gets a table of named scenes and, optionally, a
 * function that shows a scene in a window; without that function, or with --headless, it steps the
 * scene itself and prints the figures. A tiny scene that reports its frame count makes the timing
 * of those prints visible.
 */
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "game/demos/demo_program.h"
#include "game/demos/wire_demo_scene.h"

using namespace dangle;

namespace {

// Reports the game time the scene has reached, so that the cadence of the figures shows.
class ClockScene : public DemoScene {
public:
    // Keeps a plain pointer to a scene it does not own. Figures reads through it, so it may be
    // called only after Build and while that scene lives.
    void Build(Scene& scene) override { scene_ = &scene; }
    std::string Figures() const override { return "frames " + std::to_string(scene_->Clock().frameCount); }

private:
    Scene* scene_ = nullptr;
};

// The order matters: the message for an unknown name lists the demos as {clock,wire}. Each entry
// holds a function that makes a new scene, so runs do not share one.
std::vector<DemoEntry> Table() {
    return {{"clock", "counts frames", [] { return std::make_unique<ClockScene>(); }},
            {"wire", "the wire", [] { return std::make_unique<WireDemoScene>(); }}};
}

struct Result {
    int code;
    std::string out, err;
};
Result RunProgram(const DemoProgram& p, std::vector<const char*> args) {
    // Main expects the program's own name first, as in a real argv. The list is a copy, so the
    // caller's arguments stay as they are.
    args.insert(args.begin(), "dangle-demo");
    std::ostringstream out, err;
    const int code = p.Main(static_cast<int>(args.size()), args.data(), out, err);
    return {code, out.str(), err.str()};
}

// A line break at the very end adds no empty line, so the size is the number of lines printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

struct BadCase {
    std::vector<const char*> args;
    const char* says;
};
class DemoProgramBadArgs : public ::testing::TestWithParam<BadCase> {};

// The complaint goes to the error stream alone; nothing may have been printed as a result before
// the arguments were found wrong.
TEST_P(DemoProgramBadArgs, ExitWithTwoAndSayWhatIsWrong) {
    const BadCase c = GetParam();
    const Result r = RunProgram(DemoProgram(Table()), c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
}
// The seconds are tried at and below the lower limit, as "nan", which is neither above nor below a
// limit, and with letters after a valid number. The last row gives a second demo name where one is
// allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, DemoProgramBadArgs,
    ::testing::Values(BadCase{{}, "name is required"}, BadCase{{"graph"}, "graph not in {clock,wire}"},
                      BadCase{{"clock", "--seconds", "-1"}, "above 0 and at most 86400, got \"-1\""},
                      BadCase{{"clock", "--seconds", "0"}, "got \"0\""},
                      BadCase{{"clock", "--seconds", "nan"}, "got \"nan\""},
                      BadCase{{"clock", "--seconds", "2s"}, "got \"2s\""},
                      BadCase{{"clock", "--seed", "x"}, "--seed"},
                      BadCase{{"clock", "--frobnicate"}, "--frobnicate"},
                      BadCase{{"clock", "wire"}, "wire"}));

TEST(DemoProgram, HeadlessPrintsFiguresAfterEverySecondAndAtTheEnd) {
    const Result r = RunProgram(DemoProgram(Table()), {"clock", "--headless", "--seconds", "2.5"});
    EXPECT_EQ(r.code, 0);
    const std::vector<std::string> lines = Lines(r.out);
    // The heading, the two full seconds and the end at 2.5 s. At 60 frames a second that end is
    // frame 150.
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0], "dangle-demo: \"clock\" headless for 2.5 s, seed 1");
    EXPECT_EQ(lines[1], "t=  1.00 s  frames 60");
    EXPECT_EQ(lines[2], "t=  2.00 s  frames 120");
    EXPECT_EQ(lines[3], "t=  2.50 s  frames 150");
}

TEST(DemoProgram, WithoutAWindowItSaysSoAndRunsHeadless) {
    const Result r = RunProgram(DemoProgram(Table()), {"clock"});
    EXPECT_EQ(r.code, 0);
    const std::vector<std::string> lines = Lines(r.out);
    // The heading and ten seconds. The end falls on a full second here and must not be printed
    // twice.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], "dangle-demo: this build has no window; running \"clock\" headless for 10 s (--seconds S to change)");
    EXPECT_EQ(lines[10], "t= 10.00 s  frames 600");
}

TEST(DemoProgram, AWindowRunnerGetsTheBuiltScene) {
    int shown = 0;
    const DemoProgram p(Table(), [&](Scene& scene, DemoScene& demo, const DemoRunOptions& opt) {
        ++shown;
        EXPECT_EQ(opt.name, "wire");
        EXPECT_NE(scene.FindObject("DynamicWire"), nullptr);
        // The runner is called before any frame has run: the scene's objects exist, but the wire
        // itself is not built yet.
        EXPECT_EQ(demo.Figures(), "wire not built");
        return 0;
    });
    EXPECT_EQ(RunProgram(p, {"wire", "--seconds", "1"}).code, 0);
    EXPECT_EQ(shown, 1);
    const Result headless = RunProgram(p, {"wire", "--headless", "--seconds", "1"});
    // The count stays at 1, so --headless passes the window runner by even when there is one.
    EXPECT_EQ(shown, 1);
    // Looks for the start of the line alone, since the numbers after it come from the simulation.
    EXPECT_NE(headless.out.find("t=  1.00 s  push 0.10 rising  first ("), std::string::npos) << headless.out;
}

// Both runs use the same program object in one process, so state left behind by the first run
// would show up as a difference, just as an unseeded random number would.
TEST(DemoProgram, RunsAreRepeatable) {
    const DemoProgram p(Table());
    const Result a = RunProgram(p, {"wire", "--headless", "--seconds", "6", "--seed", "5"});
    const Result b = RunProgram(p, {"wire", "--headless", "--seconds", "6", "--seed", "5"});
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(a.out, b.out);
}

}  // namespace
