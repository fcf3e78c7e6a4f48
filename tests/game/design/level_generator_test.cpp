// The generator: the same seed gives the same level, and what it gives is proven: it passes the
// checks, its colours come in threes, and its solution wins it when played by itself.
#include "game/design/level_generator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "game/session/play_runner.h"
#include "engine/services/log.h"
#include "game/design/layout_check.h"
#include "tests/game/design/fixture_content.h"

namespace dangle {
namespace {

// Everything but the mechanics keeps its default; a test that needs other limits sets them on the
// result.
GenerateOptions Small(std::vector<Mechanic> mechanics) {
    GenerateOptions o;
    o.mechanics = std::move(mechanics);
    return o;
}

TEST(LevelGenerator, TheSameSeedGivesTheSameLevel) {
    Log::SetConsoleEnabled(false);
    std::string problem;
    GenerateStats stats;
    const auto a = LevelGenerator::Generate(11, Small({Mechanic::Stacked, Mechanic::TightBudget}), problem, &stats);
    ASSERT_TRUE(a) << problem;
    const auto b = LevelGenerator::Generate(11, Small({Mechanic::Stacked, Mechanic::TightBudget}), problem);
    ASSERT_TRUE(b) << problem;
    // Comparing the dumped text covers the whole level, so a random choice that did not come from
    // the seed would show up here.
    EXPECT_EQ(a->level.dump(), b->level.dump());
    EXPECT_EQ(a->solution.dump(), b->solution.dump());
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(stats.kept, 1);
    // The level records how many candidates it took, and that must agree with the count in the
    // stats.
    EXPECT_EQ(stats.tried, a->tries);
    const auto other = LevelGenerator::Generate(12, Small({Mechanic::Stacked, Mechanic::TightBudget}), problem);
    ASSERT_TRUE(other) << problem;
    // Without a second seed, a generator that ignored its seed would pass all of the above.
    EXPECT_NE(a->level.dump(), other->level.dump());
}

TEST(LevelGenerator, WhatItKeepsPassesTheChecksAndItsSolutionWins) {
    Log::SetConsoleEnabled(false);
    std::string problem;
    const auto g = LevelGenerator::Generate(5, Small({Mechanic::Pipe, Mechanic::Knots, Mechanic::Hidden}), problem);
    ASSERT_TRUE(g) << problem;
    EXPECT_TRUE(g->report.Winnable());
    // Colours in threes, pipes included.
    std::map<std::string, int> colours;
    // A colour can sit in two places: a single character has one in its CharacterColorView, a pipe
    // has a list in `datas`. Each `contains` comes before the lookup because operator[] on a const
    // JSON object requires the key to exist.
    for (const auto& child : g->level["children"]) {
        if (child.contains("set") && child["set"].contains("CharacterColorView"))
            ++colours[child["set"]["CharacterColorView"]["characterColorType"].get<std::string>()];
        // A pipe counts once for each entry, so one holding three blues adds 3 to blue.
        if (child.contains("set") && child["set"].contains("RuntimeRopeCharacterGenerator"))
            for (const auto& d : child["set"]["RuntimeRopeCharacterGenerator"]["datas"]) ++colours[d["characterColorType"].get<std::string>()];
    }
    // With no colours found, the loop below would pass without checking anything.
    ASSERT_FALSE(colours.empty());
    // Six of a colour pass (6 % 3 is 0); four leave a remainder of 1 and fail.
    for (const auto& [colour, n] : colours) EXPECT_EQ(n % 3, 0) << colour;

    test::FixtureContent content;
    const std::string file = content.Level("generated", g->level);
    EXPECT_TRUE(LayoutCheck::Check(file, content.root).empty());
    const std::string script = (content.root / "solution.json").string();
    // The temporary stream is closed at the end of this statement, so the script is completely on
    // disk before RunPlay is given its path.
    std::ofstream(script) << g->solution.dump(2) << "\n";
    PlayOptions o;
    o.level = file;
    o.contentRoot = content.root;
    o.script = script;
    const auto played = RunPlay(o, problem);
    ASSERT_TRUE(played) << problem;
    EXPECT_EQ(played->json["result"], "won");
    // The solution has to be a shortest win: playing it spends exactly the fewest cuts the search
    // found.
    EXPECT_EQ(played->json["movesUsed"], g->report.search.fewestCuts);
}

TEST(LevelGenerator, GivesUpWithAProblemWhenNothingIsKept) {
    Log::SetConsoleEnabled(false);
    GenerateOptions o = Small({Mechanic::Stacked});
    // A difficulty no candidate reaches, so each one is turned down and maxTries ends the search
    // after two.
    o.minDifficulty = 1000.0;
    o.maxTries = 2;
    std::string problem;
    GenerateStats stats;
    EXPECT_FALSE(LevelGenerator::Generate(3, o, problem, &stats));
    EXPECT_EQ(problem, "no level kept after 2 candidates (seed 3)");
    // The stats are filled in on failure too, which tells a search that tried and rejected from
    // one that never ran.
    EXPECT_EQ(stats.tried, 2);
    EXPECT_EQ(stats.kept, 0);
}

}  // namespace
}  // namespace dangle
