#pragma once
// The wire demonstration: a default DynamicWire hanging 4 units long between two posts and swaying.
// Figures: the current push and the positions of the first, middle and last segments.
#include "engine/scene/handle.h"
#include "game/demos/demo_scene.h"
#include "game/demos/dynamic_wire.h"

namespace dangle {

class WireDemoScene : public DemoScene {
public:
    static constexpr float WIRE_HEIGHT = 1.5f;
    static constexpr float WIRE_LENGTH = 4.0f;

    void Build(Scene& scene) override;
    std::string Figures() const override;

    DynamicWire* Wire() const { return wire_.Get(); }

private:
    Handle<DynamicWire> wire_;
};

}  // namespace dangle
