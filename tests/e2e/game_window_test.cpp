// dangle in a window under Xvfb (Mesa's software OpenGL): screenshots of the first level show the
// slots, the level label and the ropes where the game's camera puts them, a scripted swipe takes
// a rope away, the settings pop-up is drawn where the pointer finds it, and the design view shows
// the characters as figures in their colours. Also the program's answers to bad input and to a
// machine without a display. The window cases are skipped, with a message, where Xvfb is
// missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/camera.h"
#include "engine/render/image.h"
#include "tests/e2e/window_run.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

using namespace e2e;

namespace fs = std::filesystem;
using json = nlohmann::json;

fs::path WorkDirectory() {
    static const fs::path dir = dangle::testing::MakeTempDir("dangle-e2e-game-");
    return dir;
}

class WorkCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(WorkDirectory(), ec);
    }
};
const auto* const CLEANUP = ::testing::AddGlobalTestEnvironment(new WorkCleanup);

struct GameRunResult {
    int code = -1;
    std::string output;
    Image shot;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs dangle with `args` (a fresh data directory unless the args name one), on a virtual display
// when `display` is set, and reads the screenshot `shotName` when there is one.
GameRunResult Game(const std::string& args, const std::string& shotName = "", bool display = true) {
    const fs::path dir = WorkDirectory();
    fs::create_directories(dir);
    const std::string tag = shotName.empty() ? std::to_string(std::rand()) : shotName;
    const fs::path shot = dir / shotName, log = dir / (tag + ".log"), data = dir / (tag + "-data");
    if (!shotName.empty()) fs::remove(shot);
    std::string cmd = std::string(display ? "SDL_AUDIODRIVER=dummy " + VirtualDisplay() + " "
                                          : "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ") +
                      Quote(DANGLE_GAME_PROGRAM) + " " + args;
    if (args.find("--data-dir") == std::string::npos) cmd += " --data-dir " + Quote(data.string());
    if (!shotName.empty()) cmd += " --screenshot " + Quote(shot.string());
    cmd += " > " + Quote(log.string()) + " 2>&1";
    GameRunResult r;
    const LoggedRun run = RunLogged(cmd, log);
    r.code = run.code;
    r.output = run.output;
    std::string problem;
    if (!shotName.empty() && fs::exists(shot)) r.shot = Image::ReadPng(shot.string(), &problem);
    return r;
}

std::string WriteFile(const std::string& name, const std::string& text) {
    fs::create_directories(WorkDirectory());
    const fs::path p = WorkDirectory() / name;
    std::ofstream(p) << text;
    return p.string();
}

json ReadContent(const std::string& path) {
    std::ifstream in(fs::path(DANGLE_CONTENT_DIR) / path);
    return json::parse(in);
}

// The rope's tan: red over green over blue, clearly warm.
bool RopeColoured(const Color& c) { return c.r > 0.45f && c.r > c.g + 0.04f && c.g > c.b + 0.06f && c.r - c.b > 0.2f; }

// The game's camera (content/templates/game.json) on a view of 540 x 960.
class GameCamera {
public:
    GameCamera() {
        const json game = ReadContent("templates/game.json");
        for (const json& child : game["children"])
            if (child.value("name", "") == "Main Camera") {
                const json& p = child["position"];
                position_ = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
                for (const json& c : child["components"])
                    if (c["type"] == "Camera") fov_ = c.value("fieldOfView", 60.0f);
            }
        Service<Screen>::Provide(&screen_);
        SceneObject* o = scene_.CreateObject("Camera");
        o->GetTransform().SetPosition(position_);
        camera_ = o->Add<Camera>();
        camera_->fieldOfView = fov_;
    }
    ~GameCamera() {
        scene_.DestroyAll();
        Service<Screen>::Provide(nullptr);
    }
    glm::ivec2 Pixel(const glm::vec3& world) const {
        const glm::vec3 p = camera_->WorldToScreenPoint(world);
        return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
    }

private:
    Screen screen_{540, 960};
    Scene scene_;
    Camera* camera_ = nullptr;
    glm::vec3 position_{0.0f, 1.5f, -22.0f};
    float fov_ = 60.0f;
};

// The first level as authored: slots (from its slot row template), anchors and characters.
struct FirstLevel {
    std::vector<glm::vec3> slots;
    std::vector<glm::vec3> anchors, characters;
    FirstLevel() {
        const json index = ReadContent("levels/index.json");
        const json level = ReadContent(index["levels"][0].get<std::string>());
        auto pos = [](const json& p) { return glm::vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>()); };
        for (const json& child : level["children"]) {
            const std::string tpl = child.value("template", "");
            if (tpl.find("slots_") != std::string::npos) {
                const json row = ReadContent(tpl);
                for (const json& s : row["children"]) slots.push_back(pos(s["position"]));
            }
            if (tpl == "templates/anchor.json") anchors.push_back(pos(child["position"]));
            if (tpl == "templates/level_character.json") characters.push_back(pos(child["position"]));
        }
    }
};

class WindowCase : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveXvfb())
            GTEST_SKIP() << "Xvfb is not installed, so the window cannot be tested here (scripts/setup-deps "
                            "installs xvfb)";
    }
};

// Level 1 after 120 frames, and after a scripted cut of its first rope (each made when first asked
// for: ctest runs every case in a process of its own).
class FirstLevelShots : public WindowCase {
protected:
    static const Image& Start() { return Shot(start_, "--level 0 --frames 120", "level1.png"); }
    static const Image& Cut() {
        const std::string script = WriteFile("cut.json", R"({"actions": [{"at": 1.0, "cut": "Rope 0"}]})");
        return Shot(cut_, "--level 0 --frames 150 --script " + Quote(script), "cut.png");
    }
    static void TearDownTestSuite() {
        start_.reset();
        cut_.reset();
    }
    // Rope-coloured pixels across the rope from `anchor` down to `character`, 40 % of the way down.
    int RopePixels(const Image& img, glm::vec3 anchor, glm::vec3 character) const {
        const glm::ivec2 p = camera_.Pixel(anchor + (character - anchor) * 0.4f);
        return Count(img, p - glm::ivec2(10, 14), p + glm::ivec2(11, 15), RopeColoured);
    }

    GameCamera camera_;
    FirstLevel level_;

private:
    static const Image& Shot(std::unique_ptr<GameRunResult>& slot, const std::string& args, const std::string& name) {
        if (!slot) slot = std::make_unique<GameRunResult>(Game(args, name));
        EXPECT_EQ(slot->code, 0) << slot->output;
        EXPECT_EQ(slot->shot.Width(), 540) << slot->output;
        EXPECT_EQ(slot->shot.Height(), 960);
        return slot->shot;
    }
    static std::unique_ptr<GameRunResult> start_, cut_;
};
std::unique_ptr<GameRunResult> FirstLevelShots::start_, FirstLevelShots::cut_;

TEST_F(FirstLevelShots, IsNotBlank) {
    std::set<int> colours;
    for (int y = 0; y < 960; y += 2)
        for (int x = 0; x < 540; x += 2) {
            const uint8_t* p = Start().Bytes(x, y);
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        }
    EXPECT_GT(colours.size(), 300u) << "a drawn scene has many colours";
}

TEST_F(FirstLevelShots, ShowsTheRowOfSlots) {
    ASSERT_EQ(level_.slots.size(), 7u);
    // Each slot's pad top is a neutral patch on the warmer stage.
    for (size_t i = 0; i < level_.slots.size(); ++i) {
        const glm::vec3 s = level_.slots[i];
        const glm::ivec2 pad = camera_.Pixel(s + glm::vec3(0.0f, -0.6f, 0.0f));
        const glm::ivec2 stage = camera_.Pixel(s + glm::vec3(0.0f, -1.1f, 0.5f));
        const Color p = Start().At(pad.x, pad.y), g = Start().At(stage.x, stage.y);
        EXPECT_LT(std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}), 0.12f) << "slot " << i << " pad " << Describe(p);
        // Under the tutorial's darkened overlay colours are faint, but the pad stays cool (blue at
        // least red) where the wooden stage is warm.
        EXPECT_GE(p.b, p.r) << "slot " << i << " pad " << Describe(p);
        EXPECT_GT(g.r, g.b) << "slot " << i << " stage " << Describe(g);
        EXPECT_GT((p.b - p.r) - (g.b - g.r), 0.04f) << "slot " << i << ": pad " << Describe(p) << " over stage " << Describe(g);
    }
    // Between two pads the gap shows something else than the pad.
    const glm::ivec2 a = camera_.Pixel(level_.slots[0] + glm::vec3(0.0f, -0.6f, 0.0f));
    const glm::ivec2 outside = camera_.Pixel(level_.slots[0] + glm::vec3(-0.9f, -0.6f, 0.0f));
    EXPECT_GT(std::abs(Luma(Start().At(a.x, a.y)) - Luma(Start().At(outside.x, outside.y))), 0.03f);
}

TEST_F(FirstLevelShots, ShowsTheLevelLabel) {
    // "Level 1" at the top middle: light letters on the darker sky, centred, and nothing like it
    // in a box of the same size lower down the sky. (The box lies between the top band's buttons:
    // Retry and Map to its left, Undo and Settings to its right.)
    auto letters = [&](const Image& img, int top) {
        const glm::ivec2 min(185, top), max(355, top + 60);
        return Count(img, min, max, [](const Color& c) { return Luma(c) > 0.3f && c.b - c.r < 0.08f; });
    };
    const int label = letters(Start(), 22), sky = letters(Start(), 420);
    EXPECT_GT(label, 250) << "the label's letters";
    EXPECT_LT(label, 170 * 60 / 3) << "letters, not a filled box";
    EXPECT_LT(sky, label / 10);
    // The letters lie in the middle of the box.
    int left = 540, right = 0;
    for (int y = 22; y < 82; ++y)
        for (int x = 185; x < 355; ++x)
            if (const Color c = Start().At(x, y); Luma(c) > 0.3f && c.b - c.r < 0.08f) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR((left + right) / 2, 270, 12);
}

TEST_F(FirstLevelShots, AScriptedSwipeTakesTheRopeAway) {
    ASSERT_EQ(level_.anchors.size(), 3u);
    ASSERT_EQ(level_.characters.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(RopePixels(Start(), level_.anchors[i], level_.characters[i]), 20) << "rope " << i << " before the cut";
    EXPECT_EQ(RopePixels(Cut(), level_.anchors[0], level_.characters[0]), 0) << "the cut rope is gone";
    for (size_t i = 1; i < 3; ++i)
        EXPECT_GT(RopePixels(Cut(), level_.anchors[i], level_.characters[i]), 20) << "rope " << i << " stays";
}

TEST_F(WindowCase, TheSettingsPopUpIsDrawnWhereThePointerFindsIt) {
    // A tap on the settings button (top right) opens the pop-up; a second tap on the sound switch
    // turns it off, as the store then says.
    const fs::path data = WorkDirectory() / "settings-data";
    const std::string script = WriteFile("settings.json", R"({"actions": [
        {"at": 0.5, "swipe": {"from": [482, 57], "to": [482, 57], "seconds": 0.05, "space": "screen"}},
        {"at": 1.2, "swipe": {"from": [145, 460], "to": [145, 460], "seconds": 0.05, "space": "screen"}}]})");
    const GameRunResult r =
        Game("--level 1 --frames 110 --data-dir " + Quote(data.string()) + " --script " + Quote(script), "settings.png");
    ASSERT_EQ(r.code, 0) << r.output;
    // The panel (dark blue) fills the middle; the sky at the top is blurred and tinted darker.
    const Color panel = r.shot.At(270, 420);
    EXPECT_LT(Luma(panel), 0.3f) << Describe(panel);
    EXPECT_GT(panel.b, panel.r + 0.05f) << Describe(panel);
    const int panelPixels = Count(r.shot, {60, 345}, {480, 615}, [&](const Color& c) {
        return std::abs(c.r - panel.r) < 0.03f && std::abs(c.g - panel.g) < 0.03f && std::abs(c.b - panel.b) < 0.03f;
    });
    EXPECT_GT(panelPixels, 420 * 270 / 5) << "the pop-up's panel";
    // Its switch icons: white marks on the three plates.
    for (int x : {145, 270, 395})
        EXPECT_GT(Count(r.shot, {x - 40, 420}, {x + 40, 500}, [](const Color& c) { return Luma(c) > 0.85f; }), 150)
            << "icon at x " << x;
    EXPECT_NE(r.output.find("progress in"), std::string::npos);
}

// Without a sound card the sound library's own lines stay off the terminal; the game says it once.
TEST_F(WindowCase, WithoutASoundDeviceItSaysSoInOneLineOfItsOwn) {
    const fs::path dir = WorkDirectory();
    fs::create_directories(dir);
    const fs::path log = dir / "no-sound.log";
    const LoggedRun r = RunLogged("SDL_AUDIODRIVER=alsa " + VirtualDisplay() + " " + Quote(DANGLE_GAME_PROGRAM) + " --level 1 --frames 2 --data-dir " +
                                      Quote((dir / "no-sound-data").string()) + " > " + Quote(log.string()) + " 2>&1",
                                  log);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    size_t lines = 0;
    for (size_t at = r.output.find("no sound device"); at != std::string::npos; at = r.output.find("no sound device", at + 1))
        ++lines;
    EXPECT_LE(lines, 1u) << r.output;
}

TEST_F(WindowCase, TheDesignViewShowsTheCharactersAsFiguresInTheirColours) {
    GameCamera camera;
    const FirstLevel level;
    const GameRunResult r = Game("--view-level 0 --frames 3", "design.png");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("3 characters, 3 design lines"), std::string::npos) << r.output;
    for (const glm::vec3& c : level.characters) {
        const glm::ivec2 p = camera.Pixel(c);
        const Color px = r.shot.At(p.x, p.y);
        EXPECT_GT(px.r, px.g + 0.3f) << "a red figure " << Describe(px);
        EXPECT_GT(px.r, px.b + 0.3f) << Describe(px);
    }
    // The rope lines run from the anchors to the characters: yellow over the blue sky half-way,
    // where the game would show a rope.
    for (size_t i = 0; i < level.anchors.size(); ++i) {
        const glm::ivec2 p = camera.Pixel((level.anchors[i] + level.characters[i]) * 0.5f);
        EXPECT_GT(Count(r.shot, p - glm::ivec2(3), p + glm::ivec2(4), [](const Color& c) { return c.r > c.b + 0.15f; }), 0)
            << "design line " << i;
    }
}

// The game is made while the window opens: bad input is still named first, with exit status 2,
// before any progress is read or the window shows.
TEST_F(WindowCase, BadInputWithADisplayIsNamedWithExitStatusTwo) {
    const std::string broken = WriteFile("broken-shown.json", R"({"actions": [{"at": "soon", "cut": "Rope 0"}]})");
    for (const auto& [args, says] : {std::pair<std::string, std::string>{"--level 999", "--level 999: no such level"},
                                     {"--level 0 --script " + Quote(broken), "broken-shown.json: /actions/0"}}) {
        SCOPED_TRACE(args);
        const GameRunResult r = Game(args + " --verbose");
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("progress in"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Multisampling"), std::string::npos) << "the game was attached: " << r.output;
    }
}

// --startup-trace: the steps from the start to the first frame on the window, in the order reached,
// the game made (on its thread) and the window open before the game attaches.
TEST_F(WindowCase, TheStartupTraceGivesEachStepUpToTheFirstFrameShown) {
    const GameRunResult r = Game("--level 0 --frames 3 --startup-trace");
    ASSERT_EQ(r.code, 0) << r.output;
    std::istringstream in(r.output.substr(std::min(r.output.size(), r.output.find("dangle: start-up\n"))));
    std::string line;
    std::getline(in, line);
    ASSERT_EQ(line, "dangle: start-up") << r.output;
    std::vector<std::string> steps;
    double last = -1.0;
    while (std::getline(in, line) && line.find(" ms (+") != std::string::npos) {
        const size_t at = line.rfind(" at ");
        ASSERT_NE(at, std::string::npos) << line;
        const double ms = std::stod(line.substr(at + 4));
        EXPECT_GE(ms, last) << line;
        last = ms;
        steps.push_back(line.substr(0, at));
        // Each step says the memory then: resident, the most resident so far, the heap in use.
        double resident = 0.0, peak = 0.0, heap = -1.0;
        const size_t memory = line.find(", resident ");
        ASSERT_NE(memory, std::string::npos) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + memory, ", resident %lf MB (peak %lf MB), heap %lf MB", &resident, &peak, &heap), 3)
            << line;
        EXPECT_GT(resident, 1.0) << line;
        EXPECT_GE(peak, resident) << line;
        EXPECT_GE(heap, 0.0) << line;
        // (Not compared with the steps before: the kernel sums its counts per processor only
        // approximately, so a later reading of the peak may be a little below an earlier one.)
    }
    auto position = [&](const std::string& step) {
        return static_cast<int>(std::find(steps.begin(), steps.end(), step) - steps.begin());
    };
    const int n = static_cast<int>(steps.size());
    ASSERT_GT(n, 0) << r.output;
    EXPECT_EQ(steps.front(), "main") << r.output;
    EXPECT_EQ(steps.back(), "first frame: shown") << r.output;
    EXPECT_LT(position("[thread] game made"), position("game attached to the window")) << r.output;
    EXPECT_LT(position("window: OpenGL context made"), position("game attached to the window")) << r.output;
    EXPECT_LT(position("game attached to the window"), position("first frame: run and drawn")) << r.output;
    EXPECT_LT(position("first frame: run and drawn"), n) << r.output;
}

// ---- the program's answers, without a window ------------------------------------------------------------

TEST(GameProgram, BadInputIsNamedWithExitStatusTwo) {
    struct Case {
        std::string args;
        std::string says;
    };
    const std::string broken = WriteFile("broken.json", R"({"actions": [{"at": "soon", "cut": "Rope 0"}]})");
    for (const Case& c : {Case{"--level 999", "--level 999: no such level"}, Case{"--frames 0", "--frames"},
                          Case{"--size 10x10", "--size"}, Case{"--bogus", "bogus"}, Case{"--msaa 3", "--msaa"},
                          Case{"--script " + Quote(broken), "broken.json: /actions/0"},
                          Case{"--script /no/such/script.json", "/no/such/script.json"},
                          Case{"--view-level 999", "--view-level 999: no such level"},
                          Case{"--view-level ../../etc/passwd", "--view-level"},
                          Case{"--record /no/such/folder/play.json", "--record /no/such/folder/play.json: cannot be written"},
                          Case{"--seed -1", "dangle: --seed: expected an integer between 0 and 18446744073709551615, got \"-1\""},
                          Case{"--seed 18446744073709551616", "--seed: expected an integer between 0 and 18446744073709551615"}}) {
        SCOPED_TRACE(c.args);
        const GameRunResult r = Game(c.args, "", false);
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}

// A screenshot that cannot be written is said on the terminal, not only in the game's log, and
// the run ends with the window's own exit status for it.
TEST(GameProgram, AScreenshotThatCannotBeWrittenIsSaidOnTheTerminal) {
    const GameRunResult r = Game("--frames 2 --screenshot /no/such/folder/shot.png");
    EXPECT_EQ(r.code, 4) << r.output;
    EXPECT_NE(r.output.find("dangle: the screenshot /no/such/folder/shot.png could not be written: "), std::string::npos)
        << r.output;
}

TEST(GameProgram, ABrokenRenderSettingIsNamedWithExitStatusTwo) {
    const fs::path content = WorkDirectory() / "content-bad-msaa";
    fs::remove_all(content);
    fs::create_directories(WorkDirectory());
    fs::copy(DANGLE_CONTENT_DIR, content, fs::copy_options::recursive);
    json settings = ReadContent("settings.json");
    settings["render"]["msaa"] = 3;
    std::ofstream(content / "settings.json") << settings.dump();
    // Without --frames this is a play, which starts making today's daily level in a child process
    // before the window opens; the game that cannot start leaves no such process behind.
    const fs::path data = WorkDirectory() / "bad-msaa-data";
    const GameRunResult r = Game("--level 0 --verbose --content " + Quote(content.string()) + " --data-dir " + Quote(data.string()), "", false);
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("settings.json: /render/msaa: expected"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("is being made (process"), std::string::npos) << "the child was started: " << r.output;
    // "[-]" keeps the pattern from matching the shell that runs pgrep.
    const int left = std::system(("pgrep -f -- " + Quote("[-]-make-daily .* --data-dir " + data.string()) + " > /dev/null").c_str());
    EXPECT_NE(left, 0) << "a daily level maker outlived the game";
}

TEST_F(WindowCase, MultisamplingIsOffOnASoftwareRendererUnlessAskedFor) {
    // Xvfb draws with Mesa's llvmpipe.
    const GameRunResult plain = Game("--level 0 --frames 2 --verbose");
    EXPECT_EQ(plain.code, 0) << plain.output;
    EXPECT_NE(plain.output.find("Multisampling off: llvmpipe"), std::string::npos) << plain.output;
    const GameRunResult asked = Game("--level 0 --frames 2 --verbose --msaa 2");
    EXPECT_EQ(asked.code, 0) << asked.output;
    EXPECT_NE(asked.output.find("Multisampling: 2 samples per pixel"), std::string::npos) << asked.output;
}

TEST(GameProgram, WithoutADisplayItSaysSoWithExitStatusThree) {
    const GameRunResult r = Game("--level 0", "", false);
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
}

TEST(GameProgram, HelpAndVersion) {
    const GameRunResult help = Game("--help", "", false);
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--level", "--seed", "--data-dir", "--script", "--view-level", "--size", "--screenshot",
                               "--frames", "--msaa", "--version"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    const GameRunResult version = Game("--version", "", false);
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.output.find(std::string("dangle ") + DANGLE_VERSION), std::string::npos) << version.output;
}

}  // namespace
}  // namespace dangle
