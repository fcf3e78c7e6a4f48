// The pieces of the merge area: colours, the template table, the two faces of a character, slots
// and the facing helper.
#include <gtest/gtest.h>

#include "engine/physics2d/body2d.h"
#include "engine/physics2d/collider2d.h"
#include "game/merge/auto_rotate_in_direction_2d.h"
#include "game/merge/character_color_view.h"
#include "game/merge/merge_math.h"
#include "merge_area_fixture.h"

namespace dangle::testing_merge {
namespace {

// ---- slots ---------------------------------------------------------------------------------------

struct SmoothCase {
    // Becomes the suffix of the generated test's name, so it must be unique in its table and use
    // only characters GoogleTest accepts there, such as letters and digits. The same holds for the
    // other case tables below.
    const char* name;
    float start;     // distance of the piece from its target
    float dt;
    float expected;  // distance left after one step
};

// The share closed in one step is ten times dt, limited to 1. At 1/60 s that is 1/6, at 0.05 s one
// half, and at 0.2 s it would be 2 but is cut to 1, so the piece arrives without overshooting.
const SmoothCase SMOOTH_CASES[] = {
    {"SixtyFramesClosesASixth", 1.0f, 1.0f / 60.0f, 1.0f - 1.0f / 6.0f},
    {"HalfAtATwentiethOfASecond", 1.0f, 0.05f, 0.5f},
    {"ClampedFractionArrivesInOneFrame", 1.0f, 0.2f, 0.0f},
    {"ExactlyOneTenthArrives", 2.0f, 0.1f, 0.0f},
    {"NoTimeNoMove", 1.0f, 0.0f, 1.0f},
};

class SlotSmoothing : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(SlotSmoothing, ClosesAShareOfTheDistance) {
    const SmoothCase& k = GetParam();
    Scene scene;
    SceneObject* slot = scene.CreateObject("Slot");
    SceneObject* piece = scene.CreateObject("Block", slot);
    auto* b = slot->Add<Blocks>();
    b->block = piece;
    // The piece starts at local y 0, so putting the target at -start makes the distance equal to
    // start. The expected y is then minus the part already covered: for start 1 with 5/6 left,
    // -1/6.
    b->blockPressed = {0.0f, -k.start, 0.0f};
    b->Pressed();
    b->Smooth(k.dt);
    EXPECT_NEAR(piece->GetTransform().LocalPosition().y, -(k.start - k.expected), 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Steps, SlotSmoothing, ::testing::ValuesIn(SMOOTH_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the frame loop drives the smoothing, with no direct call to Smooth. Each frame of 0.05 s
// closes half of the remaining distance: from 0 towards -1 gives -0.5, and after the release from
// -0.5 towards 0 gives -0.25. The second step starts from where the piece is, not from the full
// pressed position.
TEST(Slot, FollowsItsPressStateAfterTheFrameWork) {
    Scene scene;
    HeadlessDriver driver(scene, 0.05f);
    SceneObject* slot = scene.CreateObject("Slot");
    SceneObject* piece = scene.CreateObject("Block", slot);
    auto* b = slot->Add<Blocks>();
    b->block = piece;
    b->blockPressed = {0.0f, -1.0f, 0.0f};
    b->blockNotPressed = {0.0f, 0.0f, 0.0f};
    b->Pressed();
    driver.Step();
    EXPECT_NEAR(piece->GetTransform().LocalPosition().y, -0.5f, 1e-5);
    b->NotPressed();
    driver.Step();
    EXPECT_NEAR(piece->GetTransform().LocalPosition().y, -0.25f, 1e-5);
}

// ---- slow sink -------------------------------------------------------------------------------------

struct SinkCase {
    const char* name;
    float y;
    bool gameOver;
    float expectedY;
    // The value of slowFall after the call; once it is false the sinking has ended.
    bool expectedFlag;
};

// Each case is one call with 0.1 s, so a sinking character drops by 0.2. The floor is tested
// before moving: at exactly 0.5 it still sinks, to 0.3, and keeps its flag, while at 0.49 the flag
// is cleared and the height stays. A finished game changes neither height nor flag.
const SinkCase SINK_CASES[] = {
    {"SinksTwoUnitsPerSecond", 3.0f, false, 2.8f, true},
    {"AtTheFloorStillSinks", 0.5f, false, 0.3f, true},
    {"BelowTheFloorClearsWithoutMoving", 0.49f, false, 0.49f, false},
    {"GameOverHoldsIt", 3.0f, true, 3.0f, true},
};

// MergeArea already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base. The other parameterised fixtures built on
// MergeArea do the same.
class SlowSink : public MergeArea, public ::testing::WithParamInterface<SinkCase> {};

TEST_P(SlowSink, MovesOrClears) {
    const SinkCase& k = GetParam();
    CharacterViewForBlocks* c = MakeCharacter('R', {1.0f, k.y, -8.87f});
    c->slowFall = true;
    logic().isGameOver = k.gameOver;
    // Called directly with no frame run, so the height changes by this one step only.
    c->SlowSink(0.1f);
    EXPECT_NEAR(c->GetTransform().Position().y, k.expectedY, 1e-5);
    EXPECT_NEAR(c->GetTransform().Position().x, 1.0f, 1e-6);
    EXPECT_EQ(c->slowFall, k.expectedFlag);
}

INSTANTIATE_TEST_SUITE_P(Heights, SlowSink, ::testing::ValuesIn(SINK_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- template table ----------------------------------------------------------------------------------

TEST(CharacterToEnumMappingTest, PicksHiddenOrTheFirstRowOfTheColour) {
    Scene library;
    SceneObject* hidden = library.CreateObject("Hidden");
    SceneObject* blue1 = library.CreateObject("Blue 1");
    SceneObject* blue2 = library.CreateObject("Blue 2");
    CharacterToEnumMapping m;
    m.hiddenChacacter = hidden;
    // Two rows share a colour to pin down that the first one wins, and Red has no row at all, so a
    // hidden lookup that went through the table would fail.
    m.char2EnumMap = {{CharacterColorType::Blue, blue1}, {CharacterColorType::Blue, blue2}};
    LogCapture logs;
    Log::SetConsoleEnabled(false);
    EXPECT_EQ(m.GetTemplate(CharacterColorType::Red, true), hidden) << "hidden even without a red row";
    EXPECT_EQ(m.GetTemplate(CharacterColorType::Blue, false), blue1) << "the first of two blue rows";
    EXPECT_EQ(m.GetTemplate(CharacterColorType::Blue, true), hidden);
    // Checked before the failing lookup, so the single error expected below can only come from
    // Green.
    EXPECT_TRUE(logs.ErrorTexts().empty());
    // A colour without a row gives null and one logged error, not an exception, so callers have to
    // handle null.
    EXPECT_EQ(m.GetTemplate(CharacterColorType::Green, false), nullptr);
    EXPECT_EQ(logs.ErrorTexts(), std::vector<std::string>{"CharacterToEnumMapping has no template for colour Green"});
    Log::SetConsoleEnabled(true);
}

TEST(CharacterColorTypeTest, DebugColoursAndValues) {
    EXPECT_EQ(static_cast<int>(CharacterColorType::Yellow), 7);
    EXPECT_EQ(DebugColor(CharacterColorType::None), Color(1, 1, 1));
    EXPECT_EQ(DebugColor(CharacterColorType::Pink), Color(1, 105 / 255.0f, 180 / 255.0f));
    EXPECT_EQ(DebugColor(CharacterColorType::Yellow), Color(1, 235 / 255.0f, 4 / 255.0f));
    // 8 is one above Yellow; a value without a colour throws instead of falling back to the white
    // that None has.
    EXPECT_THROW(DebugColor(static_cast<CharacterColorType>(8)), std::out_of_range);
    EXPECT_EQ(ColorName(CharacterColorType::Purple), "Purple");
}

// ---- hanging character ----------------------------------------------------------------------------

class HangingCharacter : public MergeArea {
protected:
    // Builds the hanging character as a body with the view on top, a holder with a collider below
    // it, and a part with its own collider below the holder. Init is left to the caller, so a test
    // can change the setup or land the character undressed. Since the part is already the holder's
    // child 0, the model that Init adds becomes child 1, which is how the tests find it.
    CharacterColorView* MakeHanging(CharacterColorType colour, bool hidden, glm::vec3 at = {2.0f, 3.0f, 0.0f}) {
        SceneObject* hanging = scene.CreateObject("Hanging", levelObject);
        hanging->GetTransform().SetPosition(at);
        hanging->Add<Body2D>();
        SceneObject* holder = scene.CreateObject("Holder", hanging);
        // The offset tells the holder's position from the body's: with the default place (2, 3, 0)
        // the holder stands at (2.5, 3.25, 0) in the world.
        holder->GetTransform().SetLocalPosition({0.5f, 0.25f, 0.0f});
        holder->Add<Collider2D>();
        SceneObject* part = scene.CreateObject("Part", holder);
        part->Add<Collider2D>();
        auto* view = hanging->Add<CharacterColorView>();
        view->characterColorType = colour;
        view->isBlack = hidden;
        view->characterParent = holder;
        return view;
    }
};

TEST_F(HangingCharacter, InitDressesWithTheColourOrTheHiddenModel) {
    CharacterColorView* red = MakeHanging(CharacterColorType::Red, false);
    red->Init();
    SceneObject* holder = red->characterParent.Get();
    ASSERT_EQ(holder->ChildCount(), 2u);
    SceneObject* model = holder->Child(1);
    EXPECT_EQ(model->Name(), "Model Red");
    EXPECT_EQ(model->GetTransform().LocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(red->animator.Get(), model->FindInTree<Animator>(true));
    EXPECT_EQ(red->myBody.Get(), red->Object().Get<Body2D>());

    CharacterColorView* hidden = MakeHanging(CharacterColorType::Red, true);
    hidden->Init();
    EXPECT_EQ(hidden->characterParent->Child(1)->Name(), "Model Hidden");

    // Emptying the rows leaves the hidden model in place, so the next character has to be a
    // visible one for the lookup to fail. Init must cope with the null template: nothing is added
    // to the holder, the animator stays empty, and the error is logged.
    level->mapping->char2EnumMap.clear();
    CharacterColorView* lost = MakeHanging(CharacterColorType::Blue, false);
    lost->Init();
    EXPECT_EQ(lost->characterParent->ChildCount(), 1u) << "stays undressed";
    EXPECT_FALSE(lost->animator);
    EXPECT_TRUE(logs.Contains("no template for colour Blue"));
}

struct FallCase {
    const char* name;
    float vy;
    bool fall;
};

// The limit is a vertical speed of -4, and it is inclusive: -4.0 falls, -3.9 does not. The sign
// matters too, since rising at 4 is not falling.
const FallCase FALL_CASES[] = {
    {"ExactlyFourDown", -4.0f, true},
    {"FasterDown", -9.0f, true},
    {"JustSlower", -3.9f, false},
    {"Rising", 4.0f, false},
};

class FallFlag : public HangingCharacter, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallFlag, ShowsTheFallingPoseFromFourUnitsPerSecondDown) {
    CharacterColorView* view = MakeHanging(CharacterColorType::Red, false);
    view->Init();
    view->myBody->SetVelocity({0.0f, GetParam().vy});
    // Reads the vertical speed from myBody and sets the animator's Fall flag from it. No frame
    // runs before the checks, so the animator has to change state as soon as the flag is set.
    view->UpdateFallFlag();
    EXPECT_EQ(view->animator->GetBool(CharacterColorView::Fall), GetParam().fall);
    EXPECT_EQ(view->animator->CurrentState(), GetParam().fall ? "Fall" : "Idle 1");
}

INSTANTIATE_TEST_SUITE_P(Speeds, FallFlag, ::testing::ValuesIn(FALL_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HangingCharacter, WithoutABodyTheFallFlagStays) {
    CharacterColorView* view = MakeHanging(CharacterColorType::Red, false);
    view->Init();
    view->myBody.Reset();
    // The flag starts out true, so the test would notice if a missing body cleared it; starting
    // from false would not show the difference.
    view->animator->SetBool(CharacterColorView::Fall, true);
    view->UpdateFallFlag();
    EXPECT_TRUE(view->animator->GetBool(CharacterColorView::Fall));
}

TEST_F(HangingCharacter, CollidersOfTheHolderOnlyAreSwitched) {
    CharacterColorView* view = MakeHanging(CharacterColorType::Red, false);
    view->EnableCharacterCollider(false);
    EXPECT_FALSE(view->characterParent->Get<Collider2D>()->Enabled());
    // Only colliders on the holder itself are switched; one on a child keeps its state.
    EXPECT_TRUE(view->characterParent->FindChild("Part")->Get<Collider2D>()->Enabled());
    view->EnableCharacterCollider(true);
    EXPECT_TRUE(view->characterParent->Get<Collider2D>()->Enabled());
}

TEST_F(HangingCharacter, PrepareForTheMergeTakesTheBodyOutOfTheWorld) {
    CharacterColorView* view = MakeHanging(CharacterColorType::Red, false);
    view->Object().Add<Collider2D>();
    view->PrepareForTheMerge();
    // The collider is looked for after a full frame, so the test does not depend on whether its
    // removal is immediate or waits for the end of the frame. The body itself stays on the object,
    // kinematic and no longer simulated.
    driver.Step();
    const Body2D* body = view->Object().Get<Body2D>();
    EXPECT_EQ(body->BodyType(), BodyType2D::Kinematic);
    EXPECT_FALSE(body->Simulated());
    EXPECT_EQ(view->Object().Get<Collider2D>(), nullptr);
}

TEST_F(HangingCharacter, DesignGizmoIsACubeForHiddenAndASphereOtherwise) {
    CharacterColorView* hidden = MakeHanging(CharacterColorType::Blue, true);
    const auto g = hidden->GetDesignGizmo();
    EXPECT_TRUE(g.cube);
    EXPECT_FLOAT_EQ(g.size, 1.2f);
    // The shape shows that the character is hidden, while the colour is still its real one.
    EXPECT_EQ(g.color, Color(0, 0, 1));
    CharacterColorView* red = MakeHanging(CharacterColorType::Red, false);
    EXPECT_FALSE(red->GetDesignGizmo().cube);
    EXPECT_FLOAT_EQ(red->GetDesignGizmo().size, 0.6f);
}

TEST_F(HangingCharacter, ConversionMovesTheHolderUnderTheLevelAndDestroysTheBody) {
    CharacterColorView* view = MakeHanging(CharacterColorType::Red, true);
    view->Init();
    SceneObject* holder = view->characterParent.Get();
    SceneObject* model = holder->Child(1);
    // Added so that the conversion has a facing helper to remove; it is looked for again after the
    // frame below.
    model->Add<AutoRotateInDirection2d>();
    // The hanging object is destroyed during this test, and a handle, unlike a raw pointer, can
    // still be asked afterwards whether its object exists.
    Handle<SceneObject> hanging = &view->Object();
    // Raised beforehand so that the check below proves the conversion clears it.
    view->animator->SetBool(CharacterColorView::Fall, true);

    CharacterViewForBlocks* c = GameLogic::GetCharacterViewForBlocks(*view);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(&c->Object(), holder);
    EXPECT_EQ(holder->Parent(), levelObject);
    // The x of 2.5 is the body's 2 plus the holder's offset of 0.5, so the sideways place is kept.
    // The height is not: y becomes -1 instead of the 3.25 the holder had.
    EXPECT_EQ(holder->GetTransform().LocalPosition(), glm::vec3(2.5f, -1.0f, 0.0f));
    EXPECT_EQ(holder->GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(c->characterColorType, CharacterColorType::Red);
    EXPECT_TRUE(c->isBlack);
    EXPECT_EQ(c->animator.Get(), model->FindInTree<Animator>(true));
    EXPECT_FALSE(c->animator->GetBool(CharacterViewForBlocks::Fall));
    EXPECT_FALSE(holder->Get<Collider2D>()->Enabled());
    // The destruction shows once a frame has run. The holder outlives its former parent because
    // the conversion moved it under the level first.
    driver.Step();
    EXPECT_FALSE(hanging) << "the hanging character is destroyed";
    EXPECT_EQ(holder->FindInTree<AutoRotateInDirection2d>(true), nullptr);
    EXPECT_EQ(holder->Get<CharacterViewForBlocks>(), c);
}

// The landing converts as above, under the merge area's own level, and fits a character wider than
// 0.9 of the slots' spacing (1 unit in this merge area) to it; it never scales one up.
struct FitCase {
    const char* name;
    float radius;     // of the holder's collider
    float scale;      // the holder's own scale before the landing
    float landed;     // its scale after
};

// The width is twice the radius times the scale, and the limit is 0.9. Radius 0.45 gives exactly
// 0.9 and stays. Radius 0.9 gives 1.8, so the scale is halved. Radius 0.3 at scale 2 gives 1.2, so
// the scale is multiplied by 0.75 and becomes 1.5: the factor applies to the scale the holder
// already had.
const FitCase FIT_CASES[] = {
    {"NarrowStays", 0.3f, 1.0f, 1.0f},
    {"AtTheLimitStays", 0.45f, 1.0f, 1.0f},
    {"WideShrinks", 0.9f, 1.0f, 0.5f},
    {"ScaledUpShrinks", 0.3f, 2.0f, 1.5f},
};

class LandingFit : public HangingCharacter, public ::testing::WithParamInterface<FitCase> {};

TEST_P(LandingFit, ScalesDownToTheSlotsSpacing) {
    CharacterColorView* view = MakeHanging(CharacterColorType::Red, false);
    SceneObject* holder = view->characterParent.Get();
    // Radius and scale are both set before landing, because the fit is worked out from them at
    // that moment.
    holder->Get<Collider2D>()->SetRadius(GetParam().radius);
    holder->GetTransform().SetLocalScale(glm::vec3(GetParam().scale));
    ASSERT_NE(logic().Land(*view), nullptr);
    EXPECT_NEAR(holder->GetTransform().LocalScale().x, GetParam().landed, 1e-5);
    EXPECT_NEAR(holder->GetTransform().LocalScale().y, GetParam().landed, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Widths, LandingFit, ::testing::ValuesIn(FIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HangingCharacter, LandingPutsTheCharacterUnderItsOwnLevelAndQueuesIt) {
    CharacterColorView* view = MakeHanging(CharacterColorType::Red, false);
    view->Object().SetParent(nullptr, true);  // hanging outside every level
    SceneObject* holder = view->characterParent.Get();
    holder->Get<Collider2D>()->SetRadius(0.9f);
    CharacterViewForBlocks* c = logic().Land(*view);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(holder->Parent(), levelObject);
    // Radius 0.9 is 1.8 wide, twice the limit of 0.9, so the scale is halved even though the
    // character hung outside the level: the slots of the logic it lands in are what count.
    EXPECT_NEAR(holder->GetTransform().LocalScale().x, 0.5f, 1e-5);
    EXPECT_EQ(logic().Journal().size(), 1u);
    EXPECT_EQ(logic().HangingName(*c), "Hanging");

    // The conversion alone finds the level above the character: here none.
    CharacterColorView* loose = MakeHanging(CharacterColorType::Blue, false);
    loose->Object().SetParent(nullptr, true);
    SceneObject* looseHolder = loose->characterParent.Get();
    looseHolder->Get<Collider2D>()->SetRadius(0.9f);
    // This static call has no GameLogic of its own to supply a level or slots. With no level above
    // the character, the holder ends up without a parent and keeps its scale, though it is as wide
    // as the one that was halved above.
    ASSERT_NE(GameLogic::GetCharacterViewForBlocks(*loose), nullptr);
    EXPECT_EQ(looseHolder->Parent(), nullptr);
    EXPECT_NEAR(looseHolder->GetTransform().LocalScale().x, 1.0f, 1e-5) << "no slots to fit";
    // The one entry is from the landing of the first character.
    EXPECT_EQ(logic().Journal().size(), 1u) << "the conversion queues nothing";
}

// ---- merge-area face --------------------------------------------------------------------------------

struct AnimationCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*play)(CharacterViewForBlocks&);
    const char* state;
    float speed;
};

const AnimationCase ANIMATION_CASES[] = {
    {"Walk", [](CharacterViewForBlocks& c) { c.PlayWalkAnimation(2.5f); }, "Run", 2.5f},
    {"Death", [](CharacterViewForBlocks& c) { c.PlayDeathAnimation(); }, "Death", 1.0f},
    {"Idle", [](CharacterViewForBlocks& c) { c.PlayIdleAnimation(); }, "Idle 1", 1.0f},
    {"Merge", [](CharacterViewForBlocks& c) { c.DoMergeAnimation(); }, "Jump_shrink", 1.0f},
    {"FallKeepsSpeed", [](CharacterViewForBlocks& c) { c.PlayFallAnimation(true); }, "Fall", 3.0f},
};

class CharacterAnimations : public MergeArea, public ::testing::WithParamInterface<AnimationCase> {};

TEST_P(CharacterAnimations, PlayTheirStateAtTheirSpeed) {
    CharacterViewForBlocks* c = MakeCharacter('R');
    // Starting from a speed that no other row expects shows which calls set it: walking takes its
    // argument, death, idle and merge go back to 1, and falling leaves the 3 as it was.
    c->animator->speed = 3.0f;
    GetParam().play(*c);
    EXPECT_EQ(c->animator->CurrentState(), GetParam().state);
    EXPECT_FLOAT_EQ(c->animator->speed, GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(States, CharacterAnimations, ::testing::ValuesIn(ANIMATION_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- facing ------------------------------------------------------------------------------------------

TEST(Facing, TurnsTowardsItsDirectionAndSnapsAtAFullStep) {
    Scene scene;
    SceneObject* o = scene.CreateObject("Model");
    auto* f = o->Add<AutoRotateInDirection2d>();
    f->dir = {1.0f, 0.0f, 0.0f};
    // The fraction is five times the time passed: 0.1 s gives 0.5 and 0.2 s gives 1.
    f->Face(0.1f);  // fraction 0.5
    const glm::quat half = Nlerp(glm::quat(1, 0, 0, 0), LookRotation({1, 0, 0}), 0.5f);
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(glm::dot(o->GetTransform().Rotation(), half)), 1.0f, 1e-5);
    f->Face(0.2f);  // fraction 1: snaps
    const glm::vec3 forward = o->GetTransform().Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-5);
    EXPECT_NEAR(o->GetTransform().Up().y, 1.0f, 1e-5);
}

TEST(Facing, LookRotationPointsForwardAndKeepsUp) {
    // The direction has length 2 on purpose: the result must be a pure rotation, with a forward
    // vector of length 1.
    const glm::quat q = LookRotation({0.0f, 0.0f, -2.0f});
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    EXPECT_NEAR(f.z, -1.0f, 1e-5);
    EXPECT_NEAR((q * glm::vec3(0, 1, 0)).y, 1.0f, 1e-5);
    // A zero vector has no direction to normalise, so the identity is returned.
    EXPECT_EQ(LookRotation(glm::vec3(0.0f)), glm::quat(1, 0, 0, 0));
    // Looking along the up axis leaves no sideways direction to derive from the two, so this case
    // needs its own handling. Only the forward vector is checked, as the roll around it is not
    // fixed here.
    const glm::vec3 up = LookRotation({0, 1, 0}) * glm::vec3(0, 0, 1);
    EXPECT_NEAR(up.y, 1.0f, 1e-5) << "looking straight up still points forward";
}

}  // namespace
}  // namespace dangle::testing_merge
