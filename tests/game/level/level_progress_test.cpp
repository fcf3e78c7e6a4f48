// The player's record beyond the counters: stars by cuts against the plan, the rule read from the
// settings, stars kept per level (the best stays), and each level's state on the progress map.
#include <gtest/gtest.h>

#include "game/level/level_progress.h"
#include "tests/game/level/level_fixture.h"

namespace dangle::testing_level {
namespace {

// Pins down how stars are earned, stored and turned into map states, mostly by calling
// LevelProgress and StarRule with plain numbers. Two parameterised tables feed one row at a time
// to a single test body, so a new case is a new row. StarRule comes from its defaults or from
// parsed settings, stars go through a MemoryStore, and the plan's cut count is read from a
// solution file that the fixture writes. Faults in content are reported through a problem text the
// caller passes in.
struct StarCase {
    int cutsUsed, planCuts, stars;
};

class StarsByCuts : public ::testing::TestWithParam<StarCase> {};

// The shipped rule: the plan's cuts earn 3, up to two more earn 2, more than that 1.
TEST_P(StarsByCuts, FollowTheShippedRule) {
    const StarCase c = GetParam();
    const StarRule rule{};  // 0 and 2, as content/settings.json holds them
    EXPECT_EQ(rule.StarsFor(c.cutsUsed, c.planCuts), c.stars) << c.cutsUsed << " cuts of a plan of " << c.planCuts;
}

// The extra cuts decide: 4 - 3 = 1 and 5 - 3 = 2 stay within the second threshold of 2, while 6 -
// 3 = 3 passes it. A negative difference such as 2 - 3 still earns 3, and a plan of 0 gives 3
// stars even for 9 cuts.
INSTANTIATE_TEST_SUITE_P(Table, StarsByCuts,
                         ::testing::Values(StarCase{3, 3, 3},    // the plan exactly
                                           StarCase{2, 3, 3},    // better than the plan
                                           StarCase{4, 3, 2},    // one more
                                           StarCase{5, 3, 2},    // two more: still 2
                                           StarCase{6, 3, 1},    // three more
                                           StarCase{20, 3, 1},   // far more
                                           StarCase{9, 0, 3},    // no plan to measure against
                                           StarCase{1, 1, 3}));

TEST(StarRuleTest, TheSettingsSetTheThresholds) {
    std::string problem;
    const auto rule = StarRule::FromSettings(nlohmann::json::parse(R"({"stars": {"threeStarsExtraCuts": 1, "twoStarsExtraCuts": 4}})"), problem);
    ASSERT_TRUE(rule) << problem;
    // With thresholds 1 and 4 on a plan of 3, one extra cut still earns 3 stars, 2 and 4 extra
    // cuts earn 2, and 5 drop to 1. Both limits are inclusive.
    EXPECT_EQ(rule->StarsFor(4, 3), 3);
    EXPECT_EQ(rule->StarsFor(5, 3), 2);
    EXPECT_EQ(rule->StarsFor(7, 3), 2);
    EXPECT_EQ(rule->StarsFor(8, 3), 1);
    // The shipped settings hold the defaults.
    ContentLibrary shipped(DANGLE_CONTENT_DIR);
    // Ties the defaults used by the table above to the real content: changing one without the
    // other fails here.
    const auto fromContent = StarRule::FromSettings(shipped.Settings(), problem);
    ASSERT_TRUE(fromContent) << problem;
    EXPECT_EQ(fromContent->threeStarsExtraCuts, 0);
    EXPECT_EQ(fromContent->twoStarsExtraCuts, 2);
}

TEST(StarRuleTest, MalformedSettingsAreNamed) {
    struct Bad {
        const char* json;
        const char* where;
    };
    // The rows cover a section of the wrong type, a value of the wrong type, a negative value and
    // a second threshold below the first (1 under 3). The last is blamed on twoStarsExtraCuts,
    // although each number alone would be acceptable.
    for (const Bad& b : {Bad{R"({"stars": 3})", "settings.json: /stars:"},
                         Bad{R"({"stars": {"threeStarsExtraCuts": "none"}})", "settings.json: /stars/threeStarsExtraCuts:"},
                         Bad{R"({"stars": {"twoStarsExtraCuts": -1}})", "settings.json: /stars/twoStarsExtraCuts:"},
                         Bad{R"({"stars": {"threeStarsExtraCuts": 3, "twoStarsExtraCuts": 1}})",
                             "settings.json: /stars/twoStarsExtraCuts:"}}) {
        std::string problem;
        EXPECT_FALSE(StarRule::FromSettings(nlohmann::json::parse(b.json), problem)) << b.json;
        // rfind with position 0 only matches at the very start, so this is a prefix check: the
        // file and the JSON path are fixed, the wording after them is free.
        EXPECT_EQ(problem.rfind(b.where, 0), 0u) << problem;
    }
    std::string problem;
    EXPECT_TRUE(StarRule::FromSettings(nlohmann::json::object(), problem)) << "no stars: the defaults";
}

TEST(LevelStars, TheBestWinIsKeptUnderTheLevelsOwnKey) {
    MemoryStore store;
    EXPECT_EQ(LevelProgress::StarsKey("levels/005_chains.json"), "Stars:005_chains");
    EXPECT_EQ(LevelProgress::StoredStars(store, "levels/005_chains.json"), 0);
    // RecordStars returns the value kept, not the one passed in. The calls build on each other, so
    // their order matters: 2 is stored, 1 leaves it, 3 replaces it.
    EXPECT_EQ(LevelProgress::RecordStars(store, "levels/005_chains.json", 2), 2);
    EXPECT_EQ(LevelProgress::RecordStars(store, "levels/005_chains.json", 1), 2) << "a worse replay keeps the best";
    EXPECT_EQ(store.GetInt("Stars:005_chains"), 2);
    EXPECT_EQ(LevelProgress::RecordStars(store, "levels/005_chains.json", 3), 3);
    EXPECT_EQ(LevelProgress::StoredStars(store, "levels/006_knots.json"), 0) << "each level its own";
    store.SetInt("Stars:006_knots", 9);
    EXPECT_EQ(LevelProgress::StoredStars(store, "levels/006_knots.json"), 0) << "a damaged value reads as none";
}

struct MapCase {
    const char* what;
    int index, lvl, dummyLvl, count, stars;
    MapNodeState state;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's description
// instead of its raw bytes.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.what; }

class MapStates : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapStates, FromTheCountersAndTheStars) {
    const MapCase c = GetParam();
    // Comparing names makes a failure readable, and the std::string on one side makes it a
    // comparison of text rather than of pointers.
    EXPECT_EQ(MapNodeStateName(LevelProgress::NodeState(c.index, c.lvl, c.dummyLvl, c.count, c.stars)),
              std::string(MapNodeStateName(c.state)));
}

// Being current outranks having stars, and having stars outranks being locked. An lvl outside 0 to
// count - 1, such as 10 or -4 with 10 levels, makes index 1 the current one. Once dummyLvl has
// reached the count, as with 12 of 10, levels after the current one are done instead of locked.
INSTANTIATE_TEST_SUITE_P(
    Table, MapStates,
    ::testing::Values(MapCase{"fresh install: the first is current", 0, 0, 0, 10, 0, MapNodeState::Current},
                      MapCase{"fresh install: the second is locked", 1, 0, 0, 10, 0, MapNodeState::Locked},
                      MapCase{"a level before the current one is done", 2, 4, 4, 10, 0, MapNodeState::Done},
                      MapCase{"the current one", 4, 4, 4, 10, 0, MapNodeState::Current},
                      MapCase{"the one after the current is locked", 5, 4, 4, 10, 0, MapNodeState::Locked},
                      MapCase{"a level with stars is done wherever it is", 7, 4, 4, 10, 2, MapNodeState::Done},
                      MapCase{"past the end after the last win: index 1 is current", 1, 10, 10, 10, 3, MapNodeState::Current},
                      MapCase{"past the end: the last is done", 9, 10, 10, 10, 0, MapNodeState::Done},
                      MapCase{"round again: a later level is done", 6, 3, 12, 10, 0, MapNodeState::Done},
                      MapCase{"round again: the current is current", 3, 3, 12, 10, 1, MapNodeState::Current},
                      MapCase{"a damaged negative index plays 1", 1, -4, 0, 10, 0, MapNodeState::Current},
                      MapCase{"a damaged negative index: 0 is done", 0, -4, 0, 10, 0, MapNodeState::Done}));

class PlanCutsTest : public LevelWorld {};

TEST_F(PlanCutsTest, ComeFromTheStoredSolution) {
    // The solution is matched by file name under levels/solutions, and its two cut actions make a
    // plan of 2.
    WriteFile("levels/solutions/050_fixture.json", R"({"actions": [{"at": 1, "cut": "A"}, {"at": 2, "cut": "B"}]})");
    std::string problem;
    EXPECT_EQ(LevelProgress::PlanCuts(*library, "levels/050_fixture.json", problem), 2);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(LevelProgress::PlanCuts(*library, "levels/051_none.json", problem), 0) << "no solution: no plan";
    EXPECT_EQ(problem, "") << "a level without a solution is no fault";
    WriteFile("levels/solutions/052_broken.json", R"({"actions": [)");
    EXPECT_EQ(LevelProgress::PlanCuts(*library, "levels/052_broken.json", problem), 0);
    EXPECT_EQ(problem.rfind("levels/solutions/052_broken.json: ", 0), 0u) << problem;
    // Empties the text so that the final comparison sees only what the next call reports.
    problem.clear();
    WriteFile("levels/solutions/053_odd.json", R"({"cuts": 3})");
    EXPECT_EQ(LevelProgress::PlanCuts(*library, "levels/053_odd.json", problem), 0);
    EXPECT_EQ(problem, "levels/solutions/053_odd.json: /actions: a list of actions expected");
}

}  // namespace
}  // namespace dangle::testing_level
