// How well ropes hold: characters settle, chains stay close to their authored length, cut ends
// fall freely, and long swinging stays finite. Built from the game's own segment template
// (0.3 kg, linear and angular drag 5) and settings (16 velocity and 6 position iterations at
// 0.02 s), with characters as the character template has them (1 kg, drag 0.1) and at 5 kg.
//
// Figures (speed of the character during the second after 2 s; largest stretch of the chain):
//   3 / 10 / 20 / 30 segments, 1 kg:  0.000 / 0.000 / 0.000 / 0.002 m/s;  0.02 / 0.15 / 0.26 / 0.34 %
//   3 / 10 / 30 segments, 5 kg:       0.000 / 0.004 / 0.082 m/s;  0.17 / 0.29 / 0.74 %
//   two ropes, 1 kg / 5 kg:           0.039 / 0.008 m/s;  0.09 / 0.14 %
//   with the level's settle step (segments at rest, drag 0.1 after 61 steps):
//     10 / 30 segments 1 kg: 0.000 / 0.047 m/s; two ropes 0.076 m/s; 30 segments 5 kg 0.087 m/s
//   a cut end falls 3.826 in 0.5 s, exactly Box2D's free fall at 3 g;
//   20 ropes swinging for 60 s: all finite, lowest point -7.1 (none left the world).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/content/content_library.h"
#include "game/rope/rope_types.h"
#include "tests/game/rope/rope_fixture.h"
#include "game/session/game_content.h"

namespace dangle::testing {
namespace {

class RopePhysicsTest : public RopeFixture {
protected:
    void SetUp() override {
        RopeFixture::SetUp();
        Layers::Reset();
        library = std::make_unique<ContentLibrary>(DANGLE_CONTENT_DIR);
        library->ApplyLayers();
        RegisterRopeTypes();
        std::vector<ContentError> errors;
        Physics2DSettings::Global() = Physics2DSettings{};
        ASSERT_TRUE(ReadPhysics2DSettings(*library, Physics2DSettings::Global(), &errors));
        gameSegment = library->LoadTemplate("templates/rope_segment.json", &errors);
        ASSERT_NE(gameSegment, nullptr);
        settings = *library->LoadAsset<DefaultRopeSettings>("assets/default_rope_settings.json", &errors);
        level->settings = settings;
    }

    // A character as content/templates/character.json authors its body (1 kg unless asked).
    Body2D* GameCharacter(glm::vec2 at, float mass = 1.0f, const std::string& name = "Character") {
        Body2D* b = Character(at, mass, name);
        b->SetLinearDrag(0.1f);
        b->SetAngularDrag(0.5f);
        return b;
    }

    Rope* GameRope(Body2D* start, Body2D* end, const std::string& name = "Rope") {
        Rope* r = MakeRope(start, end, name);
        r->segmentTemplate = const_cast<SceneObject*>(gameSegment);
        r->Init(settings);
        return r;
    }

    // Length of the chain from the start body through every segment's origin to the end body's
    // joint point.
    static float ChainLength(const Rope& rope) {
        std::vector<glm::vec3> chain;
        rope.ChainPositions(chain);
        std::vector<glm::vec3> p{rope.startObject->Object().GetTransform().Position()};
        p.insert(p.end(), chain.begin(), chain.end());
        float len = 0;
        for (size_t i = 1; i < p.size(); ++i) len += glm::length(glm::vec2(p[i] - p[i - 1]));
        return len;
    }

    std::unique_ptr<ContentLibrary> library;
    const SceneObject* gameSegment = nullptr;
    DefaultRopeSettings settings;
};

// Settled: the character moves by less than 0.1 m/s (under 2 mm a frame) throughout the second
// after the first 2 s of game time.
constexpr float SETTLED_SPEED = 0.1f;
constexpr float MAX_STRETCH = 0.05f;

struct SettleCase {
    const char* name;
    int segments;      // 0: a character on two ropes
    float characterMass;
    bool levelSettle;  // the level's settle step: segments at rest with drag 0.1 after 61 steps
};

class SettleTest : public RopePhysicsTest, public ::testing::WithParamInterface<SettleCase> {
protected:
    // Runs 2 s (with the level's settle step when asked), then returns the highest speed of the
    // character and the largest stretch of each rope during the next second.
    void Measure(Body2D* character, const std::vector<Rope*>& ropes, bool levelSettle, float& maxSpeed,
                 std::vector<float>& stretch) {
        if (levelSettle) {
            while (scene.Clock().fixedStepCount < 61) Frames(1);
            for (Rope* r : ropes)
                for (const auto& h : r->ropeSegments)
                    if (h->Get<RopeSegmentView>()) {
                        h->Get<Body2D>()->SetVelocity({0, 0});
                        h->Get<Body2D>()->SetLinearDrag(0.1f);
                    }
        }
        while (scene.Clock().time < 2.0 - 1e-6) Frames(1);
        maxSpeed = 0;
        stretch.assign(ropes.size(), 0.0f);
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            maxSpeed = std::max(maxSpeed, glm::length(character->Velocity()));
            for (size_t k = 0; k < ropes.size(); ++k)
                stretch[k] = std::max(stretch[k], ChainLength(*ropes[k]) /
                                                      (ropes[k]->segmentCount * ropes[k]->segmentLength) - 1.0f);
        }
    }
};

TEST_P(SettleTest, CharacterSettlesWithin2SecondsAndTheChainStaysWithin5Percent) {
    const SettleCase& c = GetParam();
    std::vector<Rope*> ropes;
    Body2D* character = nullptr;
    if (c.segments > 0) {
        // Straight below the anchor, at the length that gives n segments.
        const float d = c.segments * settings.referenceDistance / settings.segmentCountForReferenceDistance;
        character = GameCharacter({0, -d}, c.characterMass);
        ropes.push_back(GameRope(Anchor({0, 0}), character));
        ASSERT_EQ(ropes[0]->segmentCount, c.segments);
    } else {
        character = GameCharacter({0, -4}, c.characterMass);
        ropes.push_back(GameRope(Anchor({-3, 0}, "Left"), character, "A"));
        ropes.push_back(GameRope(Anchor({3, 0}, "Right"), character, "B"));
    }
    float maxSpeed = 0;
    std::vector<float> stretch;
    Measure(character, ropes, c.levelSettle, maxSpeed, stretch);
    std::printf("[ figures ] %-18s mass %.0f kg%s: speed after 2 s %.3f m/s, stretch", c.name, c.characterMass,
                c.levelSettle ? " with the level's settle step" : "", maxSpeed);
    for (float st : stretch) std::printf(" %.2f %%", 100 * st);
    std::printf("\n");
    EXPECT_LT(maxSpeed, SETTLED_SPEED);
    for (float st : stretch) EXPECT_LT(st, MAX_STRETCH);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettleTest,
    ::testing::Values(SettleCase{"Three", 3, 1, false}, SettleCase{"Ten", 10, 1, false},
                      SettleCase{"Twenty", 20, 1, false}, SettleCase{"Thirty", 30, 1, false},
                      SettleCase{"TwoRopes", 0, 1, false}, SettleCase{"ThreeHeavy", 3, 5, false},
                      SettleCase{"TenHeavy", 10, 5, false}, SettleCase{"ThirtyHeavy", 30, 5, false},
                      SettleCase{"TwoRopesHeavy", 0, 5, false}, SettleCase{"TenSettled", 10, 1, true},
                      SettleCase{"ThirtySettled", 30, 1, true}, SettleCase{"TwoRopesSettled", 0, 1, true},
                      SettleCase{"ThirtyHeavySettled", 30, 5, true}, SettleCase{"TwoRopesHeavySettled", 0, 5, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RopePhysicsTest, CutEndFallsAtGravityScale3WithNothingHoldingIt) {
    Body2D* anchor = Anchor({0, 0});
    Body2D* character = Character({0, -3});
    character->SetLinearDrag(0);
    Rope* rope = GameRope(anchor, character);
    loop.RunFor(1.0f, 1.0f / 60.0f);
    rope->SliceFrom(*rope->ropeSegments[3], BROKEN_ROPE_LAYER);
    // What the level does for a character that no longer reaches an anchor.
    rope->ChangeRopePysicsForDrop();
    character->SetGravityScale(3);
    const glm::vec2 v0 = character->Velocity();
    const float y0 = character->Position().y;
    Frames(30);  // 0.5 s, 25 steps
    // Box2D integrates velocity first, then position: after N steps of h the drop is
    // v0 N h - g h^2 N (N + 1) / 2.
    const int steps = 25;
    const float h = 0.02f, t = steps * h;
    const float expected = y0 + v0.y * t - 3 * 9.81f * h * h * steps * (steps + 1) / 2.0f;
    std::printf("[ figures ] cut: fell %.3f in %.2f s (free fall at 3 g: %.3f)\n", y0 - character->Position().y, t,
                y0 - expected);
    EXPECT_NEAR(character->Position().y, expected, 0.01f * (y0 - expected));
    EXPECT_NEAR(character->Velocity().y, v0.y - 3 * 9.81f * t, 0.5f);
}

TEST_F(RopePhysicsTest, TwentyRopesSwingingForAMinuteStayFiniteAndInTheWorld) {
    std::vector<Rope*> ropes;
    for (int i = 0; i < 20; ++i) {
        const float x = -20 + 2.0f * i;
        Body2D* anchor = Anchor({x, 0}, "Anchor " + std::to_string(i));
        // Pulled to the side so that every rope swings; lengths from 1.5 to 7.2.
        const float len = 1.5f + 0.3f * i;
        Body2D* character = GameCharacter({x + 0.8f * len, -0.6f * len}, 1.0f + (i % 3), "Character " + std::to_string(i));
        ropes.push_back(GameRope(anchor, character, "Rope " + std::to_string(i)));
    }
    bool finite = true;
    float lowest = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        Frames(1);
        if (frame % 30) continue;
        for (Rope* r : ropes)
            for (const auto& h : r->ropeSegments) {
                const glm::vec3 p = h->GetTransform().Position();
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
                lowest = std::min(lowest, p.y);
            }
    }
    std::printf("[ figures ] 20 ropes for 60 s: all finite %d, lowest point %.2f\n", finite, lowest);
    EXPECT_TRUE(finite);
    EXPECT_GT(lowest, -10.0f);
    for (Rope* r : ropes) EXPECT_TRUE(r->Object().Active()) << r->Name();
}

}  // namespace
}  // namespace dangle::testing
