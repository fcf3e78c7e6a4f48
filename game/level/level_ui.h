#pragma once
// What the level and the level manager need from the screen-space user interface, without
// depending on it (the UI module builds on the level module, not the other way round).
//
// The UI manager implements LevelUi and makes itself the instance in its creation step:
//
//   class UIManager : public Singleton<UIManager>, public LevelUi {
//       void OnCreate() override { LevelUi::SetInstance(this); ... }
//       Component& HostComponent() override { return *this; }
//       void UpdateMoves(int moves, int total) override;
//       void OpenGameOverPanel() override;
//       void OpenOutOfMovesPanel() override;
//       void OpenNextLevelPanel() override;   // also advances "dummyLvl" and "lvl"
//       void SetDebugLabelText(const std::string& text) override;  // levelIdTextViewForDebug
//   };
//
// SetInstance makes the UI the instance of its component's scene as well; the level and the level
// manager ask for the UI of their own scene (`LevelUi::Of(GetScene())`), so a second scene (a
// solver's, a test's) never reaches into the first one's screen. Without an instance (or once its
// component has been destroyed) the calls below go nowhere: `Of` and `Instance` return nullptr and
// callers skip the call.
#include <string>

#include "engine/scene/component.h"

namespace dangle {

class Scene;

class LevelUi {
public:
    virtual ~LevelUi();

    // The UI set last in the process, or nullptr.
    static LevelUi* Instance();
    // The UI of `scene`, or nullptr.
    static LevelUi* Of(const Scene* scene);
    // Makes `ui` the instance of the process and of its component's scene (nullptr clears the
    // process's and takes the one set before out of its scene). Its component must exist already.
    static void SetInstance(LevelUi* ui);

    // The implementing component; the instance reads as empty once it is destroyed.
    virtual Component& HostComponent() = 0;

    // The moves counter: `moves` left of `total`. Called by the level's set-up and after every cut.
    virtual void UpdateMoves(int moves, int total) = 0;
    // One second after the merge slots filled up.
    virtual void OpenGameOverPanel() = 0;
    // When the out-of-moves check has failed the level.
    virtual void OpenOutOfMovesPanel() = 0;
    // One second after the last character merged; advances the persisted counters "dummyLvl" and
    // "lvl" by one each before showing the panel.
    virtual void OpenNextLevelPanel() = 0;
    // The debug label (`levelIdTextViewForDebug`); written by the level manager on every load with
    // "Debug: " + the level instance's object name.
    virtual void SetDebugLabelText(const std::string& text) = 0;
};

}  // namespace dangle
