#pragma once
// The tube drawn along a rope: a ring of vertices around each point of the chain, joined ring to
// ring by quads, in world coordinates (the renderer's object sits at the origin with unit scale).
//
// Notation: N chain points P[0..N-1], s subdivisions, S = s + 1 vertices per ring, arc angle A and
// initial offset o in degrees, radius r, step = A / s. Ring k turns v = (0, 0, 1) (first by o) about
// the axis P[k+1] - P[k] (the last link for the last ring) in steps of `step`, vertex j at
// P[k] + unit(v) * r. Texture coordinates (j / s, k / (N - 1)); triangles i, i+1, i+1+S and
// i, i+1+S, i+S for i = k * S + j, facing outward. A zero axis (two equal points) leaves v
// unchanged: that ring collapses onto one point, and every value stays finite.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace dangle {

class RopeRenderer : public Component {
    DANGLE_COMPONENT(RopeRenderer)
public:
    static void Reflect(FieldBuilder<RopeRenderer>& b);

    int subdivisions = 0;  // after a build: vertices per ring (requested subdivisions + 1)
    float arcAngle = 360.0f;
    std::shared_ptr<Mesh> mesh;
    Handle<MeshFilter> meshFilter;
    Handle<MeshCollider> meshCollider;  // this object's mesh collider, if it has one: it gets the mesh
    Handle<MeshRenderer> meshRenderer;  // authored: the rope switches it before any mesh exists
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    std::vector<glm::vec2> uv;
    bool isInitialized = false;

    // Builds a new mesh for `positions` (world points in chain order) and hands it to the mesh
    // filter and, when the object has one, the mesh collider. Fewer than 2 points build nothing
    // (the new mesh stays empty) and leave isInitialized false.
    void GenerateMesh(const std::vector<glm::vec3>& positions, float arcAngle, float radius, int subdivisions,
                      int initialAngleOffset);
    // Reshapes the mesh of the last build in place. Expects the same number of points; given
    // another number (or before any build) it builds anew instead.
    void UpdateMesh(const std::vector<glm::vec3>& positions, float arcAngle, float radius, int subdivisions,
                    int initialAngleOffset);
    // Hands vertices, triangles and texture coordinates to the mesh and recomputes its normals.
    void UpdateMesh();
    // World position (0, 0, 0) and local scale (1, 1, 1).
    void ResetTransformation();

    // v turned by `degrees` about `axis` (unchanged for a zero axis).
    static glm::vec3 Rotate(const glm::vec3& v, float degrees, const glm::vec3& axis);

private:
    void ComputeRings(const std::vector<glm::vec3>& positions, float arcAngle, float radius, int s, int offset);
    void ComputeUvAndTriangles(size_t n, int s);
};

}  // namespace dangle
