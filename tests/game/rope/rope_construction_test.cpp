/*
 * Checks how a Rope is built between two bodies, how its tube is drawn frame by frame, when it
 * retires, and how pre-built ropes behave. A test makes a rope, changes its fields if needed, and
 * calls Init, which settles the segment count and length, creates the segments, joins them to both
 * bodies and moves the tube under the level. After that, each frame steps a parity flag that lets
 * the mesh be shaped on every second drawn frame. Pre-built ropes skip the making of segments:
 * they prepare themselves while being copied and are tied to their bodies afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/rope/rope_fixture.h"

namespace dangle::testing {
namespace {

// The expected outcome of one build. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores. The lines are the complete log of Init, in
// order.
struct CountCase {
    const char* name;
    float distance;
    bool hasOverride;
    float referenceDistance;  // the rope's own values (used with hasOverride)
    int segmentsForReference;
    int count;
    float length;
    std::vector<std::string> lines;
};

class SegmentCountTest : public RopeFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SegmentCountTest, CountLengthLayoutAndLogLines) {
    const CountCase& c = GetParam();
    // Two segments per unit of length. Cases without an override must end up with these values,
    // not with the 1 and 1 their rope starts from.
    level->settings = DefaultRopeSettings{5.0f, 10};
    Body2D* start = Anchor({1, 2});
    Body2D* end = Character({1, 2 - c.distance});
    Rope* rope = MakeRope(start, end);
    rope->hasOverride = c.hasOverride;
    rope->referenceDistance = c.referenceDistance;
    rope->segmentCountForReferenceDistance = c.segmentsForReference;
    // Capturing starts just before Init, so the comparison sees only the lines that Init writes.
    LogCapture log;
    rope->Init(level->settings);

    EXPECT_EQ(log.Texts(), c.lines);
    EXPECT_EQ(rope->segmentCount, c.count);
    EXPECT_NEAR(rope->segmentLength, c.length, 1e-4);
    EXPECT_TRUE(rope->isInitialized);
    if (!c.hasOverride) {
        EXPECT_EQ(rope->referenceDistance, 5.0f);
        EXPECT_EQ(rope->segmentCountForReferenceDistance, 10);
    }
    // n segments and the end body's own object: n + 1 entries.
    ASSERT_EQ(rope->ropeSegments.size(), static_cast<size_t>(c.count) + 1);
    EXPECT_EQ(rope->ropeSegments.back().Get(), &end->Object());
    // With both bodies on one point there is no direction. The zero vector expects the segments
    // stacked on the start body and catches a NaN from normalising a zero length.
    const glm::vec2 dir = c.distance > 0 ? glm::vec2(0, -1) : glm::vec2(0, 0);
    for (int i = 0; i < c.count; ++i) {
        SceneObject* seg = rope->ropeSegments[i].Get();
        ASSERT_NE(seg, nullptr);
        EXPECT_EQ(seg->Parent(), &rope->Object());
        const glm::vec3 p = seg->GetTransform().Position();
        // Segment 0 sits on the start body and the last one stops a segment length short of the
        // end body. For a distance of 1.4 the segments lie at y 2, 1.533 and 1.067, with the end
        // body at 0.6.
        const glm::vec2 expected = glm::vec2(1, 2) + dir * (rope->segmentLength * i);
        EXPECT_NEAR(p.x, expected.x, 1e-5);
        EXPECT_NEAR(p.y, expected.y, 1e-5);
        EXPECT_EQ(p.z, 0.0f);
        // The y scale carries the length, so one local unit along y spans exactly one segment. The
        // joint anchors rely on this.
        EXPECT_NEAR(seg->GetTransform().LossyScale().y, rope->segmentLength, 1e-7);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentCountTest,
    ::testing::Values(
        CountCase{"Distance749", 7.49f, false, 1, 1, 14, 0.535f, {"segmentCount : 14"}},
        CountCase{"Distance14", 1.4f, false, 1, 1, 3, 0.4667f, {"segmentCount : 2", "Updated segmentCount : 3"}},
        CountCase{"SamePoint",
                  0.0f,
                  false,
                  1,
                  1,
                  3,
                  0.0001f,
                  {"segmentCount : 0", "Updated segmentCount : 3", "updated segmentLength : 0.0001"}},
        CountCase{"OverrideTwoAndTen", 1.0f, true, 2.0f, 10, 5, 0.2f, {"segmentCount : 5"}},
        CountCase{"ZeroReferenceDistance", 1.0f, true, 0.0f, 10, 3, 1.0f / 3.0f,
                  {"segmentCount : 0", "Updated segmentCount : 3"}},
        // At most 500 segments: a longer rope gets longer segments.
        CountCase{"AtTheUpperBound", 250.0f, false, 1, 1, 500, 0.5f, {"segmentCount : 500"}},
        CountCase{"AboveTheUpperBound", 300.0f, false, 1, 1, 500, 0.6f,
                  {"segmentCount : 600", "Rope: 600 segments for a length of 300 is more than 500; building it with 500"}},
        CountCase{"TinyReferenceDistance", 2.0f, true, 1e-6f, 10, 500, 0.004f,
                  {"segmentCount : 20000000", "Rope: 20000000 segments for a length of 2 is more than 500; building it with 500"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A rope of length 3 has six segments of 0.5. Each joint lives on the later segment and points
// back to the one before it, so cutting or following the rope goes from the start body outwards.
TEST_F(RopeFixture, SegmentJointsChainFromTheStartBody) {
    Body2D* start = Anchor({0, 0});
    Body2D* end = Character({0, -3});
    Rope* rope = BuiltRope(start, end);
    ASSERT_EQ(rope->segmentCount, 6);
    for (int i = 0; i < rope->segmentCount; ++i) {
        Hinge2D* j = rope->ropeSegments[i]->Get<Hinge2D>();
        ASSERT_NE(j, nullptr);
        EXPECT_FALSE(j->AutoAnchor());
        EXPECT_EQ(j->ConnectedAnchor(), glm::vec2(0, 0));
        if (i == 0) {
            EXPECT_EQ(j->ConnectedBody().Get(), start);
            EXPECT_EQ(j->Anchor(), glm::vec2(0, 0));
        } else {
            EXPECT_EQ(j->ConnectedBody().Get(), rope->ropeSegments[i - 1]->Get<Body2D>());
            // Local (0, 1) is one scaled segment length up, which is where the previous segment
            // has its origin. The first segment already lies on the start body and so needs no
            // offset.
            EXPECT_EQ(j->Anchor(), glm::vec2(0, 1));
        }
    }
}

// When the end body has a hinge that is not yet connected, Init only connects it to the last
// segment. The anchor and the auto-anchor setting stay as they were, and no extra hinge appears on
// either side.
TEST_F(RopeFixture, EndBodyWithAFreeHingeTakesTheLastSegment) {
    Body2D* end = Character({2, -4});
    Hinge2D* own = end->Object().Get<Hinge2D>();
    own->SetAnchor({0, 0.3f});
    own->SetAutoAnchor(true);
    Rope* rope = BuiltRope(Anchor({2, 0}), end);
    SceneObject* last = rope->ropeSegments[rope->segmentCount - 1].Get();
    EXPECT_EQ(own->ConnectedBody().Get(), last->Get<Body2D>());
    EXPECT_EQ(own->Anchor(), glm::vec2(0, 0.3f));  // as authored
    EXPECT_TRUE(own->AutoAnchor());
    EXPECT_EQ(last->GetAll<Hinge2D>().size(), 1u);
    EXPECT_EQ(end->Object().GetAll<Hinge2D>().size(), 1u);
}

// A body hanging on one rope has its hinge in use, and reconnecting it would drop the first rope.
// The second rope therefore puts the extra hinge on its own last segment and connects that to the
// body.
TEST_F(RopeFixture, EndBodyAlreadyHangingGetsANewHingeOnTheSecondRopesLastSegment) {
    Body2D* end = Character({0, -4});
    Rope* first = BuiltRope(Anchor({-2, 0}, "Left"), end, "First");
    Hinge2D* own = end->Object().Get<Hinge2D>();
    Body2D* firstLast = first->ropeSegments[first->segmentCount - 1]->Get<Body2D>();
    ASSERT_EQ(own->ConnectedBody().Get(), firstLast);

    Rope* second = BuiltRope(Anchor({2, 0}, "Right"), end, "Second");
    EXPECT_EQ(own->ConnectedBody().Get(), firstLast);  // left alone
    SceneObject* last = second->ropeSegments[second->segmentCount - 1].Get();
    auto hinges = last->GetAll<Hinge2D>();
    ASSERT_EQ(hinges.size(), 2u);
    // Hinge 0 joins the last segment to the one before it; the added hinge comes after it.
    Hinge2D* added = hinges[1];
    EXPECT_EQ(added->ConnectedBody().Get(), end);
    EXPECT_FALSE(added->AutoAnchor());
    EXPECT_EQ(added->Anchor(), glm::vec2(0, 0));
    EXPECT_EQ(added->ConnectedAnchor(), glm::vec2(0, 0));
    EXPECT_EQ(second->ropeSegments.back().Get(), &end->Object());
    EXPECT_EQ(end->Object().GetAll<Hinge2D>().size(), 1u);
}

// The level's 2 and 3 give 4 * 3 / 2 = 6 segments, where the rope's own 1 and 1 would have given
// 4. With no settings at all the count is 4 * 10 / 5 = 8.
TEST_F(RopeFixture, InitTakesTheLevelDefaultsUnlessOverridden) {
    level->settings = DefaultRopeSettings{2.0f, 3};
    Rope* plain = MakeRope(Anchor({0, 0}), Character({0, -4}), "Plain");
    plain->referenceDistance = 1;
    plain->segmentCountForReferenceDistance = 1;
    plain->Init(level->settings);
    EXPECT_EQ(plain->referenceDistance, 2.0f);
    EXPECT_EQ(plain->segmentCountForReferenceDistance, 3);
    EXPECT_EQ(plain->segmentCount, 6);
    // A missing settings asset falls back to 5 and 10 and says so.
    LogCapture log;
    Rope* fallback = MakeRope(Anchor({5, 0}), Character({5, -4}), "Fallback");
    fallback->Init(static_cast<const DefaultRopeSettings*>(nullptr));
    EXPECT_EQ(fallback->segmentCount, 8);
    EXPECT_EQ(log.ErrorTexts().size(), 1u);
}

// Building twice would double the segments and joints, so Init refuses once the rope is built and
// logs a single error. DebugLine answers only before the build, when there are no segments to look
// at yet.
TEST_F(RopeFixture, ASecondInitIsReportedAndBuildsNothing) {
    Rope* rope = MakeRope(Anchor({0, 0}), Character({0, -2}));
    glm::vec3 from, to;
    ASSERT_TRUE(rope->DebugLine(from, to));  // the design view's line between the bodies
    EXPECT_EQ(from, glm::vec3(0, 0, 0));
    EXPECT_EQ(to, glm::vec3(0, -2, 0));
    rope->Init(level->settings);
    EXPECT_FALSE(rope->DebugLine(from, to));
    const size_t entries = rope->ropeSegments.size();
    LogCapture log;
    rope->Init(level->settings);
    EXPECT_EQ(rope->ropeSegments.size(), entries);
    EXPECT_EQ(log.ErrorTexts(), std::vector<std::string>{"Rope.Init: the rope is built already"});
    // The end body has an entry in ropeSegments but is not a child of the rope, hence one child
    // fewer than entries: 4 children for 5 entries here.
    EXPECT_EQ(rope->Object().ChildCount(), entries - 1 + 0u);  // the segments; the tube moved away
}

// The tube's vertices are world positions, so any offset or scale on its object would be applied
// on top of them and draw the tube away from the segments. The rope is moved and the tube scaled
// first, so that values left over from either would show.
TEST_F(RopeFixture, TubeMovesUnderTheLevelAtTheOriginWithUnitScale) {
    Rope* rope = MakeRope(Anchor({0, 0}), Character({0, -2}));
    rope->Object().GetTransform().SetPosition({3, 1, 0});
    RopeRenderer* renderer = rope->ropeRenderer1.Get();
    renderer->GetTransform().SetLocalScale({2, 2, 2});
    rope->Init(level->settings);
    EXPECT_EQ(renderer->Object().Parent(), levelObject);
    EXPECT_EQ(renderer->GetTransform().Position(), glm::vec3(0.0f));
    EXPECT_EQ(renderer->GetTransform().LocalScale(), glm::vec3(1.0f));
}

// A rope without its tube renderer still hangs and can be cut, but is not drawn: play says so on
// the error log, naming the rope.
TEST_F(RopeFixture, RopeWithoutATubeRendererSaysSoOnTheErrorLog) {
    Rope* rope = MakeRope(Anchor({0, 0}), Character({0, -2}), "Bare Rope");
    rope->ropeRenderer1 = nullptr;
    LogCapture log;
    rope->Init(level->settings);
    EXPECT_TRUE(rope->isInitialized);
    EXPECT_EQ(log.ErrorTexts(), std::vector<std::string>{"Rope: no tube renderer (ropeRenderer1); the rope is not drawn"});
    ASSERT_FALSE(log.Lines().empty());
    // The context is the object a log line belongs to. It must be the rope's object, because the
    // message itself does not say which rope is meant.
    const LogLine& line = log.Lines().back();
    ASSERT_TRUE(line.context.has_value());
    EXPECT_EQ(line.context->name, "Bare Rope");
    Frames(3);
    EXPECT_TRUE(rope->Object().Active()) << "it still hangs";
}

// ---- the per-frame step -----------------------------------------------------------------------------

TEST_F(RopeFixture, MeshOnTheSecondFrameAfterInitThenEverySecondFrame) {
    // The parity flag starts true, which means skip. Frame 1 skips and turns it false, frame 2
    // builds the mesh and turns it true again, and so on in pairs.
    Rope* rope = BuiltRope(Anchor({0, 0}), Character({0, -2}));
    RopeRenderer* r = rope->ropeRenderer1.Get();
    Frames(1);
    EXPECT_FALSE(r->isInitialized);
    EXPECT_EQ(r->mesh, nullptr);
    EXPECT_TRUE(r->Object().Active());  // the tube is switched on from the first frame
    EXPECT_TRUE(r->meshRenderer->Enabled());
    Frames(1);
    ASSERT_TRUE(r->isInitialized);
    const size_t rings = rope->ropeSegments.size();
    // A ring of 7 vertices for each entry, the end body's included: 4 segments and the end body
    // give 5 rings and 35 vertices.
    EXPECT_EQ(r->vertices.size(), rings * 7);
    const Mesh* built = r->mesh.get();
    ASSERT_NE(built, nullptr);
    // A position no rope here can reach. If it survives a frame, the vertices were not written in
    // that frame; if it is gone, they were.
    const glm::vec3 sentinel(1e6f);
    r->vertices[0] = sentinel;
    Frames(1);  // no mesh work
    EXPECT_EQ(r->vertices[0], sentinel);
    Frames(1);  // updated in place
    EXPECT_NE(r->vertices[0], sentinel);
    // The same Mesh object is refilled, so whatever holds on to it stays valid between updates.
    EXPECT_EQ(r->mesh.get(), built);
    r->vertices[0] = sentinel;
    Frames(1);
    EXPECT_EQ(r->vertices[0], sentinel);
    Frames(1);
    EXPECT_NE(r->vertices[0], sentinel);
}

// Frames that the window steps without drawing them (an undo's replay, a screenshot run's first
// frames) leave the tube alone; the first frame drawn after them shapes it, on either parity.
TEST_F(RopeFixture, FramesNotDrawnLeaveTheTubeAndTheNextDrawnFrameCatchesUp) {
    Rope* rope = BuiltRope(Anchor({0, 0}), Character({0, -2}));
    RopeRenderer* r = rope->ropeRenderer1.Get();
    SeenScene& window = scene.System<SeenScene>();
    // Runs of different lengths make the next drawn frame fall on different parities, so catching
    // up has to work even where the flag alone would say skip.
    for (const int undrawn : {1, 2, 3}) {
        SCOPED_TRACE(undrawn);
        Frames(2);
        // Must hold before vertices[0] is written, since the vector is empty until the first
        // build.
        ASSERT_TRUE(r->isInitialized);
        const glm::vec3 sentinel(1e6f);
        r->vertices[0] = sentinel;
        window.drawing = false;
        Frames(undrawn);
        EXPECT_EQ(r->vertices[0], sentinel) << "no mesh work in frames nobody sees";
        window.drawing = true;
        Frames(1);
        EXPECT_NE(r->vertices[0], sentinel) << "the first frame drawn again shapes the tube";
    }
    // Never drawn until now, on the frame that would skip its mesh: built at once.
    Rope* late = BuiltRope(Anchor({3, 0}), Character({3, -2}));
    // Three frames are more than the two a drawn rope needs for its first mesh, yet nothing may be
    // built while drawing is off.
    window.drawing = false;
    Frames(3);
    EXPECT_FALSE(late->ropeRenderer1->isInitialized);
    window.drawing = true;
    Frames(1);
    EXPECT_TRUE(late->ropeRenderer1->isInitialized);
}

// Headless: nobody sees the tube, so it is switched as in a window but never built.
class UndrawnRope : public RopeFixture {
public:
    // GoogleTest runs the constructor before SetUp, so the flag is already set when the fixture
    // prepares its scene.
    UndrawnRope() { drawn = false; }
};

TEST_F(UndrawnRope, TheTubeIsSwitchedOnButNeverBuilt) {
    Rope* rope = BuiltRope(Anchor({0, 0}), Character({0, -2}));
    RopeRenderer* r = rope->ropeRenderer1.Get();
    Frames(6);
    EXPECT_FALSE(r->isInitialized);
    EXPECT_EQ(r->mesh, nullptr);
    EXPECT_TRUE(r->vertices.empty());
    EXPECT_TRUE(r->Object().Active()) << "switched as in a window";
    EXPECT_TRUE(r->meshRenderer->Enabled());
    // The flag starts true and flips once a frame, so after six frames it is true again.
    EXPECT_TRUE(rope->alternateFrame) << "the parity advances as in a window";
}

TEST_F(RopeFixture, TubeReachesTheEndBody) {
    Body2D* end = Character({0, -2});
    Rope* rope = BuiltRope(Anchor({0, 0}), end);
    Frames(2);
    RopeRenderer* r = rope->ropeRenderer1.Get();
    const glm::vec3 endPos = end->Object().GetTransform().Position();
    // The index of the first vertex in the end body's ring: with 5 entries it is 4 * 7 = 28. The
    // first six vertices of a ring are spread evenly around it, so their average is its centre.
    const size_t lastRing = (rope->ropeSegments.size() - 1) * 7;
    glm::vec3 centre(0.0f);
    for (int j = 0; j < 6; ++j) centre += r->vertices[lastRing + j];
    centre /= 6.0f;
    EXPECT_NEAR(glm::length(centre - endPos), 0.0f, 1e-4f);
}

TEST_F(RopeFixture, HiddenRendererBuildsNothingUntilEnabled) {
    Rope* rope = BuiltRope(Anchor({0, 0}), Character({0, -2}));
    rope->isRendererEnable = false;
    RopeRenderer* r = rope->ropeRenderer1.Get();
    Frames(5);
    EXPECT_FALSE(r->isInitialized);
    EXPECT_FALSE(r->meshRenderer->Enabled());
    // Five is an odd number of frames, so a flag that had kept flipping would be false here.
    EXPECT_TRUE(rope->alternateFrame);  // the parity does not advance while hidden
    rope->isRendererEnable = true;
    Frames(1);  // parity flag true: nothing yet
    EXPECT_FALSE(r->isInitialized);
    EXPECT_TRUE(r->meshRenderer->Enabled());
    Frames(1);
    EXPECT_TRUE(r->isInitialized);
}

// Until Init has run, the frame step must neither switch the tube on nor retire the rope, even
// though it has no segments yet.
TEST_F(RopeFixture, NothingHappensBeforeInit) {
    Rope* rope = MakeRope(Anchor({0, 0}), Character({0, -2}));
    Frames(4);
    EXPECT_TRUE(rope->alternateFrame);
    EXPECT_FALSE(rope->ropeRenderer1->Object().Active());
    EXPECT_TRUE(rope->Object().Active());
}

TEST_F(RopeFixture, RetiresWhenTheFirstSegmentFallsBelowMinus100) {
    Body2D* start = Anchor({0, 0});
    // The start body has to be movable by its transform and still unaffected by gravity, so that
    // it can drag the first segment down on command.
    start->SetBodyType(BodyType2D::Kinematic);
    Rope* rope = BuiltRope(start, Character({0, -2}));
    Frames(2);
    ASSERT_TRUE(rope->Object().Active());
    start->Object().GetTransform().SetPosition({0, -150, 0});
    Frames(3);  // the bodies follow at the next step; the rope sees it at its next frame
    EXPECT_FALSE(rope->Object().Active());
    // Switching the rope off also switches off its child segments, but the tube hangs under the
    // level by now and has to be switched off separately.
    EXPECT_FALSE(rope->ropeRenderer1->Object().Active());
    for (int i = 0; i < rope->segmentCount; ++i) EXPECT_FALSE(rope->ropeSegments[i]->ActiveInTree());
}

// The rope goes on for no frame without its end: the next step finds the body gone and retires
// rope and tube together.
TEST_F(RopeFixture, RetiresWhenABodyIsGone) {
    Body2D* end = Character({0, -2});
    Rope* rope = BuiltRope(Anchor({0, 0}), end);
    Frames(2);
    scene.DestroyNow(&end->Object());
    Frames(1);
    EXPECT_FALSE(rope->Object().Active());
    EXPECT_FALSE(rope->ropeRenderer1->Object().Active());
}

// ---- pre-built ropes --------------------------------------------------------------------------------------

// A pre-built rope as a pipe template holds it: start and end bodies inside the template, five
// segments already in place, a tube, isRuntime true.
std::unique_ptr<SceneObject> PrebuiltTemplate(SceneObject& segment) {
    // The caller owns the returned tree, which is in no scene. Five segments of 0.5 fill the 2.5
    // between start and end. Unlike a rope built by Init, ropeSegments holds the segments alone,
    // without an entry for the end body.
    auto root = std::make_unique<SceneObject>("PipeRope");
    auto* rope = root->Add<Rope>();
    rope->isRuntime = true;
    rope->referenceDistance = 5;
    rope->segmentCountForReferenceDistance = 10;
    auto start = std::make_unique<SceneObject>("Start");
    auto* sb = start->Add<Body2D>();
    sb->SetBodyType(BodyType2D::Static);
    auto end = std::make_unique<SceneObject>("End");
    end->GetTransform().SetLocalPosition({0, -2.5f, 0});
    auto* eb = end->Add<Body2D>();
    end->Add<Hinge2D>();
    rope->startObject = sb;
    rope->endObject = eb;
    root->AddChild(std::move(start));
    root->AddChild(std::move(end));
    Body2D* previous = sb;
    for (int i = 0; i < 5; ++i) {
        auto seg = Scene::CopyDetached(segment);
        seg->SetName("Segment " + std::to_string(i));
        seg->GetTransform().SetLocalPosition({0, -0.5f * i, 0});
        seg->GetTransform().SetLocalScale(glm::vec3(0.5f));
        Hinge2D* j = seg->Get<Hinge2D>();
        j->SetAutoAnchor(false);
        j->SetConnectedBody(previous);
        // As in a built rope, the first joint sits on the start body and the others reach one
        // scaled segment up to the one before.
        j->SetAnchor({0, i == 0 ? 0.0f : 1.0f});
        previous = seg->Get<Body2D>();
        // Both pointers are taken before the move below, which leaves seg empty.
        rope->ropeSegments.emplace_back(seg.get());
        root->AddChild(std::move(seg));
    }
    auto tube = std::make_unique<SceneObject>("Tube");
    auto* renderer = tube->Add<RopeRenderer>();
    tube->Add<MeshFilter>();
    renderer->meshRenderer = tube->Add<MeshRenderer>();
    rope->ropeRenderer1 = renderer;
    root->AddChild(std::move(tube));
    return root;
}

// The copy needs no call to Init. Its 2.5 units at 10 segments per 5 give a count of 5 and a
// length of 0.5, matching the segments already there, so none are added.
TEST_F(RopeFixture, PrebuiltCopyPreparesItselfDuringTheCopyWithoutMakingSegments) {
    auto prototype = PrebuiltTemplate(*segmentTemplate);
    LogCapture log;
    SceneObject* copy = scene.Copy(*prototype, levelObject);
    Rope* rope = copy->Get<Rope>();
    EXPECT_TRUE(rope->isInitialized);
    EXPECT_EQ(rope->segmentCount, 5);
    EXPECT_NEAR(rope->segmentLength, 0.5f, 1e-6);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"segmentCount : 5", "segmentLength : 0.5"}));
    ASSERT_EQ(rope->ropeSegments.size(), 5u);
    EXPECT_TRUE(rope->ropeSegments[0]->IsDescendantOf(copy));  // remapped to the copy's own segments
    EXPECT_EQ(rope->ropeRenderer1->Object().Parent(), levelObject);
    // The tube leaves the copied tree while the copy is still being made, and its renderer must
    // get its creation step all the same.
    EXPECT_TRUE(rope->ropeRenderer1->WasCreated());
    size_t segments = 0;
    for (const auto& child : copy->Children()) segments += child->Get<RopeSegmentView>() ? 1 : 0;
    EXPECT_EQ(segments, 5u);
}

// Ties a pre-built rope to bodies outside its template. Each call rewires one hinge with both
// anchors at zero and records the new body as the rope's start or end.
TEST_F(RopeFixture, LinkingAPrebuiltRopesEnds) {
    auto prototype = PrebuiltTemplate(*segmentTemplate);
    Rope* rope = scene.Copy(*prototype, levelObject)->Get<Rope>();
    Body2D* pipeAnchor = Anchor({0, 0}, "PipeAnchor");
    Body2D* character = Character({0.3f, 0});
    rope->LinkToFirstPoint(*pipeAnchor);
    Hinge2D* first = rope->ropeSegments[0]->Get<Hinge2D>();
    EXPECT_EQ(first->ConnectedBody().Get(), pipeAnchor);
    EXPECT_FALSE(first->AutoAnchor());
    EXPECT_EQ(first->Anchor(), glm::vec2(0, 0));
    EXPECT_EQ(first->ConnectedAnchor(), glm::vec2(0, 0));
    EXPECT_EQ(rope->startObject.Get(), pipeAnchor);

    Hinge2D* joint = character->Object().Get<Hinge2D>();
    // A non-zero anchor, to show that linking clears it, whereas Init leaves the anchor of a free
    // hinge alone.
    joint->SetAnchor({1, 1});
    rope->LinkObjectOnLastPoint(*joint);
    // For a pre-built rope the last entry is a real segment, so the joint can connect to its body
    // directly.
    EXPECT_EQ(joint->ConnectedBody().Get(), rope->ropeSegments.back()->Get<Body2D>());
    EXPECT_FALSE(joint->AutoAnchor());
    EXPECT_EQ(joint->Anchor(), glm::vec2(0, 0));
    EXPECT_EQ(joint->ConnectedAnchor(), glm::vec2(0, 0));
    EXPECT_EQ(rope->endObject.Get(), character);
}

}  // namespace
}  // namespace dangle::testing
