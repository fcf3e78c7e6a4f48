/*
 * Reads the ordered list of level files from JSON and turns a level path typed by a user into one
 * relative to the content root. The two functions share no state, and each reports failure by
 * returning nullopt with a message in the caller's `problem`.
 */
#include "game/level/level_index.h"

#include "engine/reflect/codecs.h"

namespace dangle {
namespace fs = std::filesystem;

std::optional<LevelIndex> LevelIndex::Load(ContentLibrary& library, std::string& problem) {
    std::vector<ContentError> errors;
    const auto json = library.LoadJson(PATH, &errors);
    if (!json) {
        problem = errors.empty() ? std::string(PATH) + ": /: cannot be read" : errors.front().ToString();
        return std::nullopt;
    }
    if (!json->is_object() || !json->contains("levels") || !(*json)["levels"].is_array()) {
        problem = std::string(PATH) + ": /levels: expected a list of level files";
        return std::nullopt;
    }
    LevelIndex index;
    const auto& list = (*json)["levels"];
    // One entry of the wrong type rejects the whole list, since skipping it would shift the index
    // of each later level. If the second entry is a number, the message points at /levels/1. An
    // empty array is accepted.
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) {
            problem = std::string(PATH) + ": /levels/" + std::to_string(i) + ": expected a level file name, got " +
                      JsonTypeName(list[i]);
            return std::nullopt;
        }
        index.levels.push_back(list[i].get<std::string>());
    }
    return index;
}

std::optional<std::string> LevelIndex::ResolveFile(const std::string& given, const fs::path& root, std::string& problem) {
    std::error_code ec;
    const fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    fs::path candidate;
    // The working directory wins over the content root when both hold the file. The error_code
    // overloads keep a failed lookup from throwing.
    if (fs::is_regular_file(given, ec)) candidate = fs::weakly_canonical(given, ec);
    else if (fs::is_regular_file(root / given, ec)) candidate = fs::weakly_canonical(root / given, ec);
    if (candidate.empty()) {
        problem = given + ": no such level file";
        return std::nullopt;
    }
    // Both paths are canonical, so ".." steps and symbolic links are resolved before comparing.
    // With root /c, /c/levels/a.json gives levels/a.json, while /d/a.json gives ../d/a.json and is
    // refused.
    const fs::path rel = candidate.lexically_relative(canonicalRoot);
    if (rel.empty() || *rel.begin() == "..") {
        problem = given + ": the level file lies outside the content root " + canonicalRoot.string();
        return std::nullopt;
    }
    return rel.generic_string();
}

}  // namespace dangle
