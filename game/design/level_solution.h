#pragma once
// One level proven: its model read from a headless session, the search (solver.h), and the winning
// plans played on the real game (plan_play.h), fewest cuts first, until one wins. The report is what
// dangle-solve prints and what the generator keeps.
//
//   verdict "winnable"      a plan won in play; `script` is its solution file
//   verdict "not winnable"  every order of cuts was explored and none wins
//   verdict "undecided"     the time ran out first
//   verdict "mismatch"      the model found winning plans and every one lost in play
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/design/level_model.h"
#include "game/design/solver.h"

namespace dangle {

struct LevelSolution {
    std::string file;
    std::string verdict;  // "winnable", "not winnable", "undecided", "mismatch"
    SolveResult search;
    nlohmann::ordered_json script;  // the confirmed plan (winnable only)
    std::vector<std::string> ropes; // its cuts
    int plansPlayed = 0;
    nlohmann::ordered_json lastScript;  // the last plan played, as a script (a mismatch shows it)
    std::string playResult;         // of the last plan played
    double seconds = 0.0;           // model, search and plays

    bool Winnable() const { return verdict == "winnable"; }
    double Difficulty() const { return search.Difficulty(); }
    nlohmann::ordered_json Json() const;
    std::string Line() const;

    // Nullopt with `problem` (one line naming the file) when the level cannot be read.
    static std::optional<LevelSolution> Solve(const std::string& levelFile, const std::filesystem::path& contentRoot,
                                              const SolveOptions& options, std::string& problem);
};

}  // namespace dangle
