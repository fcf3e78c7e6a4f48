#pragma once
// Morphs a mesh vertex by vertex from a source shape to a target shape wherever its vertices come
// inside the world bounding box of a collider.
//
// First frame: `currentMesh` becomes a copy of `sourceMesh` with one record per vertex (lerp 0),
// and the object's mesh filter shows it (one is added when the object has none).
// Every frame, for every vertex in index order: its current position, in world space, inside the
// collider's world box adds 3 x the frame time to its lerp; the vertex is then placed at
// source + (target - source) x lerp clamped to [0, 1]. A vertex needs a third of a second inside
// to arrive; progress never falls, and since the test uses the morphed position a vertex can move
// out of the box while it morphs and stop there. Normals and tangents are recomputed each frame.
//
// In content files the two meshes are mesh names (built-in ones, or those that code registers by
// name: the demonstration's "MorphSphere" and "MorphCube", see morph_demo_scene.h):
//   {"type": "MeshDemo", "sourceMesh": "MorphSphere", "targetMesh": "MorphCube",
//    "sphereCollider": {"ref": "/children/0/components/0"}}
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics3d/collider_3d.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace dangle {

class MeshDemo : public Component {
    DANGLE_COMPONENT(MeshDemo)
public:
    static constexpr float MORPH_SPEED = 3.0f;  // lerp gained per second inside the box

    struct Data {
        Color color;              // never set
        int index = 0;            // the vertex
        float lerp = 0.0f;        // progress; starts at 0 and only grows
        glm::vec3 sourcePos{0.0f};
        glm::vec3 targetPos{0.0f};
    };

    static void Reflect(FieldBuilder<MeshDemo>& b) {
        b.Field("meshRenderer", &MeshDemo::meshRenderer)
            .Field("sourceMesh", &MeshDemo::sourceMesh)
            .Field("targetMesh", &MeshDemo::targetMesh)
            .Field("sphereCollider", &MeshDemo::sphereCollider)
            .Field("lPos", &MeshDemo::lPos);
    }

    Handle<MeshRenderer> meshRenderer;        // authored; nothing reads it
    std::shared_ptr<const Mesh> sourceMesh;
    std::shared_ptr<const Mesh> targetMesh;   // at least as many vertices as sourceMesh, same order
    std::shared_ptr<Mesh> currentMesh;        // the component's own copy of sourceMesh, the one shown
    std::vector<Data> dataArray;
    std::vector<glm::vec3> vertexPos;         // scratch: the current positions
    Handle<Collider3D> sphereCollider;        // its world bounding box is the morphing region
    float lPos = 0.0f;                        // unused

    // Whether the first frame found both meshes usable.
    bool IsReady() const { return ready_; }
    // Vertices whose lerp has reached 1.
    int ReachedCount() const;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool ready_ = false;
    bool reportedNoCollider_ = false;
};

}  // namespace dangle
