// Hidden characters revealed in the slot and in the air, the wander of waiting characters, the
// death sweep, and the sequence in which a reveal's second placement served a character that
// already stood in the row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/routine/routine.h"
#include "game/merge/character_color_view.h"
#include "merge_area_fixture.h"

namespace dangle::testing_merge {
namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

using HiddenReveal = MergeArea;

TEST_F(HiddenReveal, HiddenRedOnRedRedIsRevealedInItsSlotThenMerges) {
    Settle("RR");
    sounds.plays.clear();
    const double t = Now() + FRAME;
    CharacterViewForBlocks* h = MakeCharacter('r');
    Handle<SceneObject> hiddenModel = h->Object().Child(0);
    LandAt(t, h);
    RunUntil(t);
    EXPECT_EQ(RowInitials(), "RRr") << "appended, no merge test";
    EXPECT_TRUE(logic().CharactersInQueue().empty());

    RunUntil(t + 0.5);
    EXPECT_TRUE(logs.Contains("Black object detected"));
    EXPECT_FALSE(h->isBlack);
    EXPECT_TRUE(h->isBlackRevialed);
    RunUntil(t + 0.55);
    EXPECT_EQ(hiddenModel->Parent(), &h->Object()) << "the reveal waits 0.1 s";

    RunUntil(t + 0.6);
    EXPECT_EQ(hiddenModel->Parent(), levelObject) << "the hidden model is handed to the level";
    Animator* oldAnimator = hiddenModel->FindInTree<Animator>(true);
    EXPECT_EQ(oldAnimator->CurrentState(), "Spin");
    ASSERT_EQ(h->Object().ChildCount(), 1u);
    SceneObject* redModel = h->Object().Child(0);
    EXPECT_EQ(redModel->Name(), "Model Red");
    EXPECT_FALSE(redModel->Active()) << "the new model waits for the swap";
    EXPECT_EQ(h->animator.Get(), redModel->FindInTree<Animator>(true));
    ExpectNear(redModel->GetTransform().LocalEulerAngles(), {0.0f, 180.0f, 0.0f}, "turned to face the camera");

    RunUntil(t + 0.75);
    EXPECT_TRUE(sounds.TimesOf(13).empty());
    RunUntil(t + 0.8);
    ASSERT_EQ(sounds.TimesOf(13).size(), 1u);
    EXPECT_NEAR(sounds.TimesOf(13)[0], t + 0.8, TOLERANCE) << "swapped 0.2 s after the spin starts";
    EXPECT_TRUE(redModel->Active());
    EXPECT_FALSE(hiddenModel->Active());
    EXPECT_EQ(h->animator->CurrentState(), "Spin");
    EXPECT_NEAR(h->animator->NormalizedTime(), 0.5f, 1e-4) << "takes the spin over half-way";

    RunUntil(t + 1.0);
    EXPECT_FALSE(hiddenModel) << "the hidden model is gone";
    EXPECT_EQ(logs.Count("Process Character : Character r2"), 2) << "placed again by its colour";
    EXPECT_EQ(RowInitials(), "RRr");
    EXPECT_TRUE(level->merged.empty());

    RunUntil(t + 1.5);
    ASSERT_EQ(level->merged.size(), 3u);
    EXPECT_EQ(level->merged[2].character.Get(), h);
    EXPECT_EQ(sounds.Ids(), (std::vector<int>{16, 8, 13, 8, 4})) << "no placement sound the second time";
}

// A revealed character placed again behind the last of its colour shifts the others (effect 8
// a quarter second later) but plays no placement sound (16) the second time.
TEST_F(HiddenReveal, RevealedCharacterPlacedAgainWithAShiftPlaysNoPlacementSound) {
    Settle("BRR");
    sounds.plays.clear();
    const double t = Now() + FRAME;
    CharacterViewForBlocks* h = MakeCharacter('b');
    LandAt(t, h);
    RunUntil(t + 1.0);
    EXPECT_EQ(logs.Count("Process Character : Character b3"), 2);
    EXPECT_EQ(RowInitials(), "BbRR");
    EXPECT_TRUE(logs.Contains("hasMovedOthers : True"));
    RunUntil(t + 1.5);
    EXPECT_EQ(sounds.Ids(), (std::vector<int>{16, 8, 13, 8, 8})) << "16 once: the first placement";
    ExpectNear(logic().charactersOnBlock[3]->GetTransform().Position(), SlotPosition(3), "shifted right");
}

// Unlike the reveal in the slot, this one starts to spin at once, without the 0.1 s wait, and the
// hidden model stays under the holder beside the new one until it is destroyed. The swap comes at
// 0.2 s, the view is enabled again at 0.4 s, and the routine itself ends a frame later.
TEST_F(HiddenReveal, RevealInTheAirPausesTheHangingCharacterForPointFourSecondsAndAFrame) {
    SceneObject* hanging = scene.CreateObject("Hanging", levelObject);
    SceneObject* holder = scene.CreateObject("Holder", hanging);
    auto* view = hanging->Add<CharacterColorView>();
    view->characterColorType = CharacterColorType::Green;
    view->isBlack = true;
    view->characterParent = holder;
    // The fields have to be set before Init, which builds the model from them: with isBlack set it
    // puts the hidden model under characterParent, not the green one.
    view->Init();
    Handle<SceneObject> hiddenModel = holder->Child(0);
    EXPECT_EQ(hiddenModel->Name(), "Model Hidden");
    Animator* hiddenAnimator = view->animator.Get();

    RoutineHandle reveal;
    const double t = 0.5;
    At(t, [&] {
        view->isBlack = false;
        reveal = StartRoutine(*levelObject, GameLogic::RevealInstantBlackCharacterAnimation(view));
    });
    RunUntil(t);
    EXPECT_FALSE(view->Enabled()) << "the fall flag pauses";
    EXPECT_EQ(hiddenAnimator->CurrentState(), "Spin");
    ASSERT_EQ(holder->ChildCount(), 2u);
    SceneObject* greenModel = holder->Child(1);
    EXPECT_EQ(greenModel->Name(), "Model Green");
    EXPECT_FALSE(greenModel->Active());

    RunUntil(t + 0.15);
    EXPECT_TRUE(sounds.TimesOf(13).empty());
    RunUntil(t + 0.2);
    EXPECT_EQ(sounds.TimesOf(13).size(), 1u);
    EXPECT_TRUE(greenModel->Active());
    EXPECT_FALSE(hiddenModel->Active());
    EXPECT_EQ(view->animator.Get(), greenModel->FindInTree<Animator>());
    EXPECT_EQ(view->animator->CurrentState(), "Spin");
    EXPECT_NEAR(view->animator->NormalizedTime(), 0.5f, 1e-4);

    RunUntil(t + 0.35);
    EXPECT_FALSE(view->Enabled());
    RunUntil(t + 0.4);
    EXPECT_TRUE(view->Enabled());
    EXPECT_FALSE(hiddenModel);
    EXPECT_TRUE(reveal.IsRunning()) << "one more frame";
    RunUntil(t + 0.45);
    EXPECT_FALSE(reveal.IsRunning());
    EXPECT_EQ(holder->ChildCount(), 1u);
}

TEST_F(HiddenReveal, RevealOfAColourWithoutATemplateStopsAtTheLookUp) {
    level->mapping->char2EnumMap.erase(level->mapping->char2EnumMap.begin() + 2);  // no Green row
    SceneObject* hanging = scene.CreateObject("Hanging", levelObject);
    SceneObject* holder = scene.CreateObject("Holder", hanging);
    auto* view = hanging->Add<CharacterColorView>();
    view->characterColorType = CharacterColorType::Green;
    view->isBlack = true;
    view->characterParent = holder;
    // The missing Green row does no harm yet, because a hidden view does not need the template of
    // its colour here.
    view->Init();
    view->isBlack = false;
    At(0.1, [&] { StartRoutine(*levelObject, GameLogic::RevealInstantBlackCharacterAnimation(view)); });
    // A complete reveal would be over by 0.5 and would also leave one child and an enabled view.
    // It is the logged text and the absence of any sound that show this one stopped early.
    RunUntil(0.6);
    EXPECT_TRUE(logs.Contains("CharacterToEnumMapping has no template for colour Green"));
    EXPECT_EQ(holder->ChildCount(), 1u);
    EXPECT_TRUE(view->Enabled());
    EXPECT_TRUE(sounds.plays.empty());
}

// A revealed character placed again merges on arrival; a character landing meanwhile is inserted
// in front of the merging group, completes that walk at once and so ends up being served by the
// merge it started. It must stay in the row once, and the merge it had decided on (the same group)
// must not run twice.
TEST_F(HiddenReveal, QueueEntryInTheRowIsNotPlacedASecondTime) {
    Settle("BRR");
    const double t = Now() + FRAME;
    CharacterViewForBlocks* h = MakeCharacter('r');
    CharacterViewForBlocks* q = MakeCharacter('B');
    LandAt(t, h);
    LandAt(t + 1.2, q);
    RunUntil(t + 1.2);
    EXPECT_EQ(logs.Count("AddObjToMergeArea skipped, already in the row : Character B4"), 1);
    EXPECT_EQ(RowInitials(), "BB");
    RunUntil(t + 2.5);

    EXPECT_EQ(RowInitials(), "BB");
    std::set<const void*> distinct;
    for (const auto& c : logic().charactersOnBlock) distinct.insert(c.Get());
    EXPECT_EQ(distinct.size(), logic().charactersOnBlock.size());
    ASSERT_EQ(level->merged.size(), 3u) << "each merged character is reported once";
    std::set<uint64_t> mergedIds;
    for (const auto& m : level->merged) mergedIds.insert(m.objectId);
    EXPECT_EQ(mergedIds.size(), 3u);
    EXPECT_EQ(logs.Count("Merge skipped, its characters have merged already"), 1);
    EXPECT_TRUE(logic().CharactersInQueue().empty());
    ExpectNear(q->GetTransform().Position(), SlotPosition(1), "q stands in slot 1");
    EXPECT_EQ(slots[1]->temp, slots[1]->blockPressed);
    EXPECT_EQ(slots[2]->temp, slots[2]->blockNotPressed);
}

// Characters, hidden ones among them, landing a few frames apart. The hidden red one is appended
// and revealed in its slot; the red one that lands five frames later merges the three reds, the
// hidden one with them, while that reveal is still under way. A merged character leaves the row at
// once and is never placed again: the row is empty afterwards, and only live characters count
// towards a full row (six of seven colours fit in seven slots without a loss).
TEST_F(HiddenReveal, CharacterMergedDuringItsRevealIsNotPlacedAgainAndLeavesNoDeadEntry) {
    Settle("R");
    const double t = Now() + FRAME;
    CharacterViewForBlocks* h = MakeCharacter('r');
    CharacterViewForBlocks* x = MakeCharacter('R');
    LandAt(t, h);
    LandAt(t + 5 * FRAME, x);
    RunUntil(t + 0.5 + 5 * FRAME);
    ASSERT_EQ(level->merged.size(), 3u) << "R, the hidden r and x merge when x arrives";
    EXPECT_EQ(level->merged[1].character.Get(), h);
    RunUntil(t + 2.0);
    EXPECT_EQ(logs.Count("Process Character : Character r1"), 1) << "not placed a second time";
    EXPECT_EQ(level->merged.size(), 3u);
    EXPECT_TRUE(logic().charactersOnBlock.empty()) << RowInitials();
    for (Blocks* b : slots) EXPECT_EQ(b->temp, b->blockNotPressed);
    for (const auto& child : levelObject->Children())
        EXPECT_NE(child->Name(), "Model Hidden") << "no hidden model is left behind";

    Settle("BGYPUO");
    EXPECT_EQ(RowInitials(), "BGYPUO");
    EXPECT_FALSE(logic().isGameOver);
    EXPECT_TRUE(level->gameOvers.empty());
}

// The queue's first character (x) walks to a merge it decided on, but the revealed red one placed
// again ahead of it arrives first and merges every red, x among them. x leaves the queue at once:
// the next character to land is served, not held up behind a character that no longer plays.
TEST_F(HiddenReveal, QueuedCharacterMergedByAnotherArrivalLeavesTheQueue) {
    Settle("RR");
    const double t = Now() + FRAME;
    CharacterViewForBlocks* h = MakeCharacter('r');
    CharacterViewForBlocks* x = MakeCharacter('R');
    CharacterViewForBlocks* y = MakeCharacter('B');
    LandAt(t, h);        // appended, revealed from t + 0.5, placed again at t + 1.0, arrives at t + 1.5
    LandAt(t + 1.1, x);  // decides to merge the four reds; would arrive at t + 1.6
    RunUntil(t + 1.5);
    ASSERT_EQ(level->merged.size(), 4u) << "h's arrival merges R R h and the walking x";
    EXPECT_TRUE(logic().CharactersInQueue().empty());
    LandAt(t + 2.0, y);
    RunUntil(t + 3.0);
    EXPECT_EQ(logs.Count("Process Character : Character B4"), 1) << "served";
    EXPECT_EQ(RowInitials(), "B");
    EXPECT_EQ(level->merged.size(), 4u) << "x is reported once";
    EXPECT_FALSE(tweens().IsTweening(y->Object()));
    (void)x;
}

// A character destroyed while it stands in the row leaves it at once: the next decision and the
// merge test see only the live ones.
TEST_F(HiddenReveal, MergeTestsCountOnlyLiveCharacters) {
    Settle("RRBB");
    const double t = Now() + FRAME;
    // One of the blue ones is destroyed while standing in the row (as a destroy trigger would):
    // its entry leaves the row at once and no longer counts.
    At(t, [&] { scene.DestroyNow(&logic().charactersOnBlock[3]->Object()); });
    CharacterViewForBlocks* b = MakeCharacter('B');
    LandAt(t + 2 * FRAME, b);
    RunUntil(t + 2 * FRAME + 0.6);
    EXPECT_EQ(RowInitials(), "RRBB") << "B joins the one live blue; two blues do not merge";
    EXPECT_TRUE(level->merged.empty());
    LandAt(Now() + FRAME, MakeCharacter('B'));
    RunUntil(Now() + 0.7);
    EXPECT_EQ(level->merged.size(), 3u);
    EXPECT_EQ(RowInitials(), "RR");
}

// A hidden character cut loose and caught before its reveal in the air has finished: before the
// swap (0.1 s) or between the swap and the end (0.3 s). The reveal completes on the merge-area
// character the catch made of it: it ends with the colour's model alone under the holder, and the
// character animates that model (the spin, then its walk and its arrival).
class InAirRevealCaught : public MergeArea, public ::testing::WithParamInterface<double> {};

TEST_P(InAirRevealCaught, CompletesOnTheLandedCharacterWhichAnimatesTheShownModel) {
    const double caughtAfter = GetParam();
    SceneObject* hanging = scene.CreateObject("Hanging", levelObject);
    hanging->GetTransform().SetPosition({2.0f, 1.0f, -8.87f});
    Handle<SceneObject> holder = scene.CreateObject("Holder", hanging);
    auto* view = hanging->Add<CharacterColorView>();
    view->characterColorType = CharacterColorType::Green;
    view->isBlack = true;
    view->characterParent = holder;
    view->Init();
    Handle<SceneObject> hiddenModel = holder->Child(0);

    const double t = 0.5;
    At(t, [&] {
        view->isBlack = false;
        StartRoutine(*levelObject, GameLogic::RevealInstantBlackCharacterAnimation(view));
    });
    Handle<CharacterViewForBlocks> landed;
    At(t + caughtAfter, [&] {
        landed = GameLogic::GetCharacterViewForBlocks(*view);
        Land(landed.Get());
    });
    RunUntil(t + caughtAfter);
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->animator.Get(), holder->Child(caughtAfter < 0.2 ? 0 : 1)->FindInTree<Animator>())
        << "the caught character animates the model that is shown";
    EXPECT_FALSE(landed->isBlack);

    RunUntil(t + 0.2);
    ASSERT_TRUE(holder);
    ASSERT_EQ(holder->ChildCount(), 2u);
    SceneObject* greenModel = holder->Child(1);
    EXPECT_EQ(greenModel->Name(), "Model Green");
    EXPECT_TRUE(greenModel->Active()) << "swapped 0.2 s after the cut";
    EXPECT_FALSE(hiddenModel->Active());
    EXPECT_EQ(landed->animator.Get(), greenModel->FindInTree<Animator>());
    if (caughtAfter < 0.2) {
        EXPECT_EQ(landed->animator->CurrentState(), "Spin");
        EXPECT_NEAR(landed->animator->NormalizedTime(), 0.5f, 1e-4);
    }

    RunUntil(t + 0.4 + FRAME);
    EXPECT_FALSE(hiddenModel) << "the hidden model is gone";
    ASSERT_EQ(holder->ChildCount(), 1u);
    EXPECT_EQ(holder->Child(0)->Name(), "Model Green");
    EXPECT_EQ(landed->animator->CurrentState(), "Run") << "walks into its slot on the shown model";
    RunUntil(t + caughtAfter + 0.5 + FRAME);
    EXPECT_EQ(landed->animator->CurrentState(), "Idle 1");
    EXPECT_EQ(landed->animator.Get(), holder->Child(0)->FindInTree<Animator>());
    EXPECT_EQ(RowInitials().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(CaughtAfter, InAirRevealCaught, ::testing::Values(0.1, 0.3));

using MergeAreaMotion = MergeArea;

// Both points lie 5 units from x = 1, one on each side, so whichever is picked the walk lasts 5 *
// 0.2 = 1 s, from 0.5 to 1.5. If the drop in height from 3 to 1 counted, the way would be about
// 5.39 units and take 1.08 s. The checks use absolute differences because the direction is not
// known beforehand.
TEST_F(MergeAreaMotion, WanderTakesPointTwoSecondsPerUnitLinearThenPicksTheNext) {
    AddScatterPoints({{6.0f, 1.0f, -8.87f}, {-4.0f, 1.0f, -8.87f}});
    CharacterViewForBlocks* c = MakeCharacter('R', {1.0f, 3.0f, -8.87f});
    At(0.5, [&] { logic().MoveCharacterRandomPos(*c); });
    RunUntil(0.5);
    EXPECT_EQ(c->animator->CurrentState(), "Run");
    EXPECT_FLOAT_EQ(c->animator->speed, 1.0f);
    RunUntil(1.0);
    EXPECT_NEAR(std::fabs(c->GetTransform().Position().x - 1.0f), 2.5f, 1e-4) << "half-way at half time: linear";
    EXPECT_NEAR(c->GetTransform().Position().y, 2.0f, 1e-4) << "height moves too, but does not count";
    RunUntil(1.45);
    EXPECT_LT(std::fabs(std::fabs(c->GetTransform().Position().x - 1.0f) - 5.0f), 0.5f + 1e-4);
    RunUntil(1.5);
    const float x = c->GetTransform().Position().x;
    EXPECT_TRUE(std::fabs(x - 6.0f) < 1e-4 || std::fabs(x + 4.0f) < 1e-4) << x;
    EXPECT_TRUE(tweens().IsTweening(c->Object())) << "the next walk starts at the end";
}

// The wanderer faces along (c.x - target.x, 0, c.z - target.z): away from its scatter point, level.
TEST_F(MergeAreaMotion, WandererFacesAlongItsOffsetFromTheTarget) {
    const struct {
        glm::vec3 point;
        glm::vec3 forward;
    } cases[] = {{{6.0f, 1.0f, -8.87f}, {-1.0f, 0.0f, 0.0f}}, {{1.0f, -2.0f, -4.87f}, {0.0f, 0.0f, -1.0f}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.point.x);
        level->points = nullptr;
        AddScatterPoints({k.point});
        CharacterViewForBlocks* c = MakeCharacter('R', {1.0f, 3.0f, -8.87f});
        const double t = Now() + FRAME;
        At(t, [&, c] { logic().MoveCharacterRandomPos(*c); });
        RunUntil(t);
        ExpectNear(c->GetTransform().Forward(), k.forward, "facing");
        tweens().Kill(c->Object(), false);
    }
}

// Each character of the row turns, after its own delay r drawn from [0, 1], to the heading
// (0, a, 0) with a drawn from 0 to 359, in 0.3 s, and plays "Death" as the turn starts. The draws
// come from the game's generator, r then a for each character in row order.
TEST_F(MergeAreaMotion, DeathSweepTurnsEachToItsDrawnHeadingInPointThreeSeconds) {
    Settle("RB");
    Random replica{1234};
    struct Expected {
        Handle<CharacterViewForBlocks> c;
        double start;  // the delayed call runs in the first frame at or after t + r
        int heading;
    };
    const double t = Now() + FRAME;
    std::vector<Expected> expected;
    for (const auto& h : logic().charactersOnBlock) {
        const float r = replica.Value();
        const int a = replica.Range(0, 360);
        expected.push_back({h, t + std::ceil((r - 1e-6) / FRAME) * FRAME, a});
    }
    std::sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) { return x.start < y.start; });
    At(t, [&] { logic().PlayRandomDeathAnimationOnBlocks(); });
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.c->Object().Name());
        RunUntil(e.start - FRAME);
        EXPECT_NE(e.c->animator->CurrentState(), "Death");
        EXPECT_FALSE(tweens().IsTweening(e.c->Object()));
        RunUntil(e.start);
        EXPECT_EQ(e.c->animator->CurrentState(), "Death");
        RunUntil(e.start + 0.25);
        EXPECT_TRUE(tweens().IsTweening(e.c->Object())) << "the turn takes 0.3 s";
    }
    RunUntil(expected.back().start + 0.3 + FRAME);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.c->Object().Name());
        EXPECT_FALSE(tweens().IsTweening(e.c->Object()));
        const glm::quat heading = glm::quat(glm::radians(glm::vec3(0.0f, static_cast<float>(e.heading), 0.0f)));
        EXPECT_NEAR(std::fabs(glm::dot(e.c->GetTransform().LocalRotation(), heading)), 1.0f, 1e-4f)
            << "turned to " << e.heading << " degrees";
    }
}

// The flag is raised half-way through a walk of 1 s and does not cut it short. It takes effect on
// arrival, where the death animation replaces the next walk.
TEST_F(MergeAreaMotion, AfterGameOverAWalkingCharacterDiesWhereItStops) {
    AddScatterPoints({{6.0f, 1.0f, -8.87f}});
    CharacterViewForBlocks* c = MakeCharacter('R', {1.0f, 1.0f, -8.87f});
    At(0.5, [&] { logic().MoveCharacterRandomPos(*c); });
    At(1.0, [&] { logic().isGameOver = true; });
    RunUntil(1.45);
    EXPECT_EQ(c->animator->CurrentState(), "Run");
    RunUntil(1.5);
    EXPECT_EQ(c->animator->CurrentState(), "Death");
    RunUntil(2.0);
    ExpectNear(c->GetTransform().Position(), {6.0f, 1.0f, -8.87f}, "stays");
    EXPECT_FALSE(tweens().IsTweening(c->Object()));
}

TEST_F(MergeAreaMotion, DeathSweepPlaysSeventeenOnceAndEveryoneDiesWithinASecond) {
    Settle("RBGY");
    sounds.plays.clear();
    std::map<const CharacterViewForBlocks*, double> died;
    stage->everyFrame.push_back([&] {});
    const double t = Now() + FRAME;
    At(t, [&] { logic().PlayRandomDeathAnimationOnBlocks(); });
    // Goes on frame by frame to note the first frame in which each character is in Death. The
    // count test keeps later frames from overwriting that time.
    while (Now() < t + 1.5) {
        driver.Step();
        for (const auto& h : logic().charactersOnBlock)
            if (h->animator->CurrentState() == "Death" && !died.count(h.Get())) died[h.Get()] = Now();
    }
    EXPECT_EQ(sounds.Ids(), std::vector<int>{17});
    EXPECT_NEAR(sounds.plays[0].time, t, TOLERANCE);
    ASSERT_EQ(died.size(), 4u);
    std::set<double> moments;
    for (const auto& [c, when] : died) {
        EXPECT_GE(when, t - 1e-6);
        // A death can be seen only at a frame, so one due at the full second may show up a frame
        // later.
        EXPECT_LE(when, t + 1.0 + FRAME + 1e-6);
        moments.insert(when);
        // A turn about the vertical leaves the up vector as it is, while a tilt would bring its y
        // below 1.
        const glm::vec3 up = c->GetTransform().LocalRotation() * glm::vec3(0, 1, 0);
        EXPECT_NEAR(up.y, 1.0f, 1e-4) << "turned about the vertical only";
    }
    EXPECT_GT(moments.size(), 1u) << "each at its own moment";
}

// The walk runs from 0.5 to 3.0 and ends 2 units away from the depth of -8.87 at which the
// character started. The one error text, Moving, is expected on this path.
TEST_F(MergeAreaMotion, WalkToTheNearPositionTakesTwoAndAHalfSeconds) {
    CharacterViewForBlocks* c = MakeCharacter('R', {2.0f, 1.0f, -8.87f});
    At(0.5, [&] { logic().MoveCharacterToNearPosition(*c, 3); });
    RunUntil(2.95);
    EXPECT_TRUE(tweens().IsTweening(c->Object()));
    RunUntil(3.0);
    ExpectNear(c->GetTransform().Position(), {SlotPosition(3).x, SlotPosition(3).y, -6.87f}, "in front of slot 3");
    EXPECT_EQ(logs.ErrorTexts(), std::vector<std::string>{"Moving"});
}

}  // namespace
}  // namespace dangle::testing_merge
