#pragma once
// The player's record of each level beyond the two progression counters: the stars a win earns,
// kept per level in the store, and the state each level shows on the progress map.
//
// Stars. A win earns 3, 2 or 1 stars by the cuts it used beyond the level's best plan (the cuts of
// its stored solution, levels/solutions/<file>): at most `threeStarsExtraCuts` more than the plan
// give 3, at most `twoStarsExtraCuts` more give 2, anything else 1. Using fewer cuts than the plan
// is 3 stars too. A level without a plan (0 cuts known) earns 3 for any win: there is nothing to
// measure it against. The thresholds are authored in content/settings.json:
//   "stars": {"threeStarsExtraCuts": 0, "twoStarsExtraCuts": 2}
//
// Stored stars: an int under "Stars:" + the level file's name without folder and extension
// ("Stars:005_chains"), the best of every win (a worse replay never lowers it); absent reads 0.
//
// Map states, from the counters and the stored stars:
//   Current  the level LoadNextLevel would play ("lvl", with its wrap past the end)
//   Done     any other level with stars, or before the current one, or every level once the
//            shown count ("dummyLvl") has gone past the end of the list (the player went round)
//   Locked   the rest
#include <optional>
#include <string>
#include <vector>

#include "engine/content/content_library.h"
#include "engine/services/key_value_store.h"

namespace dangle {

struct StarRule {
    static constexpr int MAX_STARS = 3;
    int threeStarsExtraCuts = 0;
    int twoStarsExtraCuts = 2;

    // 1 to 3 for a win that used `cutsUsed` cuts of a level whose plan takes `planCuts` (0: none).
    int StarsFor(int cutsUsed, int planCuts) const;

    // The rule under "stars" of the settings; the defaults above when the settings have none.
    // Nullopt with `problem` ("settings.json: /stars/...: ...") when it is malformed.
    static std::optional<StarRule> FromSettings(const nlohmann::json& settings, std::string& problem);
};

enum class MapNodeState { Done, Current, Locked };
const char* MapNodeStateName(MapNodeState s);  // "done", "current", "locked"

class LevelProgress {
public:
    static constexpr const char* STARS_KEY_PREFIX = "Stars:";
    static constexpr const char* SOLUTIONS_FOLDER = "levels/solutions/";

    // "Stars:" + the file name without folder and extension: levels/005_chains.json -> Stars:005_chains.
    static std::string StarsKey(const std::string& levelFile);
    // The stars stored for the level (0 to 3; 0 when none or when the stored value is out of range).
    static int StoredStars(KeyValueStore& store, const std::string& levelFile);
    // Stores `stars` unless the level already holds more. Returns what the store holds afterwards.
    static int RecordStars(KeyValueStore& store, const std::string& levelFile, int stars);

    // The template index LoadNextLevel plays for a stored "lvl" among `count` templates.
    static int CurrentIndex(int storedLevel, int count);
    // The state of level `index` on the map.
    static MapNodeState NodeState(int index, int storedLevel, int storedShown, int count, int stars);

    // The cuts of the level's stored solution (its number of actions); 0 when it has none.
    // A solution file that is there but broken is a problem ("<file>: <pointer>: <what>") and 0.
    static int PlanCuts(ContentLibrary& library, const std::string& levelFile, std::string& problem);
};

}  // namespace dangle
