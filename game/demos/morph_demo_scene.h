#pragma once
// The morph demonstration: a ball-shaped mesh that turns into a rounded-off cube wherever a moving
// sphere passes through it. Figures: how many vertices have reached their target.
#include <memory>

#include "engine/render/mesh.h"
#include "engine/scene/handle.h"
#include "game/demos/demo_scene.h"
#include "game/demos/mesh_demo.h"

namespace dangle {

// A sphere of `radius` around the origin: `rings` bands from pole to pole, `sectors` around, with
// a seam of repeated vertices so that the texture wraps once.
Mesh MakeUvSphere(float radius, int rings, int sectors);
// The same vertices (same order, same triangles) pushed out or in along their direction from the
// origin onto the surface of a cube of half-size `halfSize`.
Mesh ProjectOntoCube(const Mesh& mesh, float halfSize);

// Registers the demonstration's two shapes by name for content files: "MorphSphere" (a sphere of
// radius 1, 16 bands, 24 sectors) and "MorphCube" (the same vertices on a cube of half-size 0.8).
void RegisterMorphMeshes();

class MorphDemoScene : public DemoScene {
public:
    void Build(Scene& scene) override;
    std::string Figures() const override;

    MeshDemo* Morph() const { return morph_.Get(); }

private:
    Handle<MeshDemo> morph_;
};

}  // namespace dangle
