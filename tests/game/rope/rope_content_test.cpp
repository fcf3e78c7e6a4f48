// The game's own rope content: every template and asset loads without problems and works.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/content_library.h"
#include "game/rope/chain.h"
#include "game/rope/rope_types.h"
#include "tests/game/rope/rope_fixture.h"

namespace dangle::testing {
namespace {

class RopeContentTest : public RopeFixture {
protected:
    void SetUp() override {
        RopeFixture::SetUp();
        // The layer table is cleared and then filled from the content, so that the layer names
        // tested here come from the game's own data. The rope types are registered before any test
        // loads a template that uses them.
        Layers::Reset();
        library = std::make_unique<ContentLibrary>(DANGLE_CONTENT_DIR);
        library->ApplyLayers();
        RegisterRopeTypes();
    }
    // Every loading error becomes a test failure that does not stop the test, so one run lists
    // them all. The library keeps ownership of the template, and callers check for null before
    // using it.
    const SceneObject* Load(const std::string& path) {
        std::vector<ContentError> errors;
        const SceneObject* t = library->LoadTemplate(path, &errors);
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        return t;
    }
    std::unique_ptr<ContentLibrary> library;
};

TEST_F(RopeContentTest, EveryRopeTemplateAndAssetLoads) {
    for (const char* path : {"templates/rope_segment.json", "templates/rope.json", "templates/chain_link.json",
                             "templates/pipe_rope.json"}) {
        SCOPED_TRACE(path);
        EXPECT_NE(Load(path), nullptr);
    }
    std::vector<ContentError> errors;
    AssetRef<DefaultRopeSettings> settings =
        library->LoadAsset<DefaultRopeSettings>("assets/default_rope_settings.json", &errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->referenceDistance, 5.0f);
    EXPECT_EQ(settings->segmentCountForReferenceDistance, 10);
}

// The rope's cutting ray filters by the Rope layer and expects to hit a collider on the segment's
// first child, so the layer has to be set on that child as well as on the segment.
TEST_F(RopeContentTest, SegmentTemplateHasItsPartsOnTheRopeLayer) {
    const SceneObject* seg = Load("templates/rope_segment.json");
    ASSERT_NE(seg, nullptr);
    const int rope = Layers::NameToLayer("Rope");
    EXPECT_EQ(seg->Layer(), rope);
    EXPECT_NE(seg->Get<Body2D>(), nullptr);
    EXPECT_NE(seg->Get<Hinge2D>(), nullptr);
    EXPECT_NE(seg->Get<RopeSegmentView>(), nullptr);
    ASSERT_GE(seg->ChildCount(), 1u);
    EXPECT_EQ(seg->Child(0)->Layer(), rope);
    EXPECT_NE(seg->Child(0)->Get<Collider2D>(), nullptr);
}

TEST_F(RopeContentTest, RopeTemplateBuildsAndDrawsBetweenTwoBodies) {
    const SceneObject* proto = Load("templates/rope.json");
    ASSERT_NE(proto, nullptr);
    AssetRef<DefaultRopeSettings> settings = library->LoadAsset<DefaultRopeSettings>("assets/default_rope_settings.json");
    Rope* rope = scene.Copy(*proto, levelObject)->Get<Rope>();
    ASSERT_NE(rope, nullptr);
    ASSERT_NE(rope->ropeRenderer1.Get(), nullptr);
    EXPECT_FALSE(rope->ropeRenderer1->Object().Active());
    // Both bodies are set before Init, which measures the rope and joins its segments from them.
    rope->startObject = Anchor({0, 4});
    rope->endObject = Character({1, 0});
    rope->Init(settings.get());
    EXPECT_EQ(rope->segmentCount, 8);  // 4.12 * 10 / 5
    Frames(2);
    EXPECT_TRUE(rope->ropeRenderer1->isInitialized);
    // Eight segments and the end body make nine rings of seven vertices.
    EXPECT_EQ(rope->ropeRenderer1->vertices.size(), 9u * 7u);
    EXPECT_EQ(rope->ropeRenderer1->Object().Parent(), levelObject);
    // The cutting ray meets a segment's collider, the first child of a segment of this rope.
    const glm::vec3 mid = rope->ropeSegments[4]->GetTransform().TransformPoint({0, 0.5f, 0});
    // The ray starts 10 units in front of the middle of segment 4 and runs along z. Local (0, 0.5)
    // is halfway along a segment, because its y scale equals its length.
    RayHit2D hit =
        World().GetRayIntersection(mid + glm::vec3(0, 0, -10), {0, 0, 1}, 500, Layers::Mask({"Rope"}));
    ASSERT_TRUE(hit);
    // The way back from a hit to its rope: from the collider to the segment above it, then up
    // through the ancestors.
    EXPECT_EQ(hit.collider->Object().Parent()->FindInAncestors<Rope>(), rope);
}

TEST_F(RopeContentTest, PipeRopeTemplatePreparesItselfLinksAndGrows) {
    const SceneObject* proto = Load("templates/pipe_rope.json");
    ASSERT_NE(proto, nullptr);
    LogCapture log;
    SceneObject* copy = scene.Copy(*proto, levelObject, glm::vec3(0, 3, 0));
    Rope* rope = copy->Get<Rope>();
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"segmentCount : 3", "segmentLength : 0.25"}));
    EXPECT_TRUE(rope->isInitialized);
    // The logged count of 3 comes from the measured length; the four segments stored in the
    // template are all kept.
    ASSERT_EQ(rope->ropeSegments.size(), 4u);
    for (const auto& s : rope->ropeSegments) EXPECT_TRUE(s->IsDescendantOf(copy));
    // While waiting, the rope is neither drawn nor cuttable. The character is linked with its
    // simulation off, so it starts moving only when its joint is complete.
    rope->isRendererEnable = false;
    rope->SetRaycastEnable(false);
    Body2D* anchor = Anchor({0, 3}, "Pipe anchor");
    Body2D* character = Character({0.3f, 3});
    character->SetSimulated(false);
    rope->LinkToFirstPoint(*anchor);
    rope->LinkObjectOnLastPoint(*character->Object().Get<Hinge2D>());
    character->SetSimulated(true);
    Frames(30);
    const float hidden = glm::length(character->Position() - anchor->Position());
    // Four segments of 0.25 reach 1.0, and the rest is room for stretch.
    EXPECT_LT(hidden, 1.2f);

    // Release: drawn, cuttable, growing by 4 segments.
    rope->isRendererEnable = true;
    rope->SetRaycastEnable(true);
    // IncreaseLength is a routine that adds its segments over several frames, so the size is
    // checked only after 200 of them. Going from 4 to 8 segments adds about 1.0 of length, for
    // roughly 2.0 in all.
    StartRoutine(*rope, rope->IncreaseLength(4.0f));
    Frames(200);
    EXPECT_EQ(rope->ropeSegments.size(), 8u);
    const float grown = glm::length(character->Position() - anchor->Position());
    EXPECT_GT(grown, hidden + 0.6f);
    EXPECT_LT(grown, 2.2f);
    EXPECT_TRUE(std::isfinite(character->Position().y));
    EXPECT_TRUE(rope->ropeRenderer1->isInitialized);
    EXPECT_EQ(rope->ropeRenderer1->vertices.size(), 8u * 7u);
}

TEST_F(RopeContentTest, ChainLinkTemplateMakesAHoldingChain) {
    const SceneObject* link = Load("templates/chain_link.json");
    ASSERT_NE(link, nullptr);
    SceneObject* o = scene.CreateObject("Chain", levelObject);
    auto* chain = o->Add<Chain>();
    chain->rb1 = Anchor({0, 0});
    Body2D* character = Character({1.5f, 0});
    // With its own hinge gone, the character can be held only by the joint on the chain's last
    // link.
    scene.DestroyNow(character->Object().Get<Hinge2D>());
    chain->rb2 = character;
    // The field takes a non-const pointer, but the template belongs to the library and serves only
    // as the source of the links.
    chain->linkTemplate = const_cast<SceneObject*>(link);
    chain->Init(*level);
    // A distance of 1.5 at two links per unit gives 3.
    EXPECT_EQ(chain->links, 3);
    Frames(240);
    EXPECT_LT(glm::length(character->Position()), 2.5f);
    EXPECT_LT(character->Position().y, -0.5f);
}

}  // namespace
}  // namespace dangle::testing
