// dangle-gen --seed N --count K [--mechanics LIST] [--require LIST] [--difficulty LO..HI] [--content DIR] --out DIR:
// writes K generated levels (DIR/NNN_<what>.json) and their solutions (DIR/solutions/), the same
// files for the same seed, and a summary of what was kept and discarded (level_generator.h).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/command_line.h"
#include "engine/services/log.h"
#include "game/design/level_generator.h"

namespace {

using namespace dangle;
namespace fs = std::filesystem;

// Splits at the first ".." and reads each side as a number. An empty side leaves that end open:
// "..5" gives 0 to 5, and "2.." gives 2 to 1e9. On false, lo and hi may already have been
// overwritten, so a caller must not go on with them.
bool ParseRange(const std::string& s, double& lo, double& hi) {
    const size_t dots = s.find("..");
    if (dots == std::string::npos) return false;
    try {
        size_t used = 0;
        const std::string a = s.substr(0, dots), b = s.substr(dots + 2);
        lo = a.empty() ? 0.0 : std::stod(a, &used);
        // stod stops at the first character it cannot use, so the count of characters read must
        // match the whole side: "2x..4" reads one of two and is refused.
        if (!a.empty() && used != a.size()) return false;
        hi = b.empty() ? 1e9 : std::stod(b, &used);
        if (!b.empty() && used != b.size()) return false;
    } catch (const std::exception&) {
        // stod throws on text that starts with no number and on a number outside double's range;
        // both count as a malformed range.
        return false;
    }
    // stod also reads "inf" and "nan", which are refused here along with a reversed range such as
    // 5..2.
    return std::isfinite(lo) && std::isfinite(hi) && lo <= hi;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"dangle-gen: writes generated levels, each proven winnable by dangle-solve's search and a real play"};
    uint64_t seed = 0;
    // Taken as text so that ParseSeed decides what a seed is: "+5" or a 21-digit number ends with
    // exit status 2.
    std::string seedText;
    int count = 0;
    std::string mechanics, require, difficulty, out, content = DANGLE_CONTENT_DIR;
    app.add_option("--seed", seedText, "the seed (0 to 18446744073709551615): the same seed writes the same files")->required();
    app.add_option("--count", count, "how many levels to write")->required()->check(CLI::Range(1, 1000));
    std::string names;
    for (Mechanic m : AllMechanics()) names += std::string(names.empty() ? "" : ",") + MechanicName(m);
    app.add_option("--mechanics", mechanics, "the mechanics to choose from, comma-separated (default all: " + names + "; \"plain\": single ropes only)");
    app.add_option("--require", require, "mechanics every level must use, comma-separated (among --mechanics)");
    app.add_option("--difficulty", difficulty, "LO..HI: keep levels whose difficulty lies in the range (either end may be left out)");
    app.add_option("--content", content, "the content root whose templates the levels use");
    app.add_option("--out", out, "the directory to write into")->required();
    if (const std::optional<int> stop = ParseCommandLine(app, argc, argv, "dangle-gen", std::cout, std::cerr)) return *stop;
    if (!ParseSeed(seedText, seed)) {
        std::cerr << "dangle-gen: " << SeedProblem(seedText) << "\n";
        return 2;
    }
    GenerateOptions options;
    options.contentRoot = content;
    // Appends to `into`, so a caller that wants to replace a list clears it first. A false return
    // has already printed its message; the caller only has to exit.
    auto parse = [&](const std::string& list, const char* option, std::vector<Mechanic>& into) {
        std::stringstream ss(list);
        std::string name;
        while (std::getline(ss, name, ',')) {
            if (name == "plain") continue;  // single ropes only
            auto m = MechanicFromName(name);
            if (!m) {
                std::cerr << "dangle-gen: " << option << ": unknown mechanic \"" << name << "\" (known: " << names << ")\n";
                return false;
            }
            into.push_back(*m);
        }
        return true;
    };
    if (!mechanics.empty()) {
        // A given list replaces the default one. "plain" adds nothing, so --mechanics plain leaves
        // the list empty, and a mechanic named by --require then fails the check below.
        options.mechanics.clear();
        if (!parse(mechanics, "--mechanics", options.mechanics)) return 2;
    }
    if (!require.empty()) {
        if (!parse(require, "--require", options.required)) return 2;
        for (Mechanic m : options.required)
            if (std::find(options.mechanics.begin(), options.mechanics.end(), m) == options.mechanics.end()) {
                std::cerr << "dangle-gen: --require: " << MechanicName(m) << " is not among --mechanics\n";
                return 2;
            }
    }
    if (!difficulty.empty() && !ParseRange(difficulty, options.minDifficulty, options.maxDifficulty)) {
        std::cerr << "dangle-gen: --difficulty: expected LO..HI with LO at most HI, got \"" << difficulty << "\"\n";
        return 2;
    }
    if (!fs::exists(fs::path(content) / "templates")) {
        std::cerr << "dangle-gen: --content: " << content << ": no templates folder\n";
        return 2;
    }
    // The folders are made only after the arguments have passed their checks, so a refused command
    // line leaves nothing on disk. A folder that exists already is no error.
    std::error_code ec;
    fs::create_directories(fs::path(out) / "solutions", ec);
    if (ec) {
        std::cerr << "dangle-gen: --out: " << out << ": cannot be made (" << ec.message() << ")\n";
        return 2;
    }
    Log::SetConsoleEnabled(false);
    GenerateStats stats;
    int written = 0;
    for (int k = 0; k < count; ++k) {
        std::string problem;
        // The seed of a level depends on k alone: with --seed 5 the third level (k = 2) uses 5 +
        // 15838 = 15843. Unsigned arithmetic wraps past 2^64 - 1, so a seed near the top works
        // too. A failed level does not shift the seeds of those after it.
        std::optional<GeneratedLevel> g = LevelGenerator::Generate(seed + static_cast<uint64_t>(k) * 7919u, options, problem, &stats);
        if (!g) {
            std::cerr << "dangle-gen: " << problem << "\n";
            // The number is not given to the next level: if the second of three fails, the files
            // are 001 and 003, and the exit status is 1.
            continue;
        }
        char number[16];
        std::snprintf(number, sizeof number, "%03d", k + 1);
        const std::string stem = std::string(number) + "_" + g->slug;
        // A file that cannot be written (a full disk, a folder in its place) stops the run with
        // one line: it is never counted as written.
        for (const auto& [path, text] : {std::pair{fs::path(out) / (stem + ".json"), g->level.dump(2)},
                                         std::pair{fs::path(out) / "solutions" / (stem + ".json"), g->solution.dump(2)}}) {
            std::ofstream f(path);
            f << text << "\n";
            // Closing flushes what is still buffered, so the test below also sees a write that
            // fails only then.
            f.close();
            if (!f) {
                std::cerr << "dangle-gen: " << path.string() << ": cannot be written\n";
                return 2;
            }
        }
        char d[32];
        std::snprintf(d, sizeof d, "%.2f", g->report.Difficulty());
        std::cout << stem << ".json: " << g->name << ", difficulty " << d << ", " << g->report.search.spareMoves
                  << " to spare (candidate " << g->tries << ")\n";
        std::cout.flush();
        ++written;
    }
    std::cerr << "dangle-gen: " << written << " of " << count << " levels written; " << stats.Line() << "\n";
    return written == count ? 0 : 1;
}
