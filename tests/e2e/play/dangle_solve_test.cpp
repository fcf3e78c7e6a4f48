// dangle-solve end to end: a shipped level proven and its plan written and won by dangle-play, a
// level that cannot be won, and bad input.
#include <gtest/gtest.h>

#include "tests/e2e/play/run_program.h"

namespace dangle::e2e {
namespace {

using json = nlohmann::json;

// A copy of the content root with two more levels: two reds and a blue (never winnable) and three
// blues on one knot.
struct SolveContent {
    TempDir dir{"solve"};
    std::string root;
    // Copies the shipped content, so tests can add or delete levels without touching the source
    // tree. Write takes paths from the temporary directory, hence the content/ prefix, while the
    // programs are given the same file relative to the content root.
    SolveContent() {
        std::filesystem::copy(CONTENT, dir.path / "content", std::filesystem::copy_options::recursive);
        root = (dir.path / "content").string();
        dir.Write("content/levels/two_and_one.json", Level({"Red", "Red", "Blue"}));
    }
    // Builds a level as text: four template children at indices 0 to 3, then an anchor and a
    // character for each colour, then the ropes. Ropes and the LevelView name children by index,
    // so nothing may be inserted ahead of them without changing those references. For three
    // colours the bodies take indices 4 to 9 and the ropes 10 to 12.
    static std::string Level(const std::vector<std::string>& colours, double spacing = 3.0) {
        json children = json::array({{{"template", "templates/slots_7.json"}},
                                     {{"template", "templates/random_points.json"}},
                                     {{"template", "templates/triggers.json"}},
                                     {{"template", "templates/rope_template.json"}}});
        for (size_t i = 0; i < colours.size(); ++i) {
            // Only a row of three is centred on zero: spacing 3 gives -3, 0 and 3, while 33
            // colours at 0.25 run from -0.25 to 7.75.
            const double x = -spacing + spacing * static_cast<double>(i);
            children.push_back({{"template", "templates/anchor.json"}, {"name", "Anchor " + std::to_string(i)}, {"position", {x, 6.5, 0}}});
            children.push_back({{"template", "templates/level_character.json"},
                                {"name", colours[i] + " " + std::to_string(i)},
                                {"position", {x, 2.5, 0}},
                                {"set", {{"CharacterColorView", {{"characterColorType", colours[i]}}}}}});
        }
        // A second loop, because ropes mixed in with the bodies would shift the indices. Colour 1
        // has its anchor at 4 + 2 = 6 and its character at 5 + 2 = 7.
        for (size_t i = 0; i < colours.size(); ++i)
            children.push_back({{"template", "templates/rope.json"},
                                {"name", "Rope " + std::to_string(i)},
                                {"set", {{"Rope", {{"startObject", {{"ref", "/children/" + std::to_string(4 + 2 * i)}}},
                                                   {"endObject", {{"ref", "/children/" + std::to_string(5 + 2 * i)}}}}}}}});
        json level = {{"name", "Fixture"},
                      {"components", json::array({{{"type", "LevelView"},
                                                   {"characterToEnumMapping", "assets/character_mapping.json"},
                                                   {"defaultRopeSettings", "assets/default_rope_settings.json"},
                                                   {"totalMoves", 5},
                                                   {"ropeTemplate", {{"ref", "/children/3"}}}}})},
                      {"children", children}};
        return level.dump(2);
    }
};

TEST(DangleSolve, ProvesTheFirstLevelAndWritesAPlanThatWins) {
    SolveContent c;
    // Without the removal, the existence check further down could pass on a solution copied with
    // the content instead of one written by this run.
    std::filesystem::remove(c.dir.path / "content/levels/solutions/001_first_cut.json");
    const Ran r = Solve({"0", "--content", c.root, "--write-solution"});
    ASSERT_EQ(r.status, 0) << r.err;
    // rfind from position 0 can match only at the very start, so this checks a prefix and leaves
    // later output free. Three cuts can be ordered in 3 x 2 x 1 = 6 ways.
    EXPECT_EQ(r.out.rfind("levels/001_first_cut.json: winnable: fewest cuts 3, 6 of 6 orders win (100.00%), 2 moves to spare", 0), 0u)
        << r.out;
    const std::string written = (c.dir.path / "content/levels/solutions/001_first_cut.json").string();
    ASSERT_TRUE(std::filesystem::exists(written));
    // The written file is played on the same content root, so the plan is confirmed by play as
    // well as by the solver, and the moves used must equal the 3 cuts reported.
    const Ran play = Play({"0", "--content", c.root, "--script", written, "--json"});
    ASSERT_EQ(play.status, 0) << play.err;
    EXPECT_EQ(play.Json()["result"], "won");
    EXPECT_EQ(play.Json()["movesUsed"], 3);
}

TEST(DangleSolve, JsonGivesOneObjectPerLevel) {
    const Ran r = Solve({"levels/004_hanging_together.json", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // parse throws if anything but whitespace follows the first value, so a second object or a
    // stray line of text fails the test here.
    const json j = json::parse(r.out);
    EXPECT_EQ(j["file"], "levels/004_hanging_together.json");
    EXPECT_EQ(j["verdict"], "winnable");
    EXPECT_EQ(j["fewestCuts"], 2);
    EXPECT_EQ(j["winningOrders"], 14);
    EXPECT_EQ(j["ordersExplored"], 58);
    EXPECT_EQ(j["spareMoves"], 1);
    EXPECT_EQ(j["capped"], false);
    EXPECT_GE(j["plansPlayed"].get<int>(), 1);
}

TEST(DangleSolve, AnUnwinnableLevelExitsOne) {
    SolveContent c;
    const Ran r = Solve({"levels/two_and_one.json", "--content", c.root});
    // Status 1 means the level was read and judged, unlike the 2 expected for bad input.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.rfind("levels/two_and_one.json: not winnable: none of the 6 orders of cuts wins", 0), 0u) << r.out;
}

// One refused command line. The name becomes part of the test's name, so it must be unique in its
// suite and a valid identifier part; err leaves out the program's prefix and the closing newline,
// which the test bodies add.
struct Bad {
    const char* name;
    std::vector<std::string> args;
    std::string err;
};
class SolveBadInput : public ::testing::TestWithParam<Bad> {};

// The model lands everything that drops; a character hung below the catch area is never caught in
// play, so every plan of the model loses there: said as a mismatch, exit 1, never as a win.
TEST(DangleSolve, PlansThatPlayLosesAreReportedAsAMismatch) {
    SolveContent c;
    json level = json::parse(SolveContent::Level({"Red", "Red", "Red"}));
    // The default for a missing name matters, since the template children have none. Both bodies
    // of colour 2 move down together: they end 3.5 apart, where the other pairs are 6.5 - 2.5 = 4
    // apart.
    for (json& child : level["children"]) {
        if (child.value("name", "") == "Anchor 2") child["position"] = {3, -5.5, 0};
        if (child.value("name", "") == "Red 2") child["position"] = {3, -9, 0};
    }
    c.dir.Write("content/levels/below.json", level.dump(2));
    const Ran r = Solve({"levels/below.json", "--content", c.root});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.rfind("levels/below.json: mismatch between model and play: ", 0), 0u) << r.out;
    const Ran j = Solve({"levels/below.json", "--content", c.root, "--json"});
    EXPECT_EQ(j.status, 1);
    const json out = json::parse(j.out);
    EXPECT_EQ(out["verdict"], "mismatch");
    EXPECT_GE(out["plansPlayed"].get<int>(), 1);
    EXPECT_FALSE(out.contains("cuts")) << "no plan is given as a solution";
}

// More bodies than the search indexes: refused as such, not searched and called undecided.
TEST(DangleSolve, ALevelOfMoreBodiesThanTheSearchIndexesIsRefused) {
    SolveContent c;
    // 33 anchors and 33 characters make 66 bodies, two over the limit; 32 colours would make
    // exactly 64.
    c.dir.Write("content/levels/crowd.json", SolveContent::Level(std::vector<std::string>(33, "Red"), 0.25));
    const Ran r = Solve({"levels/crowd.json", "--content", c.root});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "dangle-solve: levels/crowd.json: /: 66 bodies in the connectivity graph; the solver indexes at most 64\n");
}

TEST_P(SolveBadInput, ExitsTwoWithOneLine) {
    const Ran r = Solve(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "dangle-solve: " + GetParam().err + "\n");
}

// The number of levels is read from the shipped index, so adding levels does not break the case
// while 999 stays past the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolveBadInput,
    ::testing::Values(Bad{"NoSuchFile", {"levels/nope.json"}, "levels/nope.json: no such level file"},
                      Bad{"IndexPastTheEnd", {"999"}, "999: no such level: levels/index.json lists " +
                                                          std::to_string(json::parse(std::ifstream(CONTENT + "/levels/index.json"))["levels"].size()) +
                                                          " levels"},
                      Bad{"ZeroSeconds", {"0", "--max-seconds", "0"}, "--max-seconds: expected a number of seconds above 0"}),
    [](const ::testing::TestParamInfo<Bad>& info) { return std::string(info.param.name); });

// A separate class because cases are instantiated per suite: sharing one would send the
// generator's command lines through the solver's test too.
class GenBadInput : public ::testing::TestWithParam<Bad> {};

TEST_P(GenBadInput, ExitsTwoWithOneLine) {
    TempDir out("gen");
    std::vector<std::string> args = GetParam().args;
    // The cases are fixed before this directory exists, so they carry the word OUT, swapped here.
    // Only an argument equal to OUT is replaced, not one containing it.
    for (auto& a : args)
        if (a == "OUT") a = out.path.string();
    const Ran r = Generate(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "dangle-gen: " + GetParam().err + "\n");
}

// A file that cannot be written is said and stops the run; the run is not reported as written.
TEST(DangleGen, AFileThatCannotBeWrittenStopsTheRunWithOneLine) {
    TempDir first("gen_first"), second("gen_second");
    const std::vector<std::string> args = {"--seed", "3", "--count", "1", "--mechanics", "plain", "--out"};
    std::vector<std::string> a = args;
    a.push_back(first.path.string());
    ASSERT_EQ(Generate(a).status, 0);
    std::string name;
    // The first run serves to learn the solution's file name; the test relies on the same seed and
    // options giving that name again in the second run.
    for (const auto& e : std::filesystem::directory_iterator(first.path / "solutions")) name = e.path().filename().string();
    ASSERT_FALSE(name.empty());
    // A directory in the way blocks the write even for root, whom permission bits would not stop.
    std::filesystem::create_directories(second.path / "solutions" / name);  // a folder where the solution goes
    a = args;
    a.push_back(second.path.string());
    const Ran r = Generate(a);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "dangle-gen: " + (second.path / "solutions" / name).string() + ": cannot be written\n");
}

// 18446744073709551616 is 2^64, one above the largest accepted seed. In UnknownMechanic, knots is
// known, so only ladders is named; the list in that message must match the generator's, order
// included.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenBadInput,
    ::testing::Values(
        Bad{"UnknownMechanic", {"--seed", "1", "--count", "1", "--mechanics", "knots,ladders", "--out", "OUT"},
            "--mechanics: unknown mechanic \"ladders\" (known: shared,stacked,chains,knots,hidden,pipe,pipe-tied,runtime,five-slots,tight)"},
        Bad{"NegativeSeed", {"--seed", "-1", "--count", "1", "--out", "OUT"},
            "--seed: expected an integer between 0 and 18446744073709551615, got \"-1\""},
        Bad{"SeedBeyond64Bits", {"--seed", "18446744073709551616", "--count", "1", "--out", "OUT"},
            "--seed: expected an integer between 0 and 18446744073709551615, got \"18446744073709551616\""},
        Bad{"RequiredNotAllowed", {"--seed", "1", "--count", "1", "--mechanics", "knots", "--require", "pipe", "--out", "OUT"},
            "--require: pipe is not among --mechanics"},
        Bad{"BackwardsRange", {"--seed", "1", "--count", "1", "--difficulty", "5..2", "--out", "OUT"},
            "--difficulty: expected LO..HI with LO at most HI, got \"5..2\""},
        Bad{"NoTemplates", {"--seed", "1", "--count", "1", "--content", "/no/such/content", "--out", "OUT"},
            "--content: /no/such/content: no templates folder"}),
    [](const ::testing::TestParamInfo<Bad>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dangle::e2e
