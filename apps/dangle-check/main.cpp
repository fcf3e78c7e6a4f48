// dangle-check FILE... : reports every authored precondition that level play trusts and does not
// guard, and the layout of each level at its start (game/design/layout_check.h), one line each
// (file, object path, problem), and exits 1 when there is any. Without a file it checks
// levels/index.json and every level it lists. A file that cannot be found or loaded is reported the
// same way.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "apps/command_line.h"
#include "engine/services/log.h"
#include "game/design/layout_check.h"
#include "game/level/level_check.h"
#include "game/level/level_index.h"
#include "game/session/game_content.h"
#include "game/session/game_types.h"

namespace {

using namespace dangle;

int Check(const std::vector<std::string>& files, const std::filesystem::path& root) {
    RegisterGameTypes();
    GameContent content(root);
    ContentLibrary& library = content.Library();
    content.ApplyLayers();
    std::vector<std::string> lines;
    std::vector<std::string> levels;
    // An unreadable settings.json leaves the layers undefined: nothing else can be checked.
    const auto& broken = library.SettingsErrors();
    for (const auto& e : broken) lines.push_back(e.ToString());
    if (broken.empty()) {
        if (files.empty()) {
            std::string problem;
            if (const LevelIndex* index = content.Index(problem)) {
                for (const auto& p : LevelCheck::CheckIndex(index->levels.size(), LevelIndex::PATH)) lines.push_back(p.ToString());
                levels = index->levels;
            } else {
                lines.push_back(problem);
            }
        } else {
            for (const std::string& f : files) {
                std::string problem;
                if (auto path = LevelIndex::ResolveFile(f, root, problem)) levels.push_back(*path);
                else lines.push_back(problem);
            }
        }
    }
    for (const std::string& path : levels) {
        std::vector<ContentError> errors;
        const SceneObject* tpl = library.LoadTemplate(path, &errors);
        for (const auto& e : errors) lines.push_back(e.ToString());
        if (!tpl) continue;
        const auto problems = LevelCheck::CheckLevel(*tpl, path);
        for (const auto& p : problems) lines.push_back(p.ToString());
        // The layout needs a level that plays: only once the authored preconditions hold.
        if (problems.empty() && errors.empty())
            for (const auto& p : LayoutCheck::Check(path, root)) lines.push_back(p.ToString());
    }
    for (const auto& l : lines) std::cout << l << "\n";
    std::cerr << "dangle-check: " << levels.size() << (levels.size() == 1 ? " level, " : " levels, ") << lines.size()
              << (lines.size() == 1 ? " problem" : " problems") << "\n";
    return lines.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"dangle-check: names every authoring mistake in level files that the game does not guard"};
    std::vector<std::string> files;
    std::string content = DANGLE_CONTENT_DIR;
    app.add_option("FILE", files, "level files (default: every level of levels/index.json)");
    app.add_option("--content", content, "the content root");
    if (const std::optional<int> stop = ParseCommandLine(app, argc, argv, "dangle-check", std::cout, std::cerr)) return *stop;
    dangle::Log::SetConsoleEnabled(false);
    try {
        return Check(files, content);
    } catch (const std::exception& e) {
        // Nothing escapes: a fault of the checker itself is one line and exit status 2.
        std::cerr << "dangle-check: internal error: " << e.what() << "\n";
        return 2;
    }
}
