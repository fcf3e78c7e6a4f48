#pragma once
// The level generator: a level and its proven solution from a seed.
//
//   GenerateOptions o;                       // every mechanic, any difficulty, 7 or 5 slots
//   o.mechanics = {Mechanic::Pipe, Mechanic::Hidden};
//   o.minDifficulty = 2.0; o.maxDifficulty = 6.0;
//   std::string problem;
//   if (auto g = LevelGenerator::Generate(seed, o, problem)) { g->level; g->solution; g->report; }
//
// A candidate is sketched from the seed (colours in multiples of three, hung in columns
// between the top band and the catch area, each column one of the structures that the chosen
// mechanics allow), written into a scratch copy of the content root, checked (dangle-check's
// authored preconditions and layout) and proven by the solver with a real play; its move budget is
// then set from the fewest cuts (none to spare for a tight budget, else one or two) and proven
// again. Candidates that fail any step are discarded and counted; the same seed and options always
// give the same level. Generate returns nullopt (with `problem`) when maxTries candidates fail or
// the content cannot be read.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/design/level_solution.h"

namespace dangle {

enum class Mechanic {
    SharedCharacter,  // several ropes on one character
    Stacked,          // characters under characters
    Chains,
    Knots,            // free joint bodies
    Hidden,
    Pipe,
    PipeTied,         // a pipe with lastEndPoint
    RuntimeRopes,
    FiveSlots,
    TightBudget,
};
// "shared", "stacked", "chains", "knots", "hidden", "pipe", "pipe-tied", "runtime", "five-slots", "tight".
const char* MechanicName(Mechanic m);
std::optional<Mechanic> MechanicFromName(const std::string& name);
std::vector<Mechanic> AllMechanics();

struct GenerateOptions {
    std::vector<Mechanic> mechanics = AllMechanics();  // the ones a level may use
    std::vector<Mechanic> required;                    // the ones it must use (from `mechanics`)
    double minDifficulty = 0.0;
    double maxDifficulty = 1e9;
    int maxTries = 40;
    // Each candidate's search is bounded by the states it visits, so a seed makes the same level on
    // every machine (the daily level is the same for every player, on a phone or a desktop);
    // 500,000 states is about four times the largest search of the generated levels. The wall time
    // is only a backstop that a sound search never reaches.
    uint64_t maxSolveStates = 500000;
    double maxSolveSeconds = 120.0;
    std::filesystem::path contentRoot = DANGLE_CONTENT_DIR;
};

struct GeneratedLevel {
    uint64_t seed = 0;
    std::string name;                   // what the level is, e.g. "pipe and knots, 7 cuts"
    std::string slug;                   // the same for a file name: "pipe_knots"
    std::vector<Mechanic> used;
    nlohmann::ordered_json level;       // the level file
    nlohmann::ordered_json solution;    // its solution script
    LevelSolution report;               // the solver's proof
    int tries = 0;                      // candidates sketched to get this one
};

struct GenerateStats {
    int tried = 0, kept = 0;
    int badLayout = 0, notWinnable = 0, undecided = 0, mismatch = 0, outsideDifficulty = 0, withoutRequired = 0;
    std::string Line() const;
};

class LevelGenerator {
public:
    static std::optional<GeneratedLevel> Generate(uint64_t seed, const GenerateOptions& options, std::string& problem,
                                                  GenerateStats* stats = nullptr);
};

}  // namespace dangle
