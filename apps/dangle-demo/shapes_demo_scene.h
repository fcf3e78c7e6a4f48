#pragma once
// The renderer's showcase: lit primitives, a rope tube, a floor, a particle fountain, a trail, a
// debug circle and 2D panels with text, under a camera 10 units in front of the x-y plane. The
// window test looks for these colours at these places.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/reflect/value_types.h"
#include "game/demos/demo_scene.h"

namespace dangle {

struct ShapesDemoLayout {
    static constexpr glm::vec3 CAMERA{0.0f, 0.0f, -10.0f};  // looking along +z
    static constexpr float FIELD_OF_VIEW = 60.0f;
    static constexpr glm::vec3 SPHERE{-1.5f, 2.6f, 0.0f};
    static constexpr float SPHERE_DIAMETER = 2.0f;
    static constexpr glm::vec3 BOX{1.5f, 2.6f, 0.0f};
    static constexpr glm::vec3 CYLINDER{-1.5f, -0.9f, 0.0f};
    static constexpr glm::vec3 CAPSULE{1.5f, -0.9f, 0.0f};
    static constexpr Color RED{0.86f, 0.22f, 0.20f};
    static constexpr Color GREEN{0.25f, 0.72f, 0.30f};
    static constexpr Color BLUE{0.22f, 0.42f, 0.88f};
    static constexpr Color YELLOW{0.95f, 0.80f, 0.20f};
    // A rope tube (the game's RopeRenderer) hanging from an anchor to a small ball, swaying.
    static constexpr glm::vec3 ROPE_TOP{-0.1f, 3.6f, 0.0f};
    static constexpr float ROPE_LENGTH = 1.6f;
    static constexpr float ROPE_RADIUS = 0.09f;
    static constexpr Color ROPE{0.80f, 0.62f, 0.40f};
    // The title panel (pixels of a 540 x 960 view) and its text colour.
    static constexpr glm::vec2 PANEL_MIN{110.0f, 24.0f}, PANEL_MAX{430.0f, 100.0f};
    static constexpr Color PANEL{0.10f, 0.12f, 0.20f, 0.80f};
    static constexpr Color TEXT{1.0f, 1.0f, 1.0f, 1.0f};
    // Seven rounded slots along the bottom, one per character colour.
    static constexpr float SLOT_TOP = 870.0f, SLOT_SIZE = 60.0f, SLOT_GAP = 12.0f;
    static constexpr std::array<Color, 7> SLOT_COLORS = {
        Color(0.98f, 0.55f, 0.15f), Color(0.20f, 0.45f, 0.95f), Color(0.25f, 0.78f, 0.30f), Color(0.97f, 0.50f, 0.72f),
        Color(0.58f, 0.32f, 0.86f), Color(0.90f, 0.18f, 0.18f), Color(0.98f, 0.86f, 0.18f)};
    static glm::vec2 SlotMin(int i) {
        const float total = 7.0f * SLOT_SIZE + 6.0f * SLOT_GAP;
        return {(540.0f - total) * 0.5f + static_cast<float>(i) * (SLOT_SIZE + SLOT_GAP), SLOT_TOP};
    }
};

// `--blur SIGMA` blurs the scene under the panels, as behind a pop-up (SIGMA in pixels).
class ShapesDemoScene : public DemoScene {
public:
    std::string Configure(const std::vector<std::string>& args) override;
    void Build(Scene& scene) override;
    std::string Figures() const override;

private:
    Scene* scene_ = nullptr;
    float blur_ = 0.0f;
};

}  // namespace dangle
