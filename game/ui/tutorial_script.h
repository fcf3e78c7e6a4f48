#pragma once
// The tutorial of the level that carries it: teaches the swipe.
//
// On its first frame a routine shows the UI manager's first hint (tutorialObject0), waits three
// frames (the level's set-up, which creates its events, has run by then) and subscribes to the
// level's onRopeCut. The first cut seen (OnFirstRopeCut, once) switches rope-cutting input off,
// swaps the first hint for the second (tutorialObject1) and schedules HideTutorial after
// INPUT_BLOCK_SECONDS of real time; HideTutorial gives input back and hides both hints.
//
//   hint 0 (waiting for the first cut) -> hint 1, input off (5 s, real time) -> no hints, input on
//
// A cut in the first three frames is not seen. If the level is left before its first cut, hint 0
// stays shown (the UI manager's HideTutorial can hide it). If it is left while the second hint
// waits for its delayed call, the hints are hidden then: the call is bound to this component and
// would otherwise never come (the next level's set-up kills every delayed call), leaving the
// second hint over every later level. Input is left to the next level's set-up in that case.
#include "engine/reflect/type_info.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/tween/tween.h"
#include "game/core/notification.h"

namespace dangle {

class LevelView;

class TutorialScript : public Component {
    DANGLE_COMPONENT(TutorialScript)
public:
    static constexpr int START_FRAMES = 3;
    static constexpr float INPUT_BLOCK_SECONDS = 5.0f;

    enum class Phase { NotStarted, WaitingForCut, InputBlocked, Done };

    void OnFirstRopeCut();
    void HideTutorial();

    Phase GetPhase() const { return phase_; }

protected:
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    Routine StartTutorial();
    void Unsubscribe();

    Phase phase_ = Phase::NotStarted;
    Handle<LevelView> level_;  // the level whose onRopeCut it is subscribed to
    Notification::Token token_ = 0;
    Tween hideCall_;
};

}  // namespace dangle
