#pragma once
// The two components that put a mesh on screen: `MeshFilter` holds the mesh of its object and
// `MeshRenderer` draws it (its `enabled` switch shows and hides it). Drawing itself belongs to the
// renderer; in headless runs these only carry data.
#include <memory>

#include "engine/reflect/type_info.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace dangle {

class MeshFilter : public Component {
    DANGLE_COMPONENT(MeshFilter)
public:
    std::shared_ptr<Mesh> mesh;
    // The mesh changes often (rebuilt in place): the renderer should stream it.
    bool dynamic = false;
};

class MeshRenderer : public Component {
    DANGLE_COMPONENT(MeshRenderer)
};

inline void RegisterMeshRendererTypes() {
    TypeRegistry::Register<MeshFilter>();
    TypeRegistry::Register<MeshRenderer>();
}

}  // namespace dangle
