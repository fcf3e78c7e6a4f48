/*
 * Checks how a built rope reacts to being cut, dropped, hidden from rays and lengthened. Every
 * test starts from the same seven-entry chain, stepped two frames so that routines, physics and
 * the tube are already running. The split lists ropeSegments and ropeSegments2 are the main
 * evidence, together with layers, joints, the log and the cuts that the test level recorded. Tests
 * that wait for a routine or for a removal step the frame loop themselves, because nothing
 * advances between calls to Frames.
 */
#include <gtest/gtest.h>

#include "engine/routine/routine.h"
#include "tests/game/rope/rope_fixture.h"

namespace dangle::testing {
namespace {

class RopeCuttingTest : public RopeFixture {
protected:
    void SetUp() override {
        // The base must come first: Anchor, Character and BuiltRope use the level object, the
        // level's settings and the segment template it creates.
        RopeFixture::SetUp();
        start = Anchor({0, 0});
        end = Character({0, -3});
        rope = BuiltRope(start, end);  // 6 segments and the character: 7 entries
        // The tube is built during these frames; the test that rebuilds it asserts that it is
        // initialized before any frame of its own.
        Frames(2);
    }
    Body2D* start = nullptr;
    Body2D* end = nullptr;
    Rope* rope = nullptr;
};

struct CutCase {
    const char* name;
    size_t index;
};

class CutAtTest : public RopeCuttingTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutAtTest, SplitsTheChainMovesLayersTellsTheLevelOnce) {
    const size_t index = GetParam().index;
    // A copy, because the cut splits the rope's own list and the old order is needed to check both
    // halves.
    std::vector<Handle<SceneObject>> before = rope->ropeSegments;
    SceneObject* segment = before[index].Get();
    const glm::vec3 where = segment->GetTransform().Position();
    Hinge2D* cutJoint = segment->Get<Hinge2D>();
    ASSERT_NE(cutJoint, nullptr);
    // The handle can be asked later whether the joint still exists; the raw pointer could not be
    // tested once the joint is destroyed.
    Handle<Hinge2D> cutJointHandle(cutJoint);
    SceneObject* characterChild = end->Object().Child(0);

    rope->SliceFrom(*segment, BROKEN_ROPE_LAYER);

    EXPECT_TRUE(rope->hasBeenCut);
    ASSERT_EQ(rope->ropeSegments.size(), index);
    // The entry that is cut goes to the second list. With index 3 of 7, entries 0 to 2 stay and 3
    // to 6 move; with index 0 the first list ends up empty and all 7 move.
    ASSERT_EQ(rope->ropeSegments2.size(), before.size() - index);
    for (size_t i = 0; i < index; ++i) EXPECT_EQ(rope->ropeSegments[i].Get(), before[i].Get());
    for (size_t i = index; i < before.size(); ++i) EXPECT_EQ(rope->ropeSegments2[i - index].Get(), before[i].Get());
    // Every entry and each segment's collider child is on the broken-rope layer; the end body's own
    // object too, but not its children.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i]->Layer(), BROKEN_ROPE_LAYER) << i;
        // The last entry is the character, whose first child is its model and not a segment
        // collider, so it is left out here.
        if (i + 1 < before.size()) {
            EXPECT_EQ(before[i]->Child(0)->Layer(), BROKEN_ROPE_LAYER) << i;
        }
    }
    EXPECT_EQ(characterChild->Layer(), CHARACTER_LAYER);
    EXPECT_FALSE(rope->Object().Active());
    EXPECT_FALSE(rope->ropeRenderer1->Object().Active());
    // The character hangs under the level object, not under the rope, so switching off the rope's
    // object must leave it active.
    EXPECT_TRUE(end->Object().ActiveInTree());
    EXPECT_TRUE(end->IsAwake());

    ASSERT_EQ(level->cuts.size(), 1u);
    const TestLevel::Cut& cut = level->cuts[0];
    EXPECT_EQ(cut.rope.Get(), rope);
    EXPECT_EQ(cut.position, where);
    // These values were recorded inside the callback. They show that the rope was already
    // inactive, flagged and split when the level was told, so a level may rely on the finished
    // state.
    EXPECT_FALSE(cut.ropeActive);
    EXPECT_TRUE(cut.hasBeenCut);
    EXPECT_EQ(cut.segmentsLeft, index);

    // The joint is looked at only after a frame, which allows its removal to be deferred.
    Frames(1);
    EXPECT_FALSE(cutJointHandle);  // the joint at the cut is destroyed

    // A second cut is ignored.
    SceneObject* other = rope->ropeSegments2.back().Get();
    // Layer 0 differs from the layer already set, so a second cut that still moved layers would
    // show up below.
    rope->SliceFrom(*other, 0);
    EXPECT_EQ(level->cuts.size(), 1u);
    EXPECT_EQ(rope->ropeSegments.size(), index);
    EXPECT_EQ(other->Layer(), BROKEN_ROPE_LAYER);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutAtTest, ::testing::Values(CutCase{"AtEntry0", 0}, CutCase{"InTheMiddle", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeCuttingTest, AfterACutTheEndBodyIsHeldByNothing) {
    rope->SliceFrom(*rope->ropeSegments[2], BROKEN_ROPE_LAYER);
    const float y0 = end->Position().y;
    Frames(30);  // half a second
    // Its own hinge still names the last segment, which is out of the world: it holds nothing.
    EXPECT_LT(end->Position().y, y0 - 0.8f);
}

TEST_F(RopeCuttingTest, ASegmentOfAnotherRopeIsNotCut) {
    Rope* other = BuiltRope(Anchor({4, 0}, "Other anchor"), Character({4, -2}, 1.0f, "Other"), "Other rope");
    // Capturing starts after both ropes are built, so the single error counted below can only come
    // from the refused cut.
    LogCapture log;
    rope->SliceFrom(*other->ropeSegments[1], BROKEN_ROPE_LAYER);
    EXPECT_FALSE(rope->hasBeenCut);
    EXPECT_TRUE(rope->Object().Active());
    EXPECT_EQ(other->ropeSegments[1]->Layer(), ROPE_LAYER);
    EXPECT_TRUE(level->cuts.empty());
    EXPECT_EQ(log.ErrorTexts().size(), 1u);
}

TEST_F(RopeCuttingTest, DropPhysicsOnAnUncutRopeReachesTheEndBody) {
    LogCapture log;
    rope->ChangeRopePysicsForDrop();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "ChangeRopePysicsForDrop Rope");
    ASSERT_TRUE(log.Lines()[0].context.has_value());
    EXPECT_EQ(log.Lines()[0].context->id, rope->Object().Id());
    // The last entry is the character's own object, so this loop covers the end body as well as
    // the six segments.
    for (const auto& h : rope->ropeSegments) {
        Body2D* b = h->Get<Body2D>();
        EXPECT_EQ(b->LinearDrag(), 0.0f);
        EXPECT_EQ(b->GravityScale(), 3.0f);
    }
    EXPECT_EQ(end->GravityScale(), 3.0f);
    EXPECT_EQ(end->LinearDrag(), 0.0f);
    rope->ChangeRopePysicsForDrop();  // any number of times
    EXPECT_EQ(log.Count("ChangeRopePysicsForDrop Rope"), 2);
}

TEST_F(RopeCuttingTest, DropPhysicsOnARopeCutAtEntry0OnlyLogs) {
    // A cut at entry 0 empties ropeSegments, the list the drop works on, so neither the segments
    // nor the end body may change.
    rope->SliceFrom(*rope->ropeSegments[0], BROKEN_ROPE_LAYER);
    LogCapture log;
    rope->ChangeRopePysicsForDrop();
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"ChangeRopePysicsForDrop Rope"});
    EXPECT_EQ(end->GravityScale(), 1.0f);
    for (const auto& h : rope->ropeSegments2) EXPECT_NE(h->Get<Body2D>()->GravityScale(), 3.0f);
}

TEST_F(RopeCuttingTest, DropPhysicsAfterAMiddleCutTouchesOnlyTheEntriesBeforeIt) {
    // Entries 0 to 3 remain in the first list and get gravity scale 3; entries 4 and 5 and the
    // character keep their scale of 1.
    rope->SliceFrom(*rope->ropeSegments[4], BROKEN_ROPE_LAYER);
    rope->ChangeRopePysicsForDrop();
    for (const auto& h : rope->ropeSegments) EXPECT_EQ(h->Get<Body2D>()->GravityScale(), 3.0f);
    for (const auto& h : rope->ropeSegments2) EXPECT_EQ(h->Get<Body2D>()->GravityScale(), 1.0f);
}

TEST_F(RopeCuttingTest, RaycastSwitchMovesEntriesAndTheirDirectChildren) {
    SceneObject* model = end->Object().Child(0);
    SceneObject* detail = model->Child(0);
    rope->SetRaycastEnable(false);
    for (const auto& h : rope->ropeSegments) {
        EXPECT_EQ(h->Layer(), ROPE_INPUT_DISABLE_LAYER);
        for (const auto& child : h->Children()) EXPECT_EQ(child->Layer(), ROPE_INPUT_DISABLE_LAYER);
    }
    EXPECT_EQ(detail->Layer(), CHARACTER_LAYER);  // deeper descendants keep theirs
    // The cutting ray no longer meets the rope.
    const uint32_t ropeMask = 1u << ROPE_LAYER;
    // The collider box is offset by half its height, so (0, 0.5) in segment space is its centre.
    // The ray starts 10 units in front and runs along z through that point.
    const glm::vec3 mid = rope->ropeSegments[2]->GetTransform().TransformPoint({0, 0.5f, 0});
    EXPECT_FALSE(World().GetRayIntersection(mid + glm::vec3(0, 0, -10), {0, 0, 1}, 500, ropeMask));

    rope->SetRaycastEnable(true);
    for (const auto& h : rope->ropeSegments) {
        EXPECT_EQ(h->Layer(), ROPE_LAYER);
        for (const auto& child : h->Children()) EXPECT_EQ(child->Layer(), ROPE_LAYER);
    }
    // Switching on again does not restore earlier layers: the model began on the character layer
    // and ends on the rope layer.
    EXPECT_EQ(model->Layer(), ROPE_LAYER);
    EXPECT_EQ(detail->Layer(), CHARACTER_LAYER);
    RayHit2D hit = World().GetRayIntersection(mid + glm::vec3(0, 0, -10), {0, 0, 1}, 500, ropeMask);
    ASSERT_TRUE(hit);
    // The collider sits on a child object, so the segment is found as its parent.
    EXPECT_EQ(hit.collider->Object().Parent(), rope->ropeSegments[2].Get());
}

// ---- lengthening --------------------------------------------------------------------------------------------

struct GrowCase {
    const char* name;
    float loop;
    size_t added;
};

class LengtheningTest : public RopeCuttingTest, public ::testing::WithParamInterface<GrowCase> {};

// The count behaves like a loop over i = 0, 1, 2 while i is below the argument: 2.5 and 3.0 both
// give three segments, zero and negative values give none.
TEST_P(LengtheningTest, AddsTheWholeNumbersBelowLoop) {
    const GrowCase& c = GetParam();
    const size_t before = rope->ropeSegments.size();
    RoutineHandle h = StartRoutine(*rope, rope->IncreaseLength(c.loop));
    EXPECT_TRUE(h.IsRunning());  // it waits a frame first, even for nothing to add
    EXPECT_EQ(rope->ropeSegments.size(), before);
    Frames(1);
    EXPECT_EQ(rope->ropeSegments.size(), before);
    // Ten frames are more than the three additions need at one segment per frame.
    Frames(10);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(rope->ropeSegments.size(), before + c.added);
}

INSTANTIATE_TEST_SUITE_P(Cases, LengtheningTest,
                         ::testing::Values(GrowCase{"TwoAndAHalf", 2.5f, 3}, GrowCase{"Three", 3.0f, 3},
                                           GrowCase{"Zero", 0.0f, 0}, GrowCase{"Negative", -1.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopeCuttingTest, EachStepInsertsACopyOfEntry1AfterEntry0) {
    SceneObject* first = rope->ropeSegments[0].Get();
    SceneObject* source = rope->ropeSegments[1].Get();
    // The source is turned by 30 degrees so that the identity rotation expected of the copy proves
    // a reset.
    source->GetTransform().SetLocalEulerAngles({0, 0, 30});
    RoutineHandle h = rope->IncreaseRopeLengthSlowly(1.0f);
    Frames(2);
    ASSERT_FALSE(h.IsRunning());
    ASSERT_EQ(rope->ropeSegments.size(), 8u);
    SceneObject* added = rope->ropeSegments[1].Get();
    EXPECT_EQ(rope->ropeSegments[0].Get(), first);
    EXPECT_EQ(rope->ropeSegments[2].Get(), source);
    EXPECT_EQ(added->Parent(), source->Parent());
    // The template's drag is 1.0, so 0.1 shows that the step sets its own value on the copy.
    EXPECT_EQ(added->Get<Body2D>()->LinearDrag(), 0.1f);
    EXPECT_EQ(added->GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0));
    Hinge2D* j = added->Get<Hinge2D>();
    EXPECT_FALSE(j->AutoAnchor());
    EXPECT_EQ(j->ConnectedAnchor(), glm::vec2(0, -1));
    EXPECT_EQ(j->Anchor(), glm::vec2(0, 0));
    EXPECT_EQ(j->ConnectedBody().Get(), first->Get<Body2D>());
    // The copy is linked in between: it hangs from entry 0, and the former entry 1 now hangs from
    // it. Missing either link would leave the chain open.
    EXPECT_EQ(source->Get<Hinge2D>()->ConnectedBody().Get(), added->Get<Body2D>());
    EXPECT_NE(added->Get<RopeSegmentView>(), nullptr);
}

TEST_F(RopeCuttingTest, ACutDuringLengtheningStopsIt) {
    RoutineHandle h = StartRoutine(*rope, rope->IncreaseLength(10.0f));
    Frames(3);  // the first frame waits; then one segment per frame
    const size_t grown = rope->ropeSegments.size();
    ASSERT_GT(grown, 7u);
    // All ten additions would give 17 entries. The cut has to fall in the middle of the growth, or
    // the test would prove nothing.
    ASSERT_LT(grown, 17u);
    rope->SliceFrom(*rope->ropeSegments[3], BROKEN_ROPE_LAYER);
    const size_t left = rope->ropeSegments.size();
    const size_t right = rope->ropeSegments2.size();
    // Enough frames for all the remaining additions, had the routine gone on.
    Frames(20);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(rope->ropeSegments.size(), left);
    EXPECT_EQ(rope->ropeSegments2.size(), right);
}

TEST_F(RopeCuttingTest, ACutBetweenTheStepsStopsAnUnhostedLoopToo) {
    // Even hosted elsewhere (the rope's object no longer stops it), the routine checks the flag.
    SceneObject* host = scene.CreateObject("host");
    RoutineHandle h = StartRoutine(*host, rope->IncreaseLength(10.0f));
    Frames(2);
    const size_t grown = rope->ropeSegments.size();
    // Setting only the flag leaves the rope's object active and its list whole, so nothing else
    // can end the routine.
    rope->hasBeenCut = true;
    Frames(5);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(rope->ropeSegments.size(), grown);
}

TEST_F(RopeCuttingTest, LengtheningRebuildsTheTubeWithOneMoreRing) {
    RopeRenderer* r = rope->ropeRenderer1.Get();
    ASSERT_TRUE(r->isInitialized);
    // One ring per entry, and seven vertices per ring: six subdivisions plus the repeated seam
    // vertex.
    ASSERT_EQ(r->vertices.size(), 7u * 7u);
    const Mesh* old = r->mesh.get();
    StartRoutine(*rope, rope->IncreaseLength(1.0f));
    Frames(2);  // the frame wait, then the step
    ASSERT_EQ(rope->ropeSegments.size(), 8u);
    EXPECT_FALSE(r->isInitialized);  // stale until the next mesh frame
    Frames(2);
    EXPECT_TRUE(r->isInitialized);
    EXPECT_EQ(r->vertices.size(), 8u * 7u);
    // Eight rings have seven bands between them, each with six quads of six indices: 252 in all.
    EXPECT_EQ(r->triangles.size(), 6u * 7u * 6u);
    EXPECT_NE(r->mesh.get(), old);  // a new mesh, not a patched one
}

}  // namespace
}  // namespace dangle::testing
