#pragma once
// The ordered list of the game's levels, levels/index.json: {"levels": ["levels/001_first_cut.json", ...]},
// and the way the programs name a level file.
#include <optional>
#include <string>
#include <vector>

#include "engine/content/content_library.h"

namespace dangle {

struct LevelIndex {
    static constexpr const char* PATH = "levels/index.json";
    std::vector<std::string> levels;

    // The list, or nullopt with `problem` ("levels/index.json: <pointer>: <problem>").
    static std::optional<LevelIndex> Load(ContentLibrary& library, std::string& problem);

    // A level file given on a command line, from the working directory or from the content root,
    // as a path inside the content root; nullopt with `problem` when there is no such file or it
    // lies outside the root.
    static std::optional<std::string> ResolveFile(const std::string& given, const std::filesystem::path& root,
                                                  std::string& problem);
};

}  // namespace dangle
