/*
 * Puts the render components into the type registry: two helpers cover the mesh and camera types,
 * and light, particles and trails are registered directly.
 */
#include "engine/render/render_types.h"

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"

namespace dangle {

void RegisterRenderTypes() {
    RegisterMeshRendererTypes();
    RegisterCameraTypes();
    TypeRegistry::Register<DirectionalLight>();
    TypeRegistry::Register<ParticleSystem>();
    TypeRegistry::Register<TrailRenderer>();
}

}  // namespace dangle
