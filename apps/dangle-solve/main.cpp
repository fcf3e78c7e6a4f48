// dangle-solve LEVEL... [--json] [--max-seconds S] [--write-solution] [--content DIR]: proves
// levels winnable or not (level_solution.h), one line or one JSON object per level.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <fstream>
#include <iostream>

#include "apps/command_line.h"
#include "engine/content/content_library.h"
#include "engine/services/log.h"
#include "game/design/level_solution.h"
#include "game/level/level_index.h"

namespace {

using namespace dangle;
namespace fs = std::filesystem;

constexpr const char* PACING =
    "Pacing: every plan is played with a cut only when nothing falls, walks or waits (no character in the air "
    "or queued in the merge area, the last walk over, what hangs at rest or 3 s after the previous cut), "
    "so each order it reports is one a patient player can follow. Each winning plan is played through the "
    "input path and its script played again before it is reported; a plan the model wins and play loses "
    "is reported as a mismatch.";

// The limit of nine digits keeps the value at most 999999999, which std::stoul can hold, so the
// conversion in main cannot overflow. Ten digits or more are taken as a file name.
bool AllDigits(const std::string& s) {
    return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"dangle-solve: decides whether levels can be won, by a search over orders of cuts confirmed by play"};
    app.footer(PACING);
    std::vector<std::string> given;
    bool json = false, write = false;
    double maxSeconds = 10.0;
    std::string content = DANGLE_CONTENT_DIR;
    app.add_option("LEVEL", given, "level files, or indices into levels/index.json")->required();
    app.add_flag("--json", json, "print one JSON object per level");
    app.add_option("--max-seconds", maxSeconds, "time for each level's search (default 10); past it the answer may be undecided");
    app.add_flag("--write-solution", write, "write the best plan to levels/solutions/ (the format dangle-play --script reads)");
    app.add_option("--content", content, "the content root");
    if (const std::optional<int> stop = ParseCommandLine(app, argc, argv, "dangle-solve", std::cout, std::cerr)) return *stop;
    // Written as !(x > 0) so that a NaN, which fails every ordered comparison, is refused as well;
    // the second test refuses infinity.
    if (!(maxSeconds > 0.0) || !std::isfinite(maxSeconds)) {
        std::cerr << "dangle-solve: --max-seconds: expected a number of seconds above 0\n";
        return 2;
    }
    Log::SetConsoleEnabled(false);
    const fs::path root = content;

    // Every level named first: one bad name stops the run before anything is solved.
    std::vector<std::string> files;
    // Loaded at the first numeric argument and kept for the rest, so a run given only file names
    // does not load it here.
    std::optional<LevelIndex> index;
    std::string indexProblem;
    for (const std::string& g : given) {
        std::string problem;
        // Tried before the file lookup, so a file whose name is just a few digits has to be given
        // with a path, as ./12.
        if (AllDigits(g)) {
            if (!index) {
                ContentLibrary library(root);
                index = LevelIndex::Load(library, indexProblem);
                if (!index) {
                    std::cerr << "dangle-solve: " << indexProblem << "\n";
                    return 2;
                }
            }
            const unsigned long i = std::stoul(g);
            // Indices count from 0: with 30 levels listed, 29 is the last one accepted.
            if (i >= index->levels.size()) {
                std::cerr << "dangle-solve: " << g << ": no such level: " << LevelIndex::PATH << " lists "
                          << index->levels.size() << " levels\n";
                return 2;
            }
            files.push_back(index->levels[i]);
        } else if (auto path = LevelIndex::ResolveFile(g, root, problem)) {
            files.push_back(*path);
        } else {
            std::cerr << "dangle-solve: " << problem << "\n";
            return 2;
        }
    }

    SolveOptions options;
    options.maxSeconds = maxSeconds;
    int status = 0;
    for (const std::string& file : files) {
        std::string problem;
        std::optional<LevelSolution> s = LevelSolution::Solve(file, root, options, problem);
        // A level that gets no answer ends the run with status 2. The lines of earlier levels
        // stand, since each was flushed as it was printed.
        if (!s) {
            std::cerr << "dangle-solve: " << problem << "\n";
            return 2;
        }
        if (json) std::cout << s->Json().dump() << "\n";
        else std::cout << s->Line() << "\n";
        std::cout.flush();
        if (!s->Winnable()) {
            // The other levels are still solved, and a later winnable one does not set the status
            // back to 0. No solution file is written for this one, even with --write-solution.
            status = 1;
            continue;
        }
        if (write) {
            // Only the file name of the level is kept: levels/x.json goes to
            // levels/solutions/x.json under the content root.
            const fs::path out = root / "levels" / "solutions" / fs::path(file).filename();
            std::error_code ec;
            // ec is not tested: if the folder cannot be made, opening the file fails and the check
            // below reports it.
            fs::create_directories(out.parent_path(), ec);
            std::ofstream f(out);
            f << s->script.dump(2) << "\n";
            if (!f) {
                std::cerr << "dangle-solve: " << out.string() << ": cannot be written\n";
                return 2;
            }
        }
    }
    return status;
}
