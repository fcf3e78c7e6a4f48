#pragma once
// The screen-space user interface of the game: four panels (gameplay, next level, out of moves,
// game over) switched on and off, the level-number labels, the moves counter, the settings button
// and the two tutorial hints. It decides nothing about the game: the level tells it when moves
// change and when a level is won or lost (LevelUi), and its buttons forward to the level manager.
//
// Panels per operation (show / hide / - unchanged):
//                         nextLevel  gameOver  gameplay  outOfMoves
//   StartGame             hide       hide      show      hide
//   OpenGameOverPanel     -          show      hide      hide
//   OpenOutOfMovesPanel   hide       hide      hide      show
//   OpenNextLevelPanel    show       -         hide      hide
//
// The level number shown is the level manager's "dummyLvl" + 1, read at every StartGame. A win
// (OpenNextLevelPanel) first adds 1 to "dummyLvl" and to "lvl". The level buttons end with the same
// tail: the level-manager call, a medium haptic impulse (rate-limited), the click sound, StartGame.
//
// The progress map (`progressMap`) opens from the map buttons (OnMapBtnClicked). A win shows the
// stars it earned on the next-level panel (`winStars`). A replayed level's win (the level manager
// says IsReplaying) leaves both counters as they were, and its next-level button opens the map
// instead of loading a level (its caption, `nextButtonCaption`, reads "Map" then, else "Next").
//
// References left empty in the template are skipped; a `colors` list shorter than two leaves the
// counter's colour as it is and says so on the error log.
#include <string>
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"
#include "game/core/singleton.h"
#include "game/level/level_ui.h"
#include "game/ui/progress_map.h"
#include "game/ui/setting_view.h"
#include "game/ui/star_row.h"

namespace dangle {

class UIManager : public Singleton<UIManager>, public LevelUi {
    DANGLE_COMPONENT(UIManager)
public:
    // The one UI manager of the scene (LevelUi::Instance() answers the same once it is created).
    using Singleton<UIManager>::Instance;

    static constexpr int PULSING_MOVES_MIN = 1;
    static constexpr int PULSING_MOVES_MAX = 5;
    static constexpr const char* LEVEL_LABEL_PREFIX = "Level ";
    static constexpr const char* DAILY_LABEL = "Daily Level";  // the labels while the daily level plays

    static void Reflect(FieldBuilder<UIManager>& b) {
        b.Field("nextLevelPanel", &UIManager::nextLevelPanel)
            .Field("outOfMovesPanel", &UIManager::outOfMovesPanel)
            .Field("gameOverPanel", &UIManager::gameOverPanel)
            .Field("gameplayPanel", &UIManager::gameplayPanel)
            .Field("tutorialObject0", &UIManager::tutorialObject0)
            .Field("tutorialObject1", &UIManager::tutorialObject1)
            .Field("settingViewTemplate", &UIManager::settingViewTemplate)
            .Field("levelTextArray", &UIManager::levelTextArray)
            .Field("movesText", &UIManager::movesText)
            .Field("levelIdTextViewForDebug", &UIManager::levelIdTextViewForDebug)
            .Field("colors", &UIManager::colors)
            .Field("progressMap", &UIManager::progressMap)
            .Field("winStars", &UIManager::winStars)
            .Field("nextButtonCaption", &UIManager::nextButtonCaption);
    }

    Handle<SceneObject> nextLevelPanel;
    Handle<SceneObject> outOfMovesPanel;
    Handle<SceneObject> gameOverPanel;
    Handle<SceneObject> gameplayPanel;
    Handle<SceneObject> tutorialObject0;
    Handle<SceneObject> tutorialObject1;
    Handle<SettingView> settingViewTemplate;  // inactive, inside the UI
    std::vector<Handle<Text>> levelTextArray;
    Handle<Text> movesText;  // its object carries a PumpingEffect
    Handle<Text> levelIdTextViewForDebug;
    std::vector<Color> colors;  // 0: 1 to 5 moves left; 1: otherwise
    Handle<ProgressMap> progressMap;
    Handle<StarRow> winStars;
    Handle<Text> nextButtonCaption;

    // Panels back to play; the labels show "dummyLvl" + 1.
    void StartGame();
    // "Level " + levelNum into every label of levelTextArray.
    void UpdateLevelNum(int levelNum);

    // LevelUi.
    Component& HostComponent() override { return *this; }
    void UpdateMoves(int moves, int total) override;
    void OpenGameOverPanel() override;
    void OpenOutOfMovesPanel() override;
    void OpenNextLevelPanel() override;
    void SetDebugLabelText(const std::string& text) override;

    // Buttons.
    void LoadNextLevel();
    void ResetLevel();
    // true: the next level, false: the previous one (level-skip controls).
    void GoToNextLevelInstant(bool next);
    // A new settings pop-up, copied from settingViewTemplate beside it, shown.
    void OnSettingBtnClicked();
    // Opens the progress map over whatever is shown.
    void OnMapBtnClicked();
    void HideTutorial();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    void ButtonTail();
    static void Show(const Handle<SceneObject>& panel, bool show);
};

// Registers the UI manager, the pumping effect, the settings pop-up, the cut-out image, the
// tutorial and its hint's hand, the undo button, the swipe trail (TouchControl, DestroyTrail, and the collider and
// trail renderer its templates use), the small scene behaviours (DisableOutsideFrameObjects,
// LineForLevelDesign, GridLayout, GridDebug), their button operations and the toolkit's own types
// with the content loader (safe to call again).
void RegisterUiManagerTypes();

}  // namespace dangle
