/*
 * Makes the merge area's types known to the type registry in one call, starting with the engine's
 * animation, 2D physics and mesh types that its objects rely on.
 */
#include "game/merge/merge_types.h"

#include "engine/anim/animator.h"
#include "engine/physics2d/physics2d_world.h"
#include "engine/render/mesh_renderer.h"
#include "game/merge/auto_rotate_in_direction_2d.h"
#include "game/merge/blocks.h"
#include "game/merge/character_color_view.h"
#include "game/merge/character_to_enum_mapping.h"
#include "game/merge/character_view_for_blocks.h"
#include "game/merge/random_points_view.h"

namespace dangle {

void RegisterMergeTypes() {
    RegisterAnimTypes();
    RegisterPhysics2DTypes();
    RegisterMeshRendererTypes();  // the character models and slot pieces carry their meshes
    TypeRegistry::Register<CharacterColorView>();
    TypeRegistry::Register<CharacterViewForBlocks>();
    TypeRegistry::Register<Blocks>();
    TypeRegistry::Register<AutoRotateInDirection2d>();
    TypeRegistry::Register<RandomPointsView>();
    // The colour table is registered as an asset, unlike the types above, which go through
    // Register.
    TypeRegistry::RegisterAsset<CharacterToEnumMapping>();
}

}  // namespace dangle
