/*
 * These tests drive a Scene's PointerInput with a headless driver and read its state back after
 * every step. Events mostly go onto a scripted timeline in game seconds. Each frame takes those
 * that are due, folds them into pressed, held and released flags plus a position, and keeps them
 * listed until the next frame. The driver's first step runs the frame at time 0, so expected
 * states count from there.
 */
#include "engine/input/pointer_input.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/time/frame_loop.h"

namespace dangle {
namespace {

using Kind = PointerEvent::Kind;

struct Timed {
    double time;
    Kind kind;
};

// The script need not be in time order, and the length of frames decides how many steps are run.
struct SequenceCase {
    const char* name;
    std::vector<Timed> script;
    // Per frame (frames start at 0, 0.25, 0.5, ...): "D" went down, "H" held, "U" went up, "-" not.
    std::vector<std::string> frames;
};

// The order is fixed as down, held, up, so a frame with all three reads "DHU".
std::string FrameState(const PointerInput& p) {
    return std::string(p.WentDown() ? "D" : "-") + (p.Held() ? "H" : "-") + (p.WentUp() ? "U" : "-");
}

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of raw
// bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class PointerSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(PointerSequence, PerFrameState) {
    const SequenceCase& c = GetParam();
    Scene scene;
    PointerInput& pointer = scene.System<PointerInput>();
    // Every event sits at (1, 2), since only the flags are compared. Multiples of 0.25 are exact
    // in binary, so no rounding blurs which frame an event belongs to.
    for (const Timed& t : c.script) pointer.Scripted().At(t.time, {t.kind, {1, 2}});
    HeadlessDriver driver(scene, 0.25f);
    std::vector<std::string> seen;
    for (size_t i = 0; i < c.frames.size(); ++i) {
        driver.Step();
        seen.push_back(FrameState(pointer));
    }
    EXPECT_EQ(seen, c.frames);
    // Ignored events must be consumed too: an Up without a press still leaves the queue.
    EXPECT_EQ(pointer.Scripted().Pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PointerSequence,
    ::testing::Values(
        SequenceCase{"PressHoldRelease", {{0.25, Kind::Down}, {0.75, Kind::Up}}, {"---", "DH-", "-H-", "--U", "---"}},
        SequenceCase{"TapInsideOneFrame", {{0.25, Kind::Down}, {0.25, Kind::Up}}, {"---", "D-U", "---"}},
        SequenceCase{"UpWithoutPressIsIgnored", {{0.0, Kind::Up}, {0.0, Kind::Move}}, {"---", "---"}},
        SequenceCase{"SecondDownWhileHeldIsANewPress", {{0.0, Kind::Down}, {0.5, Kind::Down}, {0.5, Kind::Move}},
                     {"DH-", "-H-", "DH-", "-H-"}},
        SequenceCase{"ReleaseAndPressAgainInsideOneFrame",
                     {{0.0, Kind::Down}, {0.5, Kind::Up}, {0.5, Kind::Down}, {0.75, Kind::Up}},
                     {"DH-", "-H-", "DHU", "--U", "---"}},
        SequenceCase{"AddedOutOfOrder", {{0.5, Kind::Up}, {0.25, Kind::Down}}, {"---", "DH-", "--U"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointerInput, PositionIsTheLastEventsAndCarriesOver) {
    Scene scene;
    PointerInput& pointer = scene.System<PointerInput>();
    ScriptedPointerSource& script = pointer.Scripted();
    script.Down(0.0, {10, 20});
    script.Move(0.0, {30, 40});
    script.Move(0.1, {50, 60});
    HeadlessDriver driver(scene, 0.1f);

    driver.Step();
    EXPECT_EQ(pointer.Position(), glm::vec2(30, 40));
    // Before any event the position is (0, 0), and that is what the first frame reports as
    // previous.
    EXPECT_EQ(pointer.PreviousPosition(), glm::vec2(0, 0));
    EXPECT_EQ(pointer.Events(), (std::vector<PointerEvent>{{Kind::Down, {10, 20}}, {Kind::Move, {30, 40}}}));
    driver.Step();
    EXPECT_EQ(pointer.Position(), glm::vec2(50, 60));
    EXPECT_EQ(pointer.PreviousPosition(), glm::vec2(30, 40));
    driver.Step();  // nothing new: the pointer stays where it was, still held
    EXPECT_EQ(pointer.Position(), glm::vec2(50, 60));
    EXPECT_EQ(pointer.PreviousPosition(), glm::vec2(50, 60));
    EXPECT_TRUE(pointer.Events().empty());
    EXPECT_TRUE(pointer.Held());
}

TEST(PointerInput, PushedEventsComeWithTheNextFrameAfterTheDueTimeline) {
    Scene scene;
    PointerInput& pointer = scene.System<PointerInput>();
    HeadlessDriver driver(scene, 0.5f);
    driver.Step(4);  // game time 2 s
    pointer.Scripted().Push({Kind::Up, {5, 5}});
    pointer.Scripted().Down(1.0, {7, 7});  // already due: delivered with the next frame, first
    EXPECT_EQ(pointer.Scripted().Pending(), 2u);
    driver.Step();
    // The order matters to the flags: with the Up first it would be ignored as a release without a
    // press, and the state would be "DH-".
    EXPECT_EQ(pointer.Events(), (std::vector<PointerEvent>{{Kind::Down, {7, 7}}, {Kind::Up, {5, 5}}}));
    EXPECT_EQ(FrameState(pointer), "D-U");
    EXPECT_EQ(pointer.Scripted().Pending(), 0u);
}

TEST(PointerInput, TimesWrittenAsSumsOfFrameTimesLandOnTheirFrame) {
    // 0.7f is a little below 0.7, so the third frame begins slightly before 1.4 s.
    Scene scene;
    PointerInput& pointer = scene.System<PointerInput>();
    pointer.Scripted().Down(1.4, {0, 0});
    HeadlessDriver driver(scene, 0.7f);
    // These are the frames at 0 and about 0.7. The next begins near 1.39999998, so a plain
    // comparison with 1.4 would hold the press back one frame more.
    driver.Step(2);
    EXPECT_FALSE(pointer.WentDown());
    driver.Step();
    EXPECT_TRUE(pointer.WentDown());
}

TEST(PointerInput, NoSourceNothingHappensAndNonFiniteScriptsAreRefused) {
    Scene scene;
    PointerInput& pointer = scene.System<PointerInput>();
    HeadlessDriver(scene).Step(3);
    EXPECT_EQ(FrameState(pointer), "---");
    EXPECT_EQ(pointer.Source(), nullptr);

    ScriptedPointerSource& script = pointer.Scripted();
    // A second call must not replace the source, or the script reference and its queued events
    // would be lost.
    EXPECT_EQ(&pointer.Scripted(), &script);  // installed once
    EXPECT_THROW(script.Down(std::numeric_limits<double>::quiet_NaN(), {0, 0}), std::invalid_argument);
    EXPECT_THROW(script.Push({Kind::Move, {std::numeric_limits<float>::infinity(), 0}}), std::invalid_argument);
    // A refused event must leave nothing behind in the queue.
    EXPECT_EQ(script.Pending(), 0u);
}

}  // namespace
}  // namespace dangle
