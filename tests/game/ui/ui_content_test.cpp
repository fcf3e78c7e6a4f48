// The game's UI template: it loads without problems, and played through the pointer it switches
// its panels, shows the level number, opens and closes settings pop-ups and drives the level
// manager from its buttons.
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/input/pointer_input.h"
#include "engine/render/screen.h"
#include "engine/scene/layers.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event_system.h"
#include "game/ui/swipe_hint_animation.h"
#include "tests/game/ui/shipped_ui.h"

namespace dangle::testing_ui {
namespace {

using Strings = std::vector<std::string>;

// Copies the game's own UI template into a headless scene and plays it through scripted pointer
// events, so layout, hit testing and button wiring are tested together. Each test calls Start
// first, which sets the root and ui that the helpers read. Pointer helpers work in screen pixels:
// an event is pushed, a frame runs, and the result is read from the panels, the labels, the shown
// level or the hit test. A change made by a direct call on ui stands in for what play would
// trigger.
class UiContent : public ShippedUi {
protected:

    // The UI template copied into the scene, with a level manager over `levels` templates.
    void Start(int levels) {
        const SceneObject* proto = UiTemplate();
        ASSERT_NE(proto, nullptr);
        MakeSound();
        // The UI has to be in the scene before StartLevels, because the level manager loads its
        // first level at once and writes the debug label. The frame at the end is the UI manager's
        // first, which starts the game and fills the level labels.
        root = scene.Copy(*proto);
        ui = root->Get<UIManager>();
        ASSERT_NE(ui, nullptr);
        StartLevels(levels);
        Frames(1);
    }
    glm::vec2 CentreOf(const std::string& path) const {
        SceneObject* o = root->FindChild(path);
        EXPECT_NE(o, nullptr) << path;
        // A wrong path is recorded as a failure and gives (0, 0), so the lookup itself does not
        // dereference null.
        return o ? o->Get<RectTransform>()->ScreenRect().Center() : glm::vec2(0);
    }
    void Tap(glm::vec2 px) {
        auto& pointer = scene.System<PointerInput>().Scripted();
        // Down and Up get a frame each, so the press has been handled before the release arrives.
        pointer.Push({PointerEvent::Kind::Down, px});
        Frames(1);
        pointer.Push({PointerEvent::Kind::Up, px});
        Frames(1);
    }
    void TapButton(const std::string& path) {
        const glm::vec2 px = CentreOf(path);
        // Asks the hit test first: a button that is covered or hidden fails here with its path,
        // instead of the tap landing on whatever lies there.
        ASSERT_EQ(scene.System<UiEventSystem>().ButtonAt(px), root->FindChild(path)->Get<Button>()) << path;
        Tap(px);
    }
    bool OverUi(glm::vec2 px) {
        // The answer depends on where the pointer was last seen, so it is moved and a frame run
        // before asking.
        scene.System<PointerInput>().Scripted().Push({PointerEvent::Kind::Move, px});
        Frames(1);
        return UiEventSystem::IsPointerOverUi(scene);
    }
    // Inactive views are counted too, so the template is among them and is taken off again. It has
    // to stay in the tree, as the count is unsigned.
    size_t Popups() const { return root->FindAllInTree<SettingView>(true).size() - 1; }

    // Half of the 1080 x 1920 canvas each way, so one pixel is two canvas units. It is declared
    // before the service that is given it, since members are built in order of declaration.
    Screen screen{540, 960};
    ScopedService<Screen> providedScreen{screen};
};

TEST_F(UiContent, TemplateWiresEveryField) {
    Start(3);
    EXPECT_EQ(ui->gameplayPanel->Name(), "Gameplay Panel");
    EXPECT_EQ(ui->nextLevelPanel->Name(), "Next Level Panel");
    EXPECT_EQ(ui->outOfMovesPanel->Name(), "Out Of Moves Panel");
    EXPECT_EQ(ui->gameOverPanel->Name(), "Game Over Panel");
    EXPECT_EQ(ui->tutorialObject0->Name(), "Tutorial Hint 0");
    EXPECT_EQ(ui->tutorialObject1->Name(), "Tutorial Hint 1");
    EXPECT_FALSE(ui->tutorialObject0->Active());
    ASSERT_TRUE(ui->settingViewTemplate);
    EXPECT_FALSE(ui->settingViewTemplate->Object().Active());
    EXPECT_EQ(ui->levelTextArray.size(), 2u);
    ASSERT_TRUE(ui->movesText);
    EXPECT_NE(ui->movesText->Object().Get<PumpingEffect>(), nullptr);
    EXPECT_EQ(ui->colors.size(), 2u);
    EXPECT_EQ(Panels(), "[G]");
    // The labels count from 1 and the debug label from 0, so the same first level reads "Level 1"
    // here and "Level 0" below.
    EXPECT_EQ(Labels(), (Strings{"Level 1", "Level 1"}));
    EXPECT_EQ(ui->levelIdTextViewForDebug->text, "Debug: Level 0");
}

TEST_F(UiContent, OverlayLetsSwipesThroughAndEndingPanelsDoNot) {
    Start(3);
    const glm::vec2 field{270, 560};  // the middle of the play field
    EXPECT_FALSE(OverUi(field));
    // Text in the overlay lets the pointer through while a button catches it, so a swipe may cross
    // the label.
    EXPECT_FALSE(OverUi(CentreOf("Gameplay Panel/Level Label")));
    EXPECT_TRUE(OverUi(CentreOf("Gameplay Panel/Settings Button")));
    ui->OpenOutOfMovesPanel();
    EXPECT_TRUE(OverUi(field));
}

// The top band's buttons are touch targets of at least 48 dp on a 1080 x 1920 phone of 420 dpi
// (126 pixels, canvas units there), side by side in one row along the top, and the level label
// and the moves counter stand between them without touching them.
TEST_F(UiContent, TheTopBandsButtonsAreTouchTargetsInOneRowClearOfTheLabels) {
    Start(3);
    // The rects below are in pixels and the limit is in canvas units: 48 dp x 420 / 160 = 126
    // units, which is 63 pixels on this screen.
    const float canvasPerPixel = 1080.0f / 540.0f;
    // Listed from left to right; the loop compares each button with the one before it, so the
    // order matters.
    const std::vector<std::string> buttons = {"Retry Button", "Map Button", "Undo/Undo Button", "Settings Button"};
    const std::vector<std::string> labels = {"Level Label", "Moves Caption", "Moves Counter"};
    std::vector<UiRect> rects;
    for (const std::string& name : buttons) {
        SCOPED_TRACE(name);
        SceneObject* o = root->FindChild("Gameplay Panel/" + name);
        ASSERT_NE(o, nullptr);
        ASSERT_NE(o->Get<Button>(), nullptr);
        const UiRect r = o->Get<RectTransform>()->ScreenRect();
        EXPECT_GE(r.size.x * canvasPerPixel, 126.0f);
        EXPECT_GE(r.size.y * canvasPerPixel, 126.0f);
        if (o->ActiveInTree()) {  // (the undo button shows only beside a booster)
            EXPECT_EQ(scene.System<UiEventSystem>().ButtonAt(r.Center()), o->Get<Button>()) << "it takes the tap";
        }
        if (!rects.empty()) {
            EXPECT_NEAR(r.min.y, rects.front().min.y, 0.5f) << "in the row of the first";
            EXPECT_GT(r.min.x, rects.back().min.x + rects.back().size.x) << "to the right of the one before, apart";
        }
        rects.push_back(r);
    }
    for (const std::string& name : labels) {
        SCOPED_TRACE(name);
        const UiRect l = root->FindChild("Gameplay Panel/" + name)->Get<RectTransform>()->ScreenRect();
        for (const UiRect& b : rects) {
            // Two rects are apart if one lies wholly to a side of the other, above it or below it.
            // Shared edges count as apart: a button from x 20 to 83 is clear of a label that
            // starts at 83.
            const bool apart = l.min.x >= b.min.x + b.size.x || b.min.x >= l.min.x + l.size.x ||
                               l.min.y >= b.min.y + b.size.y || b.min.y >= l.min.y + l.size.y;
            EXPECT_TRUE(apart) << "clear of the button at x " << b.min.x;
        }
    }
}

TEST_F(UiContent, SettingsButtonOpensPopupsThatClose) {
    Start(3);
    TapButton("Gameplay Panel/Settings Button");
    EXPECT_EQ(Popups(), 1u);
    driver.RunFor(0.5f);  // past the entry animation, which blocks the pop-up's controls
    // The new pop-up lies on top of the overlay: the settings button under it is out of reach.
    EXPECT_EQ(scene.System<UiEventSystem>().ButtonAt(CentreOf("Gameplay Panel/Settings Button")), nullptr);
    SettingView* popup = nullptr;
    // Only active views are visited, which leaves out the inactive template, so this finds the one
    // open pop-up.
    for (SettingView* v : root->FindAllInTree<SettingView>(false)) popup = v;
    ASSERT_NE(popup, nullptr);
    const UiRect closeRect = popup->Object().FindChild("Layout/Close Button")->Get<RectTransform>()->ScreenRect();
    // Its close button is a touch target of 48 dp as well (126 canvas units, 2 per pixel here).
    EXPECT_GE(closeRect.size.x * 2.0f, 126.0f);
    EXPECT_GE(closeRect.size.y * 2.0f, 126.0f);
    const glm::vec2 close = closeRect.Center();
    Tap(close);
    EXPECT_EQ(Popups(), 1u) << "it animates out first";
    driver.RunFor(0.5f);
    EXPECT_EQ(Popups(), 0u);
    TapButton("Gameplay Panel/Settings Button");
    driver.RunFor(0.5f);
    // Called directly because the open pop-up covers the settings button and a tap could not reach
    // it. Each call adds a pop-up, even with one already open.
    ui->OnSettingBtnClicked();
    EXPECT_EQ(Popups(), 2u);
}

TEST_F(UiContent, EndingPanelButtonsDriveTheLevelManager) {
    Start(4);
    // Three moves fall in the low range, 1 to 5, which takes the first colour; other counts take
    // the second.
    ui->UpdateMoves(3, 20);
    EXPECT_EQ(ui->movesText->text, "3");
    EXPECT_EQ(ui->movesText->color, ui->colors[0]);

    // Opening this panel already advances the stored level, so the Next button only loads it:
    // template "Level 1", labelled "Level 2".
    ui->OpenNextLevelPanel();
    EXPECT_EQ(Panels(), "[N]");
    TapButton("Next Level Panel/Next Button");
    EXPECT_EQ(Shown(), "Level 1");
    EXPECT_EQ(Panels(), "[G]");
    EXPECT_EQ(Labels(), (Strings{"Level 2", "Level 2"}));

    // Retry loads the current template again and moves no counter, so the level shown stays "Level
    // 1".
    ui->OpenOutOfMovesPanel();
    TapButton("Out Of Moves Panel/Retry Button");
    EXPECT_EQ(Shown(), "Level 1");
    EXPECT_EQ(Panels(), "[G]");

    ui->OpenGameOverPanel();
    TapButton("Game Over Panel/Retry Button");
    EXPECT_EQ(Panels(), "[G]");

    // These buttons sit on the gameplay panel, so the retry before must have brought it back. Each
    // steps the index by one: 1 to 2 here, then twice back to 0.
    TapButton("Gameplay Panel/Next Level Button");
    EXPECT_EQ(Shown(), "Level 2");
    EXPECT_EQ(Labels(), (Strings{"Level 3", "Level 3"}));
    TapButton("Gameplay Panel/Previous Level Button");
    TapButton("Gameplay Panel/Previous Level Button");
    EXPECT_EQ(Shown(), "Level 0");
    TapButton("Gameplay Panel/Retry Button");
    EXPECT_EQ(Shown(), "Level 0");
}

TEST_F(UiContent, SwipeHintDarkensAllButTheSpotlightWhereTheSwipeStarts) {
    Start(3);
    SceneObject* hint = ui->tutorialObject0.Get();
    const glm::vec2 spotlight = CentreOf("Tutorial Hint 0/Spotlight");
    const glm::vec2 field{270, 800};  // low on the play field, outside the spotlight
    // Both points are free while the hint is hidden, so what is caught further down comes from the
    // hint alone.
    EXPECT_FALSE(OverUi(spotlight));
    EXPECT_FALSE(OverUi(field));
    // Switched on by hand, as the levels made by Start carry no tutorial script.
    hint->SetActive(true);
    EXPECT_FALSE(OverUi(spotlight)) << "a press on the ropes in the spotlight starts a swipe";
    EXPECT_TRUE(OverUi(field)) << "the darkened rest catches the pointer";
    EXPECT_TRUE(OverUi({5, 5}));
    ui->HideTutorial();
    EXPECT_FALSE(OverUi(field));
}

TEST_F(UiContent, SwipeHintHandSlidesAcrossTheSpotlightAndRestsHidden) {
    Start(3);
    SceneObject* hand = root->FindChild("Tutorial Hint 0/Hand");
    ASSERT_NE(hand, nullptr);
    const auto* motion = hand->Get<SwipeHintAnimation>();
    ASSERT_NE(motion, nullptr);
    // Canvas units, unlike the pixel rects used for taps, so the 500 asked for below is 250 pixels
    // on this screen.
    const UiRect spot = root->FindChild("Tutorial Hint 0/Spotlight")->Get<RectTransform>()->CanvasRect();
    ui->tutorialObject0->SetActive(true);
    // Read before a frame has run with the hint shown, so it is the hand's place before the
    // animation moves it, and the travel is measured from there.
    const UiRect start = hand->Get<RectTransform>()->CanvasRect();
    std::vector<float> xs;
    float maxAlpha = 0.0f;
    for (int i = 0; i < 90; ++i) {  // 1.5 s: one move and part of the rest
        Frames(1);
        const UiRect r = hand->Get<RectTransform>()->CanvasRect();
        // Checked on every frame, resting ones included, so the hand's centre may not leave the
        // spotlight even while it is invisible.
        EXPECT_TRUE(spot.Contains(r.Center())) << "frame " << i;
        xs.push_back(r.Center().x);
        maxAlpha = std::max(maxAlpha, hand->Get<UiImage>()->color.a);
    }
    EXPECT_FLOAT_EQ(maxAlpha, 1.0f);
    EXPECT_GT(*std::max_element(xs.begin(), xs.end()) - start.Center().x, 500.0f) << "it crosses the three ropes";
    EXPECT_EQ(hand->Get<UiImage>()->color.a, 0.0f) << "resting after the move";
    // The hand passes over the place where the swipe starts, so its image must not catch the
    // pointer.
    EXPECT_FALSE(hand->Get<UiImage>()->raycastTarget);
}

}  // namespace
}  // namespace dangle::testing_ui
