// The window's command-line options, its refusal without a display, and the rumble device when
// there is no controller. The window itself is tested under Xvfb (tests/e2e).
#include "engine/platform/app_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/platform/sdl_haptics_device.h"
#include "engine/services/log.h"
#include "tests/support/scoped_env.h"

namespace dangle {
namespace {

// Checks how the window's options are parsed and combined by calling AppWindow's functions
// directly, then the refusal to open without a display, and the haptics device with no controller.
// Command lines come from a table: a row is parsed by TakeArguments into fresh Options, and its
// expected problem text decides whether the parsed values or the untouched defaults are compared.
// Multisampling is split into recognising a software renderer by name, choosing a sample count,
// and reading the setting from JSON.
struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    std::string problem;  // empty: accepted
    // What must remain in the vector once the options are taken out, program name included.
    // Compared in accepted rows only, so failing rows leave it empty.
    std::vector<std::string> rest;
    // The zeros in failing rows are filler: that branch checks against the defaults instead.
    int width, height, frames;
    std::string screenshot;
    // No value means the option was not given, which differs from 0, an explicit request for off.
    std::optional<int> msaa = std::nullopt;
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a failing row would be
// printed as the raw bytes of the struct.
void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }

class WindowArguments : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(WindowArguments, AreTakenOutOrNamedAsWrong) {
    const ArgsCase& c = GetParam();
    AppWindow::Options o;
    // TakeArguments edits the vector in place, so it works on a copy and c.args stays whole for
    // the comparison in the failing branch.
    std::vector<std::string> args = c.args;
    const std::string problem = o.TakeArguments(args);
    if (c.problem.empty()) {
        EXPECT_EQ(problem, "");
        EXPECT_EQ(args, c.rest);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_EQ(o.frames, c.frames);
        EXPECT_EQ(o.screenshot, c.screenshot);
        EXPECT_EQ(o.msaa, c.msaa);
    } else {
        // rfind with position 0 can match at the start alone, so this is a prefix test and a row
        // may give just the beginning of the message, such as "--msaa: expected".
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
        EXPECT_EQ(args, c.args) << "nothing is taken out of a command line with a mistake";
        // These are the values a fresh Options starts with; a refused command line must not leave
        // them half changed.
        EXPECT_EQ(o.width, 540);
        EXPECT_EQ(o.screenshot, "");
        EXPECT_EQ(o.msaa, std::nullopt);
    }
}

// Rows that do not set a size or a frame count expect the defaults, 540 by 960 and 0 frames. The
// row "540x960px" starts with a valid size and is still refused, so the whole value has to match,
// while "1280X720" shows that a capital X is accepted.
const ArgsCase ARGS[] = {
    {"none", {"prog", "wire"}, "", {"prog", "wire"}, 540, 960, 0, ""},
    {"all three, others kept in order",
     {"prog", "--size", "720x1280", "wire", "--screenshot", "a.png", "--seconds", "3", "--frames", "120"},
     "", {"prog", "wire", "--seconds", "3"}, 720, 1280, 120, "a.png"},
    {"with equals signs", {"prog", "--size=1280X720", "--frames=5"}, "", {"prog"}, 1280, 720, 5, ""},
    {"a screenshot alone waits 60 frames", {"prog", "--screenshot", "b.png"}, "", {"prog"}, 540, 960, 60, "b.png"},
    {"size without a value", {"prog", "--size"}, "--size needs a value", {}, 0, 0, 0, ""},
    {"size not WxH", {"prog", "--size", "540"}, "--size: expected WxH", {}, 0, 0, 0, ""},
    {"size with junk", {"prog", "--size", "540x960px"}, "--size: expected WxH", {}, 0, 0, 0, ""},
    {"size too small", {"prog", "--size", "10x960"}, "--size: width and height must be between 64 and 16384", {}, 0, 0, 0, ""},
    {"size negative", {"prog", "--size=-540x960"}, "--size: width and height must be between", {}, 0, 0, 0, ""},
    {"frames not a number", {"prog", "--frames", "ten"}, "--frames: expected a whole number", {}, 0, 0, 0, ""},
    {"frames zero", {"prog", "--frames", "0"}, "--frames: expected a whole number", {}, 0, 0, 0, ""},
    {"frames too many", {"prog", "--frames", "99999999999"}, "--frames: expected a whole number", {}, 0, 0, 0, ""},
    {"screenshot without a file", {"prog", "--screenshot="}, "--screenshot needs a file name", {}, 0, 0, 0, ""},
    {"msaa", {"prog", "--msaa", "8", "wire"}, "", {"prog", "wire"}, 540, 960, 0, "", 8},
    {"msaa off", {"prog", "--msaa=0"}, "", {"prog"}, 540, 960, 0, "", 0},
    {"msaa of 3 samples", {"prog", "--msaa", "3"}, "--msaa: expected 0 or 1 (off), 2, 4, 8 or 16, got \"3\"", {}, 0, 0, 0, ""},
    {"msaa of 32 samples", {"prog", "--msaa=32"}, "--msaa: expected", {}, 0, 0, 0, ""},
    {"msaa not a number", {"prog", "--msaa", "four"}, "--msaa: expected", {}, 0, 0, 0, ""},
    {"msaa without a value", {"prog", "--msaa"}, "--msaa needs a value", {}, 0, 0, 0, ""},
};

// Test names may hold just letters, digits and underscores, so "size not WxH" becomes
// "size_not_WxH". Row names must still differ after this replacement, or GoogleTest rejects the
// duplicates.
INSTANTIATE_TEST_SUITE_P(Cases, WindowArguments, ::testing::ValuesIn(ARGS), [](const auto& info) {
    std::string n;
    // isalnum is undefined for negative values other than EOF and char may be signed, hence the
    // cast.
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST(WindowArgumentsHelp, NamesEveryOption) {
    const std::string help = AppWindow::Options::Help();
    // The placeholder is part of the searched text, so renaming FILE or N in the help fails here
    // too.
    for (const char* option : {"--size WxH", "--screenshot FILE", "--frames N", "--msaa N"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(Multisampling, SoftwareRenderersAreKnownByName) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // The Radeon row contains "LLVM" but is real hardware, so that word alone must not decide. In
    // the ANGLE row SwiftShader stands in the middle, so the name has to be found inside a longer
    // string. An empty name counts as hardware.
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, Case{"softpipe", true},
                          Case{"Google SwiftShader", true}, Case{"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)))", true},
                          Case{"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49)", false},
                          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, Case{"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
                          Case{"", false}}) {
        EXPECT_EQ(AppWindow::IsSoftwareRenderer(c.renderer), c.software) << c.renderer;
    }
}

TEST(Multisampling, TheOptionWinsThenTheSettingExceptOnASoftwareRenderer) {
    struct Case {
        std::optional<int> asked;
        int setting;
        bool software;
        int samples;
    };
    // With setting 4 on a software renderer the result is 1, but an asked 2 there stays 2: the
    // renderer rule overrides the setting and not the option. Both 0 and 1 come out as one sample.
    for (const Case& c : {Case{std::nullopt, 4, false, 4}, Case{std::nullopt, 8, false, 8}, Case{std::nullopt, 4, true, 1},
                          Case{2, 4, true, 2}, Case{16, 4, false, 16}, Case{1, 4, false, 1}, Case{0, 4, false, 1},
                          Case{std::nullopt, 0, false, 1}}) {
        EXPECT_EQ(AppWindow::ChooseSamples(c.asked, c.setting, c.software), c.samples)
            << "asked " << c.asked.value_or(-1) << ", setting " << c.setting << ", software " << c.software;
    }
}

TEST(Multisampling, TheSettingIsReadFromTheRenderSection) {
    struct Case {
        const char* settings;
        std::string problem;  // empty: accepted
        int samples;
    };
    // A missing section or key is accepted and gives the default. The string "4" and the number
    // 4.5 are refused rather than converted. In refused rows the samples column is not compared.
    for (const Case& c : {Case{R"({})", "", AppWindow::DEFAULT_MSAA}, Case{R"({"render": {}})", "", AppWindow::DEFAULT_MSAA},
                          Case{R"({"render": {"msaa": 2}})", "", 2}, Case{R"({"render": {"msaa": 0}})", "", 0},
                          Case{R"({"render": {"msaa": 5}})", "settings.json: /render/msaa: expected 0 or 1 (off), 2, 4, 8 or 16, got 5", 0},
                          Case{R"({"render": {"msaa": "4"}})", "settings.json: /render/msaa: expected", 0},
                          Case{R"({"render": {"msaa": 4.5}})", "settings.json: /render/msaa: expected", 0},
                          Case{R"({"render": 4})", "settings.json: /render: expected an object", 0}}) {
        SCOPED_TRACE(c.settings);
        AppWindow::Options o;
        const std::string problem = o.TakeSettings(nlohmann::json::parse(c.settings));
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(o.msaaSetting, c.samples);
        } else {
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
            // A refused value must leave the setting as it was before the call.
            EXPECT_EQ(o.msaaSetting, AppWindow::DEFAULT_MSAA) << "kept";
        }
    }
}

TEST(Multisampling, TheShippedSettingAsksForFourSamples) {
    std::ifstream in(std::string(DANGLE_CONTENT_DIR) + "/settings.json");
    AppWindow::Options o;
    // Moved off its initial value, so the 4 expected below has to come from the call.
    o.msaaSetting = 0;
    // The parser throws on a stream with nothing to read, so a missing settings file fails the
    // test as well.
    EXPECT_EQ(o.TakeSettings(nlohmann::json::parse(in)), "");
    EXPECT_EQ(o.msaaSetting, 4);
}

using dangle::testing::ScopedEnv;

TEST(AppWindowOpen, WithoutADisplayItSaysSo) {
    // A driver forced through SDL_VIDEODRIVER, such as "dummy", could let SDL start with no
    // display at all, so it is cleared along with the X11 and Wayland names.
    ScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), driver("SDL_VIDEODRIVER", nullptr);
    // With WAYLAND_DISPLAY unset a Wayland client still tries a default socket in this directory,
    // so on a developer's desktop a running session could otherwise be found.
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/nonexistent");
    std::string problem;
    EXPECT_EQ(AppWindow::Open(AppWindow::Options{}, problem), nullptr);
    EXPECT_NE(problem.find("no display"), std::string::npos) << problem;
}

TEST(SdlHaptics, StrengthsFollowTheKind) {
    using R = SdlHapticsDevice::Rumble;
    // Only the order of the strengths is checked, not their numbers, so they can be tuned as long
    // as light stays below medium and medium below heavy.
    const R light = SdlHapticsDevice::RumbleFor(static_cast<int>(HapticKind::LightImpact));
    const R medium = SdlHapticsDevice::RumbleFor(static_cast<int>(HapticKind::MediumImpact));
    const R heavy = SdlHapticsDevice::RumbleFor(static_cast<int>(HapticKind::HeavyImpact));
    EXPECT_LT(light.high, medium.high);
    EXPECT_LT(medium.high, heavy.high);
    EXPECT_LT(light.milliseconds, medium.milliseconds);
    EXPECT_LT(medium.milliseconds, heavy.milliseconds);
    EXPECT_EQ(SdlHapticsDevice::RumbleFor(static_cast<int>(HapticKind::None)).milliseconds, 0u);
    EXPECT_EQ(SdlHapticsDevice::RumbleFor(99).milliseconds, medium.milliseconds) << "unknown kinds play as medium";
}

TEST(SdlHaptics, WithoutAControllerEachImpulseIsALogLine) {
    // The capture is set up before the device, so whatever the device logs from its construction
    // on falls within it.
    LogCapture log;
    SdlHapticsDevice device;  // SDL's controller support is not started here: no controller
    EXPECT_FALSE(device.HasController());
    device.Play(HapticKind::HeavyImpact);
    device.Play(HapticKind::MediumImpact);
    // Plays keeps the numeric kinds in call order: HeavyImpact is 6 and MediumImpact is 5. The log
    // lines below carry the same numbers, so renumbering the enum breaks both checks.
    EXPECT_EQ(device.Plays(), (std::vector<int>{6, 5}));
    EXPECT_EQ(log.Count("Haptic impulse 6"), 1);
    EXPECT_EQ(log.Count("Haptic impulse 5"), 1);
}

}  // namespace
}  // namespace dangle
