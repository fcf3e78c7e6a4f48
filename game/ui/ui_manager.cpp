/*
 * Switches the game's panels and fills their labels, and answers the buttons on them. Most level
 * buttons take the same path: the level manager acts first, then a shared tail gives the button
 * feedback and StartGame rebuilds the gameplay view from the manager's new state. Progress lives
 * in two persisted counters, which move when the win panel opens and not when its button is
 * pressed. Panels, labels and popups are reached through handles, and one that is not set is
 * passed over.
 */
#include "game/ui/ui_manager.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "engine/ui/button_methods.h"
#include "engine/ui/ui_event_system.h"
#include "game/core/store_wrapper.h"
#include "game/level/level_manager.h"
#include "game/level/level_view.h"
#include "engine/physics3d/collider_3d.h"
#include "engine/render/trail_renderer.h"
#include "game/ui/chain_refusal.h"
#include "game/ui/cutout_mask_ui.h"
#include "game/ui/disable_outside_frame_objects.h"
#include "game/ui/grid_debug.h"
#include "game/ui/haptic_feedback_controller.h"
#include "game/ui/line_for_level_design.h"
#include "game/ui/mechanic_hint.h"
#include "game/ui/pumping_effect.h"
#include "game/ui/sound_manager.h"
#include "game/ui/swipe_hint_animation.h"
#include "game/ui/touch_control.h"
#include "game/ui/tutorial_script.h"
#include "game/ui/level_fade.h"
#include "game/ui/undo_button.h"

namespace dangle {
namespace {

// The persisted counters of the scene's level manager; the same keys in the scene's store when
// there is no level manager (a UI shown on its own).
StoreWrapperInt DisplayCounter(const Scene* scene) {
    // Returned by value, so a caller's SetValue acts on a copy and relies on the store behind it
    // to keep the change.
    if (LevelManager* m = LevelManager::In(scene)) return m->dummyLevelNum;
    return StoreWrapperInt("dummyLvl", 0, SceneInstance<KeyValueStore>(scene));
}
StoreWrapperInt LevelCounter(const Scene* scene) {
    if (LevelManager* m = LevelManager::In(scene)) return m->levelNum;
    return StoreWrapperInt("lvl", 0, SceneInstance<KeyValueStore>(scene));
}

}  // namespace

// Set at creation, ahead of StartGame on the first frame, so that code running in between can
// already find the level UI.
void UIManager::OnCreate() { LevelUi::SetInstance(this); }

void UIManager::OnFirstFrame() { StartGame(); }

void UIManager::Show(const Handle<SceneObject>& panel, bool show) {
    if (SceneObject* o = panel.Get()) o->SetActive(show);
}

// Brings the UI back to plain gameplay from whatever panel was up. It reads the level manager for
// the label, so a level change has to come before it.
void UIManager::StartGame() {
    Show(nextLevelPanel, false);
    Show(gameOverPanel, false);
    Show(gameplayPanel, true);
    Show(outOfMovesPanel, false);
    // Because an open map is closed here, a path that wants the map to stay open must not end in
    // StartGame.
    if (ProgressMap* map = progressMap.Get(); map && map->IsOpen()) map->Close();
    // A replay shows the number of the level replayed, not the player's count.
    const LevelManager* manager = LevelManager::In(GetScene());
    const LevelView* shown = manager ? manager->CurrentLevel() : nullptr;
    // The daily level has no number, so its label is set and the numbered one below is skipped.
    if (manager && manager->IsPlayingDaily()) {
        for (const Handle<Text>& label : levelTextArray)
            if (Text* t = label.Get()) t->text = DAILY_LABEL;
        return;
    }
    // The counter starts at 0 and the label at 1: a stored 4 shows level 5. A win raises it to 5,
    // and the next StartGame shows 6.
    UpdateLevelNum(manager && manager->IsReplaying() && shown ? shown->levelNumber : DisplayCounter(GetScene()).GetValue() + 1);
}

void UIManager::UpdateLevelNum(int levelNum) {
    const std::string text = LEVEL_LABEL_PREFIX + std::to_string(levelNum);
    for (const Handle<Text>& label : levelTextArray)
        if (Text* t = label.Get()) t->text = text;
}

// Called with the moves left; the range PULSING_MOVES_MIN to PULSING_MOVES_MAX, both ends
// included, picks the warning look, and a count below or above it gets the normal one.
void UIManager::UpdateMoves(int moves, int total) {
    Text* counter = movesText.Get();
    if (!counter) return;
    counter->text = std::to_string(moves);
    PumpingEffect* pumping = counter->Object().Get<PumpingEffect>();
    const bool low = moves >= PULSING_MOVES_MIN && moves <= PULSING_MOVES_MAX;
    const size_t colour = low ? 0 : 1;
    // Entry 0 is the low colour and entry 1 the normal one. With a single entry a low count is
    // still coloured, while a normal one keeps its old colour and logs the error; the number
    // itself is updated either way.
    if (colour < colors.size()) counter->color = colors[colour];
    else Log::Error("UIManager: colors needs two entries, has " + std::to_string(colors.size()),
                    {Object().Name(), Object().Id()});
    if (low) {
        if (pumping) pumping->SetEnabled(true);
    } else {
        // A pulse may be stopped at any size, so the scale is put back to 1 by hand; otherwise the
        // counter could stay enlarged or shrunk.
        counter->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
        if (pumping) pumping->SetEnabled(false);
    }
}

void UIManager::OpenGameOverPanel() {
    Show(gameOverPanel, true);
    Show(gameplayPanel, false);
    Show(outOfMovesPanel, false);
}

void UIManager::OpenOutOfMovesPanel() {
    Show(nextLevelPanel, false);
    Show(gameOverPanel, false);
    Show(gameplayPanel, false);
    Show(outOfMovesPanel, true);
}

// Call it once per win: each call outside a replay adds 1 to both counters, so a second one would
// skip a level.
void UIManager::OpenNextLevelPanel() {
    const LevelManager* manager = LevelManager::In(GetScene());
    const bool replay = manager && manager->IsReplaying();
    if (!replay) {
        // Both counters move together, the number shown to the player and the level index. A
        // replay leaves them alone, since that level was counted when first won.
        StoreWrapperInt shown = DisplayCounter(GetScene());
        shown.SetValue(shown.GetValue() + 1);
        StoreWrapperInt index = LevelCounter(GetScene());
        index.SetValue(index.GetValue() + 1);
    }
    // The stars are reset before the panel is shown, so it does not open with the look of the
    // previous win. With no level manager the row shows none earned.
    if (StarRow* stars = winStars.Get()) stars->Show(manager ? manager->StarsEarned() : 0, true);
    if (Text* caption = nextButtonCaption.Get()) caption->text = replay ? "Map" : "Next";
    Show(nextLevelPanel, true);
    Show(gameplayPanel, false);
    Show(outOfMovesPanel, false);
}

void UIManager::SetDebugLabelText(const std::string& text) {
    if (Text* t = levelIdTextViewForDebug.Get()) t->text = text;
}

// The common end of the level buttons. It runs after the manager's action, because StartGame takes
// the replay and daily state and the level number from it.
void UIManager::ButtonTail() {
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact, false);
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->PlayButtonClickSound();
    StartGame();
}

void UIManager::LoadNextLevel() {
    LevelManager* m = LevelManager::In(GetScene());
    // Returns without ButtonTail for two reasons: OnMapBtnClicked gives the haptic and the click
    // itself, and StartGame would close the map just opened.
    if (m && m->IsReplaying()) {
        // A replay's win goes back to the map; the counters never moved.
        OnMapBtnClicked();
        return;
    }
    // The counters already rose when the win panel opened, so nothing is added here.
    if (m) m->LoadNextLevel();
    ButtonTail();
}

// Opens the map over whatever panel is up; none is hidden here, and the next StartGame sorts them
// out.
void UIManager::OnMapBtnClicked() {
    if (ProgressMap* map = progressMap.Get()) map->Open();
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact, false);
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->PlayButtonClickSound();
}

void UIManager::ResetLevel() {
    if (LevelManager* m = LevelManager::In(GetScene())) m->RestartLevel();
    ButtonTail();
}

// Moves one level forward or back through the manager, with no win: no stars are shown and this
// method adds nothing to the counters. Without a manager only the feedback and the view reset
// happen.
void UIManager::GoToNextLevelInstant(bool next) {
    if (LevelManager* m = LevelManager::In(GetScene())) {
        if (next) m->GoToNextLevel();
        else m->GoToPreviousLevel();
    }
    ButtonTail();
}

void UIManager::OnSettingBtnClicked() {
    if (SettingView* tpl = settingViewTemplate.Get()) {
        // Every press makes a new popup beside the template, under the same parent, so it gets the
        // same place in the layout. The template itself is never shown or changed.
        SettingView* popup = GetScene()->Copy(*tpl, tpl->Object().Parent());
        // A copy of an inactive template may start inactive, so it is switched on before its
        // animation begins.
        popup->Object().SetActive(true);
        popup->DisplayWithAnimation();
    }
    HapticFeedbackController::TriggerHaptics(HapticKind::MediumImpact, false);
    if (SoundManager* sound = SoundManager::In(GetScene())) sound->PlayButtonClickSound();
}

void UIManager::HideTutorial() {
    Show(tutorialObject0, false);
    Show(tutorialObject1, false);
}

// Has to run before content that uses these components or button methods is loaded, since both are
// looked up in the registries filled here.
void RegisterUiManagerTypes() {
    RegisterUiTypes();
    TypeRegistry::Register<UIManager>();
    TypeRegistry::Register<PumpingEffect>();
    TypeRegistry::Register<SettingView>();
    TypeRegistry::Register<CutoutMaskUI>();
    TypeRegistry::Register<SwipeHintAnimation>();
    TypeRegistry::Register<TutorialScript>();
    TypeRegistry::Register<TouchControl>();
    TypeRegistry::Register<UndoButton>();
    TypeRegistry::Register<LevelFade>();
    TypeRegistry::Register<DestroyTrail>();
    TypeRegistry::Register<DisableOutsideFrameObjects>();
    TypeRegistry::Register<LineForLevelDesign>();
    TypeRegistry::Register<GridLayout>();
    TypeRegistry::Register<GridDebug>();
    TypeRegistry::Register<ProgressMap>();
    TypeRegistry::Register<StarRow>();
    TypeRegistry::Register<MechanicHint>();
    TypeRegistry::Register<ChainRefusal>();
    // What the swipe trail's templates are made of.
    TypeRegistry::Register<BoxCollider3D>();
    TypeRegistry::Register<TrailRenderer>();
    // The string is the key a button's method is found by, separate from the C++ name: renaming
    // the method is free, but changing the string cuts off content that still uses the old one.
    ButtonMethods::Register<UIManager>("LoadNextLevel", &UIManager::LoadNextLevel);
    ButtonMethods::Register<UIManager>("ResetLevel", &UIManager::ResetLevel);
    ButtonMethods::Register<UIManager>("GoToNextLevelInstant", &UIManager::GoToNextLevelInstant);
    ButtonMethods::Register<UIManager>("OnSettingBtnClicked", &UIManager::OnSettingBtnClicked);
    ButtonMethods::Register<UIManager>("HideTutorial", &UIManager::HideTutorial);
    ButtonMethods::Register<UIManager>("OnMapBtnClicked", &UIManager::OnMapBtnClicked);
    ButtonMethods::Register<ProgressMap>("OnPlayBtnClicked", &ProgressMap::OnPlayBtnClicked);
    ButtonMethods::Register<ProgressMap>("Close", &ProgressMap::Close);
    ButtonMethods::Register<ProgressMap>("OnDailyBtnClicked", &ProgressMap::OnDailyBtnClicked);
    ButtonMethods::Register<MechanicHint>("Dismiss", &MechanicHint::Dismiss);
    ButtonMethods::Register<UndoButton>("OnClick", &UndoButton::OnClick);
    ButtonMethods::Register<SettingView>("OnCloseBtnClicked", &SettingView::OnCloseBtnClicked);
    ButtonMethods::Register<SettingView>("OpenPrivacyPopup", &SettingView::OpenPrivacyPopup);
}

}  // namespace dangle
