// The UI manager: panels per operation, level labels, the moves counter, the win step, the button
// tail, the settings pop-up and the tutorial hints.
#include <gtest/gtest.h>

#include "tests/game/ui/ui_world.h"

namespace dangle::testing_ui {
namespace {

using Strings = std::vector<std::string>;

// Each operation from two starting points: every panel shown, and every panel hidden. A panel the
// operation leaves alone keeps its starting state.
struct PanelCase {
    const char* name;
    void (*op)(UIManager&);
    const char* fromAllShown;
    const char* fromAllHidden;
};
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

class PanelTable : public UiWorld, public ::testing::WithParamInterface<PanelCase> {
protected:
    void SetAll(bool on) {
        for (auto* h : {&ui->gameplayPanel, &ui->nextLevelPanel, &ui->outOfMovesPanel, &ui->gameOverPanel})
            (*h)->SetActive(on);
    }
};

TEST_P(PanelTable, ShowsHidesAndLeavesAlone) {
    MakeUi();
    SetAll(true);
    GetParam().op(*ui);
    EXPECT_EQ(Panels(), GetParam().fromAllShown);
    SetAll(false);
    GetParam().op(*ui);
    EXPECT_EQ(Panels(), GetParam().fromAllHidden);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, PanelTable,
    ::testing::Values(PanelCase{"StartGame", [](UIManager& u) { u.StartGame(); }, "[G]", "[G]"},
                      PanelCase{"OpenGameOverPanel", [](UIManager& u) { u.OpenGameOverPanel(); }, "[NX]", "[X]"},
                      PanelCase{"OpenOutOfMovesPanel", [](UIManager& u) { u.OpenOutOfMovesPanel(); }, "[O]", "[O]"},
                      PanelCase{"OpenNextLevelPanel", [](UIManager& u) { u.OpenNextLevelPanel(); }, "[NX]", "[N]"}));

TEST_F(UiWorld, FirstFrameStartsTheGameWithTheShownLevelNumber) {
    MakeUi();
    ui->nextLevelPanel->SetActive(true);
    store.SetInt("dummyLvl", 0);
    EXPECT_EQ(LevelUi::Instance(), ui);
    EXPECT_EQ(UIManager::Instance(), ui);
    Frames(1);
    EXPECT_EQ(Panels(), "[G]");
    EXPECT_EQ(Labels(), (Strings{"Level 1", "Level 1"}));
    store.SetInt("dummyLvl", 41);
    ui->StartGame();
    EXPECT_EQ(Labels(), (Strings{"Level 42", "Level 42"}));
}

TEST_F(UiWorld, WinAdvancesBothCountersAndTheNextLevelShowsTheNewNumber) {
    MakeSound();
    MakeUi();
    StartLevels(4);
    Frames(1);
    EXPECT_EQ(Labels(), (Strings{"Level 1", "Level 1"}));
    EXPECT_EQ(ui->levelIdTextViewForDebug->text, "Debug: Level 0");  // written by the level manager
    ui->OpenNextLevelPanel();
    EXPECT_EQ(store.GetInt("dummyLvl"), 1);
    EXPECT_EQ(store.GetInt("lvl"), 1);
    EXPECT_EQ(Labels(), (Strings{"Level 1", "Level 1"}));  // the won panel still shows the level played
    ui->LoadNextLevel();
    EXPECT_EQ(Shown(), "Level 1");
    EXPECT_EQ(Labels(), (Strings{"Level 2", "Level 2"}));
    EXPECT_EQ(Panels(), "[G]");
    // Two wins in a row advance twice.
    ui->OpenNextLevelPanel();
    ui->OpenNextLevelPanel();
    EXPECT_EQ(store.GetInt("dummyLvl"), 3);
    EXPECT_EQ(store.GetInt("lvl"), 3);
}

TEST_F(UiWorld, WinPastTheLastTemplateWrapsAtTheNextLoadButNotBefore) {
    MakeUi();
    StartLevels(3);
    store.SetInt("lvl", 2);
    store.SetInt("dummyLvl", 7);
    ui->OpenNextLevelPanel();
    EXPECT_EQ(store.GetInt("lvl"), 3);  // no wrap in the win step
    ui->LoadNextLevel();
    EXPECT_EQ(Shown(), "Level 1");
    EXPECT_EQ(Labels(), (Strings{"Level 9", "Level 9"}));
}

struct MovesCase {
    int moves;
    const char* text;
    Color colour;
    bool pulsing;
};
void PrintTo(const MovesCase& c, std::ostream* os) { *os << c.moves << " moves"; }

class MovesCounter : public UiWorld, public ::testing::WithParamInterface<MovesCase> {};

TEST_P(MovesCounter, TextColourAndPulse) {
    MakeUi();
    const MovesCase& c = GetParam();
    Text* counter = ui->movesText.Get();
    // Mid-pulse from an earlier state: the scale is somewhere between its bounds.
    pumping->SetEnabled(!c.pulsing);
    counter->GetTransform().SetLocalScale({1.1f, 1.1f, 1});
    ui->UpdateMoves(c.moves, 20);
    EXPECT_EQ(counter->text, c.text);
    EXPECT_EQ(counter->color, c.colour);
    EXPECT_EQ(pumping->Enabled(), c.pulsing);
    if (c.pulsing) {
        driver.RunFor(0.125f);  // the effect drives the scale from the next frame on
        EXPECT_GT(counter->GetTransform().LocalScale().x, 1.0f);
    } else {
        EXPECT_EQ(counter->GetTransform().LocalScale(), glm::vec3(1, 1, 1));
        Frames(3);
        EXPECT_EQ(counter->GetTransform().LocalScale(), glm::vec3(1, 1, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, MovesCounter,
                         ::testing::Values(MovesCase{0, "0", MOVES, false}, MovesCase{1, "1", LOW_MOVES, true},
                                           MovesCase{5, "5", LOW_MOVES, true}, MovesCase{6, "6", MOVES, false},
                                           MovesCase{20, "20", MOVES, false}, MovesCase{-1, "-1", MOVES, false}));

TEST_F(UiWorld, MovesCounterWithTooFewColoursKeepsItsColourAndSaysSo) {
    MakeUi();
    LogCapture logs;
    ui->colors = {LOW_MOVES};
    ui->movesText->color = Color(0, 1, 0, 1);
    ui->UpdateMoves(3, 20);
    EXPECT_EQ(ui->movesText->color, LOW_MOVES);
    ui->UpdateMoves(7, 20);
    EXPECT_EQ(ui->movesText->text, "7");
    EXPECT_EQ(ui->movesText->color, LOW_MOVES);
    EXPECT_TRUE(logs.Contains("colors needs two entries, has 1"));
}

// Each level button: the level-manager call first, then the haptic impulse, then the click sound,
// then StartGame (the panels go back to play only after the sound).
struct TailCase {
    const char* name;
    void (*press)(UIManager&);
    const char* loaded;
};
void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class ButtonTail : public UiWorld, public ::testing::WithParamInterface<TailCase> {};

TEST_P(ButtonTail, LevelCallHapticSoundThenStartGame) {
    MakeSound();
    MakeUi();
    StartLevels(5);
    store.SetInt("lvl", 2);
    ui->GoToNextLevelInstant(true);  // to "Level 3", index 3
    driver.RunFor(0.5f);             // past the haptic rate limit
    ui->OpenOutOfMovesPanel();
    journal.entries.clear();
    GetParam().press(*ui);
    EXPECT_EQ(journal.entries,
              (Strings{std::string("load ") + GetParam().loaded + " [O]", "haptic 5 [O]", "sound tap [O]"}));
    EXPECT_EQ(Panels(), "[G]");
    EXPECT_EQ(Shown(), GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonTail,
    ::testing::Values(TailCase{"LoadNextLevel", [](UIManager& u) { u.LoadNextLevel(); }, "Level 3"},
                      TailCase{"ResetLevel", [](UIManager& u) { u.ResetLevel(); }, "Level 3"},
                      TailCase{"NextLevelInstant", [](UIManager& u) { u.GoToNextLevelInstant(true); }, "Level 4"},
                      TailCase{"PreviousLevelInstant", [](UIManager& u) { u.GoToNextLevelInstant(false); }, "Level 2"}));

TEST_F(UiWorld, LevelSkipShowsTheIndexAsTheLevelNumber) {
    MakeSound();
    MakeUi();
    StartLevels(5);
    Frames(1);
    ui->GoToNextLevelInstant(false);  // from index 0 to the last
    EXPECT_EQ(Shown(), "Level 4");
    EXPECT_EQ(Labels(), (Strings{"Level 5", "Level 5"}));
    ui->GoToNextLevelInstant(true);  // past the end: index 0
    EXPECT_EQ(Shown(), "Level 0");
    EXPECT_EQ(Labels(), (Strings{"Level 1", "Level 1"}));
}

TEST_F(UiWorld, ButtonPressesInsideTheHapticWindowStillSoundAndRestart) {
    MakeSound();
    MakeUi();
    StartLevels(3);
    Frames(1);
    journal.entries.clear();
    ui->ResetLevel();
    ui->ResetLevel();  // 0 s later: the impulse is rate-limited, nothing else is
    EXPECT_EQ(journal.entries, (Strings{"load Level 0 [G]", "haptic 5 [G]", "sound tap [G]", "load Level 0 [G]",
                                        "sound tap [G]"}));
}

TEST_F(UiWorld, EverySettingsPressMakesANewPopupBesideTheTemplate) {
    MakeSound();
    MakeUi();
    SettingView* tpl = ui->settingViewTemplate.Get();
    Frames(1);
    journal.entries.clear();
    ui->OnSettingBtnClicked();
    driver.RunFor(0.5f);
    ui->OnSettingBtnClicked();
    std::vector<SettingView*> popups;
    for (SettingView* v : root->FindAllInTree<SettingView>(true))
        if (v != tpl) popups.push_back(v);
    ASSERT_EQ(popups.size(), 2u);
    for (SettingView* v : popups) {
        EXPECT_EQ(v->Object().Parent(), root);
        EXPECT_TRUE(v->Object().Active());
    }
    EXPECT_FALSE(tpl->Object().Active());
    EXPECT_EQ(journal.entries, (Strings{"haptic 5 [G]", "sound tap [G]", "haptic 5 [G]", "sound tap [G]"}));
    popups[0]->OnCloseBtnClicked();
    driver.RunFor(0.5f);  // the exit animation
    EXPECT_EQ(root->FindAllInTree<SettingView>(true).size(), 2u);  // the template and one pop-up
}

TEST_F(UiWorld, HideTutorialHidesBothHints) {
    MakeUi();
    ui->HideTutorial();
    EXPECT_FALSE(ui->tutorialObject0->Active());
    EXPECT_FALSE(ui->tutorialObject1->Active());
}

TEST_F(UiWorld, EmptyReferencesAreSkipped) {
    SceneObject* o = scene.CreateObject("Bare UI");
    UIManager* bare = o->Add<UIManager>();
    bare->StartGame();
    bare->UpdateMoves(3, 10);
    bare->OpenNextLevelPanel();
    bare->OpenGameOverPanel();
    bare->OpenOutOfMovesPanel();
    bare->SetDebugLabelText("Debug: x");
    bare->OnSettingBtnClicked();
    bare->HideTutorial();
    bare->ResetLevel();  // no level manager: only the tail
    EXPECT_EQ(store.GetInt("dummyLvl"), 1);
}

}  // namespace
}  // namespace dangle::testing_ui
