// Cuts, catches, merges and the three endings of a level: what happens at once, what one second
// later, and what the level manager reports.
#include <gtest/gtest.h>

#include "game/level/final_trigger.h"
#include "game/level/level_manager.h"
#include "game/level/particle_manager.h"
#include "tests/game/level/level_fixture.h"

namespace dangle::testing_level {
namespace {

// Whole levels are played here under a level manager: a cut frees characters, the fall trigger
// catches them, the merge area takes them in, and the level ends as won, full or out of moves. Row
// gives each character its own rope, so cuts can be spaced out; Bunch hangs all of them on one
// rope, so a single move drops everything. The tests advance time in frames and compare the
// recorded UI, feedback and analytics calls, with their times, against the moment of the result.
// That separates what happens at once from what follows a second later.
class LevelPlay : public LevelWorld {
public:
    // Characters side by side, each on its own rope from its own anchor: anchors from child 4,
    // characters after them, ropes after those.
    static std::string Row(const std::vector<std::string>& colours, float y = 4.0f) {
        // With three colours the anchors are children 4 to 6, the characters 7 to 9 and the ropes
        // 10 to 12.
        const int n = static_cast<int>(colours.size());
        std::vector<std::string> nodes;
        for (int i = 0; i < n; ++i) nodes.push_back(Anchor("Anchor " + std::to_string(i), -3.0f + 1.5f * i, 8));
        for (int i = 0; i < n; ++i)
            nodes.push_back(Character(colours[static_cast<size_t>(i)] + " " + std::to_string(i), colours[static_cast<size_t>(i)],
                                      -3.0f + 1.5f * i, y));
        // Rope i joins child 4 + i to child 4 + n + i. With three colours, rope 1 joins 5 and 8,
        // the second anchor and the second character.
        for (int i = 0; i < n; ++i) nodes.push_back(RopeNode("Rope " + std::to_string(i), 4 + i, 4 + n + i));
        std::string out;
        // Puts the separator before each node but the first, so the JSON list has no trailing
        // comma.
        for (const auto& s : nodes) out += (out.empty() ? "" : ",\n") + s;
        return out;
    }
    // Characters that all hang from one free joint body on one rope ("Rope"): anchor 4, joint 5,
    // rope 6, characters from 7 with their short ropes after them.
    static std::string Bunch(const std::vector<std::string>& colours) {
        const int n = static_cast<int>(colours.size());
        // These three take children 4, 5 and 6, and the 7 + i in the short ropes counts on it. A
        // node added here shifts the characters.
        std::vector<std::string> nodes = {Anchor("Anchor", 0, 9), Joint("Joint", 0, 6), RopeNode("Rope", 4, 5)};
        for (int i = 0; i < n; ++i)
            nodes.push_back(Character(colours[static_cast<size_t>(i)] + " " + std::to_string(i), colours[static_cast<size_t>(i)],
                                      -2.0f + 1.0f * i, 4));
        for (int i = 0; i < n; ++i) nodes.push_back(RopeNode("Short " + std::to_string(i), 5, 7 + i));
        std::string out;
        for (const auto& s : nodes) out += (out.empty() ? "" : ",\n") + s;
        return out;
    }
    // Waits for the end of the whole ending, panel included, which comes later than the result.
    // False means that the time ran out first.
    bool RunToEnd(float seconds = 15.0f) { return driver.RunUntil([&] { return level->EndingPlayedOut(); }, seconds); }
    double TimeOf(const std::string& text) const {
        // The first matching call counts. A sound that was never played gives -1, which no
        // recorded time can equal.
        for (const auto& c : feedback.calls)
            if (c.what == text) return c.time;
        return -1.0;
    }
    // The analytics events so far, as kind and name.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const auto& e : sink.Events()) out.push_back(std::string(AnalyticsEvent::KindName(e.kind)) + " " + e.name);
        return out;
    }
};

TEST_F(LevelPlay, EachCutUsesAMoveAndPlaysItsFeedback) {
    StartFixtureWithManager(R"("totalMoves": 4)", Row({"Red", "Blue", "Green"}));
    ASSERT_NE(level, nullptr);
    // A second generator whose first draw must match the one behind the cut sound. Another random
    // draw before the cut would put the two out of step.
    Random expected(7);
    int raised = 0;
    level->levelEvents->onRopeCut.Add([&] {
        ++raised;
        // Runs inside the cut itself, so listeners to this event may rely on the fallen characters
        // having been dropped already.
        EXPECT_EQ(Get<Body2D>("Red 0")->GravityScale(), 3.0f) << "raised after the graph has dropped what fell";
    });
    // Drops what the set-up recorded, so the list compared below holds the feedback of this cut
    // alone.
    feedback.calls.clear();
    ASSERT_TRUE(Cut("Rope 0"));
    EXPECT_EQ(level->remainingMoves, 3);
    EXPECT_EQ(ui->calls.back().what, "UpdateMoves 3/4");
    const std::string sound = expected.Value() > 0.5f ? "cut1" : "cut2";
    EXPECT_EQ(feedback.Names(), (std::vector<std::string>{sound, "haptic5"}));
    EXPECT_EQ(raised, 1);
}

TEST_F(LevelPlay, MovesNeverGoBelowZeroAndTheCheckStartsOnce) {
    StartFixtureWithManager(R"("totalMoves": 1)", Row({"Red", "Blue"}));
    ASSERT_TRUE(Cut("Rope 0"));
    EXPECT_EQ(level->remainingMoves, 0);
    EXPECT_EQ(input->isInputEnable, false);
    EXPECT_EQ(log.Count("OnGameOverDueToOutOfMoves wait for 1 sec and check"), 1);
    // A cut notice after the last move (only a direct call can bring one, input is off).
    level->OnRopeCut(*Get<Rope>("Rope 1"), glm::vec3(0.0f));
    // The notice is handled but the count stays at 0 instead of going to -1, and the counter on
    // screen agrees.
    EXPECT_EQ(level->remainingMoves, 0);
    EXPECT_EQ(ui->calls.back().what, "UpdateMoves 0/1");
    // The line is logged for both notices, yet a single panel opens in the end, so the second one
    // must not lead to a second loss.
    EXPECT_EQ(log.Count("OnGameOverDueToOutOfMoves wait for 1 sec and check"), 2);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(ui->Of("OpenOutOfMovesPanel").size(), 1u) << "one check only";
}

TEST_F(LevelPlay, AWinTurnsInputOffAtOnceAndOpensTheNextLevelPanelASecondLater) {
    // The prototypes belong to the test and feedback gets plain pointers, so both must live until
    // the last effect has been copied.
    auto fx = std::make_unique<SceneObject>("Merge FX");
    auto win = std::make_unique<SceneObject>("Win FX");
    feedback.mergeFx = fx.get();
    feedback.winFx = win.get();
    // A place far from any slot, so the check at the end can tell that the copy kept it.
    win->GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
    StartFixtureWithManager(R"("totalMoves": 5)", Row({"Red", "Red", "Red"}));
    // The win step, in order: the effect, the next-level panel (which moves the counters on), the
    // report to the level manager.
    std::vector<std::string> atPanel;
    // Runs while the panel is being opened, so the snapshot holds exactly what had happened by
    // then.
    ui->onCall = [&](const std::string& what) {
        if (what != "OpenNextLevelPanel") return;
        atPanel = Events();
        atPanel.push_back(level->Object().FindChild("Win FX") ? "win fx shown" : "no win fx");
    };
    for (const char* r : {"Rope 0", "Rope 1", "Rope 2"}) {
        ASSERT_TRUE(Cut(r));
        Seconds(0.2f);
    }
    ASSERT_TRUE(driver.RunUntil([&] { return level->GetResult() != LevelView::Result::Undecided; }, 10.0f));
    // Taken in the frame in which the result was decided; the other times are measured from here.
    const double won = Now();
    // The level object moves before the win effect appears: the effect keeps its own world place.
    level->Object().GetTransform().SetPosition({5.0f, 0.0f, 0.0f});
    EXPECT_EQ(level->GetResult(), LevelView::Result::Won);
    EXPECT_FALSE(input->isInputEnable);
    EXPECT_EQ(log.Count("Game Win"), 1);
    EXPECT_NEAR(TimeOf("win"), won, 1e-9);
    EXPECT_NEAR(TimeOf("haptic6"), won, 1e-9);
    EXPECT_TRUE(ui->Of("OpenNextLevelPanel").empty());

    // Past the 0.1 s after which the merge effects appear, and well before the panel at 1 s.
    Seconds(0.15f);
    std::vector<SceneObject*> effects;
    for (const auto& ch : level->Object().Children())
        if (ch->Name() == "Merge FX") effects.push_back(ch.get());
    EXPECT_EQ(effects.size(), 3u) << "one 0.1 s after the merge for each merged character";
    // Each 4 units above where its character stood when it merged: slots 0 to 2 as they were
    // before the level moved 5 units along x.
    std::vector<float> xs;
    for (SceneObject* fx : effects) {
        const glm::vec3 p = fx->GetTransform().Position();
        xs.push_back(p.x);
        // The level was moved along x alone, so the height can be compared with the slot as it
        // stands now.
        EXPECT_NEAR(p.y, level->gameLogic->GetPositionForIndex(0).y + 4.0f, 1e-3f);
        EXPECT_NEAR(p.z, -8.87f, 1e-3f);
    }
    // Sorted by x, the effects line up with slots 0, 1 and 2, whatever order they were created in.
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i < xs.size() && i < 3; ++i)
        EXPECT_NEAR(xs[i], level->gameLogic->GetPositionForIndex(static_cast<int>(i)).x - 5.0f, 1e-3f);

    ASSERT_TRUE(RunToEnd(2.0f));
    const auto panels = ui->Of("OpenNextLevelPanel");
    ASSERT_EQ(panels.size(), 1u);
    // The tolerance allows for a frame, since a wait can end no earlier than the next frame's
    // update.
    EXPECT_NEAR(panels[0].time, won + 1.0, 0.02);
    EXPECT_EQ(Events().back(), "Design Time:Level_001");
    EXPECT_NE(std::find(Events().begin(), Events().end(), "LevelFinished Level_001"), Events().end());
    EXPECT_NE(std::find(Events().begin(), Events().end(), "Design Moves:Used:Level_001"), Events().end());
    ASSERT_NE(level->Object().FindChild("Win FX"), nullptr);
    const glm::vec3 winAt = level->Object().FindChild("Win FX")->GetTransform().Position();
    EXPECT_NEAR(glm::length(winAt - glm::vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-4f) << "the win effect keeps its world position";
    // The snapshot was taken as the panel opened, so a finish event in it would mean that the
    // report came too early.
    EXPECT_EQ(std::find(atPanel.begin(), atPanel.end(), "LevelFinished Level_001"), atPanel.end())
        << "the level manager hears of the win after the next-level panel";
    EXPECT_EQ(atPanel.back(), "win fx shown") << "the win effect comes first";
    // Now about 3.5 s after the win. The merge effects came at 0.1 s and ended near 2.1 s; the win
    // effect came at 1 s and stays until about 5 s.
    Seconds(2.5f);
    EXPECT_EQ(level->Object().FindChild("Merge FX"), nullptr) << "merge effects last 2 s";
    EXPECT_NE(level->Object().FindChild("Win FX"), nullptr);
    // About 5.5 s after the win, past the end of the win effect.
    Seconds(2.0f);
    EXPECT_EQ(level->Object().FindChild("Win FX"), nullptr) << "the win effect lasts 4 s";
}

TEST_F(LevelPlay, FullSlotsLoseAtOnceAndShowTheGameOverPanelASecondLater) {
    // Five different colours on five slots: nothing can merge, so the fifth character to land
    // fills the area.
    StartFixtureWithManager(R"("totalMoves": 9)", Row({"Red", "Blue", "Green", "Pink", "Yellow"}), "slots_5");
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Cut("Rope " + std::to_string(i)));
        Seconds(0.2f);
    }
    ASSERT_TRUE(driver.RunUntil([&] { return level->GetResult() != LevelView::Result::Undecided; }, 10.0f));
    const double over = Now();
    EXPECT_EQ(level->GetResult(), LevelView::Result::LostFull);
    EXPECT_TRUE(level->gameLogic->isGameOver);
    EXPECT_FALSE(input->isInputEnable);
    EXPECT_EQ(log.Count("Game Over"), 2) << "the merge area's line and the level's";
    std::vector<std::string> atOnce;
    // Exact comparison of times is fine here, because calls made in the deciding frame carry the
    // same clock value.
    for (const auto& c : feedback.calls)
        if (c.time == over) atOnce.push_back(c.what);
    EXPECT_EQ(atOnce, (std::vector<std::string>{"swipeOff", "fail", "haptic6"}));
    EXPECT_EQ(Events().back(), "Design Fail:Due2Full:Level_001") << "reported at once";
    EXPECT_TRUE(ui->Of("OpenGameOverPanel").empty());
    ASSERT_TRUE(RunToEnd(2.0f));
    ASSERT_EQ(ui->Of("OpenGameOverPanel").size(), 1u);
    EXPECT_NEAR(ui->Of("OpenGameOverPanel")[0].time, over + 1.0, 0.02);
    // Moves were left, so the other kind of loss must stay silent.
    EXPECT_TRUE(ui->Of("OpenOutOfMovesPanel").empty());
}

TEST_F(LevelPlay, RunningOutOfMovesLosesAfterTheWaits) {
    StartFixtureWithManager(R"("totalMoves": 1)", Row({"Red", "Blue"}));
    ASSERT_TRUE(Cut("Rope 0"));
    const double cut = Now();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(level->GetResult(), LevelView::Result::LostMoves);
    const auto panel = ui->Of("OpenOutOfMovesPanel");
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_GT(panel[0].time, cut + 2.0) << "a frame, a second, the queue, a second";
    // Unlike a loss by full slots, the fail sound waits for the panel, because this loss is
    // decided only after the waits.
    EXPECT_NEAR(TimeOf("fail"), panel[0].time, 1e-9);
    EXPECT_NEAR(TimeOf("haptic6"), panel[0].time, 1e-9);
    EXPECT_EQ(Events().back(), "Design Fail:Due2Moves:Level_001");
    // Red has been caught but not merged, so it still counts, together with Blue on its rope.
    EXPECT_EQ(level->RemainingCharacters(), 2);
}

// The last move frees four characters; three merge in time and one is left: one is enough for the
// loss by running out of moves.
TEST_F(LevelPlay, RunningOutOfMovesWithExactlyOneCharacterLeftLoses) {
    // The three reds merge and go, and Blue is left in its slot with nothing to match.
    StartFixtureWithManager(R"("totalMoves": 1)", Bunch({"Red", "Red", "Red", "Blue"}));
    ASSERT_TRUE(Cut("Rope"));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(level->RemainingCharacters(), 1);
    EXPECT_EQ(level->GetResult(), LevelView::Result::LostMoves);
    EXPECT_EQ(ui->Of("OpenOutOfMovesPanel").size(), 1u);
    EXPECT_EQ(Events().back(), "Design Fail:Due2Moves:Level_001");
}

TEST_F(LevelPlay, TheLastMoveCanStillWinWhenWhatItFreesMergesInTime) {
    StartFixtureWithManager(R"("totalMoves": 1)", Bunch({"Red", "Red", "Red"}));
    ASSERT_TRUE(Cut("Rope"));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(level->GetResult(), LevelView::Result::Won);
    // Longer than the out-of-moves check takes, so a panel it opened by mistake would show up by
    // now.
    Seconds(3.0f);
    EXPECT_TRUE(ui->Of("OpenOutOfMovesPanel").empty()) << "the check ends silently";
    EXPECT_EQ(ui->Of("OpenNextLevelPanel").size(), 1u);
    for (const auto& e : Events()) EXPECT_EQ(e.find("Fail"), std::string::npos) << e;
}

TEST_F(LevelPlay, TheLastMoveFillingTheSlotsLosesByFullSlotsOnly) {
    // One cut uses the last move and also drops five colours that cannot merge, so both kinds of
    // loss become possible at once.
    StartFixtureWithManager(R"("totalMoves": 1)", Bunch({"Red", "Blue", "Green", "Pink", "Yellow"}), "slots_5");
    ASSERT_TRUE(Cut("Rope"));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(level->GetResult(), LevelView::Result::LostFull);
    // Leaves time for the pending out-of-moves check to run out after the level has already been
    // lost.
    Seconds(4.0f);
    EXPECT_TRUE(ui->Of("OpenOutOfMovesPanel").empty());
    EXPECT_EQ(ui->Of("OpenGameOverPanel").size(), 1u);
    int fails = 0;
    // Adds one for each event with "Fail" in its name. A total of 1 shows that the loss was
    // reported under a single reason.
    for (const auto& e : Events()) fails += e.find("Fail") != std::string::npos;
    EXPECT_EQ(fails, 1);
}

TEST_F(LevelPlay, CharactersCaughtTogetherWaitAtScatterPointsAndAreServedInOrder) {
    StartFixtureWithManager(R"("totalMoves": 5)", Bunch({"Red", "Blue", "Green"}));
    ASSERT_TRUE(Cut("Rope"));
    // The journal gets its entry when a character is handed over, before it stands on a block, so
    // the two waits follow the catch and the landing in turn.
    ASSERT_TRUE(driver.RunUntil([&] { return level->gameLogic->Journal().size() == 3; }, 5.0f));
    EXPECT_EQ(feedback.Count("clip5"), 3) << "one catch sound each";
    ASSERT_TRUE(driver.RunUntil([&] { return level->gameLogic->charactersOnBlock.size() == 3; }, 5.0f));
    std::vector<int> order;
    for (const auto& out : level->gameLogic->Journal()) order.push_back(out.index);
    // Each catch was given the next free slot, so the order of the journal is also the order of
    // the slots.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(level->gameLogic->CharactersInQueue().empty());
}

TEST_F(LevelPlay, TheFallTriggerTakesOnlyCharactersTaggedBall) {
    StartFixtureWithManager("", Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", 0, 4), RopeNode("Rope", 4, 5)}));
    auto* trigger = Find("Triggers/Fall Trigger")->Get<FinalTriggerForFallObjects>();
    ASSERT_NE(trigger, nullptr);
    SceneObject* stone = scene.CreateObject("Stone");
    auto* stoneCollider = stone->Add<Collider2D>();
    // Has a collider but no tag, so it is turned away.
    trigger->OnTriggerEnter2D(*stoneCollider);
    SceneObject* ball = scene.CreateObject("Ball without a character");
    ball->SetTag("Ball");
    // Has the tag but no character behind it. The tag alone must not put anything into the queue.
    trigger->OnTriggerEnter2D(*ball->Add<Collider2D>());
    EXPECT_TRUE(level->gameLogic->CharactersInQueue().empty());
    EXPECT_EQ(feedback.Count("clip5"), 0);
    // The red character itself is taken once, even if told twice in one frame.
    auto* red = Find("Red")->Get<Collider2D>();
    trigger->OnTriggerEnter2D(*red);
    // No frame has run since the first call, so the object still exists and its collider still
    // works. The catch itself must be remembered, or Red would take two slots.
    trigger->OnTriggerEnter2D(*red);
    EXPECT_EQ(level->gameLogic->Journal().size(), 1u);
    EXPECT_EQ(feedback.Count("clip5"), 1);
}

// Two levels in one scene: each fall trigger lands what it catches in the merge area of the level
// it stands in (the level placed last is the current one); a trigger in no level takes nothing.
TEST_F(LevelPlay, AFallTriggerLandsItsCatchInTheLevelItStandsIn) {
    const std::string nodes = Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", 0, 4), RopeNode("Rope", 4, 5)});
    LevelView* first = PlaceFixture("", nodes);
    // Placed second, so this level is the current one. A trigger that asked for the current level
    // would land the first level's character here.
    LevelView* second = PlaceFixture("", nodes);
    ASSERT_TRUE(first && second && first != second);
    ASSERT_TRUE(first->gameLogic && second->gameLogic);
    auto* trigger = first->Object().FindChild("Triggers/Fall Trigger")->Get<FinalTriggerForFallObjects>();
    ASSERT_NE(trigger, nullptr);
    trigger->OnTriggerEnter2D(*first->Object().FindChild("Red")->Get<Collider2D>());
    EXPECT_EQ(first->gameLogic->Journal().size(), 1u);
    EXPECT_EQ(second->gameLogic->Journal().size(), 0u);

    SceneObject* loose = scene.CreateObject("Loose Trigger");
    // A trigger at the top of the scene with no level above it, so there is no merge area to hand
    // a catch to.
    loose->Add<Collider2D>()->SetIsTrigger(true);
    auto* looseTrigger = loose->Add<FinalTriggerForFallObjects>();
    looseTrigger->OnTriggerEnter2D(*second->Object().FindChild("Red")->Get<Collider2D>());
    EXPECT_EQ(first->gameLogic->Journal().size(), 1u);
    EXPECT_EQ(second->gameLogic->Journal().size(), 0u);
    // The character passed to the loose trigger must be left as it was and not removed without a
    // landing.
    EXPECT_FALSE(second->Object().FindChild("Red")->IsDestroyQueued()) << "still hanging";
}

TEST_F(LevelPlay, TheDestroyTriggerRemovesWhateverEntersIt) {
    StartFixtureWithManager("", "");
    auto* trigger = Find("Triggers/Destroy Trigger")->Get<FinalTriggerForDestroy>();
    SceneObject* stone = scene.CreateObject("Stone");
    trigger->OnTriggerEnter2D(*stone->Add<Collider2D>());
    // Destruction takes effect at the end of a frame, so the object could still be found before
    // this.
    Frames(1);
    EXPECT_EQ(scene.FindObject("Stone"), nullptr);
}

TEST_F(LevelPlay, ACharacterCaughtAfterTheGameIsOverIsStillHandedToTheMergeArea) {
    StartFixtureWithManager(R"("totalMoves": 9)", Row({"Red", "Blue", "Green", "Pink", "Yellow", "Purple"}), "slots_5");
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Cut("Rope " + std::to_string(i)));
        Seconds(0.2f);
    }
    ASSERT_TRUE(driver.RunUntil([&] { return level->gameLogic->isGameOver; }, 10.0f));
    // Purple still hangs on its rope, since just five of the six were cut. The direct call stands
    // in for a catch that comes after the loss.
    level->OnObjectDrop(Find("Purple 5"));
    // Five entries from the catches and one more for Purple, so a late character is recorded even
    // though the game is over.
    EXPECT_EQ(level->gameLogic->Journal().size(), 6u);
    EXPECT_TRUE(log.Contains("Already Game Over"));
}

TEST_F(LevelPlay, TheCutParticleShowsAtTheCutForOneSecond) {
    auto burst = std::make_unique<SceneObject>("Burst");
    SceneObject* holder = scene.CreateObject("Particles");
    holder->Add<ParticleManager>()->ropecutParticle = burst.get();
    ParticleManager::SetInstance(holder->Get<ParticleManager>());
    StartFixtureWithManager("", Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", 0, 4), RopeNode("Rope", 4, 5)}));
    Rope* rope = Get<Rope>("Rope");
    // The cut is expected at the middle segment: with 9 segments that is index 4. The position is
    // read beforehand because the cut may remove the segment.
    const glm::vec3 at = rope->ropeSegments[(rope->ropeSegments.size() - 1) / 2]->GetTransform().Position();
    ASSERT_TRUE(Cut("Rope"));
    SceneObject* copy = scene.FindObject("Burst");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), nullptr) << "at the top of the scene";
    EXPECT_LT(glm::length(copy->GetTransform().Position() - at), 1e-4f);
    // The two waits lie on either side of one second: still there at 0.9 s, gone at 1.1 s.
    Seconds(0.9f);
    EXPECT_NE(scene.FindObject("Burst"), nullptr);
    Seconds(0.2f);
    EXPECT_EQ(scene.FindObject("Burst"), nullptr);
    // The instance is shared by the whole program and would otherwise carry over into the tests
    // that run after this one.
    ParticleManager::SetInstance(nullptr);
}

}  // namespace
}  // namespace dangle::testing_level
