/*
 * Builds chains of hinged links between two bodies and checks how many links Init makes, where
 * they lie, how they are joined and whether they hold under gravity. Each test places two bodies,
 * wires a Chain to them and to the fixture's link template through MakeChain, and then calls Init,
 * which creates the links as children of the chain's object. Links reads those children back in
 * order from rb1 to rb2. Two tests then step the scene with Frames, since only simulated time
 * shows that the joints carry the character.
 */
#include "game/rope/chain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/rope/rope_fixture.h"

namespace dangle::testing {
namespace {

class ChainTest : public RopeFixture {
protected:
    void SetUp() override {
        RopeFixture::SetUp();
        linkTemplate = std::make_unique<SceneObject>("Link");
        linkTemplate->Add<Body2D>()->SetMass(0.2f);
        // In a built link this hinge is joint 0, the one to the link before it or to rb1. The last
        // link gets a second hinge at index 1, which holds rb2.
        linkTemplate->Add<Hinge2D>();
        auto* c = linkTemplate->Add<Collider2D>();
        c->SetSize({0.1f, 0.5f});
    }
    Chain* MakeChain(Body2D* a, Body2D* b) {
        SceneObject* o = scene.CreateObject("Chain", levelObject);
        auto* chain = o->Add<Chain>();
        chain->rb1 = a;
        chain->rb2 = b;
        // Only a bare pointer is handed over; the fixture keeps ownership of the template.
        chain->linkTemplate = linkTemplate.get();
        return chain;
    }
    std::vector<SceneObject*> Links(Chain* chain) {
        std::vector<SceneObject*> out;
        for (const auto& child : chain->Object().Children()) out.push_back(child.get());
        return out;
    }
    // A character whose own hinge is gone, as the level's set-up leaves characters that no rope ends at.
    Body2D* LooseCharacter(glm::vec2 at) {
        Body2D* b = Character(at);
        scene.DestroyNow(b->Object().Get<Hinge2D>());
        return b;
    }
    std::unique_ptr<SceneObject> linkTemplate;
};

struct LinkCountCase {
    const char* name;
    float distance;
    int links;
};

// WithParamInterface adds the parameter without a second testing::Test base, which TestWithParam
// would bring in beside the fixture's own.
class ChainLinkCountTest : public ChainTest, public ::testing::WithParamInterface<LinkCountCase> {};

TEST_P(ChainLinkCountTest, TwoLinksPerUnitHalvesToEven) {
    const LinkCountCase& c = GetParam();
    Chain* chain = MakeChain(Anchor({0, 0}), Character({c.distance, 0}));
    chain->Init(*level);
    EXPECT_EQ(chain->links, c.links);
    EXPECT_EQ(Links(chain).size(), static_cast<size_t>(c.links));
}

// The count is twice the distance, with halves rounded to the even number, then held within 1 to
// 500. So 2.25 gives 4.5 and 4 links, 2.75 gives 5.5 and 6, and 0.1 gives 0.2, which rounds to 0
// and is raised to 1.
INSTANTIATE_TEST_SUITE_P(Cases, ChainLinkCountTest,
                         ::testing::Values(LinkCountCase{"D225", 2.25f, 4}, LinkCountCase{"D275", 2.75f, 6},
                                           LinkCountCase{"D175", 1.75f, 4}, LinkCountCase{"D3", 3.0f, 6},
                                           LinkCountCase{"D05", 0.5f, 1}, LinkCountCase{"D01", 0.1f, 1},
                                           LinkCountCase{"D0", 0.0f, 1},
                                           // At most 500 links, however far apart the bodies are.
                                           LinkCountCase{"D250", 250.0f, 500}, LinkCountCase{"D300", 300.0f, 500},
                                           LinkCountCase{"D1e30", 1e30f, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChainTest, LinksAreEvenlyPlacedTurnedAndJoined) {
    Body2D* a = Anchor({1, 1});
    Body2D* b = Character({1 + 2.25f, 1 - 0.0f});
    Chain* chain = MakeChain(a, b);
    chain->Init(*level);
    auto links = Links(chain);
    ASSERT_EQ(links.size(), 4u);
    // With n links, link i sits at i / (n - 1) of the way, so the first and last lie on the bodies
    // themselves.
    const float fractions[4] = {0, 1.0f / 3, 2.0f / 3, 1};
    for (size_t i = 0; i < 4; ++i) {
        const glm::vec3 p = links[i]->GetTransform().Position();
        EXPECT_NEAR(p.x, 1 + 2.25f * fractions[i], 1e-5) << i;
        EXPECT_NEAR(p.y, 1, 1e-5) << i;
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_NEAR(links[i]->GetTransform().EulerAngles().z, 90, 1e-3);
        Hinge2D* own = links[i]->GetAll<Hinge2D>()[0];
        EXPECT_EQ(own->ConnectedBody().Get(), i == 0 ? a : links[i - 1]->Get<Body2D>()) << i;
    }
    EXPECT_EQ(links[0]->GetAll<Hinge2D>()[0]->ConnectedAnchor(), glm::vec2(0, 0));
    // The last link holds its chain joint and a second one to rb2.
    auto lastJoints = links[3]->GetAll<Hinge2D>();
    ASSERT_EQ(lastJoints.size(), 2u);
    EXPECT_EQ(lastJoints[0]->ConnectedBody().Get(), links[2]->Get<Body2D>());
    EXPECT_EQ(lastJoints[1]->ConnectedBody().Get(), b);
    EXPECT_FALSE(lastJoints[1]->AutoAnchor());
    EXPECT_EQ(lastJoints[1]->Anchor(), glm::vec2(0, 0.5f));
    EXPECT_EQ(lastJoints[1]->ConnectedAnchor(), glm::vec2(0, 0));
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(links[i]->GetAll<Hinge2D>().size(), 1u);
}

// A single link would make the i / (n - 1) spacing divide by zero, so it goes to the midpoint and
// carries both joints: 0.3 apart puts it at 0.15.
TEST_F(ChainTest, ShortChainGetsOneLinkHalfWayHoldingBothBodies) {
    Body2D* a = Anchor({0, 0});
    Body2D* b = LooseCharacter({0.3f, 0});
    Chain* chain = MakeChain(a, b);
    chain->Init(*level);
    auto links = Links(chain);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(chain->links, 1);
    const glm::vec3 p = links[0]->GetTransform().Position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_NEAR(p.x, 0.15f, 1e-6);
    auto joints = links[0]->GetAll<Hinge2D>();
    ASSERT_EQ(joints.size(), 2u);
    EXPECT_EQ(joints[0]->ConnectedBody().Get(), a);
    EXPECT_EQ(joints[1]->ConnectedBody().Get(), b);
    // And it holds: the character stays near the anchor.
    Frames(120);
    EXPECT_TRUE(joints[1]->IsBuilt());
    EXPECT_LT(glm::length(b->Position() - a->Position()), 1.5f);
    EXPECT_TRUE(std::isfinite(b->Position().x) && std::isfinite(b->Position().y));
}

TEST_F(ChainTest, DistanceUsesObjectsAndPlacementUsesBodies) {
    // The bodies' own positions (physics) differ from their objects' only while they are out of
    // step; with both at rest they agree, so check the count from the objects in the x-y plane.
    Body2D* a = Anchor({0, 0});
    Body2D* b = Character({0, 0});
    // If z counted, the distance would be about 7.35 and the chain would get 15 links instead of
    // 4.
    b->Object().GetTransform().SetPosition({0, -2.25f, 7});  // z does not count
    Chain* chain = MakeChain(a, b);
    chain->Init(*level);
    EXPECT_EQ(chain->links, 4);
}

TEST_F(ChainTest, ChainHoldsACharacterUnderGravity) {
    Body2D* a = Anchor({0, 0});
    Body2D* b = LooseCharacter({2, 0});
    Chain* chain = MakeChain(a, b);
    chain->Init(*level);
    Frames(300);
    const float d = glm::length(b->Position() - a->Position());
    // The bodies start 2 apart. The slack up to 3 allows for stretch, while a character in free
    // fall would be far below it after 300 frames.
    EXPECT_LT(d, 3.0f);
    EXPECT_LT(b->Position().y, -1.0f);  // swung down, still held
}

}  // namespace
}  // namespace dangle::testing
