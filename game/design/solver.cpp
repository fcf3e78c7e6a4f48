/*
 * Explores the orders of rope cuts of a level model by depth-first recursion and remembers the
 * answer for each state. A state is a bit mask of cut edges, the row of caught characters as
 * packed counts, and the pipe of the first cut. Visit() counts wins and orders, while Apply()
 * works out what one cut lands. Run() must come first, because NextPlan() rebuilds plans by
 * walking the remembered answers. Model and options are held by reference and must outlive the
 * solver, and edge indices must stay below 64 to fit the mask.
 */
#include "game/design/solver.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace dangle {

namespace solver_detail {

// Half the maximum, so that adding a few cuts to it cannot overflow.
constexpr int NO_WIN = std::numeric_limits<int>::max() / 2;

// Counts stop at the cap instead of wrapping. This relies on both inputs being within the cap and
// on twice the cap fitting 64 bits.
uint64_t Add(uint64_t a, uint64_t b) { return std::min(SolveResult::COUNT_CAP, a + b); }

// Holds what the rest of the game depends on, so different orders that lead to the same key share
// one answer. firstPipe belongs here because Released() depends on it.
struct Key {
    uint64_t cut;
    uint32_t row;
    int32_t firstPipe;
    friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
    size_t operator()(const Key& k) const {
        uint64_t h = k.cut * 0x9E3779B97F4A7C15ULL;
        // The row is widened before the shift so its top counts are not lost, and firstPipe + 1
        // turns the -1 of "no pipe" into 0.
        h ^= (static_cast<uint64_t>(k.row) << 8 | static_cast<uint64_t>(k.firstPipe + 1)) + 0x7F4A7C15ULL + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};
// Counts from the state onward, not from the start of the level, which is what lets any path that
// reaches the state reuse it.
struct Answer {
    int fewest = NO_WIN;   // cuts from here to a win
    uint64_t wins = 0;
    uint64_t orders = 0;
};

// The row as a count per colour (two bits each, colours 0 to 7).
int Count(uint32_t row, int colour) { return static_cast<int>((row >> (colour * 2)) & 3u); }
// n must be 0 to 3, or it would spill into the next colour; Apply() stores at most 2.
uint32_t WithCount(uint32_t row, int colour, int n) {
    return (row & ~(3u << (colour * 2))) | (static_cast<uint32_t>(n) << (colour * 2));
}
int Total(uint32_t row) {
    int t = 0;
    for (int c = 0; c < 8; ++c) t += Count(row, c);
    return t;
}

class Search {
public:
    friend class ::dangle::Solver;
    // The clock starts here and not in Run(), so maxSeconds also covers the time between the two.
    Search(const LevelModel& m, const SolveOptions& o) : m_(m), o_(o), start_(std::chrono::steady_clock::now()) {
        adjacency_.resize(static_cast<size_t>(m.nodeCount));
        for (size_t e = 0; e < m.edges.size(); ++e) {
            const auto& edge = m.edges[e];
            // A negative end means no node. An edge with both ends on one node is entered once.
            if (edge.a >= 0) adjacency_[static_cast<size_t>(edge.a)].push_back(static_cast<int>(e));
            if (edge.b >= 0 && edge.b != edge.a) adjacency_[static_cast<size_t>(edge.b)].push_back(static_cast<int>(e));
        }
        // -1 marks an edge that is not a pipe's rope; Armed() depends on that.
        for (size_t e = 0; e < m.edges.size(); ++e) {
            pipeOfEdge_.push_back(-1);
            indexInPipe_.push_back(-1);
        }
        for (size_t p = 0; p < m.pipes.size(); ++p)
            for (size_t i = 0; i < m.pipes[p].ropeEdge.size(); ++i)
                if (int e = m.pipes[p].ropeEdge[i]; e >= 0) {
                    pipeOfEdge_[static_cast<size_t>(e)] = static_cast<int>(p);
                    indexInPipe_[static_cast<size_t>(e)] = static_cast<int>(i);
                }
        // Characters in landing order when they drop together: lowest first.
        for (size_t c = 0; c < m.characters.size(); ++c) order_.push_back(static_cast<int>(c));
        // Stable, so characters at equal height keep the model's order and the result is
        // repeatable.
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            return m.characters[static_cast<size_t>(a)].y < m.characters[static_cast<size_t>(b)].y;
        });
        for (const auto& c : m.characters)
            if (c.node >= 0) ++countable_;
    }

    SolveResult Run() {
        SolveResult r;
        if (m_.nodeCount > LevelModel::MAX_NODES) {  // refused when the model is read
            aborted_ = true;
            r.complete = false;
            return r;
        }
        // The root state: nothing cut, an empty row, no first pipe yet.
        const Answer a = Visit(0, 0, -1, 0);
        root_ = a;
        r.states = memo_.size();
        r.seconds = Elapsed();
        r.complete = !aborted_;
        r.winningOrders = a.wins;
        r.ordersExplored = a.orders;
        r.capped = a.wins >= SolveResult::COUNT_CAP || a.orders >= SolveResult::COUNT_CAP;
        // Only a finished search may say that nothing wins.
        if (!aborted_) {
            if (a.fewest < NO_WIN) {
                r.verdict = SolveResult::Verdict::Winnable;
                r.fewestCuts = a.fewest;
                cap_ = o_.candidates;
                // Rising lengths put the shortest plans first, and since Collect() takes wins of
                // exactly len cuts, no plan appears twice. With fewest 3 and 5 moves it tries 3, 4
                // and 5 until there are enough.
                for (int len = a.fewest; len <= m_.totalMoves && static_cast<int>(r.plans.size()) < cap_; ++len) {
                    std::vector<int> path;
                    Collect(0, 0, -1, 0, len, path, r.plans);
                }
            } else {
                r.verdict = SolveResult::Verdict::NotWinnable;
            }
        } else if (!firstWin_.empty()) {
            // A win found before the limit is real but may not be the shortest, so fewestCuts is
            // then an upper bound.
            r.verdict = SolveResult::Verdict::Winnable;
            r.fewestCuts = static_cast<int>(firstWin_.size());
            r.plans.push_back(firstWin_);
        }
        if (r.fewestCuts >= 0) r.spareMoves = m_.totalMoves - r.fewestCuts;
        return r;
    }

private:
    double Elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    // Nodes that reach an anchor over the edges not cut.
    uint64_t Reached(uint64_t cut) const {
        uint64_t seen = 0;
        // A node is marked seen before it is pushed, so it enters the stack once at most.
        int stack[LevelModel::MAX_EDGES * 2 + 64];
        int top = 0;
        for (int n = 0; n < m_.nodeCount && n < 64; ++n)
            if (m_.anchor[static_cast<size_t>(n)]) {
                seen |= uint64_t{1} << n;
                stack[top++] = n;
            }
        while (top > 0) {
            const int n = stack[--top];
            for (int e : adjacency_[static_cast<size_t>(n)]) {
                if (cut >> e & 1u) continue;
                const auto& edge = m_.edges[static_cast<size_t>(e)];
                const int o = edge.a == n ? edge.b : edge.a;
                // Skips an open end and a node already reached, which also covers an edge that
                // leads back to its own node.
                if (o < 0 || o >= 64 || (seen >> o & 1u)) continue;
                seen |= uint64_t{1} << o;
                stack[top++] = o;
            }
        }
        return seen;
    }

    bool Dropped(uint64_t reached, const LevelModel::Character& c) const {
        // A character without a node does not count as dropped. With an all-ones mask nobody does,
        // which the first cut makes use of.
        return c.node >= 0 && c.node < 64 && !(reached >> c.node & 1u);
    }

    // How many characters each pipe has released after the cuts.
    int Released(size_t p, uint64_t cut, int firstPipe) const {
        const auto& pipe = m_.pipes[p];
        const int k = std::popcount(cut);
        int n = 0;
        // Each cut edge that carries the pipe's id releases one character.
        for (size_t e = 0; e < m_.edges.size(); ++e)
            if ((cut >> e & 1u) && m_.edges[e].pipeId == pipe.id && pipe.id != PipeId::None) ++n;
        // A pipe not yet activated releases one at the level's first cut. If that cut was on its
        // own rope, the loop has already counted it, so the result is 1 either way and not 2.
        if (!pipe.activated && k >= 1) n += 1 - (firstPipe == static_cast<int>(pipe.id) ? 1 : 0);
        return std::min(n, pipe.count);
    }

    bool Armed(size_t e, uint64_t cut, int firstPipe) const {
        const int p = pipeOfEdge_[e];
        if (p < 0) return m_.edges[e].armed;
        const auto& pipe = m_.pipes[static_cast<size_t>(p)];
        if (indexInPipe_[e] >= pipe.count) return true;  // released before the level started
        // Ropes are released from the highest index down: with a count of 3, one release arms
        // index 2, two releases arm 1 and 2.
        return indexInPipe_[e] >= pipe.count - Released(static_cast<size_t>(p), cut, firstPipe);
    }

    Answer Visit(uint64_t cut, uint32_t row, int firstPipe, int depth) {
        const Key key{cut, row, firstPipe};
        if (auto it = memo_.find(key); it != memo_.end()) return it->second;
        // The clock is read on every 1024th visit to keep its cost down. A maxStates of 0 means no
        // limit.
        if (aborted_ || (o_.maxStates && memo_.size() >= o_.maxStates) ||
            ((++visits_ & 1023u) == 0 && Elapsed() > o_.maxSeconds)) {
            aborted_ = true;
            return {};
        }
        Answer a;
        const uint64_t reached = Reached(cut);
        const int moves = std::popcount(cut);
        bool any = false;
        for (size_t e = 0; e < m_.edges.size(); ++e) {
            const auto& edge = m_.edges[e];
            // Chains cannot be cut, and a rope still inside its pipe is not a choice yet.
            if (edge.chain || (cut >> e & 1u) || !Armed(e, cut, firstPipe)) continue;
            const bool hangs = (edge.a >= 0 && edge.a < 64 && (reached >> edge.a & 1u)) ||
                               (edge.b >= 0 && edge.b < 64 && (reached >> edge.b & 1u));
            // A rope with neither end held by an anchor is already falling, so cutting it is not
            // tried.
            if (!hangs) continue;
            any = true;
            const uint64_t next = cut | (uint64_t{1} << e);
            // Set by the first cut and then passed down unchanged. Without pipes it stays -1, so
            // that states are not split over a value that changes nothing.
            const int nextFirst = moves == 0 && !m_.pipes.empty() ? static_cast<int>(edge.pipeId) : firstPipe;
            path_.push_back(static_cast<int>(e));
            // The first cut lets fall every character that reached no anchor from the start.
            const Outcome o = Apply(moves == 0 ? ~uint64_t{0} : reached, next, row);
            if (o.kind == Outcome::Win) {
                if (firstWin_.empty()) firstWin_ = path_;
                a.fewest = std::min(a.fewest, 1);
                a.wins = Add(a.wins, 1);
                // A win ends the order here, even if moves remain.
                a.orders = Add(a.orders, 1);
            } else if (o.kind == Outcome::Loss || moves + 1 >= m_.totalMoves) {
                // A full row or the last allowed move without a win closes one losing order.
                a.orders = Add(a.orders, 1);
            } else {
                const Answer sub = Visit(next, o.row, nextFirst, depth + 1);
                // The extra 1 is this cut. Three choices that win, lose, and lead to a state with
                // 2 wins in 5 orders add up to 3 wins in 7 orders.
                if (sub.fewest < NO_WIN) a.fewest = std::min(a.fewest, sub.fewest + 1);
                a.wins = Add(a.wins, sub.wins);
                a.orders = Add(a.orders, sub.orders);
            }
            path_.pop_back();
            // Leaves before the answer is stored, so the memo holds no half-counted state.
            if (aborted_) return a;
        }
        if (!any) a.orders = 1;  // stuck: nothing left to cut, characters remain
        memo_.emplace(key, a);
        return a;
    }

    struct Outcome {
        enum Kind { Go, Win, Loss } kind = Go;
        uint32_t row = 0;
    };

    // The landings of one cut, lowest first.
    Outcome Apply(uint64_t reachedBefore, uint64_t cut, uint32_t row) const {
        const uint64_t reached = Reached(cut);
        int total = Total(row);
        for (int i : order_) {
            const auto& c = m_.characters[static_cast<size_t>(i)];
            // Lands only what this cut let fall; characters that fell earlier are already in the
            // row.
            if (!Dropped(reached, c) || Dropped(reachedBefore, c)) continue;
            // Keeps the colour within the eight fields of the row.
            const int colour = static_cast<int>(c.colour) & 7;
            const int n = Count(row, colour) + 1;
            if (n >= 3) {
                row = WithCount(row, colour, 0);
                // The third of a colour was not yet in total, so only the two waiting are taken
                // off: two reds and a blue make 3, and another red leaves 1.
                total -= n - 1;
            } else {
                row = WithCount(row, colour, n);
                ++total;
                // The row is judged after each landing, so a character that would complete a
                // triple later in the same drop comes too late. This is why the landing order
                // matters.
                if (total >= m_.slots) return {Outcome::Loss, row};
            }
        }
        // An empty row is not enough: a character still held by an anchor keeps the game going.
        if (total == 0) {
            bool all = true;
            for (const auto& c : m_.characters)
                if (c.node >= 0 && !Dropped(reached, c)) all = false;
            if (all) return {Outcome::Win, row};
        }
        return {Outcome::Go, row};
    }

    // Winning plans of exactly `len` cuts, in edge order, until `out` holds enough.
    void CollectOne(int len, std::vector<std::vector<int>>& out) {
        // Replaces the limit that Run() set, so the walk stops at the first plan.
        cap_ = 1;
        std::vector<int> path;
        Collect(0, 0, -1, 0, len, path, out);
    }

    // The colours each cut of the plan lands, as the model has them.
    std::vector<std::vector<CharacterColorType>> Landings(const std::vector<int>& plan) const {
        std::vector<std::vector<CharacterColorType>> out;
        uint64_t cut = 0;
        for (size_t k = 0; k < plan.size(); ++k) {
            // Same rule as in Visit(): the first cut also lands whatever hung on nothing from the
            // start. Slots and triples play no part here.
            const uint64_t before = k == 0 ? ~uint64_t{0} : Reached(cut);
            cut |= uint64_t{1} << plan[k];
            const uint64_t after = Reached(cut);
            std::vector<CharacterColorType> landed;
            for (int i : order_) {
                const auto& c = m_.characters[static_cast<size_t>(i)];
                if (Dropped(after, c) && !Dropped(before, c)) landed.push_back(c.colour);
            }
            out.push_back(std::move(landed));
        }
        return out;
    }

    bool Avoided(const std::vector<int>& path) const {
        for (const auto& a : avoid_)
            if (!a.empty() && a.size() <= path.size() && std::equal(a.begin(), a.end(), path.begin())) return true;
        return false;
    }

    void Collect(uint64_t cut, uint32_t row, int firstPipe, int depth, int len, std::vector<int>& path,
                 std::vector<std::vector<int>>& out) {
        if (static_cast<int>(out.size()) >= cap_) return;
        const uint64_t reached = Reached(cut);
        const int moves = std::popcount(cut);
        for (size_t e = 0; e < m_.edges.size() && static_cast<int>(out.size()) < cap_; ++e) {
            const auto& edge = m_.edges[e];
            // The choice of edges, nextFirst and the call of Apply() must stay in step with
            // Visit(), or the keys looked up below would not be found in the memo.
            if (edge.chain || (cut >> e & 1u) || !Armed(e, cut, firstPipe)) continue;
            const bool hangs = (edge.a >= 0 && edge.a < 64 && (reached >> edge.a & 1u)) ||
                               (edge.b >= 0 && edge.b < 64 && (reached >> edge.b & 1u));
            if (!hangs) continue;
            const uint64_t next = cut | (uint64_t{1} << e);
            const int nextFirst = moves == 0 && !m_.pipes.empty() ? static_cast<int>(edge.pipeId) : firstPipe;
            const Outcome o = Apply(moves == 0 ? ~uint64_t{0} : reached, next, row);
            path.push_back(static_cast<int>(e));
            // Tested as soon as the cut is added, so the whole branch below a ruled-out beginning
            // is skipped.
            if (Avoided(path)) {
                path.pop_back();
                continue;
            }
            if (o.kind == Outcome::Win) {
                // A shorter win is passed over, because it belongs to a smaller len.
                if (depth + 1 == len) out.push_back(path);
            } else if (o.kind == Outcome::Go && depth + 1 < len && moves + 1 < m_.totalMoves) {
                auto it = memo_.find(Key{next, o.row, nextFirst});
                // Enters only states that can still win in the cuts left: with len 4 at depth 1
                // two remain, so a state that needs 3 is skipped. The memo knows nothing of
                // avoid_, so a branch entered may still give no plan.
                if (it != memo_.end() && it->second.fewest <= len - depth - 1)
                    Collect(next, o.row, nextFirst, depth + 1, len, path, out);
            }
            path.pop_back();
        }
    }

    const LevelModel& m_;
    const SolveOptions& o_;
    std::chrono::steady_clock::time_point start_;
    std::vector<std::vector<int>> adjacency_;
    std::vector<int> pipeOfEdge_, indexInPipe_, order_;
    int countable_ = 0;
    std::unordered_map<Key, Answer, KeyHash> memo_;
    uint64_t visits_ = 0;
    bool aborted_ = false;
    // path_ holds the cuts from the root to the state being visited; firstWin_ is a copy of it at
    // the first win.
    std::vector<int> path_, firstWin_;
    // Empty during Run(), so the plans gathered there are not filtered.
    std::vector<std::vector<int>> avoid_;
    Answer root_;
    int cap_ = 1;
};

}  // namespace solver_detail

class Solver::Search : public solver_detail::Search {
    using solver_detail::Search::Search;
};

Solver::Solver(const LevelModel& model, const SolveOptions& options) : search_(std::make_unique<Search>(model, options)) {}
// Defined where Search is complete, which unique_ptr needs in order to delete it.
Solver::~Solver() = default;

SolveResult Solver::Run() { return search_->Run(); }

std::vector<int> Solver::NextPlan(const std::vector<std::vector<int>>& avoid) {
    auto& s = *search_;
    // Before Run() the root answer still says no win, so this returns an empty plan then too.
    if (s.aborted_ || s.root_.fewest >= solver_detail::NO_WIN) return {};
    // Replaces the earlier list, so the caller has to pass all the beginnings each time. The walk
    // then starts again from the shortest length.
    s.avoid_ = avoid;
    for (int len = s.root_.fewest; len <= s.m_.totalMoves; ++len) {
        std::vector<std::vector<int>> out;
        s.CollectOne(len, out);
        if (!out.empty()) return out.front();
    }
    return {};
}

std::vector<std::vector<CharacterColorType>> Solver::Landings(const std::vector<int>& plan) const {
    return search_->Landings(plan);
}

using solver_detail::Search;

double SolveResult::Luck() const {
    const double f = WinFraction();
    // Written as a negation so that NaN also counts as no chance of winning.
    if (!(f > 0.0)) return std::numeric_limits<double>::infinity();
    // Each halving of the winning share adds 1: a quarter gives 2, an eighth gives 3. When every
    // order wins the result is a plain 0.
    return f >= 1.0 ? 0.0 : -std::log2(f);
}

// An unset fewestCuts is negative and must not lower the value.
double SolveResult::Difficulty() const { return Luck() + POINTS_PER_CUT * std::max(0, fewestCuts); }

const char* SolveResult::VerdictName(Verdict v) {
    switch (v) {
        case Verdict::Winnable: return "winnable";
        case Verdict::NotWinnable: return "not winnable";
        case Verdict::Undecided: return "undecided";
    }
    return "undecided";
}

// The temporary solver refers to the arguments only within this call; the returned result is
// independent of it.
SolveResult SolveModel(const LevelModel& model, const SolveOptions& options) { return Solver(model, options).Run(); }

// The indices must come from the same model; the order of the cuts is kept.
std::vector<std::string> PlanRopes(const LevelModel& model, const std::vector<int>& plan) {
    std::vector<std::string> out;
    for (int e : plan) out.push_back(model.edges[static_cast<size_t>(e)].rope);
    return out;
}

}  // namespace dangle
