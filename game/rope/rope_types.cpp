/*
 * Makes the rope and chain types known to the type registry, after the physics and mesh types they
 * build on. Components and the settings asset go through separate registration calls.
 */
#include "game/rope/rope_types.h"

#include "engine/physics2d/physics2d_world.h"
#include "engine/render/mesh_renderer.h"
#include "game/rope/chain.h"
#include "game/rope/default_rope_settings.h"
#include "game/rope/rope.h"
#include "game/rope/rope_renderer.h"
#include "game/rope/rope_segment_view.h"

namespace dangle {

void RegisterRopeTypes() {
    RegisterPhysics2DTypes();
    RegisterMeshRendererTypes();
    TypeRegistry::Register<Rope>();
    TypeRegistry::Register<RopeRenderer>();
    TypeRegistry::Register<RopeSegmentView>();
    TypeRegistry::Register<IncreaseRopeLength>();
    TypeRegistry::Register<Chain>();
    TypeRegistry::RegisterAsset<DefaultRopeSettings>();
}

}  // namespace dangle
