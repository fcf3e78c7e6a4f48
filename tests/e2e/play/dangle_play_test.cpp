// dangle-play end to end: the shipped levels won with their recorded cuts, each ending with its
// outputs compared field by field, the pipes of the first cut, same input same output, the data
// directory, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <fstream>

#include "tests/e2e/play/run_program.h"

namespace dangle::e2e {
namespace {

using json = nlohmann::json;

// Keeps the order of the index, because a position in this list is also the number that
// dangle-play takes as its level argument: 0 is the first entry. An index that cannot be read
// makes json::parse throw.
std::vector<std::string> IndexLevels() {
    std::ifstream in(CONTENT + "/levels/index.json");
    json index = json::parse(in);
    std::vector<std::string> out;
    for (const auto& l : index["levels"]) out.push_back(l.get<std::string>());
    return out;
}
// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare file name comes back whole.
// "levels/001_first_cut.json" gives "001_first_cut.json".
std::string FileName(const std::string& levelPath) { return levelPath.substr(levelPath.rfind('/') + 1); }

// The analytics as "Kind name [value]" lines.
std::vector<std::string> Events(const json& out) {
    // Turning each event into one string lets a test compare the whole list, order included, in a
    // single expectation that prints readably when it fails.
    std::vector<std::string> lines;
    for (const auto& e : out["analytics"]) {
        std::string s = e["kind"].get<std::string>() + " " + e["name"].get<std::string>();
        if (e.contains("success")) s += e["success"].get<bool>() ? " success" : " failure";
        // The value of the level's own Time event is left out because it is a measured duration; a
        // test that cares reads it from the JSON with a tolerance. Other values are read as int,
        // which drops any fraction.
        if (e.contains("value") && e["name"] != "Time:" + out["level"].get<std::string>())
            s += " " + std::to_string(e["value"].get<int>());
        lines.push_back(s);
    }
    return lines;
}
// Copies the matching entries in trace order, so front and back are the earliest and latest of
// their kind. The run must have been made with --trace: reading a missing key of a const json
// object is undefined in nlohmann::json.
std::vector<json> TraceOf(const json& out, const std::string& event) {
    std::vector<json> found;
    for (const auto& e : out["trace"])
        if (e["event"] == event) found.push_back(e);
    return found;
}

// Every shipped level is won by its recorded cuts, each cut hitting the rope it names.
class ShippedLevel : public ::testing::TestWithParam<int> {};

// The parameter is a position in the index, not a level number: 0 plays Level_001. The test plays
// by number and then checks the file that came back, which ties the numbering to the order of the
// index.
TEST_P(ShippedLevel, IsWonWithItsRecordedCuts) {
    const int i = GetParam();
    const auto levels = IndexLevels();
    // Stops the test before the list is indexed with a position it does not have.
    ASSERT_LT(static_cast<size_t>(i), levels.size());
    const std::string script = Solution(FileName(levels[static_cast<size_t>(i)]));
    const Ran r = Play({std::to_string(i), "--script", script, "--json", "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json out = r.Json();
    EXPECT_EQ(out["file"], levels[static_cast<size_t>(i)]);
    EXPECT_EQ(out["result"], "won");
    EXPECT_EQ(out["remainingCharacters"], 0);
    std::ifstream in(script);
    // The recorded script is read again as the list of expected cuts. Each of its actions must
    // hold a "cut"; a recorded swipe or undo would need handling of its own here.
    const json actions = json::parse(in)["actions"];
    std::vector<std::string> wanted, cut;
    for (const auto& a : actions) {
        const std::string name = a["cut"].get<std::string>();
        // A script may name a rope by a path, while the trace gives the bare name, so the part
        // after the last slash is compared.
        wanted.push_back(name.substr(name.rfind('/') + 1));
    }
    for (const auto& e : TraceOf(out, "cut")) cut.push_back(e["rope"].get<std::string>());
    // Equal lists mean that no cut missed, hit another rope or came in a different order. The move
    // count below then shows that each cut cost exactly one move.
    EXPECT_EQ(cut, wanted);
    EXPECT_EQ(out["movesUsed"], static_cast<int>(wanted.size()));
}

// Range leaves out its upper end, so n listed levels give the parameters 0 to n - 1. A level added
// to the index gets its test without a change here, but it also needs a recorded solution.
INSTANTIATE_TEST_SUITE_P(Index, ShippedLevel, ::testing::Range(0, static_cast<int>(IndexLevels().size())));

// Without arguments the check covers the whole index, which is why the expected count in the
// summary comes from IndexLevels and not from a fixed number.
TEST(DangleCheck, EveryShippedLevelPasses) {
    const Ran r = Check({});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(std::to_string(IndexLevels().size()) + " levels, 0 problems"), std::string::npos) << r.err;
}

TEST(DanglePlay, AWinField2Field) {
    const Ran r = Play({"0", "--script", Solution("001_first_cut.json"), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json out = r.Json();
    EXPECT_EQ(out["level"], "Level_001");
    EXPECT_EQ(out["file"], "levels/001_first_cut.json");
    EXPECT_EQ(out["seed"], 0);
    EXPECT_EQ(out["result"], "won");
    EXPECT_EQ(out["movesUsed"], 3);
    EXPECT_EQ(out["remainingMoves"], 2);
    EXPECT_EQ(out["remainingCharacters"], 0);
    // The duration gets a wide window, as it depends on how the physics plays out, while moves and
    // characters are exact. 3 moves used and 2 left make a budget of 5.
    EXPECT_GT(out["seconds"].get<double>(), 3.0);
    EXPECT_LT(out["seconds"].get<double>(), 12.0);
    EXPECT_EQ(Events(out), (std::vector<std::string>{"Design FirstOpen", "Design Open 2", "LevelStarted Level_001",
                                                     "LevelFinished Level_001 success", "Design Moves:Used:Level_001 3",
                                                     "Design Time:Level_001"}));
    // Entry 5 is the last of the six events compared above, the Time event whose value Events
    // leaves out.
    const json& time = out["analytics"][5];
    EXPECT_NEAR(time["value"].get<double>(), out["seconds"].get<double>(), 0.05) << "loaded at the start of the run";
    // A json list whose elements are all pairs starting with a string becomes an object, so this
    // compares the complete store: an extra key fails as well as a wrong value. The run began at
    // level 0, and the win moved lvl and dummyLvl to 1.
    EXPECT_EQ(out["store"],
              (json{{"IsLaunchingFirstTime", 0}, {"Open", 2}, {"Stars:001_first_cut", 3}, {"dummyLvl", 1}, {"lvl", 1}}))
        << "the win advanced both counters and kept its stars (the recorded cuts are the plan)";
    EXPECT_FALSE(out.contains("trace"));
}

// Five cuts bring five characters into the row without a merge that would free a place. With 5 of
// 10 moves still left, the loss can come from the full row alone and not from the budget.
TEST(DanglePlay, ALossByFullSlots) {
    TempDir dir("full");
    const std::string script = dir.Write("full.json", R"({"actions": [
        {"at": 1.0, "cut": "Runtime Rope 0"}, {"at": 1.6, "cut": "Runtime Rope 1"}, {"at": 2.2, "cut": "Runtime Rope 2"},
        {"at": 2.8, "cut": "Runtime Rope 4"}, {"at": 3.4, "cut": "Runtime Rope 3"}]})");
    const Ran r = Play({"9", "--script", script, "--json", "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json out = r.Json();
    EXPECT_EQ(out["level"], "Level_010");
    EXPECT_EQ(out["result"], "lost_full");
    EXPECT_EQ(out["movesUsed"], 5);
    EXPECT_EQ(out["remainingMoves"], 5);
    EXPECT_EQ(out["remainingCharacters"], 9);
    EXPECT_EQ(Events(out), (std::vector<std::string>{"Design FirstOpen", "Design Open 2", "LevelStarted Level_010",
                                                     "LevelFinished Level_010 failure", "Design Fail:Due2Full:Level_010"}));
    // lvl counts from 0, so 9 is Level_010 itself: after a loss the store still points at the
    // level just played. A win would have left 10, as playing 0 leaves 1 in the test above.
    EXPECT_EQ(out["store"]["lvl"], 9) << "a loss moves nothing on";
    EXPECT_EQ(out["store"]["dummyLvl"], 9);
    const auto placements = TraceOf(out, "placement");
    ASSERT_EQ(placements.size(), 5u);
    // The row shows characters of one colour side by side, with two Red, two Green and one Blue.
    // The placement that fills it is also the one that carries gameOver.
    EXPECT_EQ(placements.back()["row"], (json{"Red", "Red", "Green", "Green", "Blue"}));
    EXPECT_TRUE(placements.back()["gameOver"].get<bool>());
    // The size is asserted first because the lines below index the list, and the single entry
    // shows that the game is declared over once.
    ASSERT_EQ(TraceOf(out, "gameOver").size(), 1u);
    EXPECT_EQ(TraceOf(out, "gameOver")[0]["reason"], "full");
    EXPECT_EQ(TraceOf(out, "ending").back()["result"], "lost_full");
    // Two trace times are subtracted instead of checking either one, so the test holds however
    // long the characters take to fall.
    EXPECT_NEAR(TraceOf(out, "ending")[0]["t"].get<double>() - TraceOf(out, "gameOver")[0]["t"].get<double>(), 1.0, 0.02)
        << "the panel a second after the row filled";
}

// These three cuts spend the whole budget of 3 and leave three characters hanging. The game may
// not be declared lost at the last cut, since what it freed can still merge.
TEST(DanglePlay, ALossByMoves) {
    TempDir dir("moves");
    const std::string script = dir.Write("moves.json", R"({"actions": [
        {"at": 1.0, "cut": "Bridge"}, {"at": 1.6, "cut": "Rope 0"}, {"at": 3.2, "cut": "Rope 1"}]})");
    const Ran r = Play({"10", "--script", script, "--json", "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json out = r.Json();
    EXPECT_EQ(out["level"], "Level_011");
    EXPECT_EQ(out["result"], "lost_moves");
    EXPECT_EQ(out["movesUsed"], 3);
    EXPECT_EQ(out["remainingMoves"], 0);
    EXPECT_EQ(out["remainingCharacters"], 3);
    EXPECT_EQ(Events(out), (std::vector<std::string>{"Design FirstOpen", "Design Open 2", "LevelStarted Level_011",
                                                     "LevelFinished Level_011 failure", "Design Fail:Due2Moves:Level_011"}));
    EXPECT_EQ(TraceOf(out, "merge").size(), 6u) << "what the last cut freed merged, three were never cut free";
    const double lastCut = TraceOf(out, "cut").back()["t"].get<double>();
    // The loss comes more than 2 s after the last cut. The next test relies on the same delay from
    // the other side: there the last merge falls within those 2 s and the level is won.
    EXPECT_GT(TraceOf(out, "gameOver")[0]["t"].get<double>(), lastCut + 2.0);
}

// Same level and budget as the loss above, but with the recorded cuts, so both runs end with no
// moves left and differ in what the last cut achieves. An out-of-moves check made at once would
// turn this win into a loss.
TEST(DanglePlay, TheLastMoveFreesCharactersThatMergeInTimeAndWin) {
    const Ran r = Play({"10", "--script", Solution("011_tight_budget.json"), "--json", "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json out = r.Json();
    EXPECT_EQ(out["result"], "won");
    EXPECT_EQ(out["remainingMoves"], 0) << "the win came with the last move";
    EXPECT_TRUE(TraceOf(out, "gameOver").empty());
    for (const auto& e : Events(out)) EXPECT_EQ(e.find("Fail"), std::string::npos) << e;
    const double lastCut = TraceOf(out, "cut").back()["t"].get<double>();
    EXPECT_LT(TraceOf(out, "merge").back()["t"].get<double>(), lastCut + 2.0) << "before the out-of-moves check";
}

TEST(DanglePlay, TheFirstCutReleasesFromBothPipes) {
    const Ran r = Play({"levels/012_two_pipes.json", "--script", Solution("012_two_pipes.json"), "--json", "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json out = r.Json();
    const auto& trace = out["trace"];
    // Needs at least the cut and its two releases; the fixed positions read below would otherwise
    // lie past the end of the trace.
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[0]["event"], "cut");
    EXPECT_EQ(trace[0]["rope"], "Rope 0");
    std::vector<std::string> released;
    // Takes in the events between the first cut and the next. A release counts towards the first
    // cut if it comes before the second, and it must carry the very same time, so both pipes
    // answer in the frame of the cut.
    for (size_t i = 1; i < trace.size() && trace[i]["event"] != "cut"; ++i)
        if (trace[i]["event"] == "release") {
            EXPECT_EQ(trace[i]["t"], trace[0]["t"]);
            released.push_back(trace[i]["pipe"].get<std::string>() + " " + trace[i]["colour"].get<std::string>());
        }
    EXPECT_EQ(released, (std::vector<std::string>{"Pipe 1 Red", "Pipe 2 Blue"}));
    // The second cut, of a Pipe_1 rope, releases from Pipe 1 only.
    std::vector<std::string> second;
    int cuts = 0;
    for (const auto& e : trace) {
        // The && lets the counter grow on cut events alone. The third cut makes it 3 and ends the
        // loop, so releases are collected while it is 2, that is between the second and third cut.
        if (e["event"] == "cut" && ++cuts > 2) break;
        if (cuts == 2 && e["event"] == "release") second.push_back(e["pipe"].get<std::string>());
    }
    EXPECT_EQ(second, (std::vector<std::string>{"Pipe 1"}));
    EXPECT_EQ(out["result"], "won");
}

TEST(DanglePlay, TheSameLevelScriptAndSeedPrintTheSameOutput) {
    // Two separate runs with the same arguments must print identical text, trace included.
    // Anything that varies from run to run, such as a clock reading or an unseeded random number,
    // would show up here.
    const std::vector<std::string> args = {"levels/013_everything.json", "--script", Solution("013_everything.json"), "--json", "--trace", "--seed", "5"};
    const Ran a = Play(args);
    const Ran b = Play(args);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.Json()["seed"], 5);
    // The same promise for the plain one-line output, this time without --seed, which the line
    // reports as seed 0.
    const Ran line1 = Play({"levels/013_everything.json", "--script", Solution("013_everything.json")});
    const Ran line2 = Play({"levels/013_everything.json", "--script", Solution("013_everything.json")});
    EXPECT_EQ(line1.out, line2.out);
    const auto levels = IndexLevels();
    // The level's name is its place in the index counted from 1, not the number in its file name.
    // Looking the place up keeps the test valid when levels are added before this one.
    const auto at = std::find(levels.begin(), levels.end(), "levels/013_everything.json") - levels.begin() + 1;
    char name[16];
    std::snprintf(name, sizeof name, "Level_%03d", static_cast<int>(at));
    // The seconds are cut out of the output itself, so everything but the duration is pinned. The
    // 6 is the length of "after ": in "after 9.5 s," the number starts 6 past the match and " s,"
    // stands at 9, which leaves 9 - 6 = 3 characters, "9.5".
    EXPECT_EQ(line1.out, std::string(name) + " (levels/013_everything.json): won after " +
                             line1.out.substr(line1.out.find("after ") + 6, line1.out.find(" s,") - line1.out.find("after ") - 6) +
                             " s, 7 of 9 moves used, 0 characters left (seed 0)\n");
}

// Running out of time is a normal ending, not an error: the exit status stays 0, and the result
// tells it apart from a win or a loss.
TEST(DanglePlay, WithoutAScriptTheRunEndsUndecidedAtMaxSeconds) {
    const Ran r = Play({"3", "--max-seconds", "2", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json out = r.Json();
    EXPECT_EQ(out["result"], "undecided");
    EXPECT_NEAR(out["seconds"].get<double>(), 2.0, 0.02);
    EXPECT_EQ(out["movesUsed"], 0);
}

TEST(DanglePlay, TheDataDirectoryKeepsTheStoreAndTheAnalytics) {
    TempDir dir("data");
    // This subdirectory is not created here, so the first run has to make it.
    const std::string data = (dir.path / "data").string();
    const Ran first = Play({"0", "--script", Solution("001_first_cut.json"), "--json", "--data-dir", data});
    ASSERT_EQ(first.status, 0) << first.err;
    // The second run has to find what the first one left in the same directory. It makes no cuts
    // and stops after 1 s, so it adds few events.
    const Ran second = Play({"levels/002_two_colours.json", "--json", "--max-seconds", "1", "--data-dir", data});
    ASSERT_EQ(second.status, 0) << second.err;
    const json out = second.Json();
    EXPECT_EQ(out["store"]["Open"], 3) << "the second launch";
    // With the store kept, this launch is no longer the first: the list begins with Open, without
    // the FirstOpen that a fresh store gives, and the count goes from 2 to 3.
    EXPECT_EQ(Events(out)[0], "Design Open 3");
    EXPECT_EQ(out["level"], "Level_002");
    std::ifstream lines(dir.path / "data" / "analytics.jsonl");
    int n = 0;
    for (std::string l; std::getline(lines, l);) ++n;
    // The log holds one event per line and is appended to: six from the win, as listed in
    // AWinField2Field, and two from the undecided run. A second run that overwrote the file would
    // leave 2.
    EXPECT_EQ(n, 6 + 2) << "both runs' events";
}

TEST(DanglePlay, ALevelFileOutsideTheIndexIsPlayedAfterTheListedLevels) {
    TempDir dir("content");
    std::filesystem::copy(CONTENT, dir.path / "content", std::filesystem::copy_options::recursive);
    // The copy of a valid level is left out of the index on purpose, so that its file name is all
    // that sets it apart from a listed level.
    std::filesystem::copy_file(dir.path / "content/levels/002_two_colours.json", dir.path / "content/levels/extra.json");
    const Ran r = Play({(dir.path / "content/levels/extra.json").string(), "--content", (dir.path / "content").string(),
                        "--json", "--max-seconds", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The file was given as an absolute path but is reported relative to the content root.
    EXPECT_EQ(r.Json()["file"], "levels/extra.json");
    const size_t listed = IndexLevels().size();
    char name[16];
    // Names count from 1 and lvl from 0. With 13 listed levels the extra one would be Level_014
    // and lvl 13, the first position past the list.
    std::snprintf(name, sizeof name, "Level_%03zu", listed + 1);
    EXPECT_EQ(r.Json()["level"], name);
    EXPECT_EQ(r.Json()["store"]["lvl"], listed);
}

// Bad input: exit 2 and one line naming the file and the problem.
struct Bad {
    // Becomes part of the test's name through the lambda at the end of the table, so it must be
    // unique and made of letters and digits.
    const char* name;
    std::vector<std::string> args;
    std::string script;  // written to a file given with --script when not empty
    std::string message; // a part of the line
};

class BadInput : public ::testing::TestWithParam<Bad> {};

TEST_P(BadInput, ExitsTwoWithOneLine) {
    const Bad& b = GetParam();
    TempDir dir("bad");
    std::vector<std::string> args = b.args;
    // Cases that are about the script's path or about another option leave the script empty and
    // bring all their arguments themselves.
    if (!b.script.empty()) {
        args.push_back("--script");
        // The fixed file name is why the expected messages can begin with "script.json:". They are
        // searched for as a part of the line, as the temporary directory in front of them varies.
        args.push_back(dir.Write("script.json", b.script));
    }
    const Ran r = Play(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Exactly one newline means exactly one line: neither silence nor a second message that
    // follows from the first.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(b.message), std::string::npos) << r.err;
}

// Several cases sit right at a limit. A cut at 2 s lasts 0.1 s, so an action at 1 s begins before
// 2.1 s. 18446744073709551615 is the largest 64-bit seed, and one more is refused. 1e999 fails in
// the parser because no double holds it, while 1e300 parses and has to be caught by the range
// checks. The count in IndexPastTheEnd comes from the index, so added levels do not break it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(
        Bad{"IndexPastTheEnd", {"999"}, "", "999: no such level: levels/index.json lists " + std::to_string(IndexLevels().size()) +
                                                " levels (0 to " + std::to_string(IndexLevels().size() - 1) + ")"},
        Bad{"NoSuchFile", {"levels/nope.json"}, "", "levels/nope.json: no such level file"},
        Bad{"FileOutsideTheContent", {"/etc/hostname"}, "", "lies outside the content root"},
        Bad{"UnreadableScript", {"0", "--script", "/nonexistent/script.json"}, "", "/nonexistent/script.json: cannot be read"},
        Bad{"ScriptNotJson", {"0"}, "{actions: [", "script.json: not JSON"},
        Bad{"ScriptWithoutActions", {"0"}, R"({"moves": []})", "script.json: /moves: unknown key"},
        Bad{"ActionWithoutTime", {"0"}, R"({"actions": [{"cut": "Rope 0"}]})", "script.json: /actions/0/at: missing"},
        Bad{"UnknownRope", {"0"}, R"({"actions": [{"at": 1, "cut": "Rope 9"}]})",
            "script.json: /actions/0/cut: no rope named \"Rope 9\" in levels/001_first_cut.json"},
        Bad{"ActionBeforeTheFirstFrame", {"0"}, R"({"actions": [{"at": -0.5, "cut": "Rope 0"}]})",
            "script.json: /actions/0/at: action in the past"},
        Bad{"ActionBeforeThePreviousEnds", {"0"},
            R"({"actions": [{"at": 2, "cut": "Rope 0"}, {"at": 1, "cut": "Rope 1"}]})",
            "script.json: /actions/1/at: action in the past: it begins at 1 s, before the previous action ends at 2.1 s"},
        Bad{"SwipeWithoutTarget", {"0"}, R"({"actions": [{"at": 1, "swipe": {"from": [0, 0]}}]})",
            "script.json: /actions/0/swipe/to: expected [x, y]"},
        Bad{"SwipeInAnUnknownSpace", {"0"},
            R"({"actions": [{"at": 1, "swipe": {"from": [0, 0], "to": [1, 1], "space": "sky"}}]})",
            "script.json: /actions/0/swipe/space: expected \"world\" or \"screen\""},
        Bad{"UndoNotTrue", {"0"}, R"({"actions": [{"at": 1, "undo": false}]})", "script.json: /actions/0/undo: expected true"},
        Bad{"UndoAndCutInOneAction", {"0"}, R"({"actions": [{"at": 1, "undo": true, "cut": "Rope 0"}]})",
            "script.json: /actions/0: expected exactly one of \"cut\", \"swipe\" and \"undo\""},
        Bad{"PathInWorldSpace", {"0"},
            R"({"actions": [{"at": 1, "swipe": {"from": [0, 0], "to": [1, 1], "path": [[0, 0], [1, 1]]}}]})",
            "script.json: /actions/0/swipe/path: a path is given in screen pixels"},
        Bad{"PathOfOnePoint", {"0"},
            R"({"actions": [{"at": 1, "swipe": {"from": [0, 0], "to": [1, 1], "space": "screen", "path": [[0, 0]]}}]})",
            "script.json: /actions/0/swipe/path: expected a list of 2 to 100000 points [x, y]"},
        Bad{"BadSeed", {"0", "--seed", "many"}, "", "--seed"},
        // Numbers and files from outside are checked where they enter.
        Bad{"ScriptNumberBeyondDouble", {"0"}, R"({"actions": [{"at": 1e999, "cut": "Rope 0"}]})",
            "script.json: not JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
        Bad{"SwipeFarAwayInTheWorld", {"0"}, R"({"actions": [{"at": 1, "swipe": {"from": [1e300, 0], "to": [0, 0]}}]})",
            "script.json: /actions/0/swipe/from: expected [x, y], each between -100000 and 100000"},
        Bad{"SwipeFarAwayOnTheScreen", {"0"},
            R"({"actions": [{"at": 1, "swipe": {"from": [0, 0], "to": [0, 3e38], "space": "screen"}}]})",
            "script.json: /actions/0/swipe/to: expected [x, y], each between -100000 and 100000"},
        Bad{"ActionInAFarFuture", {"0"}, R"({"actions": [{"at": 1e300, "cut": "Rope 0"}]})",
            "script.json: /actions/0/at: expected a number of seconds of at most 86400"},
        Bad{"ScriptIsNotARegularFile", {"0", "--script", "/dev/zero"}, "", "dangle-play: /dev/zero: is not a regular file"},
        Bad{"NegativeSeed", {"0", "--seed", "-1"}, "",
            "--seed: expected an integer between 0 and 18446744073709551615, got \"-1\""},
        Bad{"SeedBeyond64Bits", {"0", "--seed", "18446744073709551616"}, "",
            "--seed: expected an integer between 0 and 18446744073709551615, got \"18446744073709551616\""},
        Bad{"EndlessMaxSeconds", {"0", "--max-seconds", "1e308"}, "",
            "--max-seconds: expected a number of seconds above 0 and at most 3600"},
        Bad{"DataDirCannotBeWritten", {"0", "--data-dir", "/dev/null/data"}, "", "--data-dir /dev/null/data: cannot be written ("},
        Bad{"BadMaxSeconds", {"0", "--max-seconds", "0"}, "", "--max-seconds: expected a number of seconds above 0"}),
    [](const ::testing::TestParamInfo<Bad>& i) { return std::string(i.param.name); });

TEST(DanglePlay, AScriptAboveTheSizeLimitIsRefused) {
    TempDir dir("big");
    // 2^20 letters alone reach the limit of 1048576 bytes, and the JSON around them adds 26,
    // giving 1048602. The unknown key "pad" is not what gets reported, so the size is checked
    // before the content.
    const std::string file = dir.Write("big.json", R"({"actions": [], "pad": ")" + std::string(1u << 20, 'x') + "\"}");
    const Ran r = Play({"0", "--script", file});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "dangle-play: " + file + ": is " + std::to_string(std::filesystem::file_size(file)) +
                         " bytes, more than the limit of 1048576\n");
}

TEST(DanglePlay, ActionsThatAbutAreAccepted) {
    // 1 s + a swipe of 0.15 s ends where the next begins, though 0.15 is not exact in a float.
    TempDir dir("abut");
    // The swipes give no duration and take the default of 0.15 s: 1.0 to 1.15, then 1.15 to 1.3,
    // and the cut from 1.3 to 1.4. The last action names a rope already named before it, which is
    // accepted too.
    const std::string file = dir.Write("s.json", R"({"actions": [
        {"at": 1.0, "swipe": {"from": [0, 0], "to": [1, 1]}},
        {"at": 1.15, "swipe": {"from": [0, 0], "to": [1, 1]}},
        {"at": 1.3, "cut": "Rope 0"}, {"at": 1.4, "cut": "Rope 0"}]})");
    const Ran r = Play({"0", "--script", file, "--max-seconds", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(DanglePlay, AStoreThatCannotBeWrittenIsSaidInOneLineAndInTheJson) {
    TempDir dir("memory");
    // SQLite cannot open a directory as a database file, and unlike a read-only permission this
    // also holds when the tests run as root.
    std::filesystem::create_directories(dir.path / "store.sqlite");  // a directory where the file should be
    const Ran r = Play({"0", "--data-dir", dir.path.string(), "--json", "--max-seconds", "1"});
    // A store that cannot be opened costs the saving, not the run, so the status stays 0. A data
    // directory that cannot be made is bad input instead and exits with 2, as
    // DataDirCannotBeWritten shows.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // rfind with position 0 can match at the very start alone, so a result of 0 means that the
    // line begins with this text.
    EXPECT_EQ(r.err.rfind("dangle-play: Key-value store " + (dir.path / "store.sqlite").string(), 0), 0u) << r.err;
    EXPECT_NE(r.err.find("nothing will be saved this run"), std::string::npos) << r.err;
    EXPECT_EQ(r.Json()["storeInMemory"], true);
    // The control run: without --data-dir there is neither a warning nor the flag, so both belong
    // to the failed store.
    const Ran plain = Play({"0", "--json", "--max-seconds", "1"});
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(plain.Json()["storeInMemory"], false);
}

// An undo in a script takes back the last cut: its move comes back, the trace says so, the design
// event is sent; one made while a character falls is refused and changes nothing.
TEST(DanglePlay, AnUndoInAScriptTakesBackTheLastCut) {
    TempDir dir("undo");
    // Both scripts share these cuts and differ in the time of the undo. At 5.0 s everything has
    // come to rest; at 2.5 s the cut made at 2.3 s still has its character falling.
    const std::string cuts = R"({"at": 1.0, "cut": "Side"}, {"at": 2.3, "cut": "Runtime_new_1"})";
    const Ran taken = Play({"12", "--json", "--trace", "--max-seconds", "6", "--script",
                            dir.Write("taken.json", R"({"actions": [)" + cuts + R"(, {"at": 5.0, "undo": true}]})")});
    const Ran refused = Play({"12", "--json", "--trace", "--max-seconds", "6", "--script",
                              dir.Write("refused.json", R"({"actions": [)" + cuts + R"(, {"at": 2.5, "undo": true}]})")});
    ASSERT_EQ(taken.status, 0) << taken.err;
    ASSERT_EQ(refused.status, 0) << refused.err;
    const json t = json::parse(taken.out), r = json::parse(refused.out);
    // Two cuts less the one taken back leave 1 move used, while the refused undo leaves both. A
    // refusal is a normal outcome, so that run also exits with 0.
    EXPECT_EQ(t["movesUsed"], 1);
    EXPECT_EQ(r["movesUsed"], 2);
    EXPECT_DOUBLE_EQ(t["seconds"].get<double>(), 6.0) << "the player's time, replays left out";
    ASSERT_EQ(TraceOf(t, "undo").size(), 1u);
    EXPECT_EQ(TraceOf(t, "undo")[0]["left"], 2);
    EXPECT_EQ(TraceOf(t, "cut").size(), 2u) << "the replay's cut is not traced again";
    ASSERT_EQ(TraceOf(r, "undoRefused").size(), 1u);
    EXPECT_EQ(TraceOf(r, "undoRefused")[0]["why"], "busy");
    const auto events = Events(t);
    EXPECT_NE(std::find(events.begin(), events.end(), "Design Booster:Undo:Level_013"), events.end());
    EXPECT_EQ(std::count(events.begin(), events.end(), "LevelStarted Level_013"), 1) << "the rebuild is no new start";
}

TEST(DanglePlay, ABrokenLevelFileOrIndexIsBadInput) {
    TempDir dir("broken");
    std::filesystem::copy(CONTENT, dir.path / "content", std::filesystem::copy_options::recursive);
    const std::string root = (dir.path / "content").string();
    // The tests below damage one file after another in the same copy, and nothing is restored in
    // between, so their order matters.
    dir.Write("content/levels/broken.json", R"({"name": "Broken", "components": [{"type": "LevelVeiw"}]})");
    const Ran level = Play({"levels/broken.json", "--content", root});
    EXPECT_EQ(level.status, 2);
    EXPECT_EQ(level.err, "dangle-play: levels/broken.json: /components/0/type: unknown component type \"LevelVeiw\"\n");
    dir.Write("content/levels/index.json", R"({"levels": "all of them"})");
    const Ran index = Play({"0", "--content", root});
    EXPECT_EQ(index.status, 2);
    EXPECT_EQ(index.err, "dangle-play: levels/index.json: /levels: expected a list of level files\n");
    // A settings.json the reader refuses is named itself, not the template whose layer it left undefined.
    dir.Write("content/settings.json", R"({"stars": {"threeStarsExtraCuts": 1e999}})");
    const Ran settings = Play({"levels/001_first_cut.json", "--content", root});
    EXPECT_EQ(settings.status, 2);
    EXPECT_EQ(settings.err, "dangle-play: settings.json: /: invalid JSON: number overflow parsing '1e999'\n");
    // This one is valid JSON of the wrong shape, so it passes the parser and is refused by the
    // check for an object.
    dir.Write("content/settings.json", "[1, 2]");
    EXPECT_EQ(Play({"levels/001_first_cut.json", "--content", root}).err, "dangle-play: settings.json: /: expected an object\n");
}

TEST(DanglePlay, ASwipeInScreenOrWorldSpaceCutsWhatItCrosses) {
    TempDir dir("swipe");
    // Rope 1 of the tutorial hangs at x = 0 from y = 8 to 4; a world swipe across y = 6 cuts it.
    const std::string world =
        dir.Write("world.json", R"({"actions": [{"at": 1, "swipe": {"from": [-1, 6], "to": [1, 6], "seconds": 0.2}}]})");
    // The swipe runs from x = -1 to 1 at y = 6 and so crosses the rope halfway down. Three seconds
    // leave it time to finish, and the outcome of the level plays no part.
    const Ran w = Play({"0", "--script", world, "--json", "--trace", "--max-seconds", "3"});
    ASSERT_EQ(w.status, 0) << w.err;
    // Asserted before the first entry is read, and it also shows that the swipe cut one rope and
    // touched no neighbour.
    ASSERT_EQ(TraceOf(w.Json(), "cut").size(), 1u);
    EXPECT_EQ(TraceOf(w.Json(), "cut")[0]["rope"], "Rope 1");
    // In pixels, the same place of a 540 x 960 screen is about (270, 280).
    const std::string screen = dir.Write(
        "screen.json", R"({"actions": [{"at": 1, "swipe": {"from": [230, 280], "to": [310, 280], "space": "screen"}}]})");
    // The pixel swipe reaches 40 to either side of x = 270, the middle of the 540 wide screen. It
    // has to find the same rope as the world swipe, which ties the two coordinate spaces together.
    const Ran s = Play({"0", "--script", screen, "--json", "--trace", "--max-seconds", "3"});
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(TraceOf(s.Json(), "cut").size(), 1u);
    EXPECT_EQ(TraceOf(s.Json(), "cut")[0]["rope"], "Rope 1");
}

}  // namespace
}  // namespace dangle::e2e
