// The level manager: start-up events, which template is loaded, the counters, wraps, names and the
// analytics of wins and losses; lists too short and stored indices out of range.
#include <gtest/gtest.h>

#include "game/level/level_manager.h"
#include "tests/game/level/level_fixture.h"

namespace dangle::testing_level {
namespace {

// A LevelManager runs here over a list of empty levels, and the tests check which template it
// loads, what it stores and which analytics events it sends. Start fills the list while the
// manager's object is inactive and then activates it, so stored values meant for the start-up must
// be written before Start. Two counters matter: "lvl" is the template index from 0, and "dummyLvl"
// goes on growing when a win wraps the list and gives the number in the level name, one higher.
// Shown and Events turn the current level and the sink into strings, so whole sequences can be
// compared.
class LevelManagerTest : public LevelWorld {
public:
    // `count` empty level templates named "Level 0" ... (detached prototypes, as loaded content is).
    void MakeTemplates(int count) {
        // Destroys the templates an earlier manager was given, so a test that calls Start again
        // empties the scene first.
        templates.clear();
        for (int i = 0; i < count; ++i) {
            auto t = std::make_unique<SceneObject>("Level " + std::to_string(i));
            t->Add<LevelView>();
            templates.push_back(std::move(t));
        }
    }
    // Starts the manager with `count` templates, as the game scene does.
    LevelManager* Start(int count) {
        MakeTemplates(count);
        SceneObject* o = scene.CreateObject("Level Manager");
        // Kept inactive while the component is added and its list filled, so the start-up does not
        // run on an empty list.
        o->SetActive(false);
        manager = o->Add<LevelManager>();
        // The manager gets handles and the fixture's templates vector keeps the ownership, so the
        // vector must not be changed while a manager is in use.
        for (const auto& t : templates) manager->levelViews.emplace_back(t->Get<LevelView>());
        o->SetActive(true);
        Frames(1);
        return manager;
    }
    std::string Shown() const {
        // Covers both a test that has not started a manager and a manager with no level loaded.
        const LevelView* v = manager ? manager->CurrentLevel() : nullptr;
        return v ? v->Object().Name() : "(none)";
    }
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const auto& e : sink.Events()) {
            std::string s = std::string(AnalyticsEvent::KindName(e.kind)) + " " + e.name;
            if (e.kind == AnalyticsEvent::Kind::LevelFinished) s += e.success ? " success" : " failure";
            // The cast drops the fraction: 7 moves read as "7", but 2.5 seconds would read as "2".
            // Tests of times therefore take the value from the sink itself.
            if (e.value) s += " " + std::to_string(static_cast<int>(*e.value));
            out.push_back(s);
        }
        return out;
    }
    // The UI manager's win step: both counters advance, then the win is reported.
    void Win() {
        // The counters move before the manager hears of the win, as in the game. The report must
        // still carry the name of the level played and not that of the next one.
        store.SetInt("dummyLvl", store.GetInt("dummyLvl") + 1);
        store.SetInt("lvl", store.GetInt("lvl") + 1);
        manager->OnLevelFinished();
    }

    std::vector<std::unique_ptr<SceneObject>> templates;
};

TEST_F(LevelManagerTest, AFreshInstallReportsItsFirstOpenAndLoadsTheFirstTemplate) {
    Start(10);
    // The order is part of the check: first open, open count, level start. The count reported on a
    // fresh store is already 2.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Design FirstOpen", "Design Open 2", "LevelStarted Level_001"}));
    EXPECT_EQ(store.GetInt("Open"), 2);
    EXPECT_EQ(Shown(), "Level 0");
    // The number shown to the player is one above the index: template 0 is level 1.
    EXPECT_EQ(manager->CurrentLevel()->levelNumber, 1);
    EXPECT_EQ(LevelView::Instance(), manager->CurrentLevel());
    EXPECT_EQ(ui->debugText, "Debug: Level 0");
    for (const char* line : {"Game Level Name : Level 0", "Game Level Index : 0", "OnLevelLoad : Level_001"})
        EXPECT_EQ(log.Count(line), 1) << line;
}

TEST_F(LevelManagerTest, TheNextStartUpCountsOnWithoutFirstOpen) {
    // A stored count marks an install that has been opened before, so there is no FirstOpen and
    // the count goes from 2 to 3.
    store.SetInt("Open", 2);
    Start(10);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Design Open 3", "LevelStarted Level_001"}));
    EXPECT_EQ(store.GetInt("Open"), 3);
}

// Every way of moving on, from a stored position, with the template loaded and the name reported.
struct Move {
    const char* name;
    int lvl, dummy;  // stored before the start-up
    // A plain function pointer, so the lambdas in the table capture nothing and reach store and
    // manager through the fixture they are given.
    void (*act)(LevelManagerTest&);
    int loaded;      // template index shown afterwards
    int lvlAfter, dummyAfter;
    const char* levelName;  // of the last level-started event
};

class Progression : public LevelManagerTest, public ::testing::WithParamInterface<Move> {};

TEST_P(Progression, LoadsTheRightTemplateAndKeepsTheCounters) {
    const Move& m = GetParam();
    // Written before Start because the start-up reads both counters and may correct them.
    store.SetInt("lvl", m.lvl);
    store.SetInt("dummyLvl", m.dummy);
    Start(10);
    m.act(*this);
    // Gives the replaced level a frame to be destroyed; the check for a single LevelView below
    // relies on it.
    Frames(1);
    EXPECT_EQ(Shown(), "Level " + std::to_string(m.loaded));
    EXPECT_EQ(manager->currentLevelNum, m.loaded);
    EXPECT_EQ(store.GetInt("lvl"), m.lvlAfter);
    EXPECT_EQ(store.GetInt("dummyLvl"), m.dummyAfter);
    // The start-up has sent a level start of its own, so the last event is the one that belongs to
    // the move.
    EXPECT_EQ(Events().back(), std::string("LevelStarted ") + m.levelName);
    EXPECT_EQ(scene.FindAll<LevelView>().size(), 1u) << "the previous level is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Moves, Progression,
    ::testing::Values(
        Move{"WinOfTheLastWrapsToOne", 9, 9,
             [](LevelManagerTest& t) {
                 // The win takes both counters from 9 to 10. Index 10 is past the end of ten
                 // templates and wraps to 1, not 0, while dummyLvl stays 10 and names the level
                 // 011.
                 t.Win();
                 t.manager->LoadNextLevel();
             },
             1, 1, 10, "Level_011"},
        Move{"StartUpPastTheEndWrapsToOne", 10, 10, [](LevelManagerTest&) {}, 1, 1, 10, "Level_011"},
        Move{"WinInTheMiddleGoesOn", 4, 6,
             [](LevelManagerTest& t) {
                 // The counters differ on purpose: lvl goes from 4 to 5 and picks the template,
                 // dummyLvl from 6 to 7 and gives the name Level_008.
                 t.Win();
                 t.manager->LoadNextLevel();
             },
             5, 5, 7, "Level_008"},
        Move{"SkipForwardFromTheLastWrapsToZero", 9, 12, [](LevelManagerTest& t) { t.manager->GoToNextLevel(); }, 0, 0,
             0, "Level_001"},
        Move{"SkipBackFromZeroWrapsToTheLast", 0, 0, [](LevelManagerTest& t) { t.manager->GoToPreviousLevel(); }, 9, 9,
             9, "Level_010"},
        Move{"SkipBackInTheMiddle", 5, 20, [](LevelManagerTest& t) { t.manager->GoToPreviousLevel(); }, 4, 4, 4,
             "Level_005"},
        Move{"RestartKeepsTheCounters", 3, 7, [](LevelManagerTest& t) { t.manager->RestartLevel(); }, 3, 3, 7,
             "Level_008"},
        // A damaged store: an index below 0 plays as if past the end and is stored so.
        Move{"NegativeIndexPlaysFromOne", -4, 2, [](LevelManagerTest&) {}, 1, 1, 2, "Level_003"},
        Move{"SkipForwardFromANegativeIndexGoesToZero", 3, 3,
             [](LevelManagerTest& t) {
                 // Spoilt after the start-up, which would have corrected it. A step forward from
                 // -5 gives 0 and not -4, and dummyLvl follows to 0.
                 t.store.SetInt("lvl", -5);
                 t.manager->GoToNextLevel();
             },
             0, 0, 0, "Level_001"},
        Move{"SkipBackFromPastTheEndGoesToTheLast", 3, 3,
             [](LevelManagerTest& t) {
                 // A step back from 50 gives 9, the last of ten, and not 49.
                 t.store.SetInt("lvl", 50);
                 t.manager->GoToPreviousLevel();
             },
             9, 9, 9, "Level_010"}),
    [](const ::testing::TestParamInfo<Move>& i) { return std::string(i.param.name); });

TEST_F(LevelManagerTest, RestartSendsANewStartWithTheSameNameAndResetsTheClock) {
    store.SetInt("lvl", 4);
    store.SetInt("dummyLvl", 4);
    Start(10);
    const LevelView* first = manager->CurrentLevel();
    // Time has to pass here, so that a startTime left over from the start-up differs clearly from
    // the one the restart sets.
    Seconds(2.0f);
    manager->RestartLevel();
    EXPECT_NE(manager->CurrentLevel(), first);
    EXPECT_NEAR(manager->startTime, scene.Clock().realTime, 1e-9);
    Frames(1);
    const auto events = Events();
    // One start comes from the start-up and one from the restart, under the same name because a
    // restart leaves dummyLvl alone.
    EXPECT_EQ(std::count(events.begin(), events.end(), "LevelStarted Level_005"), 2);
}

// Lists shorter than two and stored indices outside the list load a template inside the list.
struct Bounds {
    int count;
    // Stored as "lvl" before the start-up.
    int lvl;
    int loaded;  // -1: nothing can be loaded
};

class ListBounds : public LevelManagerTest, public ::testing::WithParamInterface<Bounds> {};

TEST_P(ListBounds, NeverIndexesOutsideTheList) {
    const Bounds& b = GetParam();
    store.SetInt("lvl", b.lvl);
    Start(b.count);
    // With an empty list there is no level and a log line says so. The steps further down need a
    // template, so the case ends here.
    if (b.loaded < 0) {
        EXPECT_EQ(manager->CurrentLevel(), nullptr);
        EXPECT_TRUE(log.Contains("there are no level templates to load"));
        return;
    }
    EXPECT_EQ(Shown(), "Level " + std::to_string(b.loaded));
    // From the corrected position each way of moving on is tried in turn, and every step must
    // leave a level loaded.
    manager->GoToNextLevel();
    EXPECT_NE(manager->CurrentLevel(), nullptr);
    EXPECT_LT(manager->currentLevelNum, b.count);
    manager->GoToPreviousLevel();
    EXPECT_NE(manager->CurrentLevel(), nullptr);
    EXPECT_GE(manager->currentLevelNum, 0);
    manager->LoadNextLevel();
    EXPECT_NE(manager->CurrentLevel(), nullptr);
}

// Past the end or below 0 normally leads to index 1, as with 2 templates and a stored 2 or -9. A
// list of one has no index 1, so there 1, 7 and -1 lead to 0.
INSTANTIATE_TEST_SUITE_P(Lists, ListBounds,
                         ::testing::Values(Bounds{1, 0, 0}, Bounds{1, 1, 0}, Bounds{1, 7, 0}, Bounds{1, -1, 0},
                                           Bounds{2, 2, 1}, Bounds{2, -9, 1}, Bounds{10, 57, 1}, Bounds{0, 0, -1}));

TEST_F(LevelManagerTest, ASingleTemplateWrapsOntoItselfEveryWay) {
    Start(1);
    // With one template the next and the previous level are both template 0, and the stored index
    // must not leave 0.
    manager->GoToNextLevel();
    EXPECT_EQ(store.GetInt("lvl"), 0);
    manager->GoToPreviousLevel();
    EXPECT_EQ(store.GetInt("lvl"), 0);
    // The value a win would leave behind. The usual wrap to index 1 would miss the list, so 0 is
    // loaded and stored.
    store.SetInt("lvl", 1);
    manager->LoadNextLevel();
    EXPECT_EQ(store.GetInt("lvl"), 0);
    EXPECT_EQ(Shown(), "Level 0");
}

TEST_F(LevelManagerTest, LossesAreReportedUnderTheShownLevelsName) {
    store.SetInt("lvl", 4);
    store.SetInt("dummyLvl", 4);
    Start(10);
    sink.Clear();
    // The flag gives the reason: true is a loss by full slots, false a loss by running out of
    // moves. Each call sends a finish event and then a design event.
    manager->OnLevelFailed(true);
    manager->OnLevelFailed(false);
    EXPECT_EQ(Events(), (std::vector<std::string>{"LevelFinished Level_005 failure", "Design Fail:Due2Full:Level_005",
                                                   "LevelFinished Level_005 failure", "Design Fail:Due2Moves:Level_005"}));
    EXPECT_EQ(log.Count("OnLevelFailed : Level_005"), 2);
    for (const auto& e : sink.Events()) {
        // A loss carries no value and a score of 0, unlike a win, which sends its stars.
        EXPECT_FALSE(e.value.has_value());
        EXPECT_EQ(e.score, 0);
    }
}

TEST_F(LevelManagerTest, AWinReportsMovesUsedAndSecondsUnderTheNameOfTheLevelPlayed) {
    store.SetInt("lvl", 4);
    store.SetInt("dummyLvl", 4);
    Start(10);
    LevelView* shown = manager->CurrentLevel();
    // 20 moves in total with 13 left make the 7 used that the event reports.
    shown->totalMoves = 20;
    shown->remainingMoves = 13;
    Seconds(2.5f);
    sink.Clear();
    Win();  // the counters move on first; the name stays that of the level played
    // A win sends three events in a fixed order: the finish, the moves used, the time.
    ASSERT_EQ(sink.Events().size(), 3u);
    EXPECT_EQ(Events()[0], "LevelFinished Level_005 success");
    EXPECT_EQ(Events()[1], "Design Moves:Used:Level_005 7");
    EXPECT_EQ(sink.Events()[2].name, "Time:Level_005");
    ASSERT_TRUE(sink.Events()[2].value.has_value());
    EXPECT_NEAR(*sink.Events()[2].value, scene.Clock().realTime - manager->startTime, 1e-4);
    // The comparison above would also hold if the clock had stood still, so this makes sure that
    // the 2.5 seconds were counted.
    EXPECT_GT(*sink.Events()[2].value, 2.4f);
    EXPECT_EQ(log.Count("OnLevelFinished : Level_005"), 1);
}

TEST_F(LevelManagerTest, AWinSendsItsStarsAsTheScoreAndKeepsThemUnderTheLevelsFile) {
    struct Case {
        int movesUsed, stars;
    };
    // A plan of 4 cuts: 4 used is 3 stars, 6 is 2, 7 is 1 (the shipped rule: 0 and 2 cuts more).
    for (const Case c : {Case{4, 3}, Case{6, 2}, Case{7, 1}}) {
        SCOPED_TRACE(c.movesUsed);
        // Each round begins as a fresh install. Otherwise the counters and stars of the round
        // before would decide which level loads and what is stored.
        store.DeleteAll();
        // Removes the last round's manager and level before Start replaces the templates they came
        // from.
        scene.DestroyAll();
        Start(3);
        // The star key is the file's name without folder and extension: "levels/001_a.json" is
        // kept under "Stars:001_a".
        manager->levelFiles = {"levels/001_a.json", "levels/002_b.json", "levels/003_c.json"};
        manager->planCuts = {4, 4, 4};
        LevelView* shown = manager->CurrentLevel();
        shown->totalMoves = 10;
        // For the case of 6 used this leaves 4 of 10, so the manager counts 6 cuts against a plan
        // of 4, two more, and gives 2 stars.
        shown->remainingMoves = 10 - c.movesUsed;
        EXPECT_EQ(manager->StarsEarned(), c.stars);
        sink.Clear();
        Win();
        ASSERT_FALSE(sink.Events().empty());
        EXPECT_EQ(sink.Events()[0].kind, AnalyticsEvent::Kind::LevelFinished);
        EXPECT_EQ(sink.Events()[0].score, c.stars);
        // The default of -1 tells a missing key apart from a stored 0.
        EXPECT_EQ(store.GetInt("Stars:001_a", -1), c.stars);
        EXPECT_EQ(manager->StoredStarsOf(0), c.stars);
        EXPECT_EQ(store.HasKey("Stars:002_b"), false);
    }
}

TEST_F(LevelManagerTest, AReplayLeavesTheCountersAndCarriesItsOwnNumber) {
    store.SetInt("lvl", 4);
    store.SetInt("dummyLvl", 16);  // round the list once already
    Start(10);
    sink.Clear();
    // Takes an index, and the level number follows from it: template 2 is level 3, whatever
    // dummyLvl holds.
    manager->ReplayLevel(2);
    EXPECT_EQ(Shown(), "Level 2");
    EXPECT_TRUE(manager->IsReplaying());
    EXPECT_EQ(manager->CurrentLevel()->levelNumber, 3);
    EXPECT_EQ(Events(), (std::vector<std::string>{"LevelStarted Level_003"}));
    manager->RestartLevel();
    EXPECT_TRUE(manager->IsReplaying()) << "a retry of a replay is a replay";
    EXPECT_EQ(Shown(), "Level 2");
    // Called directly, since Win would move the very counters that must stay as they are.
    manager->OnLevelFinished();
    EXPECT_EQ(store.GetInt("lvl"), 4);
    EXPECT_EQ(store.GetInt("dummyLvl"), 16);
    // The finish event is the first of the three a win sends, hence third from the end.
    EXPECT_EQ(Events()[Events().size() - 3], "LevelFinished Level_003 success");
    // Leaves the replay for the stored position: index 4, numbered 17 because dummyLvl is still
    // 16.
    manager->LoadNextLevel();
    EXPECT_FALSE(manager->IsReplaying());
    EXPECT_EQ(Shown(), "Level 4");
    EXPECT_EQ(manager->CurrentLevel()->levelNumber, 17);
    // Valid indices are 0 to 9, so 10 is just outside the list. The level already loaded stays.
    manager->ReplayLevel(10);
    EXPECT_EQ(Shown(), "Level 4") << "no such level: nothing loaded";
    EXPECT_FALSE(manager->IsReplaying());
}

// "Time:" counts the seconds since the level played was loaded, not since the game started: the
// second level, loaded 3 s in and won 2.5 s later, reports 2.5.
TEST_F(LevelManagerTest, TimeCountsFromTheLoadOfTheLevelPlayed) {
    Start(10);
    Seconds(3.0f);
    manager->GoToNextLevel();
    Frames(1);
    Seconds(2.5f);
    sink.Clear();
    Win();
    ASSERT_EQ(sink.Events().size(), 3u);
    EXPECT_EQ(sink.Events()[2].name, "Time:Level_002");
    ASSERT_TRUE(sink.Events()[2].value.has_value());
    // The frame run after the load counts too, so the expected time is 2.5 s plus one sixtieth.
    EXPECT_NEAR(*sink.Events()[2].value, 2.5f + 1.0f / 60.0f, 0.05f);
}

TEST_F(LevelManagerTest, TheDailyLevelNeverMovesTheCountersAndKeepsItsOwnStars) {
    store.SetInt("lvl", 4);
    store.SetInt("dummyLvl", 4);
    Start(10);
    // Owned by the test and handed to the manager as a handle, so it has to live as long as the
    // manager may load it.
    auto daily = std::make_unique<SceneObject>("Daily 2026-12-24");
    daily->Add<LevelView>();
    EXPECT_FALSE(manager->HasDaily());
    manager->PlayDaily();
    EXPECT_EQ(Shown(), "Level 4") << "no daily level: nothing loaded";
    manager->dailyLevel = Handle<LevelView>(daily->Get<LevelView>());
    manager->dailyFile = "daily_2026-12-24";
    manager->dailyPlanCuts = 3;
    // Goes into the level name as it stands, without the step of one that list levels get from
    // their index.
    manager->dailyNumber = 20261224;
    // Every list level gets a plan of 9. If the stars were worked out from the list by mistake, 4
    // cuts would earn 3 stars instead of the 2 expected below.
    manager->planCuts.assign(10, 9);
    sink.Clear();
    manager->PlayDaily();
    EXPECT_EQ(Shown(), "Daily 2026-12-24");
    EXPECT_TRUE(manager->IsPlayingDaily());
    EXPECT_TRUE(manager->IsReplaying());
    EXPECT_EQ(Events(), (std::vector<std::string>{"LevelStarted Level_20261224"}));
    manager->RestartLevel();
    EXPECT_EQ(Shown(), "Daily 2026-12-24") << "a retry plays the daily level again";
    LevelView* shown = manager->CurrentLevel();
    shown->totalMoves = 6;
    shown->remainingMoves = 2;  // 4 cuts against its plan of 3: 2 stars
    EXPECT_EQ(manager->StarsEarned(), 2);
    manager->OnLevelFinished();
    EXPECT_EQ(store.GetInt("Stars:daily_2026-12-24"), 2);
    EXPECT_EQ(manager->DailyStars(), 2);
    EXPECT_FALSE(store.HasKey("Stars:level_4"));
    EXPECT_EQ(store.GetInt("lvl"), 4);
    EXPECT_EQ(store.GetInt("dummyLvl"), 4);
    // Ends the daily play and returns to the stored position, index 4, which is level 5.
    manager->LoadNextLevel();
    EXPECT_EQ(Shown(), "Level 4");
    EXPECT_FALSE(manager->IsPlayingDaily());
    EXPECT_EQ(manager->CurrentLevel()->levelNumber, 5);
}

TEST(LevelName, HasAtLeastThreeDigits) {
    const std::pair<int, const char*> cases[] = {{1, "Level_001"}, {42, "Level_042"}, {100, "Level_100"},
                                                 {1000, "Level_1000"}, {1234, "Level_1234"}};
    // Three digits are a minimum and not a fixed width: 1 is filled up to 001, while 1234 keeps
    // its four digits.
    for (const auto& [n, name] : cases) EXPECT_EQ(LevelManager::LevelName(n), name) << n;
}

TEST_F(LevelManagerTest, TheLevelCreatedLastIsTheInstanceFromItsCreationOn) {
    Start(3);
    LevelView* first = manager->CurrentLevel();
    manager->GoToNextLevel();
    LevelView* second = manager->CurrentLevel();
    EXPECT_NE(first, second);
    // No frame has run since the switch, so the instance must change when the new level is created
    // and not when the old one goes.
    EXPECT_EQ(LevelView::Instance(), second);
}

}  // namespace
}  // namespace dangle::testing_level
