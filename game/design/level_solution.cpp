/*
 * Searches a level's model for winning orders of cuts, plays the plans found until one wins, and
 * reports the result as JSON or as one line of text. Search and play correct each other: a plan
 * that loses in play yields a prefix from Diverged(), and the solver is asked for the next plan
 * that does not begin with any prefix gathered so far. The verdict comes from the search first and
 * becomes "winnable" only through a play that won.
 */
#include "game/design/level_solution.h"

#include <chrono>
#include <cmath>
#include <algorithm>
#include <cstdio>

#include "game/design/plan_play.h"

namespace dangle {

namespace {

std::string Fixed(double v, int digits) {
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}

// The capped flag covers two counts, so the number itself is compared too; a count below the cap
// is exact and gets no "at least".
std::string Count(uint64_t n, bool capped) { return (capped && n >= SolveResult::COUNT_CAP ? "at least " : "") + std::to_string(n); }

// "a/b/Rope 1" gives "Rope 1"; a path without a slash is returned whole.
std::string LastName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The plan up to the first cut at which play and model part: another rope cut, or other colours caught.
std::vector<int> Diverged(const LevelModel& model, const Solver& solver, const std::vector<int>& plan, const PlanPlay& played) {
    const auto predicted = solver.Landings(plan);
    const auto caught = played.CaughtPerCut();
    const auto cut = played.RopesCut();
    for (size_t k = 0; k < plan.size(); ++k) {
        // A play that ended early has fewer entries than the plan, and the missing cut then counts
        // as the point of difference. Ropes are compared by the last part of their path.
        bool same = k < cut.size() && LastName(cut[k]) == LastName(model.edges[static_cast<size_t>(plan[k])].rope) &&
                    k < caught.size();
        if (same) {
            std::vector<std::string> want;
            for (CharacterColorType c : predicted[k]) want.push_back(ColorName(c));
            std::vector<std::string> got = caught[k];
            // Sorted because only which colours were caught matters here, not the order in which
            // they arrived.
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            same = want == got;
        }
        // The differing cut is part of the prefix: plan 3, 1, 4 that parts at its second cut gives
        // 3, 1.
        if (!same) return {plan.begin(), plan.begin() + static_cast<long>(k) + 1};
    }
    // Play and model agreed on every cut yet the play did not win, so the plan as a whole is ruled
    // out.
    return plan;
}

}  // namespace

std::optional<LevelSolution> LevelSolution::Solve(const std::string& levelFile, const std::filesystem::path& contentRoot,
                                                  const SolveOptions& options, std::string& problem) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<LevelModel> model = LevelModel::Read(levelFile, contentRoot, problem);
    if (!model) return std::nullopt;
    LevelSolution s;
    s.file = levelFile;
    // The solver refers to the model and the options and keeps its search results, so it lives
    // through the loop below. Run() has to come before NextPlan().
    Solver solver(*model, options);
    s.search = solver.Run();
    switch (s.search.verdict) {
        case SolveResult::Verdict::NotWinnable: s.verdict = "not winnable"; break;
        case SolveResult::Verdict::Undecided: s.verdict = "undecided"; break;
        // Provisional: a plan that wins in play replaces it below, otherwise it stands.
        case SolveResult::Verdict::Winnable: s.verdict = "mismatch"; break;
    }
    // Plans are played one at a time; a plan that loses in play tells where the model went wrong
    // (the first cut whose rope or catches differ), and no later plan begins that way.
    std::vector<std::vector<int>> avoid;
    const bool complete = s.search.complete;
    // After an incomplete search NextPlan() returns nothing, so the one plan that may have been
    // found before the limit is used instead.
    std::vector<int> plan = complete ? solver.NextPlan(avoid) : (s.search.plans.empty() ? std::vector<int>{} : s.search.plans.front());
    while (!plan.empty() && s.plansPlayed < options.candidates) {
        std::vector<std::string> ropes = PlanRopes(*model, plan);
        std::optional<PlanPlay> played = PlanPlay::Play(levelFile, contentRoot, ropes, problem);
        if (!played) return std::nullopt;
        ++s.plansPlayed;
        s.lastScript = played->script;
        // A paced win that was not confirmed shows the script's own result, marked with "replay".
        s.playResult = played->won ? "won" : (played->result != "won" ? played->result : "replay " + played->replayResult);
        if (played->won) {
            s.verdict = "winnable";
            s.script = played->script;
            s.ropes = std::move(ropes);
            break;
        }
        if (!complete) break;
        // The prefix added is a beginning of the plan just played, so the same plan cannot come
        // back and the loop moves on.
        avoid.push_back(Diverged(*model, solver, plan, *played));
        plan = solver.NextPlan(avoid);
    }
    s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return s;
}

nlohmann::ordered_json LevelSolution::Json() const {
    nlohmann::ordered_json j;
    j["file"] = file;
    j["verdict"] = verdict;
    j["fewestCuts"] = search.fewestCuts >= 0 ? nlohmann::ordered_json(search.fewestCuts) : nlohmann::ordered_json(nullptr);
    j["winningOrders"] = search.winningOrders;
    j["ordersExplored"] = search.ordersExplored;
    j["capped"] = search.capped;
    j["complete"] = search.complete;
    j["winFraction"] = search.WinFraction();
    const double d = search.Difficulty();
    // With no winning order the difficulty is infinite, which JSON cannot hold, so null is
    // written. 7.456 is written as 7.46.
    j["difficulty"] = std::isfinite(d) ? nlohmann::ordered_json(std::round(d * 100.0) / 100.0) : nlohmann::ordered_json(nullptr);
    j["spareMoves"] = search.spareMoves >= 0 ? nlohmann::ordered_json(search.spareMoves) : nlohmann::ordered_json(nullptr);
    j["states"] = search.states;
    j["plansPlayed"] = plansPlayed;
    if (plansPlayed > 0) j["playResult"] = playResult;
    if (Winnable()) j["cuts"] = ropes;
    else if (plansPlayed > 0) j["lastPlayed"] = lastScript;
    j["searchSeconds"] = std::round(search.seconds * 1000.0) / 1000.0;
    j["seconds"] = std::round(seconds * 1000.0) / 1000.0;
    return j;
}

std::string LevelSolution::Line() const {
    std::string l = file + ": " + verdict;
    const bool capped = search.capped;
    if (verdict == "winnable") {
        // A win fraction of 0.0123 prints as 1.23%. If the search was cut short, the counts cover
        // only what it had finished.
        l += ": fewest cuts " + std::to_string(search.fewestCuts) + ", " + Count(search.winningOrders, capped) + " of " +
             Count(search.ordersExplored, capped) + " orders win (" + Fixed(search.WinFraction() * 100.0, 2) + "%" +
             (capped ? ", counts capped" : "") + (search.complete ? "" : ", counted before the time ran out") + "), " +
             std::to_string(search.spareMoves) + (search.spareMoves == 1 ? " move" : " moves") + " to spare, difficulty " +
             Fixed(search.Difficulty(), 2);
    } else if (verdict == "not winnable") {
        l += ": none of the " + Count(search.ordersExplored, capped) + " orders of cuts wins";
    } else if (verdict == "undecided") {
        l += ": the time ran out after " + std::to_string(search.states) + " states" +
             (search.ordersExplored ? ", " + std::to_string(search.ordersExplored) + " orders explored" : "");
    } else {
        // Continues the verdict already in the line, so it reads "mismatch between model and
        // play".
        l += " between model and play: " + std::to_string(plansPlayed) + " winning " +
             (plansPlayed == 1 ? "plan" : "plans") + " of the model played, none won (last: " + playResult + ")";
    }
    l += ", " + Fixed(seconds, 2) + " s";
    return l;
}

}  // namespace dangle
