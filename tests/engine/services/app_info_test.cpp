/*
 * Checks the app's version and debug flag, the filter in front of opening web addresses, and the
 * haptics device that logs its impulses. OpenUrl leaves its result in two places, the list of
 * opened addresses and the log, and the tests read both. The numbers behind the haptic kinds are
 * pinned as well, since the device records and logs them as plain integers.
 */
#include "engine/services/app_info.h"

#include <gtest/gtest.h>

#include "engine/services/haptics_device.h"
#include "engine/services/log.h"

namespace dangle {
namespace {

TEST(AppInfo, VersionAndDebugFlagComeFromTheBuild) {
    AppInfo info;
    EXPECT_EQ(info.Version(), DANGLE_VERSION);
#ifdef DANGLE_DEBUG_BUILD
    EXPECT_TRUE(info.IsDebugBuild());
#else
    EXPECT_FALSE(info.IsDebugBuild());
#endif
    // SetDebug overrides the build's value in both directions, so the checks on the initial value
    // have to come first.
    info.SetDebug(false);
    EXPECT_FALSE(info.IsDebugBuild());
    info.SetDebug(true);
    EXPECT_TRUE(info.IsDebugBuild());
}

struct UrlCase {
    std::string url;
    bool accepted;
};

class AppInfoOpenUrl : public ::testing::TestWithParam<UrlCase> {};

// An accepted address is recorded unchanged and logged without an error. A refused one leaves the
// list empty and logs exactly one error.
TEST_P(AppInfoOpenUrl, OnlyWebAddressesAreOpened) {
    AppInfo info;
    LogCapture capture;
    info.OpenUrl(GetParam().url);
    if (GetParam().accepted) {
        EXPECT_EQ(info.OpenedUrls(), std::vector<std::string>{GetParam().url});
        EXPECT_TRUE(capture.ErrorTexts().empty());
        EXPECT_TRUE(capture.Contains(GetParam().url));
    } else {
        EXPECT_TRUE(info.OpenedUrls().empty());
        ASSERT_EQ(capture.ErrorTexts().size(), 1u);
        EXPECT_NE(capture.ErrorTexts()[0].find("Refused to open"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AppInfoOpenUrl,
                         ::testing::Values(UrlCase{"https://example.com/privacy", true},
                                           UrlCase{"http://example.com", true},
                                           UrlCase{"HTTPS://Example.com/a?b=c&d='e'", true},
                                           UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"javascript:alert(1)", false},
                                           UrlCase{"ftp://example.com", false},
                                           UrlCase{"https://", false},
                                           UrlCase{"https:///path", false},
                                           UrlCase{"https://example.com/ ; rm -rf ~", false},
                                           UrlCase{"https://example.com/\n--flag", false},
                                           UrlCase{"-https://example.com", false},
                                           UrlCase{"", false}));

// Play also takes a bare number, and 0 is a real impulse that must be recorded and logged like the
// others.
TEST(LogHapticsDevice, LogsAndRecordsEveryImpulse) {
    LogHapticsDevice device;
    LogCapture capture;
    device.Play(HapticKind::MediumImpact);
    device.Play(HapticKind::HeavyImpact);
    device.Play(0);
    EXPECT_EQ(device.Plays(), (std::vector<int>{5, 6, 0}));
    EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"Haptic impulse 5", "Haptic impulse 6", "Haptic impulse 0"}));
}

// Code that passes bare numbers depends on this order, so a new kind must not shift the existing
// ones. None is 7, not 0, because 0 already means Selection.
TEST(HapticKind, NumbersAreFixed) {
    EXPECT_EQ(static_cast<int>(HapticKind::Selection), 0);
    EXPECT_EQ(static_cast<int>(HapticKind::Success), 1);
    EXPECT_EQ(static_cast<int>(HapticKind::Warning), 2);
    EXPECT_EQ(static_cast<int>(HapticKind::Failure), 3);
    EXPECT_EQ(static_cast<int>(HapticKind::LightImpact), 4);
    EXPECT_EQ(static_cast<int>(HapticKind::MediumImpact), 5);
    EXPECT_EQ(static_cast<int>(HapticKind::HeavyImpact), 6);
    EXPECT_EQ(static_cast<int>(HapticKind::None), 7);
}

}  // namespace
}  // namespace dangle
