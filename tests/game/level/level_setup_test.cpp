// The level's creation step and first-frame set-up: what is built, what is counted, the names of
// run-time ropes, loose joints, the input switch, the tweens of the previous level and the settle
// routine.
#include <gtest/gtest.h>

#include "engine/tween/tween_manager.h"
#include "game/level/runtime_rope_character_generator.h"
#include "game/rope/chain.h"
#include "game/rope/rope_segment_view.h"
#include "tests/game/level/level_fixture.h"

namespace dangle::testing_level {
namespace {

// Places small levels written as JSON text and checks what the creation step and the first frame
// leave behind in the level, its rope graph, the UI double, the log and the scene's tweens. Nodes
// passed to PlaceFixture start at child index 4, and ropes, pipes and chains refer to bodies by
// that index, so inserting a node shifts the references after it. Passing 0 as the last argument
// runs no frame, which lets a test separate what happens at creation from what the first frame
// does.
class LevelSetUp : public LevelWorld {};

TEST_F(LevelSetUp, ALevelWithoutRuntimeRopesOrPipesBuildsItsRopesAndCountsItsActiveCharacters) {
    // 4 anchor, 5 character, 6 an inactive character, 7 rope.
    PlaceFixture(R"("totalMoves": 7)", Anchor("Anchor", 0, 8) + ",\n" + Character("Red", "Red", 0, 4) + ",\n" +
                                           Character("Blue", "Blue", 2, 4, R"(, "active": false)") + ",\n" +
                                           RopeNode("Rope", 4, 5));
    ASSERT_NE(level, nullptr);
    // Only Red counts: Blue is in the tree but inactive, so the total and the remaining number are
    // both 1.
    EXPECT_EQ(level->totalCharacters, 1);
    EXPECT_EQ(level->RemainingCharacters(), 1);
    EXPECT_EQ(level->remainingMoves, 7);
    EXPECT_TRUE(Get<Rope>("Rope")->isInitialized);
    EXPECT_TRUE(Get<CharacterColorView>("Red")->animator) << "dressed";
    EXPECT_FALSE(Get<CharacterColorView>("Blue")->animator) << "an inactive character is neither dressed nor counted";
    ASSERT_NE(level->gameLogic, nullptr);
    EXPECT_EQ(level->gameLogic->blocks.size(), 7u);
    EXPECT_EQ(level->randomPointsView.Get(), Get<RandomPointsView>("Random Points"));
    // The UI is told exactly once, with the same 7 as remaining and as total.
    EXPECT_EQ(ui->Of("UpdateMoves").size(), 1u);
    EXPECT_EQ(ui->moves, 7);
    EXPECT_EQ(ui->total, 7);
    // The log text is matched literally, spelling included, with the rope's name at its end.
    EXPECT_EQ(log.Count("Process Runtime Ripe -> Rope"), 1);
}

TEST_F(LevelSetUp, RuntimeRopeRecordsBecomeNumberedBuiltRopesAndEdges) {
    // 4, 5 anchors, 6, 7 characters.
    PlaceFixture(R"("ropeRuntimes": [{"go1": {"ref": "/children/4"}, "go2": {"ref": "/children/6"}, "pipeId": "Pipe_2"},
                                     {"go1": {"ref": "/children/5"}, "go2": {"ref": "/children/7"}}])",
                 Anchor("A", -1, 8) + ",\n" + Anchor("B", 1, 8) + ",\n" + Character("Red", "Red", -1, 4) + ",\n" +
                     Character("Blue", "Blue", 1, 4));
    ASSERT_NE(level, nullptr);
    // The copies are named by the index of their record, counted from 0, which is how the test
    // finds them.
    Rope* first = Get<Rope>("Runtime Rope 0");
    Rope* second = Get<Rope>("Runtime Rope 1");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Object().Parent(), &level->Object()) << "under the template's own parent";
    EXPECT_TRUE(first->isInitialized && second->isInitialized);
    // go1 becomes the start of the rope and go2 its end.
    EXPECT_EQ(first->startObject.Get(), Get<Body2D>("A"));
    EXPECT_EQ(first->endObject.Get(), Get<Body2D>("Red"));
    EXPECT_EQ(first->pipeId, PipeId::Pipe_2);
    // The second record has no pipeId, which reads as None.
    EXPECT_EQ(second->pipeId, PipeId::None);
    EXPECT_FALSE(Get<Rope>("Rope Template")->Object().Active()) << "the template itself stays unbuilt";
    EXPECT_FALSE(Get<Rope>("Rope Template")->isInitialized);
    ASSERT_NE(level->Graph(), nullptr);
    ASSERT_EQ(level->Graph()->edgeViews.size(), 2u);
    // The graph's edges follow the order of the records, and each edge points back to its own
    // rope.
    EXPECT_EQ(level->Graph()->edgeViews[0].ropeSegmentView.Get(), first);
    EXPECT_EQ(level->Graph()->edgeViews[1].ropeSegmentView.Get(), second);
    // Red reaches the fixed anchor A over the first rope, so this also shows that the edges are
    // usable for the search.
    EXPECT_TRUE(level->IsConnectedWithFixedPoint(Get<Body2D>("Red")));
    EXPECT_TRUE(log.Contains("Process Runtime Ripe -> Runtime Rope 1"));
}

TEST_F(LevelSetUp, APipeCountsItsEntriesWithoutDressingThem) {
    // 4 anchor, 5 character, 6 rope, 7 pipe.
    PlaceFixture(R"("runtimeRopeCharacterGenerator": [{"ref": "/children/7"}, null])",
                 Anchor("Anchor", 0, 8) + ",\n" + Character("Red", "Red", 0, 4) + ",\n" + RopeNode("Rope", 4, 5) + R"(,
        {"template": "templates/pipe.json", "name": "Pipe", "position": [3, 8, 0], "set": {"RuntimeRopeCharacterGenerator": {"datas": [
            {"characterColorType": "Red", "distance": 2}, {"characterColorType": "Red", "distance": 2},
            {"characterColorType": "Blue", "distance": 2}, {"characterColorType": "Blue", "distance": 2}]}}})");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->totalCharacters, 5) << "one hanging, four in the pipe; the missing entry counts nothing";
    const auto* pipe = Get<RuntimeRopeCharacterGenerator>("Pipe");
    ASSERT_EQ(pipe->Characters().size(), 4u);
    for (const auto& c : pipe->Characters()) EXPECT_FALSE(c->animator) << "pipe characters are dressed on release";
    EXPECT_EQ(level->characterList.size(), 5u) << "the graph knows the pipe's characters";
    // The counter is an index, not an amount: with four characters it starts at 3, the last one in
    // the chain.
    EXPECT_EQ(pipe->counter, 3);
}

TEST_F(LevelSetUp, ALooseHingeOnACharacterIsRemovedWithAnErrorLine) {
    // 4 anchor, 5 character ending the rope, 6 character that only starts a rope to the joint 7.
    PlaceFixture("", Anchor("Anchor", 0, 8) + ",\n" + Character("Red", "Red", 0, 5) + ",\n" +
                         Character("Blue", "Blue", 2, 5) + R"(,
        {"template": "templates/joint.json", "name": "Joint", "position": [2, 3, 0]},
        )" + RopeNode("Top", 4, 5) + ",\n" + RopeNode("Lower", 6, 7),
                 0);
    ASSERT_NE(level, nullptr);
    Frames(1);
    EXPECT_EQ(log.Count("Joint removed, "), 1);
    const auto errors = log.ErrorTexts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Joint removed, ");
    // The text does not say which character was meant, so the matching line is kept for its
    // context, which must name Blue.
    const LogLine* line = nullptr;
    for (const auto& l : log.Lines())
        if (l.text == "Joint removed, ") line = &l;
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->context.has_value());
    EXPECT_EQ(line->context->name, "Blue");
    // One more frame passes before the hinges are looked up, so the check does not depend on the
    // removal taking effect within the frame that logs it.
    Frames(1);
    EXPECT_EQ(Find("Blue")->Get<Hinge2D>(), nullptr);
    EXPECT_NE(Find("Red")->Get<Hinge2D>(), nullptr);
}

TEST_F(LevelSetUp, NoMovesShowsZero) {
    PlaceFixture(R"("totalMoves": 0)", "");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->remainingMoves, 0);
    EXPECT_EQ(ui->moves, 0);
    EXPECT_EQ(ui->total, 0);
}

TEST_F(LevelSetUp, InputIsOffWhileTheLevelBuildsAndOnAfterwards) {
    PlaceFixture("", Anchor("Anchor", 0, 8) + ",\n" + Character("Red", "Red", 0, 4) + ",\n" + RopeNode("Rope", 4, 5));
    // The whole history is compared, so an extra switch in between would fail even if input ended
    // up enabled.
    EXPECT_EQ(input->changes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(input->isInputEnable);
}

TEST_F(LevelSetUp, NothingScheduledByThePreviousLevelSurvives) {
    int fired = 0;
    SceneObject* mover = scene.CreateObject("Mover");
    // Both are scheduled before the level is placed, so they stand for leftovers of the level
    // before: a delayed call and a running move.
    auto& tweens = scene.System<TweenManager>();
    tweens.DelayedCall(0.5f, [&] { ++fired; });
    tweens.Move(*mover, {5, 0, 0}, 1.0f);
    PlaceFixture("", "", 0);
    // Creating the level leaves the two tweens alone; it is the first frame that clears them.
    EXPECT_EQ(tweens.ActiveCount(), 2);
    Frames(1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
    // One second is well past the 0.5 second delay, so a surviving call would have raised the
    // counter by now.
    Seconds(1.0f);
    EXPECT_EQ(fired, 0);
}

TEST_F(LevelSetUp, TheCreationStepGathersTheActiveSlotsInHierarchyOrder) {
    // S1 and S2 sit one level deeper than S0 and S3, so a search that took direct children first
    // would give S0, S3, S1, S2. The slot Off is inactive and must not appear.
    const std::string json = R"({"name": "Slots", "components": [{"type": "LevelView"}], "children": [
        {"template": "templates/slot.json", "name": "S0"},
        {"name": "Row", "children": [
            {"template": "templates/slot.json", "name": "S1"},
            {"template": "templates/slot.json", "name": "Off", "active": false},
            {"template": "templates/slot.json", "name": "S2"}]},
        {"template": "templates/slot.json", "name": "S3"}]})";
    PlaceLevel(WriteLevel("slots", json), 0);
    ASSERT_NE(level, nullptr);
    std::vector<std::string> names;
    for (const auto& b : level->blocksArray) names.push_back(b->Object().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"S0", "S1", "S2", "S3"}));
    EXPECT_EQ(LevelView::Instance(), level) << "from its creation on, before its first frame";
}

TEST_F(LevelSetUp, TheLevelCreatedLastIsTheInstance) {
    // Neither level has run a frame, so the instance is decided by creation alone and the second
    // takes over from the first.
    LevelView* first = PlaceFixture("", "", 0);
    LevelView* second = PlaceFixture("", "", 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(LevelView::Instance(), second);
}

TEST_F(LevelSetUp, ChainsFinishBuildingAtTheEndOfTheSetUp) {
    // 4 anchor, 5 character, 6 rope, 7 character hanging by a chain from 5.
    PlaceFixture("", Anchor("Anchor", 0, 8) + ",\n" + Character("Red", "Red", 0, 5) + ",\n" + RopeNode("Rope", 4, 5) +
                         ",\n" + Character("Blue", "Blue", 0, 2) + R"(,
        {"name": "Chain", "components": [{"type": "Chain", "rb1": {"ref": "/children/5"}, "rb2": {"ref": "/children/7"},
          "linkTemplate": {"template": "templates/chain_link.json"}}]})");
    ASSERT_NE(level, nullptr);
    const Chain* chain = Get<Chain>("Chain");
    EXPECT_GT(chain->links, 0);
    // The rope from the anchor to Red and the chain from Red to Blue are one edge each, so Blue is
    // held through Red.
    EXPECT_EQ(level->Graph()->edgeViews.size(), 2u);
    EXPECT_TRUE(level->IsConnectedWithFixedPoint(Get<Body2D>("Blue")));
}

// The settle routine starts on the first frame and, 61 physics steps later, stops every segment
// that existed then and gives it light damping, also when its rope was cut in the meantime.
TEST_F(LevelSetUp, TheSettleRoutineStopsTheSegmentsAfterSixtyOnePhysicsSteps) {
    PlaceFixture("", Anchor("A", -1, 8) + ",\n" + Anchor("B", 1, 8) + ",\n" + Character("Red", "Red", -1, 4) + ",\n" +
                         Character("Blue", "Blue", 1, 4) + ",\n" + RopeNode("Left", 4, 6) + ",\n" + RopeNode("Right", 5, 7),
                 0);
    ASSERT_NE(level, nullptr);
    // Run frames up to and including the first one; the routine starts after that frame's steps.
    Frames(1);
    // Steps are counted from here because the routine starts after the physics steps of the first
    // frame.
    const uint64_t start = scene.Clock().fixedStepCount;
    // Collects the bodies of a rope that carry a RopeSegmentView, leaving out entries without one.
    // Handles are kept so the lists outlast changes to the rope.
    auto segmentsOf = [&](const char* rope) {
        std::vector<Handle<Body2D>> out;
        for (const auto& h : Get<Rope>(rope)->ropeSegments)
            if (h && h->Get<RopeSegmentView>()) out.emplace_back(h->Get<Body2D>());
        return out;
    };
    // Both lists are taken before the cut, so the left one still holds the segments the rope had
    // when the routine started.
    const auto left = segmentsOf("Left");
    const auto right = segmentsOf("Right");
    ASSERT_GT(right.size(), 4u);
    Cut("Left");
    while (scene.Clock().fixedStepCount < start + 60) Frames(1);
    for (const auto& h : right) EXPECT_EQ(h->LinearDrag(), 5.0f) << "the authored drag until the 61st step";
    while (scene.Clock().fixedStepCount < start + 61) Frames(1);
    for (const auto& h : right) EXPECT_FLOAT_EQ(h->LinearDrag(), 0.1f);
    for (const auto& h : left) {
        EXPECT_FLOAT_EQ(h->LinearDrag(), 0.1f) << "also the segments of a rope cut meanwhile";
        EXPECT_EQ(h->Velocity(), glm::vec2(0.0f));
    }
    const float drag = right.front()->LinearDrag();
    // Puts in a value of its own: if the routine ran again during the next two seconds, the drag
    // would be back at 0.1.
    right.front()->SetLinearDrag(1.0f);
    Seconds(2.0f);
    EXPECT_EQ(right.front()->LinearDrag(), 1.0f) << "once only";
    (void)drag;
}

}  // namespace
}  // namespace dangle::testing_level
