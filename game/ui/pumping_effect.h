#pragma once
// A pulsing scale: every frame the object's local scale runs from `scaleMin` to `scaleMax` over
// 1 / `speed` seconds of game time and snaps back (a sawtooth, not a ping-pong):
//   p = frac(time * speed), scale = scaleMin + (scaleMax - scaleMin) * p.
// A speed of 0 holds `scaleMin`. The UI manager switches it on the moves counter.
#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class PumpingEffect : public Component {
    DANGLE_COMPONENT(PumpingEffect)
public:
    static void Reflect(FieldBuilder<PumpingEffect>& b) {
        b.Field("speed", &PumpingEffect::speed)
            .Field("scaleMin", &PumpingEffect::scaleMin)
            .Field("scaleMax", &PumpingEffect::scaleMax);
    }

    float speed = 0.0f;  // pulses per second
    glm::vec3 scaleMin{1.0f};
    glm::vec3 scaleMax{1.0f};

    // The scale at `time` seconds of game time.
    glm::vec3 ScaleAt(double time) const;

protected:
    void OnFrame() override;
};

}  // namespace dangle
