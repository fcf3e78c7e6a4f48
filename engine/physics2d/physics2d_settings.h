#pragma once
// World-wide values of the 2D physics: gravity, solver iterations, the fixed step and which named
// layers collide with which. Read from the "physics2d" section of content/settings.json:
//
//   "physics2d": {
//     "gravity": [0, -9.81],
//     "velocityIterations": 8,
//     "positionIterations": 3,
//     "fixedStep": 0.02,
//     "allowSleeping": true,
//     "ignoreCollisions": [["Rope", "*"], ["Character", "Trigger"]]
//   }
//
// Every pair of layers collides unless `ignoreCollisions` lists it; "*" stands for every layer.
// The game's session reads the section (game/session/game_content.h) and hands the values to the
// scene's world; the named layers must be defined before the section is read.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/scene/layers.h"

namespace dangle {

struct Physics2DSettings {
    glm::vec2 gravity{0.0f, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    float fixedStep = 0.02f;
    bool allowSleeping = true;
    // Bit j of collisionMatrix[i] is set when layer i collides with layer j (kept symmetric).
    std::array<uint32_t, Layers::COUNT> collisionMatrix;

    Physics2DSettings() { collisionMatrix.fill(0xFFFFFFFFu); }

    bool Collides(int layerA, int layerB) const {
        if (layerA < 0 || layerA >= Layers::COUNT || layerB < 0 || layerB >= Layers::COUNT) return true;
        return (collisionMatrix[layerA] >> layerB) & 1u;
    }
    void SetCollision(int layerA, int layerB, bool collide);

    // Reads a "physics2d" section. Problems are appended as (JSON pointer, problem) pairs, the pointer
    // starting at `pointer`; fields with problems keep their previous values. True without problems.
    bool Read(const nlohmann::json& section, std::vector<std::pair<std::string, std::string>>& problems,
              const std::string& pointer = "/physics2d");

    // The values of worlds that are made on first use, without settings handed to them (tests and
    // demonstrations; a program's session hands its world the content's settings).
    static Physics2DSettings& Global();
};

}  // namespace dangle
