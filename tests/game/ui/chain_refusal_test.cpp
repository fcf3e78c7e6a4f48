// The "no" of a swipe across a chain: where a finger's path crosses a chain's line, and, in the
// game's chains level played headless through the pointer, a swipe across a chain cuts nothing and
// pops the red cross once, with the refusing sound, while a swipe across a rope cuts it unrefused.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/session/game_session.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/input/pointer_input.h"
#include "engine/physics2d/body2d.h"
#include "game/rope/chain.h"
#include "game/ui/chain_refusal.h"
#include "game/ui/sound_manager.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

struct CrossCase {
    const char* what;
    glm::vec2 a, b;
    bool crosses;
};

TEST(ChainRefusalCrossing, TheSwipeMustCrossTheChainsLine) {
    // A chain hanging down from (100, 100) over (100, 200) to (140, 300), screen pixels.
    const std::vector<glm::vec2> chain{{100, 100}, {100, 200}, {140, 300}};
    const CrossCase cases[] = {
        {"across the upper part", {60, 150}, {140, 150}, true},
        {"across the lower part", {100, 260}, {160, 250}, true},
        {"stopping short", {60, 150}, {95, 150}, false},
        {"beside it", {160, 120}, {200, 190}, false},
        {"above its top", {60, 90}, {140, 90}, false},
        {"along it", {100, 110}, {100, 190}, false},
    };
    for (const CrossCase& c : cases) {
        glm::vec2 at(-1);
        EXPECT_EQ(ChainRefusal::Crosses(c.a, c.b, chain, &at), c.crosses) << c.what;
        if (c.crosses) {
            EXPECT_GE(at.y, 100.0f) << c.what;
            EXPECT_LE(at.y, 300.0f) << c.what;
        }
    }
    EXPECT_FALSE(ChainRefusal::Crosses({0, 0}, {10, 10}, {{5, 0}}, nullptr)) << "a line of one point";
}

class CountingAudio : public NullAudioBackend {
public:
    Voice Start(const AudioClipRef& clip, bool loop, float volume, double now) override {
        started.push_back(clip ? clip->name : "");
        return NullAudioBackend::Start(clip, loop, volume, now);
    }
    std::vector<std::string> started;
};

class ChainLevel : public ::testing::Test {
protected:
    void SetUp() override {
        dir = dangle::testing::MakeTempDir("dangle-refusal-");
        GameSession::Options o;
        o.dataDir = dir;
        o.levels = {"levels/005_chains.json"};
        o.startIndex = 0;
        std::string problem;
        content = std::make_unique<GameContent>(DANGLE_CONTENT_DIR);
        session = GameSession::Create(*content, o, problem);
        ASSERT_TRUE(session) << problem;
        SoundManager* sound = SoundManager::Instance();
        ASSERT_NE(sound, nullptr);
        sound->clips.assign(8, nullptr);
        sound->clips[SoundManager::REFUSE_CLIP] = AudioClip::Silent("refuse", 0.2f);
        refusal = session->GetScene().Find<ChainRefusal>();
        ASSERT_NE(refusal, nullptr);
        session->Driver().RunFor(2.0f);  // set up and settled
    }
    void TearDown() override {
        session.reset();
        content.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    glm::vec2 Pixel(const SceneObject& o) const {
        return glm::vec2(session->MainCamera()->WorldToScreenPoint(o.GetTransform().Position()));
    }
    // A swipe from `a` to `b` in screen pixels over 10 frames.
    void Swipe(glm::vec2 a, glm::vec2 b) {
        auto& pointer = session->GetScene().System<PointerInput>().Scripted();
        pointer.Push({PointerEvent::Kind::Down, a});
        session->Driver().Step(1);
        for (int i = 1; i <= 10; ++i) {
            pointer.Push({PointerEvent::Kind::Move, a + (b - a) * (static_cast<float>(i) / 10.0f)});
            session->Driver().Step(1);
        }
        pointer.Push({PointerEvent::Kind::Up, b});
        session->Driver().Step(1);
    }
    int Refused() const {
        int n = 0;
        for (const std::string& s : audio.started) n += s == "refuse" ? 1 : 0;
        return n;
    }

    std::filesystem::path dir;
    CountingAudio audio;
    ScopedService<AudioBackend> providedAudio{audio};
    std::unique_ptr<GameContent> content;  // outlives the session
    std::unique_ptr<GameSession> session;
    ChainRefusal* refusal = nullptr;
};

TEST_F(ChainLevel, ASwipeAcrossAChainCutsNothingAndSaysNoOnce) {
    LevelView* level = session->Level();
    ASSERT_NE(level, nullptr);
    std::vector<Chain*> chains = level->Object().FindAllInTree<Chain>(false);
    ASSERT_FALSE(chains.empty());
    // Across the middle of the first chain's links, and back again in the same swipe.
    std::vector<const SceneObject*> links;
    for (const auto& c : chains[0]->Object().Children())
        if (c->Get<Body2D>()) links.push_back(c.get());
    ASSERT_GE(links.size(), 2u);
    const glm::vec2 mid = Pixel(*links[links.size() / 2]);
    const int moves = level->remainingMoves;
    Swipe(mid + glm::vec2(-45, 0), mid + glm::vec2(45, 0));
    EXPECT_EQ(level->remainingMoves, moves) << "nothing was cut";
    EXPECT_EQ(refusal->Refusals(), 1);
    EXPECT_EQ(Refused(), 1) << "the refusing sound";
    ASSERT_TRUE(refusal->sign);
    EXPECT_TRUE(refusal->sign->Object().Active()) << "the red cross";
    session->Driver().RunFor(ChainRefusal::SIGN_SECONDS + 0.1f);
    EXPECT_FALSE(refusal->sign->Object().Active()) << "gone after a moment";

    // Across the rope above the chains: a cut, and no refusal.
    Rope* rope = nullptr;
    for (Rope* r : level->Object().FindAllInTree<Rope>(false))
        if (r->Object().Name() == "Rope 0") rope = r;
    ASSERT_NE(rope, nullptr);
    glm::vec3 lower, upper;
    ASSERT_TRUE(rope->MiddleSegmentPoints(lower, upper));
    const glm::vec2 m(session->MainCamera()->WorldToScreenPoint((lower + upper) * 0.5f));
    Swipe(m + glm::vec2(-40, 0), m + glm::vec2(40, 0));
    EXPECT_EQ(level->remainingMoves, moves - 1) << "the rope was cut";
    EXPECT_EQ(refusal->Refusals(), 1) << "a cut is not refused";
}

}  // namespace
}  // namespace dangle
