/*
 * Makes the level's component types known to the registry that content files are read against. The
 * core, interface, render, rope and merge modules register their own types first, then the level's
 * types follow one call at a time.
 */
#include "game/level/level_types.h"

#include "engine/render/render_types.h"
#include "engine/ui/ui_event_system.h"
#include "game/core/events.h"
#include "game/level/final_trigger.h"
#include "game/level/fixed_point_view.h"
#include "game/level/level_hint.h"
#include "game/level/level_manager.h"
#include "game/level/level_view.h"
#include "game/level/particle_manager.h"
#include "game/level/rope_pipe_view.h"
#include "game/level/runtime_rope_character_generator.h"
#include "game/merge/merge_types.h"
#include "game/rope/rope_types.h"

namespace dangle {

// A level type without a Register call here is not known to the registry through this function,
// even when its header is included above.
void RegisterLevelTypes() {
    RegisterCoreTypes();
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterRopeTypes();
    RegisterMergeTypes();
    TypeRegistry::Register<LevelView>();
    TypeRegistry::Register<LevelManager>();
    TypeRegistry::Register<FixedPointView>();
    TypeRegistry::Register<DynamicJointView>();
    TypeRegistry::Register<RuntimeRopeCharacterGenerator>();
    TypeRegistry::Register<RopePipeView>();
    TypeRegistry::Register<FinalTriggerForFallObjects>();
    TypeRegistry::Register<FinalTriggerForDestroy>();
    TypeRegistry::Register<ParticleManager>();
    TypeRegistry::Register<LevelHint>();
}

}  // namespace dangle
