#pragma once
// The hand of the swipe hint: it slides across the rope it points at, again and again.
//
// A cycle lasts `moveSeconds` + `restSeconds` of game time, counted from when the component was
// last enabled (so a hint shown again starts from the beginning). During the move the element's
// anchoredPosition runs from `from` to `to` (smoothstep) and its image fades in over the first
// FADE_SHARE of the move and out over the last; during the rest it is invisible at `from`.
#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class SwipeHintAnimation : public Component {
    DANGLE_COMPONENT(SwipeHintAnimation)
public:
    static constexpr float FADE_SHARE = 0.15f;

    static void Reflect(FieldBuilder<SwipeHintAnimation>& b) {
        b.Field("from", &SwipeHintAnimation::from)
            .Field("to", &SwipeHintAnimation::to)
            .Field("moveSeconds", &SwipeHintAnimation::moveSeconds)
            .Field("restSeconds", &SwipeHintAnimation::restSeconds);
    }

    glm::vec2 from{0.0f};
    glm::vec2 to{0.0f};
    float moveSeconds = 1.0f;
    float restSeconds = 0.5f;

    struct Pose {
        glm::vec2 position{0.0f};
        float alpha = 0.0f;
    };
    // The pose `elapsed` seconds into the animation.
    Pose PoseAt(double elapsed) const;

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    double startTime_ = 0.0;
    float authoredAlpha_ = -1.0f;  // the image's alpha before the first frame (-1: not read yet)
};

}  // namespace dangle
