/*
 * Finds the level object through the component that implements the hooks.
 */
#include "game/rope/rope_level_hooks.h"

#include "engine/scene/scene_object.h"

namespace dangle {

RopeLevelHooks::~RopeLevelHooks() = default;

SceneObject& RopeLevelHooks::LevelObject() { return HostComponent().Object(); }

}  // namespace dangle
