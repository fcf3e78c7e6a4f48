/*
 * Gets the level object from the implementing component.
 */
#include "game/merge/merge_area_host.h"

#include "engine/scene/scene_object.h"

namespace dangle {

MergeAreaHost::~MergeAreaHost() = default;

// Not callable during base destruction: HostComponent is pure there.
SceneObject& MergeAreaHost::LevelObject() { return HostComponent().Object(); }

}  // namespace dangle
