// The tutorial: the first hint from the level's first frame, the first cut seen only after three
// frames, the swap to the second hint with input blocked for 5 s of real time, later cuts ignored,
// and what happens to the hints when the level is left.
#include <gtest/gtest.h>

#include "engine/tween/tween_manager.h"
#include "game/input/rope_cutting_input_manager.h"
#include "game/ui/swipe_hint_animation.h"
#include "game/ui/tutorial_script.h"
#include "tests/game/ui/ui_world.h"

namespace dangle::testing_ui {
namespace {

class Tutorial : public UiWorld {
protected:
    void SetUp() override {
        MakeUi();
        ui->HideTutorial();  // the hints start hidden, as in the UI template
        SceneObject* in = scene.CreateObject("Input");
        input = in->Add<RopeCuttingInputManager>();
        tpl = std::make_unique<SceneObject>("Tutorial Level");
        tpl->SetActive(false);
        tpl->Add<LevelView>();
        tpl->Add<TutorialScript>();
        Frames(1);  // the UI manager's first frame: no hints
    }
    // A copy of the tutorial level, placed now (its first frame comes with the next frame).
    LevelView* PlaceLevel() {
        level = scene.Copy(*tpl->Get<LevelView>());
        level->Object().SetActive(true);
        tutorial = level->Object().Get<TutorialScript>();
        return level;
    }
    // What the level raises after each cut.
    void Cut() {
        ASSERT_TRUE(level->levelEvents);
        level->levelEvents->onRopeCut.Invoke();
    }
    // "0", "1", "01" or "": the hints shown; then whether input is on.
    std::string State() const {
        std::string s;
        if (ui->tutorialObject0->Active()) s += "0";
        if (ui->tutorialObject1->Active()) s += "1";
        return "[" + s + (input->isInputEnable ? "] in" : "] blocked");
    }

    std::unique_ptr<SceneObject> tpl;
    RopeCuttingInputManager* input = nullptr;
    LevelView* level = nullptr;
    TutorialScript* tutorial = nullptr;
};

TEST_F(Tutorial, FirstHintFromTheFirstFrameAndCutsInTheFirstThreeFramesAreNotSeen) {
    EXPECT_EQ(State(), "[] in");
    PlaceLevel();
    Frames(1);
    EXPECT_EQ(State(), "[0] in");
    for (int frame = 1; frame <= 3; ++frame) {
        Cut();
        EXPECT_EQ(State(), "[0] in") << "a cut after frame " << frame << " is not seen";
        Frames(1);
    }
    Cut();
    EXPECT_EQ(State(), "[1] blocked");
    EXPECT_EQ(tutorial->GetPhase(), TutorialScript::Phase::InputBlocked);
}

TEST_F(Tutorial, SecondHintBlocksInputForFiveSecondsThenEverythingGoes) {
    PlaceLevel();
    Frames(4);
    Cut();
    driver.RunFor(4.9f);
    EXPECT_EQ(State(), "[1] blocked");
    driver.RunFor(0.15f);
    EXPECT_EQ(State(), "[] in");
    EXPECT_EQ(tutorial->GetPhase(), TutorialScript::Phase::Done);
    EXPECT_TRUE(level->levelEvents->onRopeCut.Empty()) << "it left the level's event";
}

TEST_F(Tutorial, LaterCutsDoNotRunTheFirstCutAgain) {
    PlaceLevel();
    Frames(4);
    Cut();
    driver.RunFor(3.0f);
    Cut();  // what a cut would raise, had input let one through
    driver.RunFor(2.1f);
    EXPECT_EQ(State(), "[] in") << "the 5 s count from the first cut, not restarted";
    Cut();
    Frames(1);
    EXPECT_EQ(State(), "[] in");
    EXPECT_EQ(scene.System<TweenManager>().ActiveCount(), 0);
}

TEST_F(Tutorial, TheFiveSecondsAreRealTime) {
    PlaceLevel();
    Frames(4);
    Cut();
    const double gameTime = scene.Clock().time;
    scene.Clock().realTime += 5.0;  // five seconds on the wall clock, a single short frame of game time
    Frames(1);
    EXPECT_EQ(State(), "[] in");
    EXPECT_LT(scene.Clock().time - gameTime, 0.1);
}

TEST_F(Tutorial, LevelLeftBeforeTheFirstCutKeepsTheFirstHint) {
    PlaceLevel();
    Frames(4);
    scene.Destroy(&level->Object());
    Frames(1);
    EXPECT_EQ(State(), "[0] in");
    ui->HideTutorial();
    EXPECT_EQ(State(), "[] in");
}

TEST_F(Tutorial, LevelLeftWhileTheSecondHintWaitsTakesTheHintsAlong) {
    PlaceLevel();
    Frames(4);
    Cut();
    scene.Destroy(&level->Object());
    Frames(1);
    EXPECT_EQ(State(), "[] blocked") << "no hint left behind; input waits for the next level's set-up";

    SceneObject* next = scene.CreateObject("Next Level");
    next->SetActive(false);
    next->Add<LevelView>();
    next->SetActive(true);
    Frames(1);  // its set-up kills every delayed call and turns input on
    EXPECT_EQ(State(), "[] in");
    driver.RunFor(6.0f);
    EXPECT_EQ(State(), "[] in");
}

TEST(SwipeHintAnimation, PoseOverOneCycle) {
    SwipeHintAnimation hand;
    hand.from = {-300, 0};
    hand.to = {300, 100};
    hand.moveSeconds = 1.0f;
    hand.restSeconds = 0.5f;
    struct Case {
        double t;
        glm::vec2 position;
        float alpha;
    };
    for (const Case& c : {Case{0.0, {-300, 0}, 0.0f}, Case{0.5, {0, 50}, 1.0f}, Case{0.075, {-290.381f, 1.603f}, 0.5f},
                          Case{1.2, {-300, 0}, 0.0f}, Case{2.0, {0, 50}, 1.0f}, Case{-1.0, {-300, 0}, 0.0f}}) {
        const SwipeHintAnimation::Pose p = hand.PoseAt(c.t);
        EXPECT_NEAR(p.position.x, c.position.x, 0.01f) << c.t;
        EXPECT_NEAR(p.position.y, c.position.y, 0.01f) << c.t;
        EXPECT_NEAR(p.alpha, c.alpha, 1e-4f) << c.t;
    }
    hand.moveSeconds = 0.0f;
    EXPECT_EQ(hand.PoseAt(0.3).alpha, 0.0f) << "no move, no hand";
}

}  // namespace
}  // namespace dangle::testing_ui
