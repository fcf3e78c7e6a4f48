#pragma once
// Moves its object back and forth between two world positions, easing in and out at each end,
// once there and back every `period` seconds of game time.
#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class PingPongMover : public Component {
    DANGLE_COMPONENT(PingPongMover)
public:
    static void Reflect(FieldBuilder<PingPongMover>& b) {
        b.Field("from", &PingPongMover::from).Field("to", &PingPongMover::to).Field("period", &PingPongMover::period);
    }

    glm::vec3 from{0.0f};
    glm::vec3 to{0.0f};
    float period = 4.0f;

protected:
    void OnFrame() override;

private:
    double elapsed_ = 0.0;
};

}  // namespace dangle
