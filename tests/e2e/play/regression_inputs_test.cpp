// The reproducers of faults found by fuzzing (fuzz/regressions, also run by scripts/fuzz under the
// sanitizers): each is a level file that once ended the program. dangle-check names the problem and
// dangle-play refuses the level with one line and exit 2, both without a crash.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/play/run_program.h"

namespace dangle::e2e {
namespace {

struct Reproducer {
    const char* file;     // in fuzz/regressions
    std::string problem;  // the line after "levels/fuzz.json: "
};

class RegressionInput : public ::testing::TestWithParam<Reproducer> {};

TEST_P(RegressionInput, IsNamedByTheCheckerAndRefusedByThePlayer) {
    const Reproducer& r = GetParam();
    TempDir dir("regression");
    const std::filesystem::path root = dir.path / "content";
    std::filesystem::copy(CONTENT, root, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(std::filesystem::path(DANGLE_SOURCE_DIR) / "fuzz/regressions" / r.file,
                               root / "levels/fuzz.json");
    const std::string line = "levels/fuzz.json: " + r.problem;

    const Ran check = Check({"levels/fuzz.json", "--content", root.string()});
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_NE(check.out.find(line + "\n"), std::string::npos) << check.out;

    const Ran play = Play({"levels/fuzz.json", "--content", root.string()});
    EXPECT_EQ(play.status, 2) << play.err;
    EXPECT_EQ(play.err, "dangle-play: " + line + "\n");
    EXPECT_EQ(play.out, "");
}

// A level without merge slots loads (the checker names it); played, its landings are not placed
// and the run goes on to its end instead of stopping at the first landing.
TEST(RegressionInputPlayed, ALevelWithoutSlotsIsNamedByTheCheckerAndPlaysToItsEnd) {
    TempDir dir("regression");
    const std::filesystem::path root = dir.path / "content";
    std::filesystem::copy(CONTENT, root, std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(std::filesystem::path(DANGLE_SOURCE_DIR) / "fuzz/regressions/level_without_slots.json",
                               root / "levels/fuzz.json");
    const Ran check = Check({"levels/fuzz.json", "--content", root.string()});
    EXPECT_EQ(check.status, 1) << check.err;
    EXPECT_EQ(check.out, "levels/fuzz.json: Level 001: fewer than two merge slots\n");

    const Ran play = Play({"levels/fuzz.json", "--content", root.string(), "--script", Solution("001_first_cut.json"),
                           "--max-seconds", "8", "--json"});
    ASSERT_EQ(play.status, 0) << play.err;
    EXPECT_EQ(play.err, "");
    EXPECT_EQ(play.Json()["result"], "undecided");
    EXPECT_EQ(play.Json()["movesUsed"], 3);
}

INSTANTIATE_TEST_SUITE_P(
    Fuzz, RegressionInput,
    ::testing::Values(
        Reproducer{"number_beyond_double.json", "/: invalid JSON: number overflow parsing '1e999'"},
        Reproducer{"asset_field_beyond_double.json", "/: invalid JSON: number overflow parsing '2e+308'"},
        Reproducer{"int_from_huge_float.json",
                   "/components/0/totalMoves: must be an integer between -2147483648 and 2147483647, got 3000000000.0"},
        Reproducer{"int_from_huge_negative_float.json",
                   "/components/0/totalMoves: must be an integer between -2147483648 and 2147483647, got -1e+308"},
        Reproducer{"anchor_beyond_float.json", "/children/4/position/0: must be a number between -1000 and 1000, got 1e+308"},
        Reproducer{"character_far_away.json",
                   "/children/7/position/0: must be a number between -1000 and 1000, got -5000000.0"},
        Reproducer{"chain_end_at_2_pow_53.json",
                   "/children/6/position/1: must be a number between -1000 and 1000, got 9.007199254740992e+15"}),
    [](const auto& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        std::string out;
        bool up = true;
        for (char c : name) {
            if (c == '_') up = true;
            else out += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            if (c != '_') up = false;
        }
        return out;
    });

}  // namespace
}  // namespace dangle::e2e
