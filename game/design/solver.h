#pragma once
// The solver: decides from a level's model whether some order of cuts wins it, and counts the
// orders that do.
//
// The model of one cut (the canonical pacing: a cut is made only when nothing falls, walks or waits,
// so each cut's consequences are served before the next):
//   1. pipes release: the level's first cut one character from every pipe not yet active, later
//      cuts one from the pipe whose id the cut rope carries;
//   2. the rope's edge goes; every character that no longer reaches an anchor over ropes and chains
//      drops, and they land lowest first;
//   3. each landing follows the placement rule on a row kept as a count per colour: the third of a
//      colour merges all three; a landing that leaves as many characters as slots without a merge
//      loses the level;
//   4. the level is won when every character (pipes included) has merged, lost when the cut used
//      the last move and characters remain, or when no rope that still hangs can be cut.
// A state is (ropes cut, row, the pipe the first cut belonged to); the search is a depth-first walk
// over cut orders with every state's answer memoised (fewest cuts to a win, winning orders, orders),
// bounded by the move budget. The counts saturate at COUNT_CAP (reported as capped).
//
// The model is a prediction: the landing order within one cut comes from heights, not from physics.
// Callers confirm a plan by playing it (plan_play.h) before they report it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/design/level_model.h"

namespace dangle {

struct SolveOptions {
    double maxSeconds = 10.0;   // wall time of the search; past it the answer may be undecided
    // Distinct states the search may visit (0: no bound); past it the answer is undecided. Unlike
    // the wall time, this bound gives the same answer on every machine.
    uint64_t maxStates = 0;
    int candidates = 8;         // winning plans to list (fewest cuts first) for confirmation
};

struct SolveResult {
    enum class Verdict { Winnable, NotWinnable, Undecided };
    static constexpr uint64_t COUNT_CAP = 1000000000000ULL;

    Verdict verdict = Verdict::Undecided;
    int fewestCuts = -1;           // on a winning plan; -1 when none is known
    uint64_t winningOrders = 0;
    uint64_t ordersExplored = 0;   // complete cut orders (each ends in a win or a loss)
    bool capped = false;           // a count reached COUNT_CAP
    bool complete = true;          // false when the time ran out (counts are then partial)
    int spareMoves = -1;           // moves left over on the best plan
    uint64_t states = 0;           // distinct states visited
    double seconds = 0.0;
    std::vector<std::vector<int>> plans;  // winning plans as edge indices, fewest cuts first

    double WinFraction() const {
        return ordersExplored ? static_cast<double>(winningOrders) / static_cast<double>(ordersExplored) : 0.0;
    }
    // Luck plus length: -log2 of the fraction of orders that win (a player cutting at random wins
    // one time in 2^luck) plus a quarter point per cut of the best plan. Infinite when nothing wins.
    static constexpr double POINTS_PER_CUT = 0.25;
    double Luck() const;
    double Difficulty() const;
    static const char* VerdictName(Verdict v);  // "winnable", "not winnable", "undecided"
};

SolveResult SolveModel(const LevelModel& model, const SolveOptions& options = {});

// The search kept alive, so that winning plans can be drawn one at a time, each avoiding the
// beginnings that play has shown the model gets wrong.
class Solver {
public:
    Solver(const LevelModel& model, const SolveOptions& options);
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    SolveResult Run();
    // The next winning plan (fewest cuts first, then edge order) that begins with none of `avoid`;
    // empty when there is none. Only after Run() has answered winnable with a complete search.
    std::vector<int> NextPlan(const std::vector<std::vector<int>>& avoid);
    // The colours that the model lands at each cut of the plan.
    std::vector<std::vector<CharacterColorType>> Landings(const std::vector<int>& plan) const;

private:
    class Search;
    std::unique_ptr<Search> search_;
};

// The rope names of a plan, in order.
std::vector<std::string> PlanRopes(const LevelModel& model, const std::vector<int>& plan);

}  // namespace dangle
