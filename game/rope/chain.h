#pragma once
// A chain of hinged links between two bodies that cannot be cut: built when the level's set-up
// ends, two links per unit of distance (rounded, halves to even), placed evenly from rb1 to rb2.
// The first link hangs from rb1; the last holds its own chain joint and a second hinge to rb2.
//
// Bodies closer than 0.75 units would get fewer than two links: such chains get exactly one link,
// half-way between the bodies, hanging from rb1 and holding rb2.
#include "engine/physics2d/body2d.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/rope/rope_level_hooks.h"

namespace dangle {

class Chain : public Component, public LevelViewInitCallback {
    DANGLE_COMPONENT(Chain)
public:
    static void Reflect(FieldBuilder<Chain>& b);

    Handle<Body2D> rb1;
    Handle<Body2D> rb2;
    Handle<SceneObject> linkTemplate;  // an object with a Body2D and a Hinge2D
    bool autoCalculate = true;         // read by nothing
    int links = 0;

    // Works out `links` from the distance of the two bodies' objects and builds the links.
    void Init(RopeLevelHooks& levelView) override;
    void Init();
    void GenerateRope();

    // The placement fraction of link i of n (0 for the first, 1 for the last; 0.5 for a lone link).
    static float PlacementFraction(int i, int n);

    // The most links a chain is built with; a chain that would need more gets this many, with an
    // error line.
    static constexpr int MAX_LINK_COUNT = 500;
    // The links a chain between bodies `distance` apart asks for: 2 * distance, rounded.
    static float LinksNeeded(float distance);
};

}  // namespace dangle
