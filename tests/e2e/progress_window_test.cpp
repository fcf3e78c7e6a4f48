// dangle's progress in a window under Xvfb: the first level won by its recorded cuts shows the win
// panel with three stars, and the next start's map (opened with its button) shows the first level
// done with its stars, the second current and the rest locked, and the button of the day's level
// (made for a fixed date by the generator); the chains level started afresh shows
// its hint: the screen darkened but for a spotlight on the knot, and the hint's line. Skipped, with a message, where
// Xvfb is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/image.h"
#include "tests/e2e/content_camera.h"
#include "tests/e2e/window_run.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

using namespace e2e;
namespace fs = std::filesystem;

fs::path WorkDirectory() {
    static const fs::path dir = dangle::testing::MakeTempDir("dangle-e2e-progress-");
    return dir;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

struct Shot {
    int code = -1;
    std::string output;
    Image image;
};

// dangle on a virtual display with `args` and the data directory `data`, saving `name`.
Shot RunGame(const std::string& args, const fs::path& data, const std::string& name) {
    const fs::path shot = WorkDirectory() / name, log = WorkDirectory() / (name + ".log");
    fs::remove(shot);
    const std::string cmd = "SDL_AUDIODRIVER=dummy " + VirtualDisplay() + " " + Quote(DANGLE_GAME_PROGRAM) +
                            " " + args + " --data-dir " + Quote(data.string()) + " --screenshot " + Quote(shot.string()) +
                            " > " + Quote(log.string()) + " 2>&1";
    const LoggedRun run = RunLogged(cmd, log);
    Shot s;
    s.code = run.code;
    s.output = run.output;
    std::string problem;
    if (fs::exists(shot)) s.image = Image::ReadPng(shot.string(), &problem);
    return s;
}

bool Gold(const Color& c) { return c.r > 0.85f && c.g > 0.65f && c.g < 0.95f && c.b < 0.4f; }
bool Green(const Color& c) { return c.g > c.r + 0.25f && c.g > c.b + 0.25f; }
bool Orange(const Color& c) { return c.r > 0.85f && c.g > 0.5f && c.g < 0.8f && c.b < 0.35f; }
bool Slate(const Color& c) { return std::abs(c.r - 0.29f) < 0.06f && std::abs(c.g - 0.32f) < 0.06f && std::abs(c.b - 0.40f) < 0.06f; }

// A box of `half` pixels either side of `centre`.
template <class Pred>
int Around(const Image& img, glm::ivec2 centre, int half, Pred test) {
    return Count(img, centre - glm::ivec2(half), centre + glm::ivec2(half), test);
}

class ProgressWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!HaveXvfb()) return;
        fs::create_directories(WorkDirectory());
        data_ = WorkDirectory() / "data";
        // The first level, won by its recorded cuts; 800 frames of 1/60 s see the win panel's stars settle.
        win_ = new Shot(RunGame("--level 0 --script " + Quote(std::string(DANGLE_CONTENT_DIR) + "/levels/solutions/001_first_cut.json") +
                                " --frames 800",
                            data_, "win.png"));
        // The next start, the map button tapped (a press and release in screen space on it).
        const fs::path tap = WorkDirectory() / "tap_map.json";
        std::ofstream(tap) << R"({"actions": [{"at": 0.5, "swipe": {"from": [142, 57], "to": [142, 57], "seconds": 0.05, "space": "screen"}}]})";
        map_ = new Shot(RunGame("--daily 2026-12-24 --script " + Quote(tap.string()) + " --frames 90", data_, "map.png"));
        // The chains level (index 4) on a fresh store: its hint shows at the start.
        hint_ = new Shot(RunGame("--level 4 --frames 40", WorkDirectory() / "fresh", "hint.png"));
    }
    static void TearDownTestSuite() {
        delete win_;
        delete map_;
        delete hint_;
        win_ = map_ = hint_ = nullptr;
        std::error_code ec;
        fs::remove_all(WorkDirectory(), ec);
    }
    void SetUp() override {
        if (!HaveXvfb())
            GTEST_SKIP() << "Xvfb is not installed, so the window cannot be tested here (scripts/setup-deps installs it)";
    }
    static inline fs::path data_;
    static inline Shot* win_ = nullptr;
    static inline Shot* map_ = nullptr;
    static inline Shot* hint_ = nullptr;
};

TEST_F(ProgressWindow, TheWinPanelShowsThreeGoldStarsUnderTheLevelNumber) {
    ASSERT_EQ(win_->code, 0) << win_->output;
    ASSERT_EQ(win_->image.Width(), 540) << win_->output;
    // The stars row: canvas (0, -40) of the panel, stars 190 canvas units apart: at 540 x 960 the
    // centres lie at x 175, 270 and 365, y about 495.
    for (const int x : {175, 270, 365}) {
        SCOPED_TRACE(x);
        EXPECT_GT(Around(win_->image, {x, 500}, 22, Gold), 300) << "a gold star";
    }
    EXPECT_LT(Around(win_->image, {222, 500}, 8, Gold), 40) << "three stars, apart";
    // The title sits on the panel's plate, not on the level.
    const Color plate = win_->image.At(60, 300);
    EXPECT_LT(std::abs(plate.r - 0.15f), 0.06f) << Describe(plate);
    EXPECT_LT(std::abs(plate.b - 0.29f), 0.06f) << Describe(plate);
}

TEST_F(ProgressWindow, TheMapShowsTheFirstLevelDoneWithItsStarsTheSecondCurrentTheRestLocked) {
    ASSERT_EQ(map_->code, 0) << map_->output;
    ASSERT_EQ(map_->image.Width(), 540) << map_->output;
    const Image& img = map_->image;
    // The viewport runs from 130 to 840 px; the nodes 130 px apart from 100 px above its bottom,
    // swinging 115 px * sin(0.9 i) about the middle: level 1 at (270, 740), 2 at (360, 610),
    // 3 at (382, 480). The second is current, so the map opens at its bottom.
    EXPECT_GT(Around(img, {270, 740}, 30, Green), 900) << "level 1 done";
    EXPECT_GT(Around(img, {270, 790}, 40, Gold), 150) << "with its stars below";
    EXPECT_GT(Around(img, {360, 610}, 30, Orange), 900) << "level 2 current";
    EXPECT_GT(Around(img, {382, 480}, 30, Slate), 900) << "level 3 locked";
    EXPECT_EQ(Around(img, {382, 480}, 40, Gold), 0) << "no stars on a locked level";
    // The daily level's button, top left (canvas 40..260 x 40..190): purple, with its three stars.
    EXPECT_GT(Count(img, {25, 25}, {125, 90}, [](const Color& c) { return c.b > c.g + 0.25f && c.r > c.g + 0.1f; }), 2000)
        << "the daily button";
}

TEST_F(ProgressWindow, TheChainsLevelStartsWithItsHintInASpotlight) {
    ASSERT_EQ(hint_->code, 0) << hint_->output;
    ASSERT_EQ(hint_->image.Width(), 540) << hint_->output;
    const Image& img = hint_->image;
    // The hint's target in content/levels/005_chains.json, where the game's camera shows it.
    const nlohmann::json level = ReadContentJson("levels/005_chains.json");
    glm::vec3 target(0.0f);
    for (const nlohmann::json& c : level["components"])
        if (c["type"] == "LevelHint" && c["mechanic"] == "Chains") {
            const std::string ref = c["target"]["ref"];
            const nlohmann::json& p = level.at(nlohmann::json::json_pointer(ref))["position"];
            target = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
        }
    const ContentCamera camera;
    const glm::ivec2 at = camera.Pixel(target);
    ASSERT_GT(at.x, 100);
    ASSERT_LT(at.x, 440) << "the target on the screen";
    // The spotlight (380 canvas units: 190 px) is left bright around it and the rest darkened: the
    // sky is the same across a row, so a point beside the target inside the spotlight is brighter
    // than the same row on the far side.
    auto mean = [&](glm::ivec2 c) {
        float sum = 0;
        int n = 0;
        for (int y = c.y - 8; y < c.y + 8; ++y)
            for (int x = c.x - 8; x < c.x + 8; ++x, ++n) sum += Luma(img.At(x, y));
        return sum / static_cast<float>(n);
    };
    const int side = at.x < 270 ? 1 : -1;  // towards the middle, still inside the spotlight
    const float inside = mean({at.x + side * 70, at.y - 70}), outside = mean({540 - at.x - side * 70, at.y - 70});
    EXPECT_GT(inside, outside + 0.15f) << inside << " vs " << outside << " at " << at.x << ", " << at.y;
    // Its line of text, white, on the far side of the middle from the spotlight (below it, the
    // spotlight being in the upper half), somewhere above the "tap to continue" line: where its
    // plate covers no character.
    ASSERT_LT(at.y, 480);
    int letters = 0, y = 0;
    for (int row = at.y + 100; row + 18 < 740; row += 4) {
        const int n = Count(img, {40, row - 18}, {500, row + 18}, [](const Color& c) { return Luma(c) > 0.85f; });
        if (n > letters) {
            letters = n;
            y = row;
        }
    }
    EXPECT_GT(letters, 400) << "the hint's line, best at y " << y;
    EXPECT_GT(Count(img, {150, 760}, {390, 790}, [](const Color& c) { return Luma(c) > 0.6f; }), 100) << "tap to continue";
}

}  // namespace
}  // namespace dangle
