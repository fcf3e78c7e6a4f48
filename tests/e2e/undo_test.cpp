// The undo booster in a headless game session: an undo brings the level back exactly as a play that
// never made the undone cut has it, and it is refused while a character falls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/session/play_runner.h"
#include "game/session/game_session.h"
#include "game/session/play_script.h"
#include "engine/input/pointer_input.h"
#include "engine/physics2d/body2d.h"
#include "engine/services/log.h"
#include "game/level/level_index.h"
#include "game/level/level_input_switch.h"
#include "game/level/play_record.h"
#include "game/level/runtime_rope_character_generator.h"
#include "game/merge/character_color_view.h"
#include "game/merge/character_view_for_blocks.h"
#include "game/rope/rope.h"
#include "engine/render/trail_renderer.h"
#include "game/ui/level_fade.h"
#include "game/ui/touch_control.h"
#include "game/ui/ui_manager.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

namespace fs = std::filesystem;

// One game session on one level of the index, driven between frames as dangle-play drives it.
class Play {
public:
    explicit Play(int levelIndex, const std::string& tag)
        : dir_(dangle::testing::MakeTempDir("dangle-undo-" + tag + "-")) {
        Log::SetConsoleEnabled(false);
        std::string problem;
        const LevelIndex* index = content_.Index(problem);
        EXPECT_TRUE(index) << problem;
        GameSession::Options o;
        o.dataDir = dir_;
        o.levels = index->levels;
        o.startIndex = levelIndex;
        session_ = GameSession::Create(content_, o, problem);
        EXPECT_TRUE(session_) << problem;
        session_->Driver().Step(1);  // the level's first frame
    }
    ~Play() {
        session_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    GameSession& Session() { return *session_; }
    LevelView& Level() { return *session_->Level(); }
    UndoBooster& Undo() { return session_->Undo(); }
    double Time() const { return session_->GetScene().Clock().time - session_->Undo().ReplayedSeconds(); }
    size_t Frames() const { return session_->GetScene().System<PlayRecorder>().Record().frames.size(); }

    // A finger across the middle of the named rope, starting now.
    void Cut(const std::string& rope) {
        Rope* r = FindScriptRope(Level(), rope);
        ASSERT_TRUE(r) << rope;
        glm::vec3 lower, upper;
        ASSERT_TRUE(r->MiddleSegmentPoints(lower, upper)) << rope;
        const Camera& camera = *session_->MainCamera();
        const glm::vec2 m(camera.WorldToScreenPoint((lower + upper) * 0.5f));
        const glm::vec2 along = glm::vec2(camera.WorldToScreenPoint(upper)) - glm::vec2(camera.WorldToScreenPoint(lower));
        const glm::vec2 across = glm::normalize(glm::vec2(-along.y, along.x));
        PlayAction a;
        PlanSwipe(a, m - across * PlayAction::CUT_HALF_LENGTH, m + across * PlayAction::CUT_HALF_LENGTH,
                  session_->GetScene().Clock().time, session_->Driver().FrameTime(),
                  session_->GetScene().System<PointerInput>().Scripted(), lastUp_);
    }
    // Steps until `seconds` of play have passed since the level's first frame.
    void Until(double seconds) {
        while (Time() + 1e-9 < seconds) session_->Driver().Step(1);
    }
    void StepFrames(size_t n) {
        for (size_t i = 0; i < n; ++i) session_->Driver().Step(1);
    }

    // Everything a player could tell apart, and every body's pose to the last bit: the row, the
    // ropes left, the moves, the pipes, and where each character and segment is.
    std::string State() {
        std::ostringstream s;
        LevelView& level = Level();
        s << "moves " << level.remainingMoves << "/" << level.totalMoves << " characters " << level.RemainingCharacters()
          << "\nrow:";
        if (const GameLogic* logic = level.GetGameLogic())
            for (const auto& h : logic->charactersOnBlock)
                if (const CharacterViewForBlocks* c = h.Get())
                    s << " " << ColorName(c->characterColorType) << (c->isBlack ? "(hidden)" : "");
        s << "\nropes:";
        for (Rope* r : level.Object().FindAllInTree<Rope>(false)) s << " " << r->Object().Name();
        s << "\npipes:";
        for (RuntimeRopeCharacterGenerator* p : level.Object().FindAllInTree<RuntimeRopeCharacterGenerator>(false))
            s << " " << p->Object().Name() << " next " << p->counter << " of " << p->datas.size();
        s << "\nbodies:";
        s.precision(9);
        for (Body2D* b : level.Object().FindAllInTree<Body2D>(false)) {
            const glm::vec3 p = b->Object().GetTransform().Position();
            s << "\n  " << b->Object().Name() << " " << p.x << " " << p.y;
        }
        for (CharacterViewForBlocks* c : level.Object().FindAllInTree<CharacterViewForBlocks>(false)) {
            const glm::vec3 p = c->Object().GetTransform().Position();
            s << "\n  in the row " << c->Object().Name() << " " << p.x << " " << p.y;
        }
        // What the game draws next from the generator (a copy: the play's own stays untouched).
        Random next = Service<Random>::Get();
        s << "\nrandom: " << next.NextUInt32();
        return s.str();
    }

private:
    fs::path dir_;
    GameContent content_{DANGLE_CONTENT_DIR};  // the run's content, outliving the session
    std::unique_ptr<GameSession> session_;
    double lastUp_ = -1.0;
};

// Level 13 of the index has a pipe and a hidden character; its recorded solution's first cuts.
constexpr int LEVEL = 12;

// How the undo is taken: at once between two steps (dangle-play, a script), or as the window takes
// the button's, a budget of replayed frames before each frame, the frames between only drawing.
struct UndoWay {
    const char* name;
    size_t framesPerStep;  // 0: all at once with Undo()
};

// Takes the undo the given way; returns the frames it was spread over. A swipe made on the
// player's own pointer while the level is away is dropped.
size_t TakeUndo(Play& play, const UndoWay& way) {
    if (way.framesPerStep == 0) {
        EXPECT_EQ(play.Undo().Undo(), UndoBooster::State::Ready);
        return 1;
    }
    ScriptedPointerSource& own = play.Session().GetScene().System<PointerInput>().Scripted();
    EXPECT_EQ(play.Undo().Request(), UndoBooster::State::Ready);
    size_t frames = 1;
    while (!play.Undo().RunPending({std::numeric_limits<double>::infinity(), way.framesPerStep})) {
        EXPECT_TRUE(play.Undo().Pending());
        EXPECT_EQ(play.Undo().Request(), UndoBooster::State::Busy) << "no second undo while one is under way";
        if (frames == 1) {
            // The player swipes across the whole screen meanwhile.
            own.Push({PointerEvent::Kind::Down, {0.0f, 480.0f}});
            own.Push({PointerEvent::Kind::Move, {540.0f, 300.0f}});
            own.Push({PointerEvent::Kind::Up, {540.0f, 300.0f}});
        }
        const SceneClock before = play.Session().GetScene().Clock();
        play.StepFrames(1);  // the window's frame in between: only drawn
        EXPECT_EQ(play.Session().GetScene().Clock().frameCount, before.frameCount);
        EXPECT_EQ(play.Session().GetScene().Clock().time, before.time);
        ++frames;
        if (frames > 1000) break;
    }
    EXPECT_FALSE(play.Undo().Pending());
    return frames;
}

class UndoWays : public ::testing::TestWithParam<UndoWay> {};

// One session at a time (it provides the process-wide services): the plays run one after the
// other.
TEST_P(UndoWays, TakeTheLevelBackToExactlyWhereAPlayWithoutTheCutIs) {
    const UndoWay& way = GetParam();
    const std::vector<std::pair<double, std::string>> before = {{1.0, "Side"}, {2.3, "Runtime_new_1"}, {3.6, "Runtime_new_0"}};
    size_t pressFrame = 0;
    std::string undoneState, undoneLater;
    LevelView::Result undoneResult;
    {
        Play undone(LEVEL, "undone");
        for (const auto& [at, rope] : before) {
            undone.Until(at);
            undone.Cut(rope);
        }
        undone.Until(4.6);
        pressFrame = undone.Frames();
        undone.Cut("Left");
        undone.Until(7.05);  // between two physics steps: the fixed-step phase is not the level's first
        const int movesAfterCut = undone.Level().remainingMoves;
        const size_t spread = TakeUndo(undone, way);
        if (way.framesPerStep > 0) {
            EXPECT_EQ(spread, (pressFrame + way.framesPerStep - 1) / way.framesPerStep);
        }
        EXPECT_EQ(undone.Level().remainingMoves, movesAfterCut + 1) << "the move is given back";
        EXPECT_EQ(undone.Undo().Left(), 2);
        EXPECT_NEAR(undone.Time(), 7.05, 1e-6) << "the player's clock goes on";
        ASSERT_EQ(undone.Frames(), pressFrame) << "back to the frame in which the undone cut's press went down";
        undoneState = undone.State();
        // From there on both plays go the same way.
        undone.Cut("Right");
        undone.StepFrames(240);
        undoneLater = undone.State();
        undoneResult = undone.Level().GetResult();
        bool sent = false;
        for (const auto& e : undone.Session().Sent().Events())
            sent = sent || e.ToJson().dump().find("Booster:Undo:Level_013") != std::string::npos;
        EXPECT_TRUE(sent) << "the undo's design event";
    }
    Play never(LEVEL, "never");
    for (const auto& [at, rope] : before) {
        never.Until(at);
        never.Cut(rope);
    }
    never.Until(4.6);
    ASSERT_EQ(never.Frames(), pressFrame);
    const std::string state = never.State();
    EXPECT_NE(state.find("Hidden"), std::string::npos) << "the level still hides a character:\n" << state;
    EXPECT_NE(state.find("next"), std::string::npos) << "the level has its pipe:\n" << state;
    EXPECT_EQ(undoneState, state);
    never.Cut("Right");
    never.StepFrames(240);
    EXPECT_EQ(undoneLater, never.State());
    EXPECT_EQ(undoneResult, never.Level().GetResult());
}

INSTANTIATE_TEST_SUITE_P(AtOnceOrSpread, UndoWays,
                         ::testing::Values(UndoWay{"AtOnce", 0}, UndoWay{"SpreadOver40FrameSteps", 40},
                                           UndoWay{"SpreadOver1FrameSteps", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The level that comes back under a spread undo is covered until it is whole, then fades in.
TEST(UndoBooster, ASpreadUndoKeepsTheLevelCoveredUntilItIsBack) {
    Play play(LEVEL, "cover");
    play.Until(1.0);
    play.Cut("Side");
    play.Until(3.5);
    LevelFade* fade = UIManager::Instance()->Object().FindInTree<LevelFade>(true);
    ASSERT_TRUE(fade && fade->cover);
    ASSERT_EQ(play.Undo().Request(), UndoBooster::State::Ready);
    int held = 0;
    while (!play.Undo().RunPending({std::numeric_limits<double>::infinity(), 10})) {
        EXPECT_TRUE(fade->cover->Object().ActiveInTree());
        EXPECT_FLOAT_EQ(fade->cover->color.a, 1.0f) << "the level is not seen while it is stepped";
        play.StepFrames(1);
        ASSERT_LT(++held, 100);
    }
    EXPECT_GE(held, 5);
    play.StepFrames(1);
    EXPECT_TRUE(fade->cover->Object().ActiveInTree()) << "the level fades in";
    play.StepFrames(30);  // half a second
    EXPECT_FALSE(fade->cover->Object().ActiveInTree());
    EXPECT_EQ(play.Level().remainingMoves, play.Level().totalMoves);
}

TEST(UndoBooster, IsRefusedWhileACharacterFallsAndTakenOnceItHasLanded) {
    Play play(LEVEL, "fall");
    play.Until(1.0);
    EXPECT_EQ(play.Undo().Check(), UndoBooster::State::NothingToUndo);
    play.Cut("Side");
    play.Until(1.25);
    const std::string falling = play.State();
    EXPECT_EQ(play.Undo().Undo(), UndoBooster::State::Busy);
    EXPECT_EQ(play.Undo().Request(), UndoBooster::State::Busy);
    EXPECT_FALSE(play.Undo().Pending());
    play.StepFrames(1);
    EXPECT_EQ(play.Level().remainingMoves, play.Level().totalMoves - 1) << "the refused undo changed nothing";
    EXPECT_EQ(play.Undo().Left(), UndoBooster::UNDOS_PER_LEVEL);

    play.Until(4.0);
    // While cutting is off (no moves left, the level's set-up) there is no undo either.
    LevelInputSwitch::SetEnabled(false);
    EXPECT_EQ(play.Undo().Check(), UndoBooster::State::Blocked);
    LevelInputSwitch::SetEnabled(true);
    EXPECT_EQ(play.Undo().Check(), UndoBooster::State::Ready);
    EXPECT_EQ(play.Undo().Undo(), UndoBooster::State::Ready);
    EXPECT_EQ(play.Level().remainingMoves, play.Level().totalMoves);
    EXPECT_EQ(play.Undo().Check(), UndoBooster::State::NothingToUndo);
}

// A character that enters the level after the booster last looked (as a pipe lets one out) and
// falls makes it busy; switched off or gone, it no longer counts.
TEST(UndoBooster, SeesACharacterThatEntersTheLevelAfterItLastLooked) {
    Play play(LEVEL, "enter");
    play.Until(1.0);
    play.Cut("Side");
    play.Until(4.0);
    ASSERT_EQ(play.Undo().Check(), UndoBooster::State::Ready);
    Scene& scene = play.Session().GetScene();
    CharacterColorView* hanging = nullptr;
    for (CharacterColorView* c : play.Level().Object().FindAllInTree<CharacterColorView>(false))
        if (Body2D* body = c->myBody.Get(); body && body->Simulated() && play.Level().IsConnectedWithFixedPoint(body)) {
            hanging = c;
            break;
        }
    ASSERT_NE(hanging, nullptr);
    SceneObject* copy = scene.Copy(hanging->Object(), &play.Level().Object(), glm::vec3(0.0f, 20.0f, 0.0f));
    EXPECT_EQ(play.Undo().Check(), UndoBooster::State::Busy);
    copy->SetActive(false);
    EXPECT_EQ(play.Undo().Check(), UndoBooster::State::Ready);
    copy->SetActive(true);
    EXPECT_EQ(play.Undo().Check(), UndoBooster::State::Busy);
    scene.DestroyNow(copy);
    EXPECT_EQ(play.Undo().Check(), UndoBooster::State::Ready);
}

TEST(UndoBooster, GivesThreeUndosALevelAndNoneOnTheTutorial) {
    Play play(LEVEL, "three");
    for (int i = 0; i < UndoBooster::UNDOS_PER_LEVEL; ++i) {
        play.Until(1.0 + 3.0 * i);
        play.Cut("Side");
        play.Until(3.5 + 3.0 * i);
        ASSERT_EQ(play.Undo().Undo(), UndoBooster::State::Ready) << "undo " << i + 1;
    }
    EXPECT_EQ(play.Undo().Left(), 0);
    play.Cut("Side");
    play.Until(13.0);
    EXPECT_EQ(play.Undo().Undo(), UndoBooster::State::NoneLeft);

    play.Session().Manager()->RestartLevel();
    play.StepFrames(1);
    EXPECT_EQ(play.Undo().Left(), UndoBooster::UNDOS_PER_LEVEL) << "a retry gives three again";

}

TEST(UndoBooster, IsNotOfferedOnTheTutorialLevel) {
    Play tutorial(0, "tutorial");
    tutorial.StepFrames(5);
    EXPECT_EQ(tutorial.Undo().Check(), UndoBooster::State::NotOffered);
}

// A play recorded as a script (what `dangle --record` writes) is played again by dangle-play to
// the same outcome, its undo included.
TEST(PlayRecording, APlayWrittenAsAScriptPlaysAgainToTheSameOutcome) {
    const dangle::testing::TempDir dir("dangle-record-");
    const fs::path file = dir / "play.json";
    std::string result;
    int used = 0, left = 0;
    {
        Play play(LEVEL, "record");
        play.Session().GetScene().System<PlayRecorder>().SetOutputFile(file);
        const std::vector<std::pair<double, std::string>> cuts = {
            {1.0, "Side"}, {2.3, "Runtime_new_1"}, {3.6, "Runtime_new_0"}, {4.6, "Left"}, {6.5, "Left"},
            {7.5, "Right"}, {8.5, "Rope 0"}, {9.5, "Rope 1"}};
        for (const auto& [at, rope] : cuts) {
            play.Until(at);
            if (at == 6.5) {
                ASSERT_EQ(play.Undo().Undo(), UndoBooster::State::Ready);
            }
            play.Cut(rope);
        }
        while (!play.Level().EndingPlayedOut() && play.Time() < 30.0) play.StepFrames(1);
        result = LevelView::ResultName(play.Level().GetResult());
        used = play.Level().totalMoves - play.Level().remainingMoves;
        left = play.Level().RemainingCharacters();
    }
    std::ifstream in(file);
    const nlohmann::json script = nlohmann::json::parse(in);
    ASSERT_EQ(script["actions"].size(), 9u) << script.dump();
    EXPECT_EQ(script["actions"][4]["undo"], true);
    EXPECT_NEAR(script["actions"][4]["at"].get<double>(), 6.5, 1e-6);
    EXPECT_EQ(script["actions"][0]["swipe"]["space"], "screen");

    PlayOptions o;
    o.level = std::to_string(LEVEL);
    o.script = file.string();
    std::string problem;
    const auto outcome = RunPlay(o, problem);
    ASSERT_TRUE(outcome) << problem;
    EXPECT_EQ(result, "won");
    EXPECT_EQ(outcome->json["result"], result);
    EXPECT_EQ(outcome->json["movesUsed"], used);
    EXPECT_EQ(outcome->json["remainingCharacters"], left);
    fs::remove(file);
}

// A new level comes in under a cover that fades from opaque to clear in 0.3 s; the first level of
// a run is not faded in.
TEST(LevelFade, CoversTheNewLevelAndClearsWithinAThirdOfASecond) {
    Play play(LEVEL, "fade");
    LevelFade* fade = UIManager::Instance()->Object().FindInTree<LevelFade>(true);
    ASSERT_TRUE(fade);
    UiImage* cover = fade->cover.Get();
    ASSERT_TRUE(cover);
    play.StepFrames(2);
    EXPECT_FALSE(cover->Object().ActiveInTree()) << "the first level is shown at once";
    play.Session().Manager()->RestartLevel();
    play.StepFrames(1);
    EXPECT_TRUE(cover->Object().ActiveInTree());
    EXPECT_FLOAT_EQ(cover->color.a, 1.0f) << "the new level starts covered";
    play.StepFrames(9);  // 0.15 s
    EXPECT_NEAR(cover->color.a, 0.5f, 0.06f);
    play.StepFrames(12);  // 0.35 s
    EXPECT_FALSE(cover->Object().ActiveInTree()) << "clear after 0.3 s";
}

// While the tutorial holds input back after the first cut, a swipe draws its trail faintly and cuts
// nothing; once input is back, a swipe cuts and its trail is drawn in full.
TEST(TutorialPause, ABlockedSwipeDrawsAFaintTrailAndCutsNothing) {
    Play play(0, "tutorial-pause");
    auto opacities = [] {
        std::vector<float> out;
        for (TouchControl* t : Scene::Current()->FindAll<TouchControl>())
            for (TrailRenderer* r : t->Object().FindAllInTree<TrailRenderer>(true)) out.push_back(r->startColor.a);
        return out;
    };
    play.Until(1.0);
    play.Cut("Rope 0");
    play.Until(1.5);
    const int moves = play.Level().remainingMoves;
    ASSERT_EQ(moves, play.Level().totalMoves - 1);
    const size_t before = opacities().size();
    play.Cut("Rope 1");
    play.Until(1.55);  // the finger is down
    play.Until(1.75);
    EXPECT_EQ(play.Level().remainingMoves, moves) << "nothing is cut while the tutorial holds input";
    const std::vector<float> blocked = opacities();
    ASSERT_EQ(blocked.size(), before + 1) << "the blocked swipe draws a trail";
    EXPECT_NEAR(blocked.back(), 0.9f * TouchControl::BLOCKED_TRAIL_OPACITY, 1e-4) << "faintly";

    play.Until(7.0);  // the tutorial gives input back 5 s after the first cut
    play.Cut("Rope 1");
    play.Until(7.05);  // the finger is down
    const std::vector<float> free = opacities();
    ASSERT_FALSE(free.empty());
    EXPECT_NEAR(free.back(), 0.9f, 1e-4) << "a swipe that cuts draws its trail in full";
    play.Until(7.5);
    EXPECT_EQ(play.Level().remainingMoves, moves - 1);
}

// A character standing in the row is no wider than 90 % of the slots' spacing, however large the
// level's framing makes it while it hangs.
TEST(RowLook, ACharacterInTheRowFitsItsSlotPad) {
    Play play(LEVEL, "row");
    play.Until(1.0);
    play.Cut("Side");
    play.Until(4.0);
    LevelView& level = play.Level();
    ASSERT_GE(level.blocksArray.size(), 2u);
    const float pitch = glm::length(glm::vec2(level.blocksArray[1]->GetTransform().Position() -
                                              level.blocksArray[0]->GetTransform().Position()));
    const auto row = level.Object().FindAllInTree<CharacterViewForBlocks>(false);
    ASSERT_FALSE(row.empty());
    for (const CharacterViewForBlocks* c : row) {
        const float width = 2.0f * 0.6f * c->GetTransform().LossyScale().x;
        EXPECT_LE(width, 0.9f * pitch + 1e-4f) << c->Object().Name();
        EXPECT_GT(width, 0.8f * pitch) << c->Object().Name() << " is not shrunk more than needed";
    }
}

}  // namespace
}  // namespace dangle
