// The solver on small models: exactly one winning order, none, a win that needs the last move, and
// a pipe whose ropes arm one at a time.
#include "game/design/solver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dangle {
namespace {

using C = CharacterColorType;

// A model built by hand: nodes are added as anchors, knots or characters; ropes join two nodes.
struct Sketch {
    LevelModel m;
    int Node(bool anchor) {
        m.anchor.push_back(anchor);
        return m.nodeCount++;
    }
    int Anchor() { return Node(true); }
    int Knot() { return Node(false); }
    int Character(C colour, float y) {
        const int n = Node(false);
        m.characters.push_back({n, colour, 0.0f, y, false});
        return n;
    }
    int Rope(int a, int b, const std::string& name, PipeId pipe = PipeId::None, bool armed = true) {
        m.edges.push_back({a, b, false, name, pipe, armed});
        return static_cast<int>(m.edges.size()) - 1;
    }
};

// A drops a red pair, B a red below two blues (the red lands first), C one blue; three slots. Only
// A, B, C wins: B first fills the row (red, blue, blue), C before B leaves a blue that the red pair
// or B's red then crowds out.
Sketch OneWinningOrder() {
    Sketch s;
    const int top = s.Anchor();
    const int ka = s.Knot(), kb = s.Knot();
    s.Rope(top, ka, "A");
    s.Rope(ka, s.Character(C::Red, 2.0f), "a1");
    s.Rope(ka, s.Character(C::Red, 2.0f), "a2");
    s.Rope(top, kb, "B");
    s.Rope(kb, s.Character(C::Red, 1.0f), "b1");
    s.Rope(kb, s.Character(C::Blue, 3.0f), "b2");
    s.Rope(kb, s.Character(C::Blue, 3.0f), "b3");
    s.Rope(top, s.Character(C::Blue, 3.0f), "C");
    s.m.slots = 3;
    s.m.totalMoves = 3;
    return s;
}

TEST(Solver, FindsTheOnlyWinningOrder) {
    Sketch s = OneWinningOrder();
    // Only the three top ropes may be cut: the others would let a character fall on its own.
    for (auto& e : s.m.edges)
        if (e.rope.size() == 2) e.chain = true;
    const SolveResult r = SolveModel(s.m);
    ASSERT_EQ(r.verdict, SolveResult::Verdict::Winnable);
    EXPECT_EQ(r.winningOrders, 1u);
    EXPECT_EQ(r.ordersExplored, 5u);  // A B C wins; A C, B, C A, C B lose
    EXPECT_EQ(r.fewestCuts, 3);
    EXPECT_EQ(r.spareMoves, 0);
    // One order in five wins: log2(5) bits of luck, and a quarter point for each of three cuts.
    EXPECT_NEAR(r.Difficulty(), std::log2(5.0) + 0.75, 1e-9);
    ASSERT_FALSE(r.plans.empty());
    EXPECT_EQ(PlanRopes(s.m, r.plans.front()), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(Solver, ProvesALevelWithTwoOfAColourUnwinnable) {
    Sketch s;
    const int top = s.Anchor();
    s.Rope(top, s.Character(C::Red, 1.0f), "r1");
    s.Rope(top, s.Character(C::Red, 1.0f), "r2");
    s.Rope(top, s.Character(C::Blue, 1.0f), "b1");
    s.m.slots = 7;
    s.m.totalMoves = 5;
    const SolveResult r = SolveModel(s.m);
    EXPECT_EQ(r.verdict, SolveResult::Verdict::NotWinnable);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.winningOrders, 0u);
    EXPECT_EQ(r.ordersExplored, 6u);  // every order of the three ropes runs out of ropes
    EXPECT_EQ(r.fewestCuts, -1);
}

// Three reds on three ropes and a rope between two anchors: the win takes all three red ropes.
struct Budget {
    int moves;
    SolveResult::Verdict verdict;
    int spare;
};
class SolverBudget : public ::testing::TestWithParam<Budget> {};

TEST_P(SolverBudget, WinsOnlyWhenTheMovesLast) {
    Sketch s;
    const int left = s.Anchor(), right = s.Anchor();
    s.Rope(left, right, "span");
    for (int i = 0; i < 3; ++i) s.Rope(left, s.Character(C::Green, 1.0f), "g" + std::to_string(i));
    s.m.slots = 5;
    s.m.totalMoves = GetParam().moves;
    const SolveResult r = SolveModel(s.m);
    EXPECT_EQ(r.verdict, GetParam().verdict);
    EXPECT_EQ(r.spareMoves, GetParam().spare);
    EXPECT_EQ(r.fewestCuts, r.verdict == SolveResult::Verdict::Winnable ? 3 : -1);
}

INSTANTIATE_TEST_SUITE_P(Moves, SolverBudget,
                         ::testing::Values(Budget{2, SolveResult::Verdict::NotWinnable, -1},
                                           Budget{3, SolveResult::Verdict::Winnable, 0},
                                           Budget{4, SolveResult::Verdict::Winnable, 1}));

TEST(Solver, WithThreeMovesOnlyTheOrdersThatSkipTheSpanWin) {
    Sketch s;
    const int left = s.Anchor(), right = s.Anchor();
    s.Rope(left, right, "span");
    for (int i = 0; i < 3; ++i) s.Rope(left, s.Character(C::Green, 1.0f), "g" + std::to_string(i));
    s.m.slots = 5;
    s.m.totalMoves = 3;
    const SolveResult r = SolveModel(s.m);
    EXPECT_EQ(r.winningOrders, 6u);        // the three green ropes in any order
    EXPECT_EQ(r.ordersExplored, 6u + 18u);  // or the span at one of three places among two greens
}

// A pipe of two reds over a red on a rope: the first cut (the only armed rope) releases the bottom
// red of the pipe; each cut of a pipe rope drops its red and releases the next.
TEST(Solver, APipeArmsItsRopesOneAtATime) {
    Sketch s;
    const int mouth = s.Anchor();
    const int top = s.Anchor();
    const int c0 = s.Character(C::Red, 9.0f);
    const int c1 = s.Character(C::Red, 9.0f);
    const int e0 = s.Rope(mouth, c0, "Pipe/Runtime_new_0", PipeId::Pipe_1, false);
    const int e1 = s.Rope(c0, c1, "Pipe/Runtime_new_1", PipeId::Pipe_1, false);
    s.Rope(top, s.Character(C::Red, 3.0f), "Rope 0");
    s.m.pipes.push_back({PipeId::Pipe_1, false, 2, {e0, e1}, 10.0f});
    s.m.slots = 7;
    s.m.totalMoves = 3;
    const SolveResult r = SolveModel(s.m);
    ASSERT_EQ(r.verdict, SolveResult::Verdict::Winnable);
    EXPECT_EQ(r.winningOrders, 1u);
    EXPECT_EQ(r.ordersExplored, 1u);
    ASSERT_FALSE(r.plans.empty());
    EXPECT_EQ(PlanRopes(s.m, r.plans.front()),
              (std::vector<std::string>{"Rope 0", "Pipe/Runtime_new_1", "Pipe/Runtime_new_0"}));
}

// An already active pipe releases nothing on the first cut: its ropes stay out of reach.
TEST(Solver, AnActivePipeWaitsForACutOfItsOwnRopes) {
    Sketch s;
    const int mouth = s.Anchor();
    const int top = s.Anchor();
    const int c0 = s.Character(C::Red, 9.0f);
    const int e0 = s.Rope(mouth, c0, "Pipe/Runtime_new_0", PipeId::Pipe_1, false);
    s.Rope(top, s.Character(C::Red, 3.0f), "Rope 0");
    s.Rope(top, s.Character(C::Red, 3.0f), "Rope 1");
    s.m.pipes.push_back({PipeId::Pipe_1, true, 1, {e0}, 10.0f});
    s.m.slots = 7;
    s.m.totalMoves = 5;
    const SolveResult r = SolveModel(s.m);
    EXPECT_EQ(r.verdict, SolveResult::Verdict::NotWinnable);
}

// A rope that fell with what it held is gone: after the top rope of a stack, the one below it is
// no cut to make.
TEST(Solver, ARopeThatFellIsNoLongerACut) {
    Sketch s;
    const int top = s.Anchor();
    const int r1 = s.Character(C::Red, 4.0f);
    s.Rope(top, r1, "top");
    s.Rope(r1, s.Character(C::Red, 2.0f), "below");
    s.Rope(top, s.Character(C::Red, 3.0f), "side");
    s.m.slots = 7;
    s.m.totalMoves = 3;
    const SolveResult r = SolveModel(s.m);
    EXPECT_EQ(r.winningOrders, 5u);  // top side; below top side; below side top; side top; side below top
    EXPECT_EQ(r.ordersExplored, 5u);
    EXPECT_EQ(r.fewestCuts, 2);
}

// Twelve characters on twelve ropes (four reds, three blues, three greens, two pinks): no order wins, which
// only the whole search can tell.
Sketch FourRedsAmongTwelve() {
    Sketch s;
    const int top = s.Anchor();
    const C colours[] = {C::Red, C::Blue, C::Green, C::Pink};
    for (int i = 0; i < 12; ++i) s.Rope(top, s.Character(i == 11 ? C::Red : colours[i % 4], 1.0f), "r" + std::to_string(i));
    s.m.slots = 7;
    s.m.totalMoves = 12;
    return s;
}

// Past its time the search stops and says so: undecided, with what it counted so far (four reds and
// two pinks: no order wins, which only the whole search can tell).
TEST(Solver, RunsOutOfTimeAsUndecided) {
    Sketch s = FourRedsAmongTwelve();
    SolveOptions o;
    o.maxSeconds = 1e-9;
    const SolveResult r = SolveModel(s.m, o);
    EXPECT_EQ(r.verdict, SolveResult::Verdict::Undecided);
    EXPECT_FALSE(r.complete);
    EXPECT_GT(r.states, 0u);
    EXPECT_TRUE(r.plans.empty());
    o.maxSeconds = 60.0;
    EXPECT_EQ(SolveModel(s.m, o).verdict, SolveResult::Verdict::NotWinnable);
}

// A bound on the states visited ends the search at the same place on every machine: undecided with
// exactly as many states, however much time it has; given enough states the whole search answers.
TEST(Solver, AStateBoundGivesTheSameAnswerWhateverTheTime) {
    Sketch s = FourRedsAmongTwelve();
    SolveOptions o;
    o.maxSeconds = 1e9;
    o.maxStates = 0;
    const SolveResult whole = SolveModel(s.m, o);
    ASSERT_EQ(whole.verdict, SolveResult::Verdict::NotWinnable);
    ASSERT_GT(whole.states, 200u);
    o.maxStates = 200;
    const SolveResult first = SolveModel(s.m, o);
    EXPECT_EQ(first.verdict, SolveResult::Verdict::Undecided);
    EXPECT_FALSE(first.complete);
    EXPECT_EQ(first.states, 200u);
    o.maxSeconds = 60.0;
    const SolveResult again = SolveModel(s.m, o);
    EXPECT_EQ(again.states, first.states);
    EXPECT_EQ(again.ordersExplored, first.ordersExplored);
    o.maxStates = whole.states;
    EXPECT_EQ(SolveModel(s.m, o).verdict, SolveResult::Verdict::NotWinnable) << "a bound the search does not pass";
}

}  // namespace
}  // namespace dangle
