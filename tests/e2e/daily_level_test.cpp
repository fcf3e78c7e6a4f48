// The daily level: made from the date by the level generator into the data directory, proven:
// its solution wins it through dangle-play; the same date gives the same level (read back, not made
// again), another date another level; a malformed date is refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "apps/dangle/daily_level.h"
#include "apps/dangle/game_app.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DailyLevelTest : public ::testing::Test {
protected:
    const dangle::testing::TempDir tmp{"dangle-daily-"};
    const fs::path dir = tmp.Path();
};

TEST_F(DailyLevelTest, TheDatesLevelIsMadeProvenAndKept) {
    std::string problem;
    const auto d = DailyLevels::Prepare(dir, DANGLE_CONTENT_DIR, "2026-12-24", problem);
    ASSERT_TRUE(d) << problem;
    EXPECT_EQ(d->number, 20261224);
    EXPECT_EQ(d->file, "levels/daily_2026-12-24.json");
    EXPECT_GT(d->planCuts, 0);
    const fs::path level = d->contentRoot / d->file;
    const fs::path solution = d->contentRoot / "levels/solutions/daily_2026-12-24.json";
    ASSERT_TRUE(fs::exists(level));
    ASSERT_TRUE(fs::exists(solution));

    // Proven: its solution wins it, headless, through the real input path.
    const fs::path out = dir / "play.json";
    const std::string cmd = std::string("'") + DANGLE_PLAY_BIN + "' --content '" + d->contentRoot.string() + "' '" + d->file +
                            "' --script '" + solution.string() + "' --json --data-dir '" + (dir / "play").string() + "' > '" +
                            out.string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Read(out);
    const nlohmann::json result = nlohmann::json::parse(Read(out));
    EXPECT_EQ(result["result"], "won");
    EXPECT_EQ(result["movesUsed"], d->planCuts);

    // The same date: read back as it was.
    const std::string made = Read(level);
    const auto again = DailyLevels::Prepare(dir, DANGLE_CONTENT_DIR, "2026-12-24", problem);
    ASSERT_TRUE(again) << problem;
    EXPECT_EQ(Read(d->contentRoot / again->file), made);
    EXPECT_EQ(again->planCuts, d->planCuts);

    // Another day: another level, and the old day's files are gone.
    const auto next = DailyLevels::Prepare(dir, DANGLE_CONTENT_DIR, "2026-12-26", problem);
    ASSERT_TRUE(next) << problem;
    EXPECT_NE(Read(next->contentRoot / next->file), made);
    EXPECT_FALSE(fs::exists(level));
}

// The game's child (`dangle --make-daily DATE --data-dir DIR --content ROOT`) makes the level
// with the content it is given, as the game that started it plays with it.
TEST_F(DailyLevelTest, TheChildMakesTheLevelWithTheContentItIsGiven) {
    const fs::path content = dir / "content";
    fs::copy(DANGLE_CONTENT_DIR, content, fs::copy_options::recursive);
    nlohmann::json settings = nlohmann::json::parse(Read(content / "settings.json"));
    settings["render"]["msaa"] = 2;  // a content of its own, told by its settings
    std::ofstream(content / "settings.json") << settings.dump(2);
    const std::string mine = Read(content / "settings.json");
    ASSERT_NE(mine, Read(fs::path(DANGLE_CONTENT_DIR) / "settings.json"));

    const std::string data = (dir / "data").string(), root = content.string();
    const char* argv[] = {"dangle", "--make-daily", "2026-12-26", "--data-dir", data.c_str(), "--content", root.c_str()};
    std::ostringstream out, err;
    ASSERT_EQ(GameMain(7, argv, out, err), 0) << err.str();
    EXPECT_EQ(Read(dir / "data" / DailyLevels::FOLDER / "content" / "settings.json"), mine);
}

TEST(DailyLevelDates, OnlyRealDatesAreTaken) {
    EXPECT_EQ(DailyLevels::DateNumber("2026-12-24"), 20261224);
    EXPECT_EQ(DailyLevels::DateNumber("2027-01-01"), 20270101);
    for (const char* bad : {"2026-13-01", "2026-12-32", "2026-00-10", "26-12-24", "2026/12/24", "2026-12-2x", "", "../../etc"})
        EXPECT_FALSE(DailyLevels::DateNumber(bad)) << bad;
    EXPECT_TRUE(DailyLevels::DateNumber(DailyLevels::Today())) << DailyLevels::Today();
    std::string problem;
    EXPECT_FALSE(DailyLevels::Prepare(fs::temp_directory_path(), DANGLE_CONTENT_DIR, "../x", problem));
    EXPECT_NE(problem.find("not a date"), std::string::npos) << problem;
}

}  // namespace
}  // namespace dangle
