/*
 * Resolves the mesh names in content files to shared meshes and registers the component types that
 * go with them. A name is tried as a shape, then as a mesh registered by code, then as a
 * primitive. Registration refuses the built-in names, so a registered mesh cannot hide one of
 * them.
 */
#include "engine/render/mesh_renderer.h"

#include <map>

#include "engine/render/primitive_meshes.h"
#include "engine/render/shape_meshes.h"

namespace dangle {
namespace {

// A function-local static is built on first use, so registering works even during static
// initialisation.
std::map<std::string, std::shared_ptr<Mesh>>& NamedMeshes() {
    static std::map<std::string, std::shared_ptr<Mesh>> meshes;
    return meshes;
}

}  // namespace

void RegisterNamedMesh(const std::string& name, std::shared_ptr<Mesh> mesh) {
    PrimitiveMesh type{};
    ShapeMesh shape{};
    // A built-in name is ignored silently. Any other name registered again replaces the entry,
    // while holders of the earlier mesh keep it.
    if (PrimitiveMeshFromName(name, type) || ShapeMeshFromName(name, shape)) return;
    NamedMeshes()[name] = std::move(mesh);
}

std::shared_ptr<Mesh> FindNamedMesh(const std::string& name) {
    const auto& meshes = NamedMeshes();
    auto it = meshes.find(name);
    return it == meshes.end() ? nullptr : it->second;
}

bool Codec<std::shared_ptr<Mesh>>::Load(void* dst, const nlohmann::json& j, LoadContext& ctx,
                                        const std::string& p) const {
    auto& mesh = *static_cast<std::shared_ptr<Mesh>*>(dst);
    if (j.is_null()) {
        mesh.reset();
        return true;
    }
    PrimitiveMesh type{};
    ShapeMesh shape{};
    if (j.is_string() && ShapeMeshFromName(j.get<std::string>(), shape)) {
        mesh = SharedShapeMesh(shape);
        return true;
    }
    if (j.is_string())
        if (std::shared_ptr<Mesh> named = FindNamedMesh(j.get<std::string>())) {
            mesh = std::move(named);
            return true;
        }
    // The string test comes first because get<std::string>() throws on other JSON types. On
    // failure the destination keeps its previous mesh.
    if (!j.is_string() || !PrimitiveMeshFromName(j.get<std::string>(), type)) {
        ctx.Error(p, "expected a mesh name (Sphere, Capsule, Cube, Cylinder, Plane or Quad, or a shape of "
                     "shape_meshes.h: Disc, Ring, Triangle, Square, Diamond, Star, Heart, Plus, Question, Torus, Bead, or a mesh registered by name), got " +
                         (j.is_string() ? "\"" + j.get<std::string>() + "\"" : JsonTypeName(j)));
        return false;
    }
    mesh = SharedPrimitiveMesh(type);
    return true;
}

void RegisterMeshRendererTypes() {
    TypeRegistry::Register<MeshFilter>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<MeshCollider>();
}

}  // namespace dangle
