/*
 * Turns a level index into the one live copy of a level, and the end of that copy into stored
 * stars and analytics events. List levels are loaded through LoadLevelInternal, which settles the
 * index and finds the template; the daily level goes straight to ShowCopyOf, which swaps the
 * copies. replaying_ and daily_ say how the shown level came about and decide its number, stars
 * and restart, so they must be set before the copy is made. The win and loss reports read the
 * shown copy and do nothing without one.
 */
#include "game/level/level_manager.h"

#include <algorithm>
#include <cstdio>

#include "engine/physics2d/physics2d_world.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/analytics.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "game/level/level_ui.h"
#include "game/level/level_view.h"

namespace dangle {
namespace {

Handle<LevelManager>& TheInstance() {
    static Handle<LevelManager> instance;
    return instance;
}

double RealTimeNow(const Component& c) {
    const Scene* scene = c.GetScene();
    return scene ? scene->Clock().realTime : 0.0;
}

}  // namespace

void LevelManager::Reflect(FieldBuilder<LevelManager>& b) { b.Field("levelViews", &LevelManager::levelViews); }

LevelManager* LevelManager::Instance() { return TheInstance().Get(); }
LevelManager* LevelManager::In(const Scene* scene) { return SceneInstance<LevelManager>(scene); }
KeyValueStore& LevelManager::Store() const { return ServiceOf<KeyValueStore>(*this); }

std::string LevelManager::LevelName(int levelNumber) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", levelNumber);
    return std::string("Level_") + digits;
}

// Clamps into the list: with 5 templates, 7 gives 4 and -2 gives 0. The empty list is sorted out
// first, because std::clamp with an upper bound of -1 would be undefined.
std::optional<int> LevelManager::LevelIndexFor(int requested, int count) {
    if (count <= 0) return std::nullopt;
    return std::clamp(requested, 0, count - 1);
}

// ---- launch -----------------------------------------------------------------------------------------------

void LevelManager::OnCreate() {
    EventSetup();
    // The counters live in this scene's store (the process's when the scene was given none).
    KeyValueStore* own = SceneInstance<KeyValueStore>(GetScene());
    levelNum = StoreWrapperInt("lvl", 0, own);
    dummyLevelNum = StoreWrapperInt("dummyLvl", 0, own);
    // From here on Instance finds this manager, and after the next line In does too. Both come
    // before LoadNextLevel, because a level looks its manager up through the scene.
    TheInstance() = Handle<LevelManager>(this);
    if (Scene* scene = GetScene()) scene->System<SceneServices>().Provide<LevelManager>(this, this);
    LoadNextLevel();
}

void LevelManager::OnDestroy() {
    // A manager created later may have taken the instance over, and the end of an older one must
    // not clear it.
    if (TheInstance().Get() == this) TheInstance() = Handle<LevelManager>();
}

void LevelManager::EventSetup() {
    KeyValueStore& store = Store();
    DesignEventClient& design = ServiceOf<DesignEventClient>(*this);
    if (!store.HasKey("Open")) design.Event("FirstOpen");
    const int n = store.GetInt("Open", 1);
    store.SetInt("Open", n + 1);
    design.Event("Open", static_cast<float>(n + 1));
}

// ---- loading ----------------------------------------------------------------------------------------------

void LevelManager::LoadNextLevel() {
    const int count = TemplateCount();
    const int stored = levelNum.GetValue();
    // With 10 templates a stored 10 becomes 1 and is written back, so the store and
    // currentLevelNum agree below. An empty list also comes this way, stores 0 and leaves the
    // error line to LoadLevelInternal.
    if (stored >= count) {
        // Past the end after a win: the first level is not replayed. A list of one has only index 0.
        levelNum.SetValue(count >= 2 ? 1 : 0);
    } else if (stored < 0) {
        // A damaged store: the same place as past the end.
        Log::Error("LevelManager: the stored level index " + std::to_string(stored) + " is below 0; playing from " +
                   std::to_string(count >= 2 ? 1 : 0));
        levelNum.SetValue(count >= 2 ? 1 : 0);
    }
    currentLevelNum = levelNum.GetValue();
    LoadLevelInternal(currentLevelNum);
}

void LevelManager::RestartLevel() {
    // daily_ is asked first because the daily level sets replaying_ too, while currentLevelNum
    // still names the list level from before it; the other order would restart that one.
    if (daily_) {
        PlayDaily();
        return;
    }
    if (replaying_) {
        ReplayLevel(currentLevelNum);
        return;
    }
    LoadLevelInternal(currentLevelNum);
}

LevelView* LevelManager::RebuildLevel() {
    LevelView* shown = currentActive.Get();
    if (!shown) return nullptr;
    // The number lives on the copy and goes away with it. OnLevelLoad, which would set it again,
    // is not reached with report false, so it is carried over by hand.
    const int number = shown->levelNumber;
    // The daily level cannot go through LoadLevelInternal, which clears daily_. replaying_ is
    // passed on because the default argument would turn a replay into a normal level.
    if (daily_) ShowCopyOf(dailyLevel.Get(), -1, false);
    else LoadLevelInternal(currentLevelNum, replaying_, false);
    if (LevelView* level = currentActive.Get()) level->levelNumber = number;
    return currentActive.Get();
}

void LevelManager::GoToNextLevel() {
    const int count = TemplateCount();
    int next = levelNum.GetValue() + 1;
    if (next >= count || next < 0) next = 0;
    levelNum.SetValue(next);
    dummyLevelNum.SetValue(levelNum.GetValue());
    currentLevelNum = levelNum.GetValue();
    LoadLevelInternal(currentLevelNum);
}

void LevelManager::GoToPreviousLevel() {
    const int count = TemplateCount();
    int previous = levelNum.GetValue() - 1;
    // With 10 templates, 0 steps to -1 and wraps to 9. std::max keeps an empty list at 0 instead
    // of storing -1.
    if (previous < 0 || previous >= count) previous = std::max(count - 1, 0);
    levelNum.SetValue(previous);
    dummyLevelNum.SetValue(levelNum.GetValue());
    currentLevelNum = levelNum.GetValue();
    LoadLevelInternal(currentLevelNum);
}

void LevelManager::ReplayLevel(int index) {
    if (index < 0 || index >= TemplateCount()) {
        Log::Error("LevelManager: no level " + std::to_string(index) + " to replay; the list holds " +
                   std::to_string(TemplateCount()));
        return;
    }
    // Set before loading, since OnLevelLoad takes a replay's number from currentLevelNum: index 4
    // is shown as level 5.
    currentLevelNum = index;
    LoadLevelInternal(index, true);
}

void LevelManager::PlayDaily() {
    if (!dailyLevel) {
        Log::Error("LevelManager: there is no daily level to play");
        return;
    }
    // Both flags stand before the copy is made, because OnLevelLoad picks dailyNumber by daily_.
    // currentLevelNum is left alone; the -1 only reaches the log.
    replaying_ = true;
    daily_ = true;
    ShowCopyOf(dailyLevel.Get(), -1, true);
}

int LevelManager::DailyStars() const {
    return HasDaily() ? LevelProgress::StoredStars(Store(), dailyFile) : 0;
}

std::string LevelManager::LevelFileOf(int index) const {
    if (index < 0 || index >= static_cast<int>(levelFiles.size())) return "level_" + std::to_string(index);
    return levelFiles[static_cast<size_t>(index)];
}

int LevelManager::StoredStarsOf(int index) const {
    return LevelProgress::StoredStars(Store(), LevelFileOf(index));
}

int LevelManager::StarsEarned() const {
    const LevelView* level = currentActive.Get();
    if (!level) return 0;
    // An index past the end of planCuts counts as plan 0, for which StarsFor gives full stars.
    // With 10 moves in total and 4 left, 6 cuts are held against the plan.
    const int plan = daily_ ? dailyPlanCuts
                     : currentLevelNum >= 0 && currentLevelNum < static_cast<int>(planCuts.size())
                         ? planCuts[static_cast<size_t>(currentLevelNum)]
                         : 0;
    return starRule.StarsFor(level->totalMoves - level->remainingMoves, plan);
}

void LevelManager::LoadLevelInternal(int num, bool replay, bool report) {
    replaying_ = replay;
    daily_ = false;
    const std::optional<int> index = LevelIndexFor(num, TemplateCount());
    if (!index) {
        ShowCopyOf(nullptr, num, report);
        Log::Error("LevelManager: there are no level templates to load");
        return;
    }
    if (*index != num) {
        Log::Error("LevelManager: level index " + std::to_string(num) + " is outside the list of " +
                   std::to_string(TemplateCount()) + "; loading " + std::to_string(*index));
        // Stars, plan and restart go by currentLevelNum, so it has to follow the template really
        // loaded.
        currentLevelNum = *index;
    }
    // fetchLevel fills the entry in place, so the template is read from levelViews afterwards; an
    // entry that is still empty is logged and shows nothing.
    if (!levelViews[static_cast<size_t>(*index)] && fetchLevel) fetchLevel(*this, *index);
    const LevelView* tpl = levelViews[static_cast<size_t>(*index)].Get();
    if (!tpl) Log::Error("LevelManager: level template " + std::to_string(*index) + " is missing");
    ShowCopyOf(tpl, *index, report);
}

void LevelManager::ShowCopyOf(const LevelView* tpl, int index, bool report) {
    Scene* scene = GetScene();
    if (LevelView* shown = currentActive.Get()) {
        SceneObject& old = shown->Object();
        // Switched off at once because destruction can be queued: the old level has to be out of
        // play before the physics check and the new copy.
        old.SetActive(false);
        scene->Destroy(&old);
    }
    currentActive = Handle<LevelView>();
    // The old level's bodies left the physics with it: the next one starts in a fresh world, so a
    // level plays the same after a restart, a level change or an undo as it does on a new start.
    if (Physics2DWorld* physics = scene->GetSystem<Physics2DWorld>()) physics->RestartIfEmpty();
    // currentActive is already empty here, so after a missing template CurrentLevel gives nullptr
    // and the reports do nothing.
    if (!tpl) return;
    const SceneObject& tplObject = tpl->Object();
    LevelView* copy = scene->Copy(*tpl, nullptr, tplObject.GetTransform().Position(), tplObject.GetTransform().Rotation());
    copy->Object().SetActive(true);
    currentActive = Handle<LevelView>(copy);
    Log::Info("Game Level Name : " + copy->Object().Name());
    Log::Info("Game Level Index : " + std::to_string(index));
    if (report) OnLevelLoad(index);
}

void LevelManager::OnLevelLoad(int /*index*/) {
    LevelView* level = currentActive.Get();
    if (!level) return;
    // A replayed level carries its own number, not the player's count; the daily level its date.
    level->levelNumber = daily_ ? dailyNumber : replaying_ ? currentLevelNum + 1 : dummyLevelNum.GetValue() + 1;
    const std::string name = LevelName(level->levelNumber);
    ServiceOf<LevelProgressClient>(*this).LevelStarted(name);
    Log::Info("OnLevelLoad : " + name);
    startTime = RealTimeNow(*this);
    if (LevelUi* ui = LevelUi::Of(GetScene())) ui->SetDebugLabelText("Debug: " + level->Object().Name());
}

// ---- results ----------------------------------------------------------------------------------------------

void LevelManager::OnLevelFinished() {
    LevelView* shown = currentActive.Get();
    if (!shown) return;
    // The number comes from the copy, not from dummyLevelNum, since the win panel's step may have
    // advanced the counters before this report.
    const std::string name = LevelName(shown->levelNumber);
    const int stars = StarsEarned();
    LevelProgress::RecordStars(Store(), daily_ ? dailyFile : LevelFileOf(currentLevelNum), stars);
    ServiceOf<LevelProgressClient>(*this).LevelFinished(true, stars, name);
    const int used = shown->totalMoves - shown->remainingMoves;
    ServiceOf<DesignEventClient>(*this).Event("Moves:Used:" + name, static_cast<float>(used));
    Log::Info("OnLevelFinished : " + name);
    ServiceOf<DesignEventClient>(*this).Event("Time:" + name, static_cast<float>(RealTimeNow(*this) - startTime));
}

// A loss leaves the stored stars alone, so an earlier best result survives a failed retry.
void LevelManager::OnLevelFailed(bool full) {
    LevelView* shown = currentActive.Get();
    if (!shown) return;
    const std::string name = LevelName(shown->levelNumber);
    ServiceOf<LevelProgressClient>(*this).LevelFinished(false, 0, name);
    ServiceOf<DesignEventClient>(*this).Event((full ? "Fail:Due2Full:" : "Fail:Due2Moves:") + name);
    Log::Info("OnLevelFailed : " + name);
}

}  // namespace dangle
