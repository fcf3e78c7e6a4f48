#pragma once
// What ropes and chains need from the level that holds them, without depending on the level.
//
// The level component implements RopeLevelHooks; a rope reaches the level it hangs in as the
// nearest such component on its object or above it (FindInAncestors), so that two levels in one
// scene or process each hear only their own ropes:
//
//   class LevelView : public Component, public RopeLevelHooks, ... {
//       Component& HostComponent() override { return *this; }
//       const DefaultRopeSettings* GetDefaultRopeSettings() const override { return defaultRopeSettings.get(); }
//       void OnRopeCut(Rope& r, glm::vec3 pos) override;
//   };
//
// A rope outside any level tells nobody of its cut, and its tube is kept at the scene's top level.
#include <glm/glm.hpp>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/rope/default_rope_settings.h"

namespace dangle {

class Rope;
class SceneObject;

class RopeLevelHooks {
public:
    virtual ~RopeLevelHooks();

    // The level component; its object is the level object, the new parent of the ropes' tubes.
    virtual Component& HostComponent() = 0;
    SceneObject& LevelObject();
    // `defaultRopeSettings` of the level (may be null).
    virtual const DefaultRopeSettings* GetDefaultRopeSettings() const = 0;
    // Once per rope, right after the rope was cut: the rope's object is already inactive,
    // `hasBeenCut` is true and `ropeSegments` holds the entries before the cut; `position` is the
    // world position of the cut segment.
    virtual void OnRopeCut(Rope& rope, glm::vec3 position) = 0;
};

// Components that finish building themselves when the level's set-up ends (chains). The level
// calls Init on every active one in its hierarchy, passing itself.
class LevelViewInitCallback {
public:
    virtual ~LevelViewInitCallback() = default;
    virtual void Init(RopeLevelHooks& levelView) = 0;
};

}  // namespace dangle
