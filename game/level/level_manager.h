#pragma once
// Runs the game from start-up on: picks the level template that the persisted index "lvl" names,
// copies it and throws the previous copy away, keeps the player's progress in "lvl" and "dummyLvl",
// counts launches in "Open", and reports level starts, wins and losses to the analytics hub.
//
// Progression: index 0 is played once on a fresh install; a win advances both counters (the UI
// manager does that, see LevelUi::OpenNextLevelPanel) and LoadNextLevel wraps an index past the end
// to 1; the level-skip controls (GoToNextLevel, GoToPreviousLevel) wrap to 0 and to the last index
// and make the shown number match the index.
//
// Replays: a level already done can be played again from the progress map (ReplayLevel). A replay
// changes neither counter: its win is reported and its stars kept, but the UI's win step leaves
// "lvl" and "dummyLvl" alone and its next-level button goes back to the map (IsReplaying). The
// replay lasts until another level is loaded (a retry of the replay is still a replay).
//
// The daily level (`dailyLevel`, a template from outside the list, apps/dangle/daily_level.h) is
// played with PlayDaily: like a replay it changes neither counter, its win goes back to the map,
// and its stars live under their own key ("Stars:" + `dailyFile`'s name). Its number
// (`dailyNumber`, the date as 20261224) names it in analytics.
//
// Stars: the level files (`levelFiles`, parallel to `levelViews`) name each level's stored stars
// and `planCuts` its best plan (LevelProgress); a win sends its stars as the score of the
// level-finished event and keeps the best under the level's key.
//
// A list of fewer than two templates, or a stored "lvl" that is negative or past the end, still
// loads a template inside the list (see LevelIndexFor): the list is never indexed outside its
// bounds. An empty list loads nothing and says so on the error log.
//
// The manager keeps its counters in, and reports to, the store and analytics of its own scene
// (engine/scene/scene_services.h; the process's when the scene was given none), and it is its
// scene's level manager (`In`): two managers in two scenes of one process never share anything.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/store_wrapper.h"
#include "game/level/level_progress.h"

namespace dangle {

class KeyValueStore;
class LevelView;
class Scene;

class LevelManager : public Component {
    DANGLE_COMPONENT(LevelManager)
public:
    static void Reflect(FieldBuilder<LevelManager>& b);

    // Every level template, in play order (prototype roots with a LevelView).
    std::vector<Handle<LevelView>> levelViews;
    // Index of the level template to play ("lvl", default 0).
    StoreWrapperInt levelNum{"lvl", 0};
    // The player-facing level count minus one ("dummyLvl", default 0).
    StoreWrapperInt dummyLevelNum{"dummyLvl", 0};
    // The file of each template (levels/005_chains.json) and the cuts of its stored plan (0: none);
    // either list may be shorter than levelViews (a level past its end has no file, no plan).
    std::vector<std::string> levelFiles;
    std::vector<int> planCuts;
    // Asked for template `index` when its entry of levelViews is empty (a session that loads each
    // level when it is first played): fills levelViews[index], and planCuts[index], when it can.
    std::function<void(LevelManager& manager, int index)> fetchLevel;
    StarRule starRule;
    // The level of the day, when there is one.
    Handle<LevelView> dailyLevel;
    std::string dailyFile;
    int dailyPlanCuts = 0;
    int dailyNumber = 0;
    // Asked, while there is no daily level, whether one has come (the game makes it meanwhile).
    std::function<void()> findDaily;
    int currentLevelNum = 0;
    Handle<LevelView> currentActive;
    // Real time since program start at which the current level instance was loaded.
    double startTime = 0.0;

    // The level manager created last in the process, while it exists.
    static LevelManager* Instance();
    // The level manager of `scene` (the one created last there), while it exists: what the
    // scene's level and interface call.
    static LevelManager* In(const Scene* scene);

    // "Level_" + the number in at least three digits: 1 -> Level_001, 1234 -> Level_1234.
    static std::string LevelName(int levelNumber);

    // Loads the level "lvl" names; an index past the end is first stored as 1.
    void LoadNextLevel();
    // Loads a fresh copy of the level shown now; the counters stay.
    void RestartLevel();
    // A fresh copy of the level shown now, as the undo booster rebuilds it: the level number and the
    // start time stay and no level start is reported. Returns the new copy (nullptr when none is
    // shown).
    LevelView* RebuildLevel();
    // Steps "lvl" by one (past the end: 0), sets "dummyLvl" to it and loads that level.
    void GoToNextLevel();
    // Steps "lvl" back by one (below 0: the last index), sets "dummyLvl" to it and loads it.
    void GoToPreviousLevel();
    // Loads template `index` as a replay: the counters stay as they are. An index outside the list
    // loads nothing and says so on the error log.
    void ReplayLevel(int index);
    // Whether the level shown now is a replay (the daily level counts as one).
    bool IsReplaying() const { return replaying_; }
    // Loads the daily level (nothing, with an error line, when there is none); the counters stay.
    void PlayDaily();
    bool HasDaily() const { return static_cast<bool>(dailyLevel); }
    bool IsPlayingDaily() const { return daily_; }
    // The stars stored for the daily level.
    int DailyStars() const;
    // Reports a win of the level shown now: its stars are the score, and are kept.
    void OnLevelFinished();
    // The stars a win of the level shown now would earn with the moves it has used so far.
    int StarsEarned() const;
    // The file of template `index` ("" when unknown) and the key its stars live under.
    std::string LevelFileOf(int index) const;
    // The stars stored for template `index`.
    int StoredStarsOf(int index) const;
    // Reports a loss of the level shown now; `full` for full slots, false for no moves left.
    void OnLevelFailed(bool full);

    // The level instance shown now, or nullptr.
    LevelView* CurrentLevel() const { return currentActive.Get(); }
    int TemplateCount() const { return static_cast<int>(levelViews.size()); }

    // The template index actually loaded for a requested index, given `count` templates: the
    // index itself when it lies inside the list; otherwise the nearest index inside it. Nullopt
    // for an empty list.
    static std::optional<int> LevelIndexFor(int requested, int count);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    KeyValueStore& Store() const;
    void EventSetup();
    // `replay`: a done level played again from the map; `report` false: no level start reported.
    void LoadLevelInternal(int num, bool replay = false, bool report = true);
    // The shown level away, then a copy of `tpl` (`index` for the log) shown.
    void ShowCopyOf(const LevelView* tpl, int index, bool report);
    void OnLevelLoad(int index);

    bool replaying_ = false;
    bool daily_ = false;
};

}  // namespace dangle
