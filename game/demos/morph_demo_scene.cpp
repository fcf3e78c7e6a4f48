/*
 * Builds two meshes with matching vertices, a ball and that ball pushed onto a cube, and a scene
 * in which a moving sphere turns one into the other. The shapes go through the named-mesh
 * registry, so content files and Build share them. Build hands both meshes and the sphere's
 * collider to a MeshDemo, whose vertex records Figures later reads through a handle.
 */
#include "game/demos/morph_demo_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/physics3d/primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "game/demos/ping_pong_mover.h"

namespace dangle {

// Makes (rings + 1) x (sectors + 1) vertices: 16 rings and 24 sectors give 17 x 25 = 425. The last
// column repeats the first one's positions with u = 1 instead of 0.
Mesh MakeUvSphere(float radius, int rings, int sectors) {
    rings = std::max(rings, 2);
    sectors = std::max(sectors, 3);
    Mesh m;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        const float theta = v * glm::pi<float>();
        for (int s = 0; s <= sectors; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(sectors);
            const float phi = u * glm::two_pi<float>();
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            m.positions.push_back(n * radius);
            m.normals.push_back(n);
            m.uvs.emplace_back(u, 1.0f - v);
        }
    }
    const auto at = [&](int r, int s) { return static_cast<uint32_t>(r * (sectors + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sectors; ++s) {
            // Counter-clockwise seen from outside.
            m.indices.insert(m.indices.end(), {at(r, s), at(r, s + 1), at(r + 1, s)});
            // In the top band the first triangle of a quad has two corners at the pole and next to
            // no area; in the bottom band it is this second one.
            m.indices.insert(m.indices.end(), {at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
        }
    m.RecalculateTangents();
    m.RecalculateBounds();
    return m;
}

Mesh ProjectOntoCube(const Mesh& mesh, float halfSize) {
    Mesh m = mesh;
    for (glm::vec3& p : m.positions) {
        // Dividing by the largest coordinate puts the point on a face: (0.3, 0.4, 0) with
        // half-size 0.8 is doubled to (0.6, 0.8, 0). The origin has no direction and stays where
        // it is.
        const float k = std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)});
        if (k > 0.0f) p *= halfSize / k;
    }
    m.RecalculateNormals();
    m.RecalculateTangents();
    m.RecalculateBounds();
    return m;
}

void RegisterMorphMeshes() {
    auto sphere = std::make_shared<Mesh>(MakeUvSphere(1.0f, 16, 24));
    // The cube has to be derived before `sphere` is moved from.
    RegisterNamedMesh("MorphCube", std::make_shared<Mesh>(ProjectOntoCube(*sphere, 0.8f)));
    RegisterNamedMesh("MorphSphere", std::move(sphere));
}

void MorphDemoScene::Build(Scene& scene) {
    if (!FindNamedMesh("MorphSphere") || !FindNamedMesh("MorphCube")) RegisterMorphMeshes();
    std::shared_ptr<const Mesh> source = FindNamedMesh("MorphSphere");
    std::shared_ptr<const Mesh> target = FindNamedMesh("MorphCube");

    SceneObject* sphere = CreatePrimitive(scene, PrimitiveType::Sphere);
    sphere->SetName("MorphSphere");
    sphere->GetTransform().SetLocalScale(glm::vec3(1.6f));
    auto* mover = sphere->Add<PingPongMover>();
    mover->from = {-2.2f, 0.0f, 0.0f};
    mover->to = {2.2f, 0.0f, 0.0f};
    mover->period = 6.0f;
    sphere->GetTransform().SetPosition(mover->from);

    SceneObject* shape = scene.CreateObject("MorphMesh");
    auto* morph = shape->Add<MeshDemo>();
    morph->sourceMesh = source;
    morph->targetMesh = target;
    morph->sphereCollider = sphere->Get<Collider3D>();
    morph_ = morph;
}

std::string MorphDemoScene::Figures() const {
    const MeshDemo* m = morph_.Get();
    if (!m || !m->IsReady()) return "morph not ready";
    int moving = 0;
    for (const MeshDemo::Data& d : m->dataArray) moving += d.lerp > 0.0f && d.lerp < 1.0f ? 1 : 0;
    return "reached " + std::to_string(m->ReachedCount()) + " of " + std::to_string(m->dataArray.size()) +
           " vertices, " + std::to_string(moving) + " on their way";
}

}  // namespace dangle
