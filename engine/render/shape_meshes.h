#pragma once
// Badge and symbol meshes, generated in code: flat shapes given a little thickness, and a ring for
// chain links. Each is centred on the origin and fits a box 1 unit across in x and y; flat shapes
// lie in the x-y plane, 0.2 thick along z, their face towards -z (a camera that looks along +z sees
// it). Content files name them like the primitives: {"type": "MeshFilter", "mesh": "Star"}.
//
//   Disc      a round disc, diameter 1
//   Ring      a flat annulus, outer diameter 1, inner 0.56
//   Triangle  an upright triangle
//   Square    a square of side 0.84
//   Diamond   a tall rhombus, 0.72 wide, 1 high
//   Star      a five-pointed star, point up
//   Heart     a heart
//   Plus      a plus sign, arms 0.34 thick
//   Question  a question mark (a hook and a dot)
//   Torus     a round ring in the x-y plane, outer diameter 1, tube diameter 0.24 (chain links)
//   Bead      a sphere of diameter 1 with few faces, for small round parts (eyes, feet, knots)
//
// Like the primitives, the meshes have unit normals pointing out of the shape (flat faces and side
// walls get their own vertices), texture coordinates and tangents, and triangles that turn
// counter-clockwise about their outward normal.
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/mesh.h"

namespace dangle {

enum class ShapeMesh { Disc, Ring, Triangle, Square, Diamond, Star, Heart, Plus, Question, Torus, Bead };

const char* ShapeMeshName(ShapeMesh type);
bool ShapeMeshFromName(std::string_view name, ShapeMesh& out);
// Every shape, in the order of the enumeration.
const std::vector<ShapeMesh>& AllShapeMeshes();

Mesh MakeShapeMesh(ShapeMesh type);
// One mesh per shape for the whole program, built on first use; shared, never edit it.
std::shared_ptr<Mesh> SharedShapeMesh(ShapeMesh type);

// The outline of a flat shape (counter-clockwise in x-y), star-shaped about `centre`: every ray
// from the centre crosses it once. Extruded `depth` along z, centred on z = 0, into `mesh`.
void AppendExtrudedOutline(Mesh& mesh, const std::vector<glm::vec2>& outline, glm::vec2 centre, float depth);
// A torus about the z axis: ring radius `major`, tube radius `minor`.
Mesh MakeTorusMesh(float major, float minor, int rings = 24, int sides = 12);

}  // namespace dangle
