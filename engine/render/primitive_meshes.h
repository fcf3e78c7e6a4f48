#pragma once
// Meshes of the basic shapes, generated in code, centred on the origin:
//   sphere    diameter 1;
//   capsule   diameter 1, 2 high along y (two half spheres on a cylinder of height 1);
//   box       1 x 1 x 1;
//   cylinder  diameter 1, 2 high along y, with flat caps;
//   plane     10 x 10 in the x-z plane, facing +y, 10 x 10 cells;
//   quad      1 x 1 in the x-y plane, facing -z (towards a camera that looks along +z).
// The sizes match the unit primitives of the 3D physics.
//
// Every mesh has unit normals pointing out of the shape, texture coordinates (v growing upwards)
// and tangents; its triangles turn counter-clockwise about their outward normal (the cross product
// of the first two edges points out). Rounded shapes share the vertices of their smooth surfaces;
// edges (box, cylinder rims) have a vertex on each side.
#include <memory>
#include <string_view>

#include "engine/render/mesh.h"

namespace dangle {

enum class PrimitiveMesh { Sphere, Capsule, Box, Cylinder, Plane, Quad };

// The name content files use: "Sphere", "Capsule", "Cube", "Cylinder", "Plane", "Quad".
const char* PrimitiveMeshName(PrimitiveMesh type);
bool PrimitiveMeshFromName(std::string_view name, PrimitiveMesh& out);

Mesh MakeSphereMesh(float radius = 0.5f, int rings = 16, int sectors = 24);
Mesh MakeCapsuleMesh(float radius = 0.5f, float height = 2.0f, int capRings = 8, int sectors = 24);
Mesh MakeBoxMesh(glm::vec3 size = glm::vec3(1.0f));
Mesh MakeCylinderMesh(float radius = 0.5f, float height = 2.0f, int sectors = 24);
Mesh MakePlaneMesh(float size = 10.0f, int cells = 10);
Mesh MakeQuadMesh(float size = 1.0f);
Mesh MakePrimitiveMesh(PrimitiveMesh type);

// One mesh of each type for the whole program, built on first use. It is shared by everything that
// shows the primitive: never edit it (copy it and edit the copy).
std::shared_ptr<Mesh> SharedPrimitiveMesh(PrimitiveMesh type);

}  // namespace dangle
