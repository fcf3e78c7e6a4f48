#pragma once
// A short fade between levels: when the level manager shows another level (the next one, a retry,
// a level from the map), a full-screen cover fades from opaque to clear over FADE_SECONDS, so the
// new level comes in instead of appearing at once. The first level of a run is not faded in.
// Cover() starts the same fade at once (the undo booster's level coming back).
//
// The cover (`cover`, an image that does not catch the pointer, drawn over everything) is hidden
// whenever no fade runs. Frame times drive it, so a paused window holds it too.
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

namespace dangle {

class LevelView;

class LevelFade : public Component {
    DANGLE_COMPONENT(LevelFade)
public:
    static constexpr float FADE_SECONDS = 0.3f;

    static void Reflect(FieldBuilder<LevelFade>& b) { b.Field("cover", &LevelFade::cover); }

    Handle<UiImage> cover;

    // The cover's opacity `seconds` into a fade: 1 at the start, 0 from FADE_SECONDS on.
    static float OpacityAt(float seconds);
    bool Fading() const { return fading_; }
    // Shows the cover opaque now; it clears over FADE_SECONDS of the frames that follow.
    void Cover();

protected:
    void OnFrame() override;

private:
    Handle<LevelView> shown_;
    bool seenAny_ = false;
    bool fading_ = false;
    float elapsed_ = 0.0f;
};

}  // namespace dangle
