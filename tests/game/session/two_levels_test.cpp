// Two levels side by side in one process: two game sessions, each in its own scene with its own
// store, analytics and random generator (seeded as alone), play two shipped levels with their
// solutions, stepped in turn frame by frame. Each must end exactly as it ends when played alone:
// the same result, moves, store, analytics, trace (every cut, catch, placement with its row,
// reveal, merge and ending, with its time) and the same merge row at the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/scene/scene_services.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "game/level/level_index.h"
#include "game/level/level_view.h"
#include "game/merge/character_color_type.h"
#include "game/merge/character_view_for_blocks.h"
#include "game/session/game_content.h"
#include "game/session/game_session.h"
#include "game/session/play_runner.h"

namespace dangle {
namespace {

namespace fs = std::filesystem;

struct Side {
    std::string file;  // a level of levels/index.json
    uint64_t seed;
};

struct Case {
    const char* name;
    Side first;
    Side second;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// What a run ends with: its outcome as dangle-play --json --trace prints it, the merge row, and
// where its random generator stands (every draw of the run made from its own).
struct Ending {
    nlohmann::ordered_json outcome;
    nlohmann::ordered_json row = nlohmann::ordered_json::array();
    uint32_t nextRandom = 0;
};

PlayOptions OptionsFor(const Side& side) {
    std::string problem;
    GameContent content(DANGLE_CONTENT_DIR);
    const LevelIndex* index = content.Index(problem);
    EXPECT_NE(index, nullptr) << problem;
    PlayOptions o;
    if (index)
        for (size_t i = 0; i < index->levels.size(); ++i)
            if (index->levels[i] == side.file) o.level = std::to_string(i);
    EXPECT_FALSE(o.level.empty()) << side.file << " is not in the index";
    o.script = (fs::path(DANGLE_CONTENT_DIR) / "levels/solutions" / fs::path(side.file).filename()).string();
    o.seed = side.seed;
    o.trace = true;
    return o;
}

nlohmann::ordered_json Row(GameSession& session) {
    nlohmann::ordered_json row = nlohmann::ordered_json::array();
    LevelView* level = session.Level();
    if (!level || !level->gameLogic) return row;
    for (const auto& h : level->gameLogic->charactersOnBlock) {
        const CharacterViewForBlocks* c = h.Get();
        row.push_back(c ? nlohmann::ordered_json(ColorName(c->characterColorType)) : nlohmann::ordered_json(nullptr));
    }
    return row;
}

std::unique_ptr<PlayRun> StartRun(const Side& side) {
    std::string problem;
    std::unique_ptr<PlayRun> run = PlayRun::Start(OptionsFor(side), problem);
    EXPECT_NE(run, nullptr) << side.file << ": " << problem;
    return run;
}

Ending EndOf(PlayRun& run) {
    Ending e;
    e.row = Row(run.Session());
    e.nextRandom = ServiceIn<Random>(&run.Session().GetScene()).NextUInt32();
    e.outcome = run.Finish().json;
    return e;
}

Ending Alone(const Side& side) {
    std::unique_ptr<PlayRun> run = StartRun(side);
    if (!run) return {};
    while (run->Advance()) {
    }
    return EndOf(*run);
}

class TwoLevels : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

TEST_P(TwoLevels, EachPlaysToItsEndAsItDoesAlone) {
    const Case& c = GetParam();
    const Ending firstAlone = Alone(c.first);
    const Ending secondAlone = Alone(c.second);
    // The solutions win: a run that went wrong in both ways alike would prove nothing.
    ASSERT_EQ(firstAlone.outcome.value("result", ""), "won") << c.first.file;
    ASSERT_EQ(secondAlone.outcome.value("result", ""), "won") << c.second.file;

    // Both sessions exist before either plays its first scripted frame; the second is the one
    // made last in the process.
    std::unique_ptr<PlayRun> first = StartRun(c.first);
    std::unique_ptr<PlayRun> second = StartRun(c.second);
    ASSERT_TRUE(first && second);
    bool firstGoes = true, secondGoes = true;
    int frames = 0;
    while (firstGoes || secondGoes) {
        if (firstGoes) firstGoes = first->Advance();
        if (secondGoes) secondGoes = second->Advance();
        ASSERT_LT(++frames, 60 * 3600) << "the runs never end";
    }
    const Ending firstBeside = EndOf(*first);
    const Ending secondBeside = EndOf(*second);

    EXPECT_EQ(firstBeside.outcome.dump(1), firstAlone.outcome.dump(1)) << c.first.file << " beside " << c.second.file;
    EXPECT_EQ(secondBeside.outcome.dump(1), secondAlone.outcome.dump(1)) << c.second.file << " beside " << c.first.file;
    EXPECT_EQ(firstBeside.row, firstAlone.row);
    EXPECT_EQ(secondBeside.row, secondAlone.row);
    EXPECT_EQ(firstBeside.nextRandom, firstAlone.nextRandom) << c.first.file;
    EXPECT_EQ(secondBeside.nextRandom, secondAlone.nextRandom) << c.second.file;
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, TwoLevels,
    ::testing::Values(
        // Pipes, hidden characters and chains beside the tutorial (which switches input off and on).
        Case{"EverythingBesideTheTutorial", {"levels/013_everything.json", 0}, {"levels/001_first_cut.json", 0}},
        Case{"TutorialBesideEverything", {"levels/001_first_cut.json", 7}, {"levels/013_everything.json", 7}},
        // A pipe beside a hidden character, with different seeds.
        Case{"PipeBesideHidden", {"levels/008_pipe.json", 0}, {"levels/007_hidden.json", 7}},
        // A character that waits at a random point (its own generator's) beside a tied pipe.
        Case{"WaitingBesideTiedPipe", {"levels/004_hanging_together.json", 0}, {"levels/009_pipe_tied.json", 7}},
        // The same level twice: the same names in both scenes.
        Case{"SameLevelTwice", {"levels/012_two_pipes.json", 7}, {"levels/012_two_pipes.json", 0}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dangle
