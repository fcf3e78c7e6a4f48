// The level's connectivity graph: what falls after a cut and what keeps hanging.
#include <gtest/gtest.h>

#include "engine/physics2d/hinge2d.h"
#include "game/level/fixed_point_view.h"
#include "game/rope/chain.h"
#include "game/rope/rope_segment_view.h"
#include "tests/game/level/level_fixture.h"

namespace dangle::testing_level {
namespace {

// Small levels of anchors, characters, joint bodies, ropes and chains are built here, ropes in
// them are cut, and the tests check which bodies switch to drop physics. Fixture nodes refer to
// each other by child index, starting at 4, so reordering a node list rewires its ropes. A test
// places its fixture, cuts, and then reads gravity scales, hinges, graph edges and the log. For a
// character, gravity scale 3 means falling and 1 means it has not been dropped. The log matters
// because it alone shows which characters the graph looked at.
class LevelGraph : public LevelWorld {
public:
    float Gravity(const std::string& name) { return Get<Body2D>(name)->GravityScale(); }
    // After a cut this can stay true until a frame has ended, so call it after CutAndSettle and
    // not straight after Cut.
    bool HasJoint(const std::string& name) { return Find(name)->Get<Hinge2D>() != nullptr; }
    // Whether every remaining segment of the rope has drop physics.
    bool Dropping(const std::string& rope) {
        const Rope* r = Get<Rope>(rope);
        // Stays false when no segment is found, so a rope that has lost its segments does not pass
        // as dropping.
        bool any = false;
        // Entries that are empty or carry no RopeSegmentView are passed over, so a segment lost to
        // the cut does not decide the answer.
        for (const auto& h : r->ropeSegments)
            if (h && h->Get<RopeSegmentView>()) {
                any = true;
                if (h->Get<Body2D>()->GravityScale() != Rope::DROP_GRAVITY_SCALE) return false;
            }
        return any;
    }
    // Cuts, then lets the frame end (joints are destroyed at the end of the frame).
    void CutAndSettle(const std::string& rope) {
        // An ASSERT leaves just this helper: when the cut fails, no frame is run, but the calling
        // test goes on with its own checks.
        ASSERT_TRUE(Cut(rope));
        Frames(1);
    }
};

TEST_F(LevelGraph, ACharacterOnOneRopeFallsWhenItIsCut) {
    // 4 anchor, 5 character, 6 rope.
    PlaceFixture("", Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", 0, 4), RopeNode("Rope", 4, 5)}));
    EXPECT_EQ(level->fixedPoint.size(), 1u);
    EXPECT_EQ(level->Graph()->node.size(), 2u) << "the character, then the anchor";
    CutAndSettle("Rope");
    EXPECT_EQ(Gravity("Red"), 3.0f);
    EXPECT_FALSE(HasJoint("Red"));
    EXPECT_EQ(log.Count("Joint removed for Red"), 1);
    // The cut rope was the single edge between the two nodes, so nothing remains.
    EXPECT_TRUE(level->Graph()->edgeViews.empty());
}

TEST_F(LevelGraph, ACharacterOnTwoAnchorsFallsAtTheSecondCut) {
    // 4, 5 anchors, 6 character, 7, 8 ropes.
    PlaceFixture("", Nodes({Anchor("A", -2, 8), Anchor("B", 2, 8), Character("Red", "Red", 0, 4), RopeNode("Left", 4, 6),
                            RopeNode("Right", 5, 6)}));
    // Red still reaches anchor B (child 5) over the right rope, so this first cut must leave its
    // gravity and its hinge alone.
    CutAndSettle("Left");
    EXPECT_EQ(Gravity("Red"), 1.0f);
    EXPECT_TRUE(HasJoint("Red"));
    EXPECT_EQ(level->Graph()->edgeViews.size(), 1u);
    EXPECT_FALSE(Dropping("Right"));
    CutAndSettle("Right");
    EXPECT_EQ(Gravity("Red"), 3.0f);
    EXPECT_FALSE(HasJoint("Red"));
}

TEST_F(LevelGraph, ACharacterUnderACharacterFallsWithItAndTheRopeBetween) {
    // 4 anchor, 5 upper, 6 lower, 7 top rope, 8 rope between the characters; 9 another hanging one.
    PlaceFixture("", Nodes({Anchor("Anchor", 0, 8), Character("Upper", "Red", 0, 5), Character("Lower", "Blue", 0, 2),
                            RopeNode("Top", 4, 5), RopeNode("Between", 5, 6), Anchor("Other Anchor", 3, 8)}));
    // Lower hangs from Upper and has no rope to an anchor, so losing Top cuts both off. The other
    // anchor is near but unconnected and must not save them.
    CutAndSettle("Top");
    EXPECT_EQ(Gravity("Upper"), 3.0f);
    EXPECT_EQ(Gravity("Lower"), 3.0f);
    EXPECT_FALSE(HasJoint("Upper"));
    EXPECT_FALSE(HasJoint("Lower"));
    // This rope was not cut itself. Its segments take the drop scale because the characters at
    // both of its ends fall.
    EXPECT_TRUE(Dropping("Between"));
}

TEST_F(LevelGraph, ARopeBetweenTwoAnchorsTakesOnlyItsEdgeWithIt) {
    // 4, 5 anchors, 6 character, 7 bridge between the anchors, 8 the character's rope.
    PlaceFixture("", Nodes({Anchor("A", -2, 8), Anchor("B", 2, 8), Character("Red", "Red", 0, 4), RopeNode("Bridge", 4, 5),
                            RopeNode("Rope", 4, 6)}));
    // Set-up lines are dropped, so the last check covers the cut alone.
    log.Clear();
    // The bridge joins two anchors and carries nobody. Red keeps its own rope from anchor A, and
    // of the two edges one goes.
    CutAndSettle("Bridge");
    EXPECT_EQ(level->Graph()->edgeViews.size(), 1u);
    EXPECT_EQ(Gravity("Red"), 1.0f);
    EXPECT_TRUE(HasJoint("Red"));
    EXPECT_FALSE(Dropping("Rope"));
    EXPECT_FALSE(log.Contains("Joint removed for"));
}

TEST_F(LevelGraph, ACharacterChainedToABodyThatLosesItsRopeFallsWithIt) {
    // 4 anchor, 5 joint body, 6 character, 7 rope to the joint, 8 chain joint-character.
    PlaceFixture("", Nodes({Anchor("Anchor", 0, 8), Joint("Joint", 0, 5), Character("Red", "Red", 0, 2),
                            RopeNode("Rope", 4, 5), ChainNode("Chain", 5, 6)}));
    // The path runs from Red over the chain to the joint body and over the rope to the anchor, so
    // a chain counts as a connection like a rope.
    EXPECT_TRUE(level->IsConnectedWithFixedPoint(Get<Body2D>("Red")));
    // The links are collected before the cut, so the later check looks at the same bodies that
    // hung there.
    std::vector<Handle<Body2D>> links;
    for (Body2D* b : Find("Chain")->FindAllInTree<Body2D>()) links.emplace_back(b);
    // Without this, an empty list would let the loop over the links pass without checking
    // anything.
    ASSERT_FALSE(links.empty());
    CutAndSettle("Rope");
    EXPECT_EQ(Gravity("Red"), 3.0f);
    EXPECT_FALSE(HasJoint("Red"));
    for (const auto& l : links) EXPECT_EQ(l->GravityScale(), 1.0f) << "chains are never switched to drop physics";
    EXPECT_EQ(Gravity("Joint"), 1.0f) << "free joint bodies go with whatever holds them";
    EXPECT_EQ(level->Graph()->edgeViews.size(), 1u) << "the chain's edge stays";
}

TEST_F(LevelGraph, AnAnchorThatNoRopeTouchesHoldsNothing) {
    // 4 anchor with a rope, 5 anchor with only a chain, 6 character, 7 rope, 8 chain.
    PlaceFixture("", Nodes({Anchor("Roped", -2, 8), Anchor("Chained", 2, 8), Character("Red", "Red", 0, 4),
                            RopeNode("Rope", 4, 6), ChainNode("Chain", 5, 6)}));
    ASSERT_EQ(level->fixedPoint.size(), 1u);
    EXPECT_EQ(level->fixedPoint[0].Get(), Get<Body2D>("Roped"));
    EXPECT_TRUE(log.Contains("UpdateGraph: a chain has an end that is not a node: Fixture/Chained"))
        << "the untouched anchor is no node, so the chain's edge is left out and named";
    // Red's chain leads to an anchor that is no node, so in the graph this rope is its one way to
    // a fixed point.
    CutAndSettle("Rope");
    EXPECT_EQ(Gravity("Red"), 3.0f);
}

TEST_F(LevelGraph, AHiddenCharacterIsRevealedAsItStartsToFall) {
    PlaceFixture("", Nodes({Anchor("Anchor", 0, 8), R"({"template": "templates/level_character.json", "name": "Hidden", "position": [0, 4, 0],
                              "set": {"CharacterColorView": {"characterColorType": "Green", "isBlack": true}}})",
                            RopeNode("Rope", 4, 5)}));
    CharacterColorView* c = Get<CharacterColorView>("Hidden");
    ASSERT_TRUE(c->isBlack);
    // The first child of characterParent is the model on show; while the colour is hidden, that is
    // the one named "Hidden".
    const std::string before = c->characterParent->Child(0)->Name();
    EXPECT_EQ(before, "Hidden");
    // A plain Cut with no frame after it, because the reveal has to happen inside the cut itself.
    ASSERT_TRUE(Cut("Rope"));
    EXPECT_FALSE(c->isBlack) << "at the cut, before it lands";
    Seconds(0.5f);
    ASSERT_TRUE(Get<CharacterColorView>("Hidden"));
    const SceneObject* holder = Get<CharacterColorView>("Hidden")->characterParent.Get();
    std::vector<std::string> models;
    // Inactive children are left out, so the list holds the models that can be seen: exactly one,
    // in the real colour.
    for (const auto& ch : holder->Children())
        if (ch->Active()) models.push_back(ch->Name());
    EXPECT_EQ(models, (std::vector<std::string>{"Green"}));
}

TEST_F(LevelGraph, ACharacterStillFallingAtTheNextCutOnlyGetsItsGravityAgain) {
    // 4 anchor, 5 falling character, 6 a second character, 7, 8 ropes.
    PlaceFixture("", Nodes({Anchor("Anchor", 0, 40), Character("First", "Red", -2, 36), Character("Second", "Blue", 2, 36),
                            RopeNode("One", 4, 5), RopeNode("Two", 4, 6)}));
    // The fixture hangs at heights 36 to 40, which leaves First a long way to fall, so it is still
    // in the air when the second rope is cut.
    CutAndSettle("One");
    // Put back by hand, so a scale of 3 afterwards can come from nothing but the second cut
    // setting it again.
    Get<Body2D>("First")->SetGravityScale(1.0f);
    // Forgets the first cut, during which First lost its joint. The counts below then show that it
    // is checked again but has no joint left to remove.
    log.Clear();
    CutAndSettle("Two");
    EXPECT_EQ(Gravity("First"), 3.0f);
    EXPECT_EQ(log.Count("Checking First"), 1);
    EXPECT_EQ(log.Count("Joint removed for First"), 0);
    EXPECT_EQ(log.Count("Joint removed for Second"), 1);
}

TEST_F(LevelGraph, ACharacterThatHasLandedIsSkipped) {
    PlaceFixture("", Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", -2, 4), Character("Blue", "Blue", 2, 4),
                            RopeNode("One", 4, 5), RopeNode("Two", 4, 6)}));
    ASSERT_TRUE(Cut("One"));
    // Waits until Red has fallen, been caught and been destroyed, which is the state the second
    // cut has to cope with.
    ASSERT_TRUE(driver.RunUntil([&] { return Find("Red") == nullptr; }, 3.0f)) << "caught and gone";
    log.Clear();
    CutAndSettle("Two");
    // A character that is gone must not be visited, while Blue, which has just lost its rope, is
    // looked at once.
    EXPECT_EQ(log.Count("Checking Red"), 0);
    EXPECT_EQ(log.Count("Checking Blue"), 1);
}

TEST_F(LevelGraph, ACutOfARopeTheGraphDoesNotKnowChangesNothingElse) {
    PlaceFixture("", Nodes({Anchor("Anchor", 0, 8), Character("Red", "Red", -2, 4), Character("Blue", "Blue", 2, 4),
                            RopeNode("One", 4, 5)}));
    // A rope made after the set-up: no edge stands for it.
    Rope* late = scene.Copy(*level->ropeTemplate, &level->Object());
    late->Object().SetName("Late");
    late->startObject = Get<Body2D>("Anchor");
    late->endObject = Get<Body2D>("Blue");
    late->Object().SetActive(true);
    late->Init(level->defaultRopeSettings.get());
    Frames(1);
    // Taken after the late rope exists and before it is cut, so the comparison shows the cut
    // removing no edge.
    const size_t edges = level->Graph()->edgeViews.size();
    log.Clear();
    ASSERT_TRUE(Cut(*late));
    Frames(1);
    EXPECT_TRUE(log.Contains("UpdateGraphOnRopCut: Late is not in the graph; nothing else changes"));
    EXPECT_EQ(level->Graph()->edgeViews.size(), edges);
    EXPECT_FALSE(log.Contains("Checking"));
    EXPECT_EQ(Gravity("Red"), 1.0f);
    EXPECT_EQ(level->remainingMoves, level->totalMoves - 1) << "it was still a cut";
}

TEST_F(LevelGraph, AnAnchorOnBothEndsOfOneRopeIsListedOnce) {
    PlaceFixture("", Nodes({Anchor("A", -2, 8), Anchor("B", 2, 8), Character("Red", "Red", 0, 4), RopeNode("Bridge", 4, 5),
                            RopeNode("Back", 5, 4), RopeNode("Rope", 5, 6)}));
    std::vector<std::string> anchors;
    for (const auto& a : level->fixedPoint) anchors.push_back(a->Object().Name());
    // A is an end of two ropes and B of three, on either side, yet each is listed a single time.
    EXPECT_EQ(anchors, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(level->Graph()->node.size(), 3u);
}

}  // namespace
}  // namespace dangle::testing_level
