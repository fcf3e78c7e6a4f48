// The merge area acted out at a fixed frame time of 0.05 s: walks, shifts, merges, the queue and
// the loss, with the sounds they play and what they report to the level.
#include <gtest/gtest.h>

#include "merge_area_fixture.h"

namespace dangle::testing_merge {
namespace {

void ExpectAt(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4) << what;
}

std::string StateOf(const CharacterViewForBlocks* c) { return c->animator->CurrentState(); }

// The sizes are asserted first because the loop reads expected by the index of actual. A failed
// ASSERT leaves only this helper; the calling test goes on.
void ExpectTimes(const std::vector<double>& actual, const std::vector<double>& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], TOLERANCE) << what << " #" << i;
}

using MergeChoreography = MergeArea;

TEST_F(MergeChoreography, FirstCharacterWalksHalfASecondIntoSlotZero) {
    CharacterViewForBlocks* c = MakeCharacter('R', {2.0f, 1.0f, -8.87f});
    LandAt(1.0, c);
    RunUntil(1.0);
    EXPECT_EQ(sounds.Ids(), std::vector<int>{16});
    EXPECT_TRUE(logic().CharactersInQueue().empty()) << "no merge and no loss: it leaves the queue at once";
    EXPECT_EQ(slots[0]->temp, slots[0]->blockPressed);
    EXPECT_EQ(slots[1]->temp, slots[1]->blockNotPressed);
    EXPECT_EQ(StateOf(c), "Run");
    EXPECT_FLOAT_EQ(c->animator->speed, 1.0f) << "the walk plays at speed 1";
    const glm::vec3 facing = c->GetTransform().Forward();
    EXPECT_NEAR(facing.x, 1.0f, 1e-4) << "faces along (c.x - target.x, 0, c.z + 8.87)";

    RunUntil(1.45);
    EXPECT_GT(c->GetTransform().Position().x, SlotPosition(0).x + 0.01f);
    RunUntil(1.5);
    ExpectAt(c->GetTransform().Position(), SlotPosition(0), "arrived");
    ExpectTimes(sounds.TimesOf(8), {1.5}, "effect 8 on arrival");
    EXPECT_EQ(StateOf(c), "Idle 1");
    EXPECT_NEAR(glm::dot(c->GetTransform().LocalRotation(), glm::quat(1, 0, 0, 0)), 1.0f, 1e-5);

    const std::vector<std::string> expected = {"## AddObjToMergeArea : 0", "Process Character : Character R0",
                                               "hasMovedOthers : False", "No merge continue Instant",
                                               "AfterObjectAdd", "No merge continue"};
    std::vector<std::string> placement;  // without the journal's record, which debug builds log at the landing
    for (const std::string& line : logs.Texts())
        if (line.rfind("::: ", 0) != 0) placement.push_back(line);
    EXPECT_EQ(placement, expected);
}

// The walk into the slot uses the platform's default ease, out-quad: three quarters of the way at
// half time (a linear walk would be half-way).
TEST_F(MergeChoreography, WalkIntoTheSlotEasesOutQuad) {
    CharacterViewForBlocks* c = MakeCharacter('R', {2.0f, 1.0f, -8.87f});
    LandAt(1.0, c);
    RunUntil(1.25);
    const glm::vec3 from(2.0f, 1.0f, -8.87f);
    ExpectAt(c->GetTransform().Position(), from + (SlotPosition(0) - from) * 0.75f, "out-quad at half time");
}

// A waiting character is served in the middle of its wander: the wander is stopped where it is,
// without completing (it does not jump to its scatter point, and no next wander starts).
TEST_F(MergeChoreography, ServingAWanderingCharacterStopsItsWanderWhereItIs) {
    AddScatterPoints({{6.0f, 1.0f, -8.87f}});
    Settle("RR");
    const double t = Now() + FRAME;
    CharacterViewForBlocks* w = MakeCharacter('B', {1.0f, 1.0f, -8.87f});
    LandAt(t, MakeCharacter('R'));  // merges on its arrival at t + 0.5; the queue is served then
    LandAt(t, w);                  // waits: 5 units to the scatter point take 1 s
    glm::vec3 before(0.0f);
    At(t + 0.5 - FRAME, [&] { before = w->GetTransform().Position(); });
    RunUntil(t + 0.5);
    ASSERT_TRUE(logs.Contains("Process Character : Character B2"));
    const glm::vec3 at = w->GetTransform().Position();
    EXPECT_LT(glm::length(at - before), 0.3f) << "no jump to the end of the wander";
    EXPECT_LT(at.x, 4.0f);
    RunUntil(t + 1.5);
    ExpectAt(w->GetTransform().Position(), SlotPosition(0), "walked into its slot and stayed");
    EXPECT_FALSE(tweens().IsTweening(w->Object()));
    EXPECT_EQ(StateOf(w), "Idle 1");
}

// The new R goes in behind the first R, at index 1, and pushes B from 1 to 2. Two R are not enough
// to merge. Row and slot presses change at t, while the figures take until t + 0.25 and t + 0.5 to
// catch up.
TEST_F(MergeChoreography, NeighbourShiftsAQuarterSecondOutBackThenEffectEight) {
    Settle("RB");
    CharacterViewForBlocks* b = logic().charactersOnBlock[1].Get();
    sounds.plays.clear();
    const double t = Now() + FRAME;
    CharacterViewForBlocks* c = MakeCharacter('R');
    LandAt(t, c);
    RunUntil(t);
    EXPECT_EQ(RowInitials(), "RRB");
    EXPECT_TRUE(logs.Contains("hasMovedOthers : True"));
    EXPECT_EQ(slots[2]->temp, slots[2]->blockPressed) << "presses follow the row at once";

    RunUntil(t + 0.15);
    EXPECT_GT(b->GetTransform().Position().x, SlotPosition(2).x + 0.05f) << "out-back overshoots";
    RunUntil(t + 0.25);
    ExpectAt(b->GetTransform().Position(), SlotPosition(2), "shifted");
    RunUntil(t + 0.5);
    ExpectAt(c->GetTransform().Position(), SlotPosition(1), "walked in");

    ASSERT_EQ(sounds.plays.size(), 3u);
    EXPECT_EQ(sounds.Ids(), (std::vector<int>{16, 8, 8}));
    EXPECT_NEAR(sounds.plays[0].time, t, TOLERANCE);
    EXPECT_NEAR(sounds.plays[1].time, t + 0.25, TOLERANCE);
    EXPECT_NEAR(sounds.plays[2].time, t + 0.5, TOLERANCE);
    EXPECT_TRUE(level->merged.empty());
}

// The landing journals each character (its record by its id, numbered in landing order) and queues
// it; the queue holds waiting characters while one of its entries still exists.
TEST_F(MergeChoreography, TheLandingJournalsAndQueuesAndTheQueueHoldsWhatExists) {
    AddScatterPoints({{6.0f, 1.0f, -8.87f}});
    Settle("RR");
    EXPECT_FALSE(logic().HoldsWaitingCharacters()) << "both placed, nobody waits";
    const double t = Now() + FRAME;
    CharacterViewForBlocks* c = MakeCharacter('R');
    CharacterViewForBlocks* g = MakeCharacter('G', {5.0f, 1.0f, -8.87f});
    LandAt(t, c);
    LandAt(t, g);
    RunUntil(t + FRAME);
    ASSERT_EQ(logic().Journal().size(), 4u);
    EXPECT_EQ(logic().Outputs().at(c->Id()).counter, 3);
    EXPECT_TRUE(logic().Outputs().at(c->Id()).isMatchingColors);
    EXPECT_EQ(logic().Outputs().at(g->Id()).counter, 4);
    EXPECT_EQ(logic().Outputs().size(), 4u);
    ASSERT_EQ(logic().CharactersInQueue().size(), 2u) << "c merges on arrival: it stays first, g waits";
    EXPECT_TRUE(logic().HoldsWaitingCharacters());

    scene.DestroyNow(&g->Object());
    EXPECT_TRUE(logic().HoldsWaitingCharacters()) << "c is still being placed";
    scene.DestroyNow(&c->Object());
    EXPECT_EQ(logic().CharactersInQueue().size(), 2u) << "the entries stay until the queue is served";
    EXPECT_FALSE(logic().HoldsWaitingCharacters()) << "entries whose character is gone hold nothing";
}

TEST_F(MergeChoreography, MergeLiftsDestroysClosesTheGapAndServesTheNextAfter035) {
    AddScatterPoints({{6.0f, 1.0f, -8.87f}});
    Settle("RRB");
    const auto r0 = logic().charactersOnBlock[0];
    const auto r1 = logic().charactersOnBlock[1];
    CharacterViewForBlocks* b = logic().charactersOnBlock[2].Get();
    sounds.plays.clear();
    const double t = Now() + FRAME;
    CharacterViewForBlocks* c = MakeCharacter('R');
    const Handle<CharacterViewForBlocks> placed = c;
    CharacterViewForBlocks* g = MakeCharacter('G', {5.0f, 1.0f, -8.87f});
    LandAt(t, c);
    LandAt(t + 0.1, g);
    RunUntil(t + 0.1);
    EXPECT_EQ(logic().CharactersInQueue().size(), 2u) << "c merges on arrival: it stays first";
    EXPECT_EQ(StateOf(g), "Run") << "the second one wanders";

    RunUntil(t + 0.5);
    ASSERT_EQ(level->merged.size(), 3u);
    EXPECT_EQ(level->merged[0].character.Get(), r0.Get());
    EXPECT_EQ(level->merged[1].character.Get(), r1.Get());
    EXPECT_EQ(level->merged[2].character.Get(), c);
    for (const auto& m : level->merged) EXPECT_NEAR(m.time, t + 0.5, TOLERANCE);
    EXPECT_EQ(StateOf(c), "Jump_shrink");
    EXPECT_EQ(RowInitials(), "B");

    RunUntil(t + 0.65);
    EXPECT_LT(b->GetTransform().Position().x, SlotPosition(0).x - 0.1f) << "closing the gap eases out-back: it overshoots";
    RunUntil(t + 0.75);
    ExpectAt(b->GetTransform().Position(), SlotPosition(0), "gap closed in 0.25 s");
    EXPECT_NEAR(c->GetTransform().Position().y, 2.0f, 1e-4) << "lifted to height 2 in 0.2 s";
    RunUntil(t + 0.8);
    EXPECT_FALSE(logic().CharactersInQueue().empty() && logs.Contains("Process Character : Character G4"));
    RunUntil(t + 0.85);
    EXPECT_TRUE(logs.Contains("Process Character : Character G4")) << "served 0.35 s after the arrival";
    EXPECT_EQ(RowInitials(), "BG");
    EXPECT_TRUE(r0 && r1) << "still there 0.35 s after";
    RunUntil(t + 0.9);
    EXPECT_FALSE(r0 || r1 || placed) << "destroyed 0.4 s after the merge started";

    const auto ids = sounds.Ids();
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 4), (std::vector<int>{16, 8, 8, 4}));
    EXPECT_NEAR(sounds.plays[3].time, t + 0.5, TOLERANCE);
    const auto texts = logs.Texts();
    const auto at = [&](const char* s) { return std::find(texts.begin(), texts.end(), s) - texts.begin(); };
    EXPECT_LT(at("3 item found merge continue 0"), at("3 item found merge continue 1"));
    EXPECT_LT(at("3 item found merge continue 1"), at("3 item found merge continue 2"));
    EXPECT_EQ(logs.Count("3 item found merge continue 3"), 0);
}

// The counterpart of the test above: nobody stands behind the three R, so there is no gap to close
// and the waiting B is served at t + 0.5, not at t + 0.85.
TEST_F(MergeChoreography, UniformMergeServesTheNextAtTheArrival) {
    AddScatterPoints({{6.0f, 1.0f, -8.87f}});
    Settle("RR");
    const double t = Now() + FRAME;
    CharacterViewForBlocks* c = MakeCharacter('R');
    LandAt(t, c);
    LandAt(t + 0.1, MakeCharacter('B', {5.0f, 1.0f, -8.87f}));
    RunUntil(t + 0.45);
    EXPECT_FALSE(logs.Contains("Process Character : Character B3"));
    RunUntil(t + 0.5);
    EXPECT_EQ(logs.Count("3 item found merge continue 3"), 1);
    EXPECT_TRUE(logs.Contains("Process Character : Character B3")) << "nobody stood behind: served at once";
    EXPECT_EQ(level->merged.size(), 3u);
    EXPECT_EQ(RowInitials(), "B");
}

TEST_F(MergeChoreography, FullRowIsLostWhenTheLastOneArrives) {
    AddScatterPoints({{6.0f, 1.0f, -8.87f}});
    Settle("RBBGGY");
    std::vector<Handle<CharacterViewForBlocks>> before(logic().charactersOnBlock.begin(), logic().charactersOnBlock.end());
    sounds.plays.clear();
    const double t = Now() + FRAME;
    CharacterViewForBlocks* c = MakeCharacter('R');
    CharacterViewForBlocks* late = MakeCharacter('P', {5.0f, 1.0f, -8.87f});
    LandAt(t, c);
    LandAt(t + 0.1, late);
    RunUntil(t);
    EXPECT_TRUE(logs.Contains("PreGameOver"));
    EXPECT_EQ(RowInitials(), "RRBBGGY");
    EXPECT_FALSE(logic().isGameOver) << "decided now, declared at the arrival";
    RunUntil(t + 0.25);
    for (int i = 1; i < 6; ++i) ExpectAt(before[static_cast<size_t>(i)]->GetTransform().Position(), SlotPosition(i + 1), "shifted right");

    RunUntil(t + 0.5);
    EXPECT_TRUE(logic().isGameOver);
    ASSERT_EQ(level->gameOvers.size(), 1u);
    EXPECT_NEAR(level->gameOvers[0], t + 0.5, TOLERANCE);
    EXPECT_TRUE(logs.Contains("Game Over"));
    ExpectTimes(sounds.TimesOf(17), {t + 0.5}, "death sweep effect");
    EXPECT_EQ(logic().CharactersInQueue().size(), 1u) << "the loser left the queue, the late one is still in it";

    RunUntil(t + 0.5 + 1.0 + FRAME);
    for (const auto& h : logic().charactersOnBlock) EXPECT_EQ(StateOf(h.Get()), "Death") << h->Object().Name();
    EXPECT_EQ(level->gameOvers.size(), 1u);
    EXPECT_TRUE(level->merged.empty());

    // The late one finishes its walk (5 → 6 at 0.2 s per unit) and dies where it stopped.
    RunUntil(t + 2.0);
    EXPECT_EQ(StateOf(late), "Death");
    ExpectAt(late->GetTransform().Position(), {6.0f, 1.0f, -8.87f}, "died at the scatter point");
    EXPECT_FALSE(tweens().IsTweening(late->Object()));
}

// The row is full when the placement is decided, but a character in it is destroyed during the
// walk: on arrival the row holds six live characters in seven slots, which is no loss.
TEST_F(MergeChoreography, RowThatIsNoLongerFullOnTheArrivalIsNotALoss) {
    Settle("RBBGGY");
    const double t = Now() + FRAME;
    LandAt(t, MakeCharacter('R'));
    At(t + 0.2, [&] { scene.DestroyNow(&logic().charactersOnBlock.back()->Object()); });
    RunUntil(t);
    EXPECT_TRUE(logs.Contains("PreGameOver"));
    RunUntil(t + 0.6);
    EXPECT_FALSE(logic().isGameOver);
    EXPECT_TRUE(level->gameOvers.empty());
    EXPECT_EQ(RowInitials(), "RRBBGG");
    EXPECT_TRUE(logic().CharactersInQueue().empty()) << "the next one can be served";
    LandAt(Now() + FRAME, MakeCharacter('P'));
    RunUntil(Now() + 0.7);
    EXPECT_EQ(RowInitials(), "RRBBGGP");
    EXPECT_TRUE(logic().isGameOver) << "seven live characters fill it";
}

// A hidden character that fills the row (six in seven slots, n + 1 = 7) ends the game by its
// decision; it holds the queue while it is revealed, and placed again by its colour it merges the
// yellows: no loss, and the waiting one is served after that.
TEST_F(MergeChoreography, HiddenCharacterThatFillsTheRowHoldsTheQueueUntilItsColourDecides) {
    AddScatterPoints({{6.0f, 1.0f, -8.87f}});
    Settle("BBGGYY");
    const double t = Now() + FRAME;
    CharacterViewForBlocks* hidden = MakeCharacter('y');
    CharacterViewForBlocks* late = MakeCharacter('P', {5.0f, 1.0f, -8.87f});
    LandAt(t, hidden);
    LandAt(t + 0.1, late);
    RunUntil(t);
    EXPECT_TRUE(logs.Contains("PreGameOver"));
    EXPECT_EQ(logic().CharactersInQueue().size(), 1u) << "it stays first in the queue";
    RunUntil(t + 0.95);
    EXPECT_EQ(logs.Count("Process Character : Character P7"), 0) << "the late one waits during the reveal";
    EXPECT_FALSE(logic().isGameOver);
    RunUntil(t + 1.5);
    EXPECT_EQ(level->merged.size(), 3u);
    EXPECT_TRUE(level->gameOvers.empty());
    RunUntil(t + 2.5);
    EXPECT_EQ(logs.Count("Process Character : Character P7"), 1);
    EXPECT_EQ(RowInitials(), "BBGGP");
}

// The flag is set by hand before the landing, so the character must not enter the row. It lands at
// 0.5, walks from 4 to 6 in 0.4 s and is dead by 0.9.
TEST_F(MergeChoreography, ServeAfterGameOverWandersOnceAndDies) {
    AddScatterPoints({{6.0f, 1.0f, -8.87f}});
    logic().isGameOver = true;
    CharacterViewForBlocks* c = MakeCharacter('R', {4.0f, 1.0f, -8.87f});
    LandAt(0.5, c);
    RunUntil(0.5);
    EXPECT_TRUE(logs.Contains("Already Game Over"));
    EXPECT_TRUE(logic().charactersOnBlock.empty());
    EXPECT_EQ(StateOf(c), "Run");
    RunUntil(0.5 + 0.4);
    EXPECT_EQ(StateOf(c), "Death") << "2 units at 0.2 s per unit";
    RunUntil(1.5);
    ExpectAt(c->GetTransform().Position(), {6.0f, 1.0f, -8.87f}, "where its walk ended");
}

// A walk into the slot that ends after the loss was declared ends in the death animation.
TEST_F(MergeChoreography, AWalkThatArrivesAfterTheLossEndsInDeath) {
    CharacterViewForBlocks* c = MakeCharacter('R', {2.0f, 1.0f, -8.87f});
    LandAt(1.0, c);
    At(1.2, [&] { logic().isGameOver = true; });
    RunUntil(1.5);
    EXPECT_TRUE(logs.Contains("Already Game Over"));
    EXPECT_EQ(StateOf(c), "Death");
}

// A level without merge slots: a landing is not placed (there is no slot to walk to), and nothing
// throws; the row stays empty.
TEST_F(MergeChoreography, WithoutSlotsALandingIsNotPlaced) {
    logic().blocks.clear();
    CharacterViewForBlocks* c = MakeCharacter('R', {2.0f, 1.0f, -8.87f});
    LandAt(1.0, c);
    RunUntil(2.0);
    EXPECT_TRUE(logic().charactersOnBlock.empty());
    EXPECT_EQ(logs.ErrorTexts(), std::vector<std::string>{"No merge slots: Character R0 is not placed"});
    ExpectAt(c->GetTransform().Position(), {2.0f, 1.0f, -8.87f}, "where it landed");
}

// The row becomes RBBBGGY, as full as in the losing case, but the three B merge and leave RGGY. A
// merge therefore has to take precedence over a full row.
TEST_F(MergeChoreography, SevenEntriesWithAMergeAreNotALoss) {
    Settle("RBBGGY");
    const double t = Now() + FRAME;
    LandAt(t, MakeCharacter('B'));
    RunUntil(t + 0.5);
    EXPECT_FALSE(logic().isGameOver);
    EXPECT_TRUE(level->gameOvers.empty());
    EXPECT_EQ(level->merged.size(), 3u);
    EXPECT_EQ(RowInitials(), "RGGY");
    RunUntil(t + 0.75);
    for (int i = 1; i < 4; ++i)
        ExpectAt(logic().charactersOnBlock[static_cast<size_t>(i)]->GetTransform().Position(), SlotPosition(i), "back to 1..3");
}

// A placement whose shift completes a neighbour's walk at once: the neighbour (x) had decided to
// merge the yellows, the hidden one counted by its colour, and its arrival now takes them out of
// the row in front of the character being placed (c, placed outside the queue, as a reveal's
// second placement is). c was decided at index 3 but holds place 1 once the yellows have gone: it
// walks to slot 1, beside the others, not to slot 3, which would leave a gap and slot 1 empty.
TEST_F(MergeChoreography, WalkTargetsThePlaceHeldNowWhenANeighboursArrivalChangedTheRow) {
    Settle("YYG");
    const double t = Now() + FRAME;
    CharacterViewForBlocks* hidden = MakeCharacter('y');
    CharacterViewForBlocks* x = MakeCharacter('B');
    CharacterViewForBlocks* c = MakeCharacter('G');
    LandAt(t, hidden);
    LandAt(t + 0.6, x);
    At(t + 0.7, [&] { logic().AddObjToMergeArea(*c); });
    RunUntil(t + 0.6);
    EXPECT_EQ(RowInitials(), "YYGyB");
    RunUntil(t + 0.7);
    EXPECT_EQ(level->merged.size(), 3u) << "x's walk was completed by the shift: the yellows merged";
    EXPECT_EQ(RowInitials(), "GGB");
    RunUntil(t + 1.25);
    ExpectAt(logic().charactersOnBlock[0]->GetTransform().Position(), SlotPosition(0), "the first green");
    ExpectAt(c->GetTransform().Position(), SlotPosition(1), "c, where its place in the row is");
    ExpectAt(x->GetTransform().Position(), SlotPosition(2), "x");
    EXPECT_EQ(logs.Count("Process Character : Character y3"), 1) << "merged during its reveal";
    EXPECT_EQ(RowInitials(), "GGB");
}

TEST_F(MergeChoreography, WaitingCharacterWithoutScatterPointsWaitsWhereItLandedAndIsServed) {
    Settle("RR");
    const double t = Now() + FRAME;
    CharacterViewForBlocks* waiting = MakeCharacter('B', {4.0f, 1.0f, -8.87f});
    LandAt(t, MakeCharacter('R'));
    LandAt(t + 0.1, waiting);
    RunUntil(t + 0.45);
    EXPECT_EQ(StateOf(waiting), "Idle 1");
    ExpectAt(waiting->GetTransform().Position(), {4.0f, 1.0f, -8.87f}, "waits where it landed");
    EXPECT_FALSE(tweens().IsTweening(waiting->Object()));
    RunUntil(t + 0.5);
    EXPECT_TRUE(logs.Contains("Process Character : Character B2")) << "served in turn";
    RunUntil(t + 1.0);
    EXPECT_EQ(RowInitials(), "B");
    ExpectAt(waiting->GetTransform().Position(), SlotPosition(0), "walked into slot 0");
    EXPECT_TRUE(logic().CharactersInQueue().empty());
}

}  // namespace
}  // namespace dangle::testing_merge
