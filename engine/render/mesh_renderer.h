#pragma once
// The two components that put a mesh on screen: `MeshFilter` holds the mesh of its object and
// `MeshRenderer` draws it with its material (its `enabled` switch shows and hides it). Drawing
// itself belongs to the renderer; in headless runs these only carry data. `MeshCollider` carries a
// mesh as a collider's shape.
//
// In content files a filter names one of the built-in meshes, {"type": "MeshFilter", "mesh":
// "Sphere"} (see primitive_meshes.h), and a renderer carries its material, {"type": "MeshRenderer",
// "material": {"color": "#3080F0"}}. Copies of a filter share its mesh.
#include <memory>
#include <string>

#include "engine/reflect/type_info.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace dangle {

// Meshes made by code under a name that content files can use wherever a mesh is written (a
// demonstration registers the shapes it morphs between). A later registration of a name replaces
// the earlier one; built-in names cannot be taken.
void RegisterNamedMesh(const std::string& name, std::shared_ptr<Mesh> mesh);
std::shared_ptr<Mesh> FindNamedMesh(const std::string& name);

// A mesh field: shared on copy; in content files the name of a built-in mesh or of a mesh
// registered by name, or null.
template <>
struct Codec<std::shared_ptr<Mesh>> : PlainCodec<std::shared_ptr<Mesh>> {
    std::string TypeName() const override { return "mesh name"; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override;
};

// A mesh that its holder only reads: written like a mesh field.
template <>
struct Codec<std::shared_ptr<const Mesh>> : PlainCodec<std::shared_ptr<const Mesh>> {
    std::string TypeName() const override { return "mesh name"; }
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& p) const override {
        std::shared_ptr<Mesh> mesh;
        if (!Codec<std::shared_ptr<Mesh>>().Load(&mesh, j, ctx, p)) return false;
        *static_cast<std::shared_ptr<const Mesh>*>(dst) = std::move(mesh);
        return true;
    }
};

class MeshFilter : public Component {
    DANGLE_COMPONENT(MeshFilter)
public:
    static void Reflect(FieldBuilder<MeshFilter>& b) {
        b.Field("mesh", &MeshFilter::mesh).Field("dynamic", &MeshFilter::dynamic);
    }

    std::shared_ptr<Mesh> mesh;
    // The mesh changes often (rebuilt in place): the renderer streams it every frame. A mesh that
    // is not dynamic is uploaded once; after editing it, call MarkChanged().
    bool dynamic = false;

    void MarkChanged() { ++version_; }
    uint64_t Version() const { return version_; }

private:
    uint64_t version_ = 0;
};

class MeshRenderer : public Component {
    DANGLE_COMPONENT(MeshRenderer)
public:
    static void Reflect(FieldBuilder<MeshRenderer>& b) { b.Field("material", &MeshRenderer::material); }

    Material material;
};

// A collider shaped like a mesh: `sharedMesh` is the mesh it stands for, shared with whoever
// builds it (a rope's tube hands it the mesh it draws). Nothing queries it in play; it carries the
// shape for tools and tests that want the drawn geometry as a solid.
class MeshCollider : public Component {
    DANGLE_COMPONENT(MeshCollider)
public:
    static void Reflect(FieldBuilder<MeshCollider>& b) { b.Field("sharedMesh", &MeshCollider::sharedMesh); }

    std::shared_ptr<Mesh> sharedMesh;
};

void RegisterMeshRendererTypes();

}  // namespace dangle
