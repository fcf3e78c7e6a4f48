#pragma once
// Keeps an object facing one direction: every frame its world rotation moves towards the rotation
// that looks along `dir` (world up as up) by a fraction frame time × `speed`, snapping at 1.
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class AutoRotateInDirection2d : public Component {
    DANGLE_COMPONENT(AutoRotateInDirection2d)
public:
    glm::vec3 dir{0.0f, 0.0f, 1.0f};
    float speed = 5.0f;
    glm::quat target{1.0f, 0.0f, 0.0f, 0.0f};

    static void Reflect(FieldBuilder<AutoRotateInDirection2d>& b) {
        b.Field("dir", &AutoRotateInDirection2d::dir).Field("speed", &AutoRotateInDirection2d::speed);
    }

    // One facing step of `dt` seconds.
    void Face(float dt);

protected:
    void OnFrame() override;
};

}  // namespace dangle
