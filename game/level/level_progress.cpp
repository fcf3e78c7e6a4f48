/*
 * Works out the stars of a win, keeps the best count per level in the key-value store, and derives
 * the state of a map node from the stored counters and stars. StarsFor measures the cuts against
 * the plan length that PlanCuts reads, and RecordStars and StoredStars share one key per level
 * file. Unusable settings or solution files are described in `problem`.
 */
#include "game/level/level_progress.h"

#include <algorithm>
#include <filesystem>

namespace dangle {
namespace fs = std::filesystem;

// With limits of 1 and 3 extra cuts and a plan of 5, up to 6 cuts give 3 stars, 7 or 8 give 2, and
// 9 give 1.
int StarRule::StarsFor(int cutsUsed, int planCuts) const {
    if (planCuts <= 0) return MAX_STARS;
    const int extra = cutsUsed - planCuts;
    if (extra <= threeStarsExtraCuts) return 3;
    if (extra <= twoStarsExtraCuts) return 2;
    return 1;
}

std::optional<StarRule> StarRule::FromSettings(const nlohmann::json& settings, std::string& problem) {
    StarRule rule;
    if (!settings.is_object() || !settings.contains("stars")) return rule;
    const nlohmann::json& s = settings["stars"];
    if (!s.is_object()) {
        problem = "settings.json: /stars: an object with threeStarsExtraCuts and twoStarsExtraCuts expected";
        return std::nullopt;
    }
    for (const auto& [name, field] : {std::pair<const char*, int*>{"threeStarsExtraCuts", &rule.threeStarsExtraCuts},
                                      std::pair<const char*, int*>{"twoStarsExtraCuts", &rule.twoStarsExtraCuts}}) {
        // A name that is left out keeps the default of StarRule.
        if (!s.contains(name)) continue;
        const nlohmann::json& v = s[name];
        // Compared as long long before it is narrowed to int, so a number too big for int is
        // refused instead of being cut down into the range.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000) {
            problem = std::string("settings.json: /stars/") + name + ": a whole number of cuts from 0 to 1000 expected";
            return std::nullopt;
        }
        *field = v.get<int>();
    }
    // Checked after both are read, since one given value can clash with the other's default.
    if (rule.twoStarsExtraCuts < rule.threeStarsExtraCuts) {
        problem = "settings.json: /stars/twoStarsExtraCuts: " + std::to_string(rule.twoStarsExtraCuts) +
                  " is below threeStarsExtraCuts (" + std::to_string(rule.threeStarsExtraCuts) + ")";
        return std::nullopt;
    }
    return rule;
}

const char* MapNodeStateName(MapNodeState s) {
    switch (s) {
        case MapNodeState::Done: return "done";
        case MapNodeState::Current: return "current";
        case MapNodeState::Locked: return "locked";
    }
    return "?";
}

// levels/005_chains.json gives the prefix plus 005_chains, so moving a file to another folder
// keeps its stars and renaming it loses them.
std::string LevelProgress::StarsKey(const std::string& levelFile) {
    return std::string(STARS_KEY_PREFIX) + fs::path(levelFile).stem().string();
}

int LevelProgress::StoredStars(KeyValueStore& store, const std::string& levelFile) {
    const int stars = store.GetInt(StarsKey(levelFile), 0);
    return stars >= 0 && stars <= StarRule::MAX_STARS ? stars : 0;
}

// Only a better result is written: with 2 stored, a win with 1 writes nothing and returns 2.
int LevelProgress::RecordStars(KeyValueStore& store, const std::string& levelFile, int stars) {
    stars = std::clamp(stars, 0, StarRule::MAX_STARS);
    const int before = StoredStars(store, levelFile);
    if (stars > before) store.SetInt(StarsKey(levelFile), stars);
    return std::max(stars, before);
}

// The same wrap as in LevelManager::LoadNextLevel, so the current node is the level that would be
// loaded.
int LevelProgress::CurrentIndex(int storedLevel, int count) {
    if (count <= 0) return 0;
    if (storedLevel >= count || storedLevel < 0) return count >= 2 ? 1 : 0;
    return storedLevel;
}

MapNodeState LevelProgress::NodeState(int index, int storedLevel, int storedShown, int count, int stars) {
    const int current = CurrentIndex(storedLevel, count);
    if (index == current) return MapNodeState::Current;
    // Once storedShown reaches count, nodes past the current one are done even without stars. With
    // count 10 and storedLevel 1, index 7 without stars is Done at storedShown 10 but Locked at 1.
    if (stars > 0 || index < current || storedShown >= count) return MapNodeState::Done;
    return MapNodeState::Locked;
}

int LevelProgress::PlanCuts(ContentLibrary& library, const std::string& levelFile, std::string& problem) {
    const std::string file = std::string(SOLUTIONS_FOLDER) + fs::path(levelFile).filename().string();
    std::string where;
    const std::optional<fs::path> full = library.ResolvePath(file, where);
    std::error_code ec;
    // A level without a stored plan is no error and counts as 0 cuts; `problem` is kept for a file
    // that exists but cannot be used.
    if (!full || !fs::exists(*full, ec)) return 0;
    std::vector<ContentError> errors;
    const std::optional<nlohmann::json> j = library.LoadJson(file, &errors);
    if (!j) {
        problem = errors.empty() ? file + ": /: cannot be read" : errors.front().ToString();
        return 0;
    }
    if (!j->is_object() || !j->contains("actions") || !(*j)["actions"].is_array()) {
        problem = file + ": /actions: a list of actions expected";
        return 0;
    }
    return static_cast<int>((*j)["actions"].size());
}

}  // namespace dangle
