#pragma once
// The hint for a new mechanic, in the tutorial's look: the screen darkened but for a spotlight on
// the thing the hint is about, and its one line of text. It shows at the start of a level that
// carries LevelHint components (game/level/level_hint.h), each the first time only: showing one
// stores 1 under its "Hint:" + mechanic key, so a retry, a replay or a later level with the same
// mechanic shows nothing. Several hints on one level come one after the other.
//
// A tap anywhere (the panel's button) puts the hint away; while it shows, the panel covers the
// screen and catches the pointer, so no swipe reaches the ropes. A level that is replaced while its
// hint shows takes the hint away with it.
//
// A scripted play in the window (dangle --script) plays as dangle-play does headless, where no
// hint shows: when one of its actions is due, PutAwayForScript puts the hint showing and the
// level's hints still to come away at once, each remembered as seen (the script has gone past
// them, as a player's taps would), without the tap's sound and feel (nothing was tapped).
//
// The component sits on an object that stays active (it watches for the level to be set up);
// `panel` is what it switches on and off. `spotlight` is a Mask over the target's screen place,
// with the darkening cut-out image as its only child (moved so that it stays over the screen). The
// spotlight is spotlightSize square around the target, grown to take in whole any character its
// edge would cut; the caption, on a plate, stands where it covers neither the spotlight nor a
// character when there is such a place.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/level/level_hint.h"

namespace dangle {

class LevelView;

class MechanicHint : public Component {
    DANGLE_COMPONENT(MechanicHint)
public:
    static constexpr float CAPTION_OFFSET = 300.0f;  // canvas units from the spotlight to the caption
    static constexpr float CHARACTER_RADIUS = 0.6f;   // world units: a character model's outline, at scale 1
    static constexpr float SPOTLIGHT_MARGIN = 16.0f;  // canvas units around a character the hole takes in
    // Where the caption may stand: below the top band, above the "tap to continue" line (canvas
    // units from the screen's top and bottom edges), tried in steps of CAPTION_STEP.
    static constexpr float CAPTION_TOP_CLEAR = 400.0f;
    static constexpr float CAPTION_BOTTOM_CLEAR = 430.0f;
    static constexpr float CAPTION_STEP = 20.0f;

    static void Reflect(FieldBuilder<MechanicHint>& b) {
        b.Field("panel", &MechanicHint::panel)
            .Field("caption", &MechanicHint::caption)
            .Field("spotlight", &MechanicHint::spotlight)
            .Field("spotlightSize", &MechanicHint::spotlightSize);
    }

    Handle<SceneObject> panel;
    Handle<Text> caption;
    Handle<RectTransform> spotlight;
    float spotlightSize = 380.0f;

    // Puts the hint away (the panel's button); the level's next hint, if any, follows.
    void Dismiss();
    // Puts away every hint of the current level, the one showing and those to come, in silence.
    void PutAwayForScript();
    bool IsShowing() const { return panel && panel->Active(); }
    // The mechanic shown now.
    LevelMechanic Showing() const { return showing_; }

protected:
    void OnFrame() override;

private:
    void Show(const LevelHint& hint);
    void PlaceSpotlight(const SceneObject* target);

    // Looks the current level's hints up when the level has changed.
    void Follow(const LevelView* level);

    uint64_t levelId_ = 0;
    std::vector<Handle<LevelHint>> pending_;
    LevelMechanic showing_ = LevelMechanic::Chains;
    Handle<SceneObject> target_;  // the showing hint's
};

}  // namespace dangle
