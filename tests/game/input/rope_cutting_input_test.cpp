// The rope-cutting input: rays along the finger's path, one cut per press, the callbacks, the
// master switch, presses over the user interface and colliders that belong to no rope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/pointer_input.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/input/rope_cutting_input_manager.h"
#include "tests/game/rope/rope_fixture.h"

namespace dangle::testing {
namespace {

class RopeInput : public RopeFixture {
protected:
    void SetUp() override {
        RopeFixture::SetUp();
        Log::SetConsoleEnabled(false);
        SceneObject* cam = scene.CreateObject("Main Camera");
        cam->SetTag(Camera::MAIN_CAMERA_TAG);
        cam->GetTransform().SetPosition({0, 0, -10});
        camera = cam->Add<Camera>();
        input = MakeInput("Broken Rope");
    }
    void TearDown() override {
        Log::SetConsoleEnabled(true);
        RopeFixture::TearDown();
    }

    RopeCuttingInputManager* MakeInput(const std::string& brokenLayer) {
        SceneObject* o = scene.CreateObject("Input");
        o->SetActive(false);
        auto* in = o->Add<RopeCuttingInputManager>();
        in->ropeLayerMask = LayerMask::Of({"Rope"});
        in->brokenRopeLayer = brokenLayer;
        in->onTapDown = [this] { calls.push_back("down"); };
        in->onTapDrag = [this] { calls.push_back("drag"); };
        in->onTapUp = [this] { calls.push_back("up"); };
        o->SetActive(true);
        return in;
    }

    // A hanging rope from (x, 4) to a character at (x, 0), built.
    Rope* HangingRope(float x, const std::string& name) {
        return BuiltRope(Anchor({x, 4}, name + " Anchor"), Character({x, 0}, 1.0f, name + " Character"), name);
    }
    glm::vec2 Pixel(glm::vec2 world) const {
        const glm::vec3 s = camera->WorldToScreenPoint({world, 0});
        return {s.x, s.y};
    }
    // Screen points whose samples at fractions `ta` and `tb` of the path from the first to the
    // second fall on the world points a and b.
    std::pair<glm::vec2, glm::vec2> PathThrough(glm::vec2 a, float ta, glm::vec2 b, float tb) const {
        const glm::vec2 pa = Pixel(a), pb = Pixel(b);
        const glm::vec2 d = (pb - pa) / (tb - ta);
        return {pa - d * ta, pa + d * (1.0f - ta)};
    }
    ScriptedPointerSource& Pointer() { return scene.System<PointerInput>().Scripted(); }
    void Event(PointerEvent::Kind kind, glm::vec2 px) {
        Pointer().Push({kind, px});
        Frames(1);
    }
    void Down(glm::vec2 px) { Event(PointerEvent::Kind::Down, px); }
    void Move(glm::vec2 px) { Event(PointerEvent::Kind::Move, px); }
    void Up(glm::vec2 px) { Event(PointerEvent::Kind::Up, px); }
    std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

    Screen screen{540, 960};
    ScopedService<Screen> providedScreen{screen};
    MemoryStore store;
    ScopedService<KeyValueStore> providedStore{store};
    Camera* camera = nullptr;
    RopeCuttingInputManager* input = nullptr;
    std::vector<std::string> calls;
};

using Strings = std::vector<std::string>;

TEST_F(RopeInput, CreationMakesItTheInstanceWithTheMainCamera) {
    EXPECT_EQ(RopeCuttingInputManager::Instance(), input);
    EXPECT_EQ(input->MainCamera(), camera);
    EXPECT_EQ(LevelInputSwitch::Instance(), input);
    RopeCuttingInputManager* second = MakeInput("Broken Rope");
    EXPECT_EQ(RopeCuttingInputManager::Instance(), second);
    scene.DestroyNow(&second->Object());
    EXPECT_EQ(RopeCuttingInputManager::Instance(), nullptr);
}

TEST_F(RopeInput, PathIsSampledAtSixFractionsAndStopsAtTheFirstHit) {
    Rope* rope = HangingRope(0, "Rope");
    // The sample at t = 0.6 lies on the rope: four rays, then the cut.
    auto [from, to] = PathThrough({-1.2f, 2}, 0.0f, {0, 2}, 0.6f);
    Down(from);
    EXPECT_EQ(input->RaysCastLastFrame(), 1);  // the press frame: one ray at the press point
    Move(to);
    EXPECT_EQ(input->RaysCastLastFrame(), 4);
    EXPECT_TRUE(rope->hasBeenCut);
    ASSERT_EQ(level->cuts.size(), 1u);
    EXPECT_NEAR(level->cuts[0].position.y, 2.0f, 0.6f);  // cut near the sampled height
}

TEST_F(RopeInput, RopeBetweenTwoSamplesOfAFastSwipeIsMissed) {
    Rope* rope = HangingRope(0, "Rope");
    // Samples at t = 0.4 and 0.6 fall 0.6 world units either side of the 0.3-wide rope.
    auto [from, to] = PathThrough({-0.6f, 2}, 0.4f, {0.6f, 2}, 0.6f);
    Down(from);
    Move(to);
    EXPECT_EQ(input->RaysCastLastFrame(), 6);
    EXPECT_FALSE(rope->hasBeenCut);
    // A slower pass over the same stretch meets it.
    Move(Pixel({0, 2}));
    EXPECT_TRUE(rope->hasBeenCut);
}

TEST_F(RopeInput, TwoRopesCrossedInOneFrameOnlyTheNearerFractionIsCut) {
    Rope* left = HangingRope(-1, "Left");
    Rope* right = HangingRope(1, "Right");
    // Right to left: the right rope lies at t = 0.2, the left one at t = 0.8.
    auto [from, to] = PathThrough({1, 2}, 0.2f, {-1, 2}, 0.8f);
    Down(from);
    Move(to);
    EXPECT_TRUE(right->hasBeenCut);
    EXPECT_FALSE(left->hasBeenCut);
    EXPECT_EQ(input->RaysCastLastFrame(), 2);
}

TEST_F(RopeInput, OneCutPerPressThenANewPressCutsAgain) {
    Rope* left = HangingRope(-1, "Left");
    Rope* right = HangingRope(1, "Right");
    Down(Pixel({-2, 2}));
    Move(Pixel({-1, 2}));
    EXPECT_TRUE(left->hasBeenCut);
    Move(Pixel({1, 2}));  // same press, across the other rope
    Move(Pixel({2, 2}));
    EXPECT_FALSE(right->hasBeenCut);
    EXPECT_EQ(input->RaysCastLastFrame(), 0);  // spent: no rays until the next press
    Up(Pixel({2, 2}));
    Down(Pixel({2, 2}));
    Move(Pixel({1, 2}));
    EXPECT_TRUE(right->hasBeenCut);
    EXPECT_EQ(level->cuts.size(), 2u);
}

TEST_F(RopeInput, PressFrameCastsOneRayAtThePressPointNotAPathFromTheLastPress) {
    Rope* rope = HangingRope(0, "Rope");
    Down(Pixel({-2, 2}));
    Up(Pixel({-2, 2}));
    Down(Pixel({2, 2}));  // the rope lies between the last press's point and this one
    EXPECT_EQ(input->RaysCastLastFrame(), 1);
    EXPECT_FALSE(rope->hasBeenCut);
    Move(Pixel({2, 2}) + glm::vec2(0.5f, 0));  // within sqrt(0.4) pixels: one ray at the pointer
    EXPECT_EQ(input->RaysCastLastFrame(), 1);
    EXPECT_FALSE(rope->hasBeenCut);
}

// The path is sampled when its squared length in pixels is above 0.4: just below (0.63² = 0.397)
// one ray at the pointer, just above (0.64² = 0.410) and far above (a 200-pixel swipe) six rays.
TEST_F(RopeInput, PathIsSampledOnlyWhenItsSquaredLengthIsAboveFourTenths) {
    HangingRope(0, "Rope");
    const struct {
        float dx;
        int rays;
    } cases[] = {{0.63f, 1}, {0.64f, 6}, {200.0f, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dx);
        const glm::vec2 at = Pixel({-2.5f, -2});  // well away from the rope
        Down(at);
        Move(at + glm::vec2(c.dx, 0.0f));
        EXPECT_EQ(input->RaysCastLastFrame(), c.rays);
        Up(at + glm::vec2(c.dx, 0.0f));
    }
}

// A hit counts only within raycastDist (500 unless authored) along the ray from the camera: the
// rope lies 10 units in front of it.
TEST_F(RopeInput, HitBeyondTheRaycastDistanceDoesNotCount) {
    EXPECT_EQ(input->raycastDist, 500.0f);
    Rope* rope = HangingRope(0, "Rope");
    input->raycastDist = 9.5f;
    Down(Pixel({0, 2}));
    EXPECT_FALSE(rope->hasBeenCut) << "10 units away, beyond 9.5";
    Up(Pixel({0, 2}));
    input->raycastDist = 10.5f;
    Down(Pixel({0, 2}));
    EXPECT_TRUE(rope->hasBeenCut);
}

TEST_F(RopeInput, PressOnTheRopeCutsInThePressFrame) {
    Rope* rope = HangingRope(0, "Rope");
    Down(Pixel({0, 2}));
    EXPECT_TRUE(rope->hasBeenCut);
    EXPECT_EQ(TakeCalls(), (Strings{"down", "drag", "up"}));
}

TEST_F(RopeInput, CallbacksOfASwipeWithAndWithoutACut) {
    Rope* rope = HangingRope(0, "Rope");
    Down(Pixel({-3, 2}));
    Move(Pixel({-2, 2}));
    Up(Pixel({-2, 2}));
    EXPECT_EQ(TakeCalls(), (Strings{"down", "drag", "drag", "up"}));  // released without a cut

    Down(Pixel({-1, 2}));
    Move(Pixel({1.5f, 2}));  // the sample at t = 0.4 lies on the rope  // cuts: drag, then up right after the cut
    Move(Pixel({2, 2}));
    Up(Pixel({2, 2}));    // nothing more at the release
    EXPECT_TRUE(rope->hasBeenCut);
    EXPECT_EQ(TakeCalls(), (Strings{"down", "drag", "drag", "up"}));

    Frames(3);  // no pointer: nothing
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(RopeInput, SecondPressWithoutReleaseRestartsTheSwipe) {
    Rope* rope = HangingRope(0, "Rope");
    Down(Pixel({-2, 2}));
    Down(Pixel({2, 2}));  // a new press: one ray at the pointer, not across the rope
    EXPECT_FALSE(rope->hasBeenCut);
    EXPECT_EQ(TakeCalls(), (Strings{"down", "drag", "down", "drag"}));
}

TEST_F(RopeInput, InputOffEndsTheSwipeOnceAndNeedsANewPress) {
    Rope* rope = HangingRope(0, "Rope");
    Down(Pixel({-2, 2}));
    input->isInputEnable = false;
    Move(Pixel({-1, 2}));
    Move(Pixel({2, 2}));  // across the rope, input off
    EXPECT_FALSE(rope->hasBeenCut);
    EXPECT_EQ(TakeCalls(), (Strings{"down", "drag", "up"}));
    input->SetInputEnable(true);  // the level's switch
    Move(Pixel({0, 2}));  // still held, onto the rope: no swipe without a new press
    EXPECT_FALSE(rope->hasBeenCut);
    EXPECT_TRUE(TakeCalls().empty());
    Up(Pixel({0, 2}));
    Down(Pixel({-2, 2}));
    Move(Pixel({3, 2}));
    EXPECT_TRUE(rope->hasBeenCut);
}

TEST_F(RopeInput, InputOffAfterACutCallsTapUpAgain) {
    HangingRope(0, "Rope");
    Down(Pixel({-1, 2}));
    Move(Pixel({1.5f, 2}));  // the sample at t = 0.4 lies on the rope
    EXPECT_EQ(TakeCalls(), (Strings{"down", "drag", "drag", "up"}));
    LevelInputSwitch::SetEnabled(false);  // as the level does when the last move is spent
    Frames(1);
    Frames(1);
    EXPECT_EQ(TakeCalls(), (Strings{"up"}));
}

TEST_F(RopeInput, PressesWhileInputIsOffAreNotSwipes) {
    Rope* rope = HangingRope(0, "Rope");
    input->isInputEnable = false;
    Down(Pixel({-2, 2}));
    Move(Pixel({2, 2}));
    Up(Pixel({2, 2}));
    EXPECT_FALSE(rope->hasBeenCut);
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(RopeInput, CutPiecesGoToTheBrokenRopeLayer) {
    Rope* rope = HangingRope(0, "Rope");
    Down(Pixel({-1, 2}));
    Move(Pixel({1.5f, 2}));  // the sample at t = 0.4 lies on the rope
    ASSERT_TRUE(rope->hasBeenCut);
    ASSERT_FALSE(rope->ropeSegments2.empty());
    EXPECT_EQ(rope->ropeSegments2.front()->Layer(), BROKEN_ROPE_LAYER);
    EXPECT_EQ(rope->ropeSegments.front()->Layer(), BROKEN_ROPE_LAYER);
}

TEST_F(RopeInput, UnknownBrokenRopeLayerIsReportedAndPiecesKeepTheirLayer) {
    LogCapture logs;
    scene.DestroyNow(&input->Object());
    input = MakeInput("Brokn Rope");
    EXPECT_TRUE(logs.Contains("no layer named \"Brokn Rope\""));
    Rope* rope = HangingRope(0, "Rope");
    Down(Pixel({-1, 2}));
    Move(Pixel({1.5f, 2}));  // the sample at t = 0.4 lies on the rope
    ASSERT_TRUE(rope->hasBeenCut);
    EXPECT_EQ(rope->ropeSegments2.front()->Layer(), ROPE_LAYER);
}

TEST_F(RopeInput, RopeOnTheInputDisabledLayerIsNeverHit) {
    Rope* rope = HangingRope(0, "Rope");
    rope->SetRaycastEnable(false);
    Down(Pixel({-1, 2}));
    Move(Pixel({0, 2}));
    EXPECT_FALSE(rope->hasBeenCut);
    rope->SetRaycastEnable(true);  // released by its pipe
    Up(Pixel({0, 2}));
    Down(Pixel({0, 2}));
    EXPECT_TRUE(rope->hasBeenCut);
}

TEST_F(RopeInput, ColliderWithNoRopeAboveItIsPassedOver) {
    // A collider under an object without a rope, in front of the rope, and one with no parent.
    SceneObject* stray = scene.CreateObject("Stray");
    SceneObject* strayChild = scene.CreateObject("Collider", stray);
    strayChild->SetLayer(ROPE_LAYER);
    strayChild->GetTransform().SetPosition({-1, 2, -1});
    strayChild->Add<Collider2D>()->SetSize({0.5f, 0.5f});
    SceneObject* loose = scene.CreateObject("Loose");
    loose->SetLayer(ROPE_LAYER);
    loose->GetTransform().SetPosition({-2, 2, 0});
    loose->Add<Collider2D>()->SetSize({0.5f, 0.5f});
    Rope* rope = HangingRope(0, "Rope");

    Down(Pixel({-2, 2}));  // on the loose collider
    Move(Pixel({-1, 2}));  // on the stray one
    EXPECT_FALSE(rope->hasBeenCut);
    EXPECT_TRUE(level->cuts.empty());
    EXPECT_EQ(TakeCalls(), (Strings{"down", "drag", "drag"}));  // the swipe goes on
    Move(Pixel({1.5f, 2}));  // sampled past the stray collider onto the rope
    EXPECT_TRUE(rope->hasBeenCut);
}

TEST_F(RopeInput, PressOverTheUserInterfaceIsNotASwipe) {
    SceneObject* ui = scene.CreateObject("Canvas");
    ui->Add<Canvas>();
    SceneObject* buttonObject = scene.CreateObject("Button", ui);
    auto* rt = buttonObject->Add<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
    rt->sizeDelta = {400, 200};  // top-left corner: pixels (0..200, 0..100)
    buttonObject->Add<UiImage>();
    Rope* rope = HangingRope(0, "Rope");

    Down({50, 50});
    Move(Pixel({0, 2}));  // sliding off the button across the rope starts nothing
    Up(Pixel({0, 2}));
    EXPECT_FALSE(rope->hasBeenCut);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_TRUE(RopeCuttingInputManager::IsPointerOverUIObject() == false);
    Move({50, 50});
    EXPECT_TRUE(RopeCuttingInputManager::IsPointerOverUIObject());
}

// Launch keys: what the creation step finds in the store and what it writes.
class CountingStore : public MemoryStore {
public:
    void SetInt(const std::string& key, int value) override {
        writes.push_back(key);
        MemoryStore::SetInt(key, value);
    }
    std::vector<std::string> writes;
};

struct LaunchCase {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    bool written;  // "IsLaunchingFirstTime" written (as 0)
};
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class LaunchKeys : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchKeys, FirstLaunchStoresZeroOnceOnly) {
    Log::SetConsoleEnabled(false);
    CountingStore store;
    ScopedService<KeyValueStore> provided{store};
    for (const auto& [k, v] : GetParam().stored) store.MemoryStore::SetInt(k, v);
    Scene scene;
    scene.CreateObject("Input")->Add<RopeCuttingInputManager>();
    Log::SetConsoleEnabled(true);
    if (GetParam().written) {
        EXPECT_EQ(store.writes, Strings{"IsLaunchingFirstTime"});
        EXPECT_EQ(store.GetInt("IsLaunchingFirstTime", -1), 0);
        EXPECT_FALSE(RopeCuttingInputManager::IsLaunchingFirstTime());
    } else {
        EXPECT_TRUE(store.writes.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchKeys,
    ::testing::Values(LaunchCase{"FreshInstall", {}, true},
                      LaunchCase{"LaterLaunch", {{"IsLaunchingFirstTime", 0}}, false},
                      LaunchCase{"LevelsCompleted", {{"TotalLevelsCompleted", 3}}, false},
                      LaunchCase{"LevelIndexStored", {{"LevelIndex", 2}}, false},
                      LaunchCase{"ZeroKeysStillFirst", {{"TotalLevelsCompleted", 0}, {"LevelIndex", 0}}, true},
                      LaunchCase{"OtherValueIsNotFirst", {{"IsLaunchingFirstTime", 2}}, false}));

TEST(LaunchFlag, WritesOneOrZero) {
    MemoryStore store;
    ScopedService<KeyValueStore> provided{store};
    EXPECT_TRUE(RopeCuttingInputManager::IsLaunchingFirstTime());  // absent reads as 1
    RopeCuttingInputManager::SetIsLaunchingFirstTime(false);
    EXPECT_EQ(store.GetInt("IsLaunchingFirstTime"), 0);
    RopeCuttingInputManager::SetIsLaunchingFirstTime(true);
    EXPECT_EQ(store.GetInt("IsLaunchingFirstTime"), 1);
}

}  // namespace
}  // namespace dangle::testing
