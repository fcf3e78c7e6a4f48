// The settings pop-up of the game's UI template, played through the pointer: its entry and exit
// animations, the input blocker, the three switches with their stored values, sprites and effects,
// the order of a switch press (toggle, click feedback, sprite), the version label and the privacy
// address.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/input/pointer_input.h"
#include "engine/render/screen.h"
#include "engine/scene/layers.h"
#include "engine/services/app_info.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event_system.h"
#include "tests/game/ui/ui_world.h"
#include "tests/support/temp_dir.h"

namespace dangle::testing_ui {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Paths are relative to the pop-up's own object, so the same constant finds the matching control
// in each open copy.
constexpr const char* SOUND = "Layout/Sound Button";
constexpr const char* MUSIC = "Layout/Music Button";
constexpr const char* VIBRATE = "Layout/Vibrate Button";
constexpr const char* CLOSE = "Layout/Close Button";
constexpr const char* PRIVACY = "Layout/Privacy Button";
// 0x99 is 153, and 153 / 255 gives an opacity of 0.6 at the end of the entry animation.
constexpr float TINT_ALPHA = 0x99 / 255.0f;  // the template's tint, #0A0F1E99

// Pins the version so that the label's text can be compared exactly, and launches nothing, so a
// press of the privacy button stays inside the test. The addresses are read back through
// OpenedUrls.
class FixedVersion : public AppInfo {
public:
    std::string Version() const override { return "3.2.1"; }

protected:
    void Launch(const std::string&) override {}
};

// Fixture that runs the shipped UI template. SetUp prepares only the content and the types; the
// scene is built by Start, so a test can put values into the store first and have the interface
// come up with them.
class Popup : public UiWorld {
protected:
    void SetUp() override {
        // Layers are global state, so they are cleared before the content's own are applied and
        // again in TearDown, which keeps one test's layers out of the next.
        Layers::Reset();
        library = std::make_unique<ContentLibrary>(DANGLE_CONTENT_DIR);
        library->ApplyLayers();
        // The pop-up reaches its settings through the default library, which the privacy tests
        // rely on when they swap it.
        ContentLibrary::SetDefault(library.get());
        RegisterUiManagerTypes();
    }
    void TearDown() override {
        // The default is a plain pointer to the library this fixture owns, so it is cleared before
        // the fixture's members are destroyed.
        ContentLibrary::SetDefault(nullptr);
        Layers::Reset();
    }

    // The UI template in the scene with a sound manager (a tap sound and music) and the haptics
    // controller, after its first frame.
    void Start() {
        std::vector<ContentError> errors;
        const SceneObject* proto = library->LoadTemplate("templates/ui.json", &errors);
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        ASSERT_NE(proto, nullptr);
        SceneObject* music = scene.CreateObject("Music");
        music->Add<AudioSource>()->clip = AudioClip::Silent("theme", 5.0f);
        MakeSound();
        sound->bgAudio = music->Get<AudioSource>();
        // The music source is attached only after MakeSound has run, so the stored switch is
        // applied here by hand. A missing key counts as 1, and a value other than 1, such as 2,
        // switches the music off.
        sound->EnableBgSound(store.GetInt("Music", 1) == 1);
        root = scene.Copy(*proto);
        ui = root->Get<UIManager>();
        ASSERT_NE(ui, nullptr);
        Frames(1);
    }
    // A press of the settings button's operation; the newest pop-up.
    SettingView* Open() {
        ui->OnSettingBtnClicked();
        SettingView* newest = nullptr;
        // The loop keeps the last match, which relies on a new copy coming after the older ones in
        // the tree. With no match the result is null, which the tests check before use.
        for (SettingView* v : root->FindAllInTree<SettingView>(false)) newest = v;
        return newest;
    }
    // A pop-up whose entry animation has ended.
    SettingView* OpenIdle() {
        SettingView* v = Open();
        // Half a second outlasts the entry animation, so the blocker is gone and presses reach the
        // controls. The journal is then emptied so that a test sees only the feedback of its own
        // presses.
        driver.RunFor(0.5f);
        journal.entries.clear();
        return v;
    }
    glm::vec2 CentreOf(SettingView* v, const std::string& path) const {
        SceneObject* o = v->Object().FindChild(path);
        EXPECT_NE(o, nullptr) << path;
        // A wrong path is reported as a failure and the test goes on with the origin instead of
        // dereferencing null.
        return o ? o->Get<RectTransform>()->ScreenRect().Center() : glm::vec2(0);
    }
    Button* ButtonUnder(SettingView* v, const std::string& path) {
        // Asks the event system what a pointer would hit at that spot, so a blocker lying over the
        // control gives null even though the button itself is there.
        return scene.System<UiEventSystem>().ButtonAt(CentreOf(v, path));
    }
    // Presses through the scripted pointer, with down and up in separate frames as a real tap
    // would arrive. The point is taken once, so both events land on the same pixel even if the
    // layout changes in between.
    void Press(SettingView* v, const std::string& path) {
        const glm::vec2 px = CentreOf(v, path);
        auto& pointer = scene.System<PointerInput>().Scripted();
        pointer.Push({PointerEvent::Kind::Down, px});
        Frames(1);
        pointer.Push({PointerEvent::Kind::Up, px});
        Frames(1);
    }
    static std::string SpriteOf(SettingView* v, const std::string& path) {
        return v->Object().FindChild(path)->Get<UiImage>()->sprite;
    }
    static float Height(SettingView* v) { return v->layout->CanvasRect().size.y; }
    // The fallback of -1 tells a material without the property from one whose blur is really 0.
    static float Blur(SettingView* v) { return v->blurImage->material->GetFloat("_Size", -1.0f); }
    // The search includes the template's own pop-up, which stays in the tree, so one is taken off
    // to count only the opened copies.
    size_t Popups() const { return root->FindAllInTree<SettingView>(true).size() - 1; }

    Screen screen{540, 960};
    // Each service is declared before the scope that provides it; members are destroyed in
    // reverse, so the scope ends while its service still exists.
    ScopedService<Screen> providedScreen{screen};
    FixedVersion appInfo;
    ScopedService<AppInfo> providedAppInfo{appInfo};
    LogCapture logs;
    std::unique_ptr<ContentLibrary> library;
};

TEST_F(Popup, EntryAnimatesFromNothingToTheAuthoredLookAndThenFreesTheControls) {
    Start();
    // Kept from before the pop-up opens, so that the copy can be told from the original and the
    // original can be checked after the animation.
    const UiMaterialRef shared = ui->settingViewTemplate->blurImage->material;
    SettingView* v = Open();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->inputBlocker->Enabled());
    EXPECT_EQ(v->tintImage->color.a, 0.0f);
    EXPECT_NE(v->blurImage->material, shared) << "the pop-up animates its own copy";
    EXPECT_EQ(v->mat, v->blurImage->material);
    EXPECT_EQ(v->text->text, "Version 3.2.1");
    Frames(1);  // one frame into the animation: every part at the same small progress
    // The full height is 560, so the height gives back the progress. At a height of 56 it would be
    // 0.1, with a blur of 0.2 and a tint opacity of 0.06; the checks below hold all three parts to
    // the same value.
    const float progress = Height(v) / 560.0f;
    EXPECT_GT(progress, 0.0f);
    EXPECT_LT(progress, 0.15f);
    EXPECT_FLOAT_EQ(Blur(v), 2.0f * progress);
    EXPECT_FLOAT_EQ(v->tintImage->color.a, TINT_ALPHA * progress);
    EXPECT_EQ(ButtonUnder(v, SOUND), nullptr) << "the blocker lies over the controls";

    driver.RunFor(0.45f);
    EXPECT_FLOAT_EQ(Height(v), 560.0f);
    EXPECT_FLOAT_EQ(Blur(v), 2.0f);
    EXPECT_FLOAT_EQ(v->tintImage->color.a, TINT_ALPHA);
    // Only the end of the animation lifts the blocker, and the same point that gave null above now
    // finds the sound button.
    EXPECT_FALSE(v->inputBlocker->Enabled());
    EXPECT_EQ(ButtonUnder(v, SOUND), v->soundBtn.Get());
    EXPECT_FLOAT_EQ(shared->GetFloat("_Size", -1.0f), 0.0f) << "the template's material is untouched";
    // The animation fades the copy's tint from 0, so the template must keep its full opacity or
    // the next pop-up would take a wrong end colour.
    EXPECT_EQ(ui->settingViewTemplate->tintImage->color.a, TINT_ALPHA);
}

TEST_F(Popup, ProgressSetsHeightBlurAndBackdrop) {
    Start();
    SettingView* v = OpenIdle();
    const Color authored = v->endColor;
    struct Case {
        float x;
        float height, blur, alpha;
    };
    // Progress is clamped to 0..1, so -1 gives the same look as 0, and 3 the same as 1. At 0.25
    // the height is 560 * 0.25 = 140, the blur 2 * 0.25 = 0.5 and the opacity 0.6 * 0.25 = 0.15.
    for (const Case& c : {Case{-1.0f, 0, 0, 0}, Case{0.0f, 0, 0, 0}, Case{0.25f, 140, 0.5f, 0.25f},
                          Case{0.5f, 280, 1, 0.5f}, Case{1.0f, 560, 2, 1}, Case{3.0f, 560, 2, 1}}) {
        v->AnimationLerp(c.x);
        EXPECT_FLOAT_EQ(Height(v), c.height) << c.x;
        EXPECT_FLOAT_EQ(v->layout->sizeDelta.x, 840.0f) << "the width stays";
        EXPECT_FLOAT_EQ(Blur(v), c.blur) << c.x;
        EXPECT_FLOAT_EQ(v->tintImage->color.a, TINT_ALPHA * c.alpha) << c.x;
        // Only the opacity is scaled; the colour channels stay at their authored values even at
        // progress 0.
        EXPECT_FLOAT_EQ(v->tintImage->color.r, authored.r) << c.x;
        EXPECT_FLOAT_EQ(v->tintImage->color.b, authored.b) << c.x;
    }
}

struct SwitchCase {
    const char* name;
    const char* key;
    const char* button;
    // An empty value leaves the key out of the store, which is a different case from a stored 0:
    // the switch then reads as on.
    std::optional<int> stored;
    bool onBefore;
    const char* spriteBefore;
    const char* spriteAfter;
};

// Reads the state that the switch acts on rather than the store, so a press that wrote the value
// but did not apply it would fail. Keys other than Sound and Music fall through to the haptics
// flag.
bool Applied(const SwitchCase& c, SoundManager* sound) {
    const std::string key = c.key;
    if (key == "Sound") return sound->isSoundEnable;
    if (key == "Music") return sound->bgAudio->Enabled();
    return HapticFeedbackController::currentlyActive;
}

class Switches : public Popup, public ::testing::WithParamInterface<SwitchCase> {};

// The rows with 2 show that only 1 reads as on. A press from there writes 1, not 1 - 2 or 0,
// because the toggle starts from the on/off reading and not from the number.
const SwitchCase SWITCH_CASES[] = {
    {"SoundUnset", "Sound", SOUND, std::nullopt, true, "icon_sound_on", "icon_sound_off"},
    {"SoundOff", "Sound", SOUND, 0, false, "icon_sound_off", "icon_sound_on"},
    {"SoundTwoReadsOff", "Sound", SOUND, 2, false, "icon_sound_off", "icon_sound_on"},
    {"MusicUnset", "Music", MUSIC, std::nullopt, true, "icon_music_on", "icon_music_off"},
    {"MusicOff", "Music", MUSIC, 0, false, "icon_music_off", "icon_music_on"},
    {"MusicTwoReadsOff", "Music", MUSIC, 2, false, "icon_music_off", "icon_music_on"},
    {"VibrateUnset", "Vibrate", VIBRATE, std::nullopt, true, "icon_vibrate_on", "icon_vibrate_off"},
    {"VibrateOff", "Vibrate", VIBRATE, 0, false, "icon_vibrate_off", "icon_vibrate_on"},
};

TEST_P(Switches, PressFlipsTheStoredIntTheSpriteAndWhatItSwitches) {
    const SwitchCase& c = GetParam();
    // Stored before Start, because the sound manager and the music take their switches while the
    // scene is built.
    if (c.stored) store.SetInt(c.key, *c.stored);
    Start();
    SettingView* v = OpenIdle();
    EXPECT_EQ(SpriteOf(v, c.button), c.spriteBefore);
    EXPECT_EQ(Applied(c, sound), c.onBefore);

    Press(v, c.button);
    // The fallback of -1 makes a key that was never written fail here, whichever of 0 and 1 is
    // expected.
    EXPECT_EQ(store.GetInt(c.key, -1), c.onBefore ? 0 : 1) << "toggling writes 0 or 1";
    EXPECT_EQ(SpriteOf(v, c.button), c.spriteAfter);
    EXPECT_EQ(Applied(c, sound), !c.onBefore);

    driver.RunFor(0.2f);
    Press(v, c.button);
    // The second press must lead back to the first look. For a row that began with 2 the store now
    // holds 0, so the original number is not restored, only its meaning.
    EXPECT_EQ(store.GetInt(c.key, -1), c.onBefore ? 1 : 0);
    EXPECT_EQ(SpriteOf(v, c.button), c.spriteBefore);
    EXPECT_EQ(Applied(c, sound), c.onBefore);
}

INSTANTIATE_TEST_SUITE_P(Stored, Switches, ::testing::ValuesIn(SWITCH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Popup, SwitchPressTogglesThenGivesFeedbackThenShowsItsSprite) {
    Start();
    SettingView* v = OpenIdle();
    // The snapshot is taken as each journal entry is written, so an entry records which sprite was
    // showing at the moment of the feedback.
    journal.snapshot = [v] { return SpriteOf(v, SOUND); };

    Press(v, SOUND);  // on -> off: silent
    // The haptic entry carries the old sprite, so feedback comes before the sprite change. No tap
    // is heard because the toggle has already switched sound off by then.
    EXPECT_EQ(journal.entries, (Strings{"haptic 5 icon_sound_on"}));
    EXPECT_EQ(store.GetInt("Sound", -1), 0);
    EXPECT_FALSE(sound->isSoundEnable);

    journal.entries.clear();
    driver.RunFor(0.2f);
    Press(v, SOUND);  // off -> on: the click, heard while the sprite still shows off
    EXPECT_EQ(journal.entries, (Strings{"haptic 5 icon_sound_off", "sound tap icon_sound_off"}));
    EXPECT_EQ(SpriteOf(v, SOUND), "icon_sound_on");
    EXPECT_TRUE(sound->isSoundEnable);
}

TEST_F(Popup, SwitchingVibrationOnVibratesAndSwitchingItOffDoesNot) {
    store.SetInt("Vibrate", 0);
    Start();
    SettingView* v = OpenIdle();
    Press(v, VIBRATE);
    EXPECT_EQ(store.GetInt("Vibrate", -1), 1);
    // The toggle runs before the feedback, so the press that switches vibration on is already
    // felt.
    EXPECT_EQ(journal.entries, (Strings{"haptic 5 [G]", "sound tap [G]"}));

    journal.entries.clear();
    logs.Clear();
    driver.RunFor(0.2f);
    Press(v, VIBRATE);
    EXPECT_EQ(store.GetInt("Vibrate", -1), 0);
    EXPECT_EQ(journal.entries, (Strings{"sound tap [G]"}));
    // The feedback is still requested when vibration has just gone off, but it ends in this log
    // line instead of a haptic entry. The tap sound is unaffected, since it follows the Sound
    // switch.
    EXPECT_EQ(logs.Count("Haptic off"), 1);
}

TEST_F(Popup, FirstFrameAppliesTheStoredSoundSwitch) {
    Start();
    // Makes the running manager and the store disagree, so the flag can only end up false if the
    // pop-up reads the store and applies it.
    sound->isSoundEnable = true;
    store.SetInt("Sound", 0);  // written behind the sound manager's back
    OpenIdle();
    EXPECT_FALSE(sound->isSoundEnable);
}

TEST_F(Popup, CloseGivesFeedbackAnimatesOutBlockedAndDestroysThePopup) {
    Start();
    SettingView* v = OpenIdle();
    int closed = 0;
    // Counts calls, so the checks can tell that the callback waits for the end of the exit
    // animation and then runs exactly once.
    v->onClose = [&closed] { ++closed; };
    Press(v, CLOSE);
    EXPECT_EQ(journal.entries, (Strings{"haptic 5 [G]", "sound tap [G]"}));
    EXPECT_TRUE(v->IsClosing());
    // The blocker returns at the start of the exit, so closing cannot be started twice by pointer.
    EXPECT_TRUE(v->inputBlocker->Enabled());
    EXPECT_EQ(ButtonUnder(v, CLOSE), nullptr) << "a second press of close does not reach it";
    driver.RunFor(0.2f);
    // Part way through the exit the pop-up must still exist, because the height checks below read
    // through its pointer; after the next run that pointer must not be used.
    ASSERT_EQ(Popups(), 1u);
    EXPECT_GT(Height(v), 0.0f);
    EXPECT_LT(Height(v), 560.0f);
    EXPECT_EQ(closed, 0);

    driver.RunFor(0.3f);
    EXPECT_EQ(Popups(), 0u);
    EXPECT_EQ(closed, 1);

    SettingView* again = Open();  // a new one from the template, which stayed as authored
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->tintImage->color.a, 0.0f);
    // The end colour comes from the authored tint. Had the earlier animation written to the
    // template, this opacity would no longer be 0.6.
    EXPECT_EQ(again->endColor.a, TINT_ALPHA);
    driver.RunFor(0.5f);
    EXPECT_FLOAT_EQ(Height(again), 560.0f);
}

TEST_F(Popup, PrivacyButtonOpensTheConfiguredAddress) {
    Start();
    SettingView* v = OpenIdle();
    Press(v, PRIVACY);
    // The expected address is read from the same settings, so a change of the content does not
    // break the test.
    EXPECT_EQ(appInfo.OpenedUrls(), (Strings{library->Settings()["privacyPolicyUrl"].get<std::string>()}));
    EXPECT_TRUE(AppInfo::IsWebAddress(appInfo.OpenedUrls().front()));
}

TEST_F(Popup, PrivacyAddressThatIsMissingOrNotAWebAddressOpensNothing) {
    Start();
    SettingView* v = OpenIdle();
    const fs::path dir = dangle::testing::MakeTempDir("dangle_privacy_");
    struct Case {
        const char* settings;
        const char* error;
    };
    // The first three cases fail on the setting itself: absent, not a string, or empty. The last
    // two are strings but not web addresses, and there the error must contain the refused address.
    // The fourth uses the delimiter j because its text contains a bracket followed by a quote,
    // which would end a plain raw string early.
    for (const Case& c : {Case{R"({})", "settings.json: /privacyPolicyUrl: missing"},
                          Case{R"({"privacyPolicyUrl": 7})", "settings.json: /privacyPolicyUrl: expected"},
                          Case{R"({"privacyPolicyUrl": ""})", "settings.json: /privacyPolicyUrl: expected"},
                          Case{R"j({"privacyPolicyUrl": "javascript:alert(1)"})j", "javascript:alert(1)"},
                          Case{R"({"privacyPolicyUrl": "file:///etc/passwd"})", "file:///etc/passwd"}}) {
        fs::create_directories(dir);
        std::ofstream(dir / "settings.json") << c.settings;
        // A new library per case, made after the file is rewritten, so that each case reads its
        // own settings.
        ContentLibrary other(dir);
        ContentLibrary::SetDefault(&other);
        logs.Clear();
        v->OpenPrivacyPopup();
        EXPECT_TRUE(appInfo.OpenedUrls().empty()) << c.settings;
        ASSERT_EQ(logs.ErrorTexts().size(), 1u) << c.settings;
        EXPECT_NE(logs.ErrorTexts()[0].find(c.error), std::string::npos) << logs.ErrorTexts()[0];
        // The fixture's library becomes the default again before the local one goes out of scope
        // at the end of the pass.
        ContentLibrary::SetDefault(library.get());
    }
    fs::remove_all(dir);
}

TEST_F(Popup, DefaultValuesFillOnlyMissingSwitches) {
    store.SetInt("Sound", 0);
    // Works on the store alone, so no scene is started. The stored 0 must survive, while the two
    // absent keys become 1.
    SettingView::SetDefaultValues();
    EXPECT_EQ(store.GetInt("Sound", -1), 0);
    EXPECT_EQ(store.GetInt("Music", -1), 1);
    EXPECT_EQ(store.GetInt("Vibrate", -1), 1);
}

TEST_F(Popup, TwoOpenPopupsAnimateApartAndCloseApart) {
    Start();
    SettingView* first = OpenIdle();
    SettingView* second = Open();
    ASSERT_NE(first, second);
    EXPECT_NE(first->mat, second->mat);
    Frames(1);
    // One frame in, the second pop-up's blur is still near 0. With a shared material the first
    // would drop to the same value instead of staying at 2.
    EXPECT_FLOAT_EQ(Blur(first), 2.0f) << "the second one's animation leaves the first alone";
    driver.RunFor(0.5f);
    first->OnCloseBtnClicked();
    driver.RunFor(0.5f);
    // The first pop-up is gone by now, so only the second may be read from here on.
    EXPECT_EQ(Popups(), 1u);
    EXPECT_FLOAT_EQ(Blur(second), 2.0f);
}

}  // namespace
}  // namespace dangle::testing_ui
