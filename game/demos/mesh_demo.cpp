/*
 * Morphs a private copy of one mesh towards another, vertex by vertex, wherever the copy passes
 * through a collider's bounds. The first frame checks the meshes, installs the copy in the mesh
 * filter and records both end positions of each vertex. Later frames advance the progress kept in
 * `dataArray` and rebuild the copy from it; they do nothing unless that set-up finished.
 */
#include "game/demos/mesh_demo.h"

#include <algorithm>
#include <string>

#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"

namespace dangle {

void MeshDemo::OnFirstFrame() {
    const LogContext ctx = ContextOf(Object());
    if (!sourceMesh || !targetMesh) {
        Log::Error(std::string("MeshDemo: ") + (!sourceMesh ? "sourceMesh" : "targetMesh") +
                       " is not set; nothing morphs",
                   ctx);
        return;
    }
    // Vertices are paired by index, so a shorter target would be read past its end. Extra target
    // vertices are ignored: with 100 in the source and 120 in the target, the first 100 are used.
    if (targetMesh->VertexCount() < sourceMesh->VertexCount()) {
        Log::Error("MeshDemo: targetMesh has " + std::to_string(targetMesh->VertexCount()) +
                       " vertices, fewer than the " + std::to_string(sourceMesh->VertexCount()) +
                       " of sourceMesh; nothing morphs",
                   ctx);
        return;
    }
    // The frames reshape this copy, so `sourceMesh` keeps its own shape.
    currentMesh = std::make_shared<Mesh>(*sourceMesh);
    MeshFilter* filter = Object().Get<MeshFilter>();
    if (!filter) filter = Object().Add<MeshFilter>();
    filter->mesh = currentMesh;
    filter->dynamic = true;  // reshaped in place every frame
    const size_t n = currentMesh->VertexCount();
    dataArray.assign(n, Data{});
    for (size_t v = 0; v < n; ++v) {
        Data& d = dataArray[v];
        d.index = static_cast<int>(v);
        d.lerp = 0.0f;
        d.sourcePos = sourceMesh->positions[v];
        d.targetPos = targetMesh->positions[v];
    }
    ready_ = true;
}

void MeshDemo::OnFrame() {
    if (!ready_) return;
    const Collider3D* collider = sphereCollider.Get();
    if (!collider && !reportedNoCollider_) {
        reportedNoCollider_ = true;
        Log::Error("MeshDemo: sphereCollider is not set; no vertex is inside a region", ContextOf(Object()));
    }
    // The region is the collider's bounding volume, not its exact surface, so a vertex can count
    // as inside without touching the collider.
    const Bounds region = collider ? collider->WorldBounds() : Bounds{};
    const glm::mat4 toWorld = GetTransform().LocalToWorld();
    const float gain = GetScene()->Clock().deltaTime * MORPH_SPEED;

    vertexPos = currentMesh->positions;
    for (Data& d : dataArray) {
        glm::vec3& pos = vertexPos[static_cast<size_t>(d.index)];
        const glm::vec3 p = glm::vec3(toWorld * glm::vec4(pos, 1.0f));
        // Tests where the vertex is now, partly morphed, not where it started. Progress is never
        // reduced, so a vertex that leaves the region keeps its shape.
        if (region.Contains(p)) d.lerp += gain;
        // Blends from the stored ends, so rounding errors do not build up over frames. From x = 0
        // to x = 4, a `lerp` of 0.25 gives 1; values above 1 stay at the target.
        pos = d.sourcePos + (d.targetPos - d.sourcePos) * std::clamp(d.lerp, 0.0f, 1.0f);
    }
    currentMesh->positions = vertexPos;
    // Derived from the positions, so these calls must follow the assignment above.
    currentMesh->RecalculateNormals();
    currentMesh->RecalculateTangents();
    currentMesh->RecalculateBounds();
}

// Progress is stored unclamped and may exceed 1, hence the comparison with >=. Gives 0 before
// set-up, when the array is empty.
int MeshDemo::ReachedCount() const {
    return static_cast<int>(std::count_if(dataArray.begin(), dataArray.end(), [](const Data& d) { return d.lerp >= 1.0f; }));
}

}  // namespace dangle
