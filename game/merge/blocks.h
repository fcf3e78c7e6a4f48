#pragma once
// One merge slot. The slot's world position is its object's; its visible piece `block` glides
// between a pressed and a free local position, closing a share of the remaining distance every
// frame (f = frame time × 10, at most 1).
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace dangle {

class Blocks : public Component {
    DANGLE_COMPONENT(Blocks)
public:
    static constexpr float SMOOTHING_RATE = 10.0f;

    bool isUsed = false;
    Handle<SceneObject> block;
    glm::vec3 blockPressed{0.0f};
    glm::vec3 blockNotPressed{0.0f};
    glm::vec3 temp{0.0f};

    static void Reflect(FieldBuilder<Blocks>& b) {
        b.Field("isUsed", &Blocks::isUsed)
            .Field("block", &Blocks::block)
            .Field("blockPressed", &Blocks::blockPressed)
            .Field("blockNotPressed", &Blocks::blockNotPressed)
            .Field("temp", &Blocks::temp);
    }

    void Pressed() { temp = blockPressed; }
    void NotPressed() { temp = blockNotPressed; }

    // One smoothing step of `dt` seconds (the late frame callback does this every frame).
    void Smooth(float dt);

protected:
    void OnLateFrame() override;
};

}  // namespace dangle
