#pragma once
// A row of up to three stars on a panel: the earned ones in `onColor`, the rest in `offColor`.
//
// Show(n, animate): with `animate`, the earned stars appear one after the other: star i (from 0)
// starts at `firstDelay` + i * `interval` seconds of game time after the call, grows from nothing
// to a little over its size and settles (out-back over `popSeconds`), and plays entry
// SoundManager::STAR_CLIP_FIRST + i of the sound manager's clip table as it starts (a rising note per star).
// Stars not earned show dim at once. Without `animate` every star is shown at its final look at
// once (the progress map). Stars past the list of images are ignored; n is clamped to 0..3.
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/graphic.h"

namespace dangle {

class StarRow : public Component {
    DANGLE_COMPONENT(StarRow)
public:

    static void Reflect(FieldBuilder<StarRow>& b) {
        b.Field("stars", &StarRow::stars)
            .Field("onColor", &StarRow::onColor)
            .Field("offColor", &StarRow::offColor)
            .Field("firstDelay", &StarRow::firstDelay)
            .Field("interval", &StarRow::interval)
            .Field("popSeconds", &StarRow::popSeconds);
    }

    std::vector<Handle<UiImage>> stars;
    Color onColor{1.0f, 0.82f, 0.2f, 1.0f};
    Color offColor{1.0f, 1.0f, 1.0f, 0.25f};
    float firstDelay = 0.3f;
    float interval = 0.35f;
    float popSeconds = 0.3f;

    void Show(int earned, bool animate);
    int Earned() const { return earned_; }
    // Whether every earned star has finished appearing.
    bool Settled() const;
    // The scale of star i at `seconds` after Show with animate (0 before it starts, 1 at rest).
    float ScaleAt(int i, float seconds) const;

protected:
    void OnFrame() override;

private:
    void Apply();

    int earned_ = 0;
    bool animating_ = false;
    float elapsed_ = 0.0f;
    int sounded_ = 0;  // earned stars whose sound has played
};

}  // namespace dangle
