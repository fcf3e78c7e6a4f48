// The session every program sets up: the content's physics settings handed to the scene's world
// (never left in the process-wide defaults), settings problems named by file and pointer, ropes
// looked up by name, and the log streamed to a sink for the sink's scope.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <unistd.h>

#include "engine/physics2d/physics2d_world.h"
#include "engine/scene/layers.h"
#include "engine/services/log.h"
#include "game/level/level_manager.h"
#include "game/level/level_view.h"
#include "game/rope/rope.h"
#include "game/session/game_content.h"
#include "game/session/game_session.h"
#include "game/session/log_sinks.h"
#include "game/session/play_runner.h"
#include "game/merge/character_view_for_blocks.h"
#include "game/session/script_player.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

namespace fs = std::filesystem;

// A copy of the game's content whose settings.json can be broken.
struct ContentCopy {
    fs::path root;
    ContentCopy() {
        root = dangle::testing::MakeTempDir("dangle_session_test_");
        fs::copy(DANGLE_CONTENT_DIR, root, fs::copy_options::recursive);
    }
    ~ContentCopy() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void SetPhysics(const std::string& section) {
        std::ifstream in(root / "settings.json");
        nlohmann::json s = nlohmann::json::parse(in);
        s["physics2d"] = nlohmann::json::parse(section);
        std::ofstream(root / "settings.json") << s.dump(2);
    }
};

struct TempData {
    fs::path dir;
    TempData() {
        dir = dangle::testing::MakeTempDir("dangle_session_data_");
    }
    ~TempData() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

std::unique_ptr<GameSession> Session(GameContent& content, const TempData& data, std::string& problem, int level = 0) {
    GameSession::Options o;
    std::string indexProblem;
    o.levels = content.Index(indexProblem)->levels;
    o.startIndex = level;
    o.dataDir = data.dir;
    return GameSession::Create(content, o, problem);
}

TEST(GameContent, TheGamesSettingsReadWithoutProblems) {
    GameContent content(DANGLE_CONTENT_DIR);
    content.ApplyLayers();
    Physics2DSettings s;
    std::string problem;
    ASSERT_TRUE(content.ReadPhysics(s, problem)) << problem;
    EXPECT_EQ(s.velocityIterations, 16);
    EXPECT_EQ(s.positionIterations, 6);
    const int rope = Layers::NameToLayer("Rope");
    ASSERT_GE(rope, 0);
    EXPECT_FALSE(s.Collides(rope, 0)) << "ropes collide with nothing";
    EXPECT_TRUE(s.Collides(0, 0));
}

TEST(GameSession, HandsTheContentsPhysicsToItsWorldAndLeavesTheDefaultsAlone) {
    Log::SetConsoleEnabled(false);
    Physics2DSettings::Global() = Physics2DSettings{};
    GameContent content(DANGLE_CONTENT_DIR);
    TempData data;
    std::string problem;
    auto session = Session(content, data, problem);
    ASSERT_TRUE(session) << problem;
    const Physics2DSettings& world = session->GetScene().System<Physics2DWorld>().Settings();
    EXPECT_EQ(world.velocityIterations, 16);
    EXPECT_EQ(world.positionIterations, 6);
    EXPECT_FALSE(world.Collides(Layers::NameToLayer("Rope"), 0));
    EXPECT_EQ(Physics2DSettings::Global().velocityIterations, Physics2DSettings{}.velocityIterations);
    EXPECT_TRUE(Physics2DSettings::Global().Collides(Layers::NameToLayer("Rope"), 0));
}

struct BrokenPhysics {
    const char* name;
    const char* section;
    const char* problem;
};

class GameSessionBrokenPhysics : public ::testing::TestWithParam<BrokenPhysics> {};

TEST_P(GameSessionBrokenPhysics, IsNamedAndNothingIsStored) {
    Log::SetConsoleEnabled(false);
    ContentCopy copy;
    copy.SetPhysics(GetParam().section);
    GameContent content(copy.root);
    TempData data;
    std::string problem;
    EXPECT_EQ(Session(content, data, problem), nullptr);
    EXPECT_EQ(problem, GetParam().problem);
    EXPECT_FALSE(fs::exists(data.dir / GameSession::STORE_FILE));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GameSessionBrokenPhysics,
    ::testing::Values(
        BrokenPhysics{"UnknownKey", R"({"gravty": [0, -9.81]})", "settings.json: /physics2d/gravty: unknown key"},
        BrokenPhysics{"Iterations", R"({"velocityIterations": 0})",
                      "settings.json: /physics2d/velocityIterations: must be between 1 and 100"},
        BrokenPhysics{"UnknownLayer", R"({"ignoreCollisions": [["Rope", "Ropes"]]})",
                      "settings.json: /physics2d/ignoreCollisions/0/1: unknown layer \"Ropes\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Levels on demand: only the level to start with is read before the scene is built (a broken one
// stops the session as it does with every level read first); any other is read when the manager
// first shows it, its plan with it, and a broken one is then said on the error log and shows nothing.
TEST(GameSession, LevelsOnDemandAreReadWhenFirstShown) {
    Log::SetConsoleEnabled(false);
    ContentCopy copy;
    std::ofstream(copy.root / "levels/broken.json") << R"({"name": "Broken", "components": [{"type": "LevelVeiw"}]})";
    const std::vector<std::string> levels = {"levels/001_first_cut.json", "levels/broken.json", "levels/003_double_tied.json"};
    const std::string brokenProblem = "levels/broken.json: /components/0/type: unknown component type \"LevelVeiw\"";
    struct Case {
        bool onDemand;
        int start;
        bool made;
    };
    for (const Case c : {Case{false, 0, false}, Case{true, 1, false}, Case{true, 0, true}}) {
        SCOPED_TRACE(std::string(c.onDemand ? "on demand" : "every level first") + ", start " + std::to_string(c.start));
        GameContent content(copy.root);
        TempData data;
        GameSession::Options o;
        o.levels = levels;
        o.startIndex = c.start;
        o.dataDir = data.dir;
        o.levelsOnDemand = c.onDemand;
        std::string problem;
        auto session = GameSession::Create(content, o, problem);
        ASSERT_EQ(session != nullptr, c.made) << problem;
        if (!c.made) {
            EXPECT_EQ(problem, brokenProblem);
            continue;
        }
        LevelManager* manager = session->Manager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(session->Level(), nullptr);
        EXPECT_EQ(manager->levelFiles[0], levels[0]);
        EXPECT_FALSE(manager->levelViews[2]) << "not read before it is shown";
        EXPECT_EQ(manager->planCuts[2], 0);
        LogCapture log;
        manager->GoToNextLevel();
        EXPECT_EQ(session->Level(), nullptr);
        EXPECT_EQ(log.Count("LevelManager: " + brokenProblem), 1);
        manager->GoToNextLevel();
        ASSERT_NE(session->Level(), nullptr);
        EXPECT_TRUE(manager->levelViews[2]);
        std::ifstream solution(copy.root / "levels/solutions/003_double_tied.json");
        EXPECT_EQ(manager->planCuts[2], static_cast<int>(nlohmann::json::parse(solution)["actions"].size()));
        EXPECT_EQ(session->Level()->Object().Name(), manager->levelViews[2].Get()->Object().Name());
    }
}

// The window game's levels: every one is checked before the scene is built (a broken one stops the
// session as when they are all kept), but only the level to start with is loaded for play, any
// other when the manager first shows it; their plans are all read first, as when they are kept.
TEST(GameSession, CheckedLevelsAreLoadedForPlayWhenFirstShown) {
    Log::SetConsoleEnabled(false);
    ContentCopy copy;
    std::ofstream(copy.root / "levels/broken.json") << R"({"name": "Broken", "components": [{"type": "LevelVeiw"}]})";
    const std::vector<std::string> good = {"levels/001_first_cut.json", "levels/002_two_colours.json", "levels/003_double_tied.json"};
    std::ifstream solution(copy.root / "levels/solutions/003_double_tied.json");
    const int planCuts = static_cast<int>(nlohmann::json::parse(solution)["actions"].size());
    struct Case {
        bool keep;
        std::vector<std::string> levels;
        const char* refused;  // the problem, or nullptr when the session is made
    };
    const Case cases[] = {
        {false, {good[0], "levels/broken.json", good[2]},
         "levels/broken.json: /components/0/type: unknown component type \"LevelVeiw\""},
        {false, {good[0], good[1], "levels/missing.json"}, nullptr},
        {true, good, nullptr},
        {false, good, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keep ? "kept" : "checked") + ": " + c.levels[1] + ", " + c.levels[2]);
        GameContent content(copy.root);
        TempData data;
        GameSession::Options o;
        o.levels = c.levels;
        o.startIndex = 0;
        o.dataDir = data.dir;
        o.keepCheckedLevels = c.keep;
        std::string problem;
        auto session = GameSession::Create(content, o, problem);
        const bool missing = c.levels[2] == "levels/missing.json";
        if (c.refused || missing) {
            EXPECT_EQ(session, nullptr);
            if (c.refused) EXPECT_EQ(problem, c.refused);
            else EXPECT_NE(problem.find("levels/missing.json"), std::string::npos) << problem;
            continue;
        }
        ASSERT_NE(session, nullptr) << problem;
        LevelManager* manager = session->Manager();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(session->Level(), nullptr);
        EXPECT_TRUE(manager->levelViews[0]);
        EXPECT_EQ(static_cast<bool>(manager->levelViews[1]), c.keep) << "loaded for play before it is shown";
        EXPECT_EQ(static_cast<bool>(manager->levelViews[2]), c.keep);
        EXPECT_EQ(manager->planCuts[2], planCuts) << "the plans are read with the levels";
        manager->GoToNextLevel();
        ASSERT_NE(session->Level(), nullptr);
        ASSERT_TRUE(manager->levelViews[1]);
        EXPECT_EQ(session->Level()->Object().Name(), manager->levelViews[1].Get()->Object().Name());
        EXPECT_EQ(session->Level()->Object().Children().size(), manager->levelViews[1].Get()->Object().Children().size());
        EXPECT_EQ(static_cast<bool>(manager->levelViews[2]), c.keep) << "the next level is not loaded with the one shown";
        EXPECT_EQ(manager->planCuts[2], planCuts);
    }
}

// A character revealed in the row is traced once, also one that entered the level after the run
// last looked at the level's characters.
TEST(PlayRun, TracesACharacterRevealedInTheRowOnce) {
    Log::SetConsoleEnabled(false);
    PlayOptions o;
    o.level = "6";
    o.trace = true;
    o.maxSeconds = 2.0;
    std::string problem;
    auto run = PlayRun::Start(o, problem);
    ASSERT_TRUE(run) << problem;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(run->Advance());
    LevelView* level = run->Session().Level();
    ASSERT_NE(level, nullptr);
    SceneObject* entered = run->Session().GetScene().CreateObject("Entered", &level->Object());
    entered->Add<CharacterViewForBlocks>()->isBlackRevialed = true;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(run->Advance());
    const PlayOutcome out = run->Finish();
    int reveals = 0;
    for (const auto& e : out.json["trace"])
        if (e["event"] == "reveal" && e["object"] == "Entered" && e["where"] == "slot") ++reveals;
    EXPECT_EQ(reveals, 1);
}

// `dir` as the temporary folder (TMPDIR) and the working folder for the life of the object, both
// as they were afterwards.
class WorkingInside {
public:
    explicit WorkingInside(const fs::path& dir) : cwd_(fs::current_path()) {
        if (const char* old = std::getenv("TMPDIR")) tmp_ = old;
        ::setenv("TMPDIR", dir.c_str(), 1);
        fs::current_path(dir);
    }
    ~WorkingInside() {
        fs::current_path(cwd_);
        if (tmp_) ::setenv("TMPDIR", tmp_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }

private:
    fs::path cwd_;
    std::optional<std::string> tmp_;
};

// A run given no data directory keeps nothing: no file or folder is made, not even a temporary
// one (nor one in the working folder), yet its store and analytics work as in any run and no store problem is said. Given a
// directory, the store and the analytics file are written there, with the same values.
TEST(PlayRun, ARunGivenNoDataDirectoryKeepsNothing) {
    Log::SetConsoleEnabled(false);
    TempData tmp;
    PlayOptions o;
    o.level = "0";
    o.maxSeconds = 1.0;
    std::string problem;
    nlohmann::ordered_json kept;
    {
        const WorkingInside inside(tmp.dir);
        auto run = PlayRun::Start(o, problem);
        ASSERT_TRUE(run) << problem;
        while (run->Advance()) {
        }
        EXPECT_TRUE(fs::is_empty(tmp.dir));
        EXPECT_FALSE(run->Session().Store().AllEntries().empty());
        const PlayOutcome out = run->Finish();
        EXPECT_EQ(out.json["storeInMemory"], false);
        EXPECT_TRUE(out.warnings.empty());
        EXPECT_FALSE(out.json["analytics"].empty());
        kept = out.json;
    }
    TempData data;
    o.dataDir = data.dir.string();
    const auto written = RunPlay(o, problem);
    ASSERT_TRUE(written) << problem;
    EXPECT_TRUE(fs::is_regular_file(data.dir / GameSession::STORE_FILE));
    EXPECT_GT(fs::file_size(data.dir / GameSession::ANALYTICS_FILE), 0u);
    EXPECT_EQ(written->json["storeInMemory"], false);
    EXPECT_EQ(written->json["store"], kept["store"]);
    EXPECT_EQ(written->json["analytics"], kept["analytics"]);
}

// Ropes by name: a path from the level object, or the first active rope of that name.
TEST(FindScriptRope, ByPathOrByFirstActiveName) {
    Log::SetConsoleEnabled(false);
    GameContent content(DANGLE_CONTENT_DIR);
    TempData data;
    std::string problem;
    auto session = Session(content, data, problem);
    ASSERT_TRUE(session) << problem;
    session->Driver().Step(1);
    LevelView* level = session->Level();
    ASSERT_NE(level, nullptr);
    std::vector<Rope*> ropes;
    for (Rope* r : level->Object().FindAllInTree<Rope>(true))
        if (r->Object().Active()) ropes.push_back(r);
    ASSERT_GE(ropes.size(), 2u);
    Rope* first = ropes[0];
    const std::string name = first->Object().Name();
    EXPECT_EQ(FindScriptRope(*level, name), first);
    EXPECT_EQ(FindScriptRope(*level, "no such rope"), nullptr);
    // The path of names from the level object.
    std::string path = name;
    for (const SceneObject* p = first->Object().Parent(); p && p != &level->Object(); p = p->Parent()) path = p->Name() + "/" + path;
    if (path.find('/') != std::string::npos) {
        EXPECT_EQ(FindScriptRope(*level, path), first);
    }
    // An inactive rope is passed over for the next one of that name.
    ropes[1]->Object().SetName(name);
    first->Object().SetActive(false);
    EXPECT_EQ(FindScriptRope(*level, name), ropes[1]);
}

TEST(LogSinks, AScopedSinkHearsTheLogOnlyInItsScope) {
    std::ostringstream out;
    StreamLogSink sink(out);
    {
        ScopedLogSink on(&sink);
        Log::Info("heard");
    }
    Log::Info("not heard");
    {
        ScopedLogSink off(&sink, false);
        Log::Info("not heard either");
    }
    EXPECT_NE(out.str().find("heard"), std::string::npos);
    EXPECT_EQ(out.str().find("not heard"), std::string::npos);
}

}  // namespace
}  // namespace dangle
