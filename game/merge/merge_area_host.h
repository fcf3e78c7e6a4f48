#pragma once
// What the merge area needs from the level that holds it. The level component implements this
// interface and makes itself the instance in its creation step; the merge area reaches the level
// that exists now through `MergeAreaHost::Instance()`.
//
//   class LevelView : public Component, public MergeAreaHost {
//       void OnCreate() override { MergeAreaHost::SetInstance(this); ... }
//       Component& HostComponent() override { return *this; }
//       ...
//   };
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace dangle {

struct CharacterToEnumMapping;
class CharacterViewForBlocks;
class GameLogic;
class RandomPointsView;
class SceneObject;

class MergeAreaHost {
public:
    virtual ~MergeAreaHost();

    // The level that exists now: the host most recently made the instance, or nullptr when none
    // was or its component has been destroyed since.
    static MergeAreaHost* Instance();
    // Makes `host` the instance (nullptr clears it). The host's component must exist already.
    static void SetInstance(MergeAreaHost* host);

    // The level component itself; its object is the level object: the new parent of landed
    // characters and the host of the reveal routines.
    virtual Component& HostComponent() = 0;
    SceneObject& LevelObject();

    // `characterToEnumMapping`: colour to character template table; may be null.
    virtual const CharacterToEnumMapping* GetCharacterToEnumMapping() const = 0;
    // `randomPointsView`: scatter points for waiting characters; may be null (characters then wait
    // where they are).
    virtual RandomPointsView* GetRandomPointsView() const = 0;
    // `gameLogic`: the merge-area logic of the level; null until the level has set itself up.
    virtual GameLogic* GetGameLogic() const = 0;

    // Once for each merged character, in row order, when its merge starts; the character still
    // exists and stands at its slot (it is destroyed 0.4 s later).
    virtual void OnObjectMerged(CharacterViewForBlocks& character) = 0;
    // Once per level, when the placement that filled the row without a merge is completed.
    virtual void OnGameOver() = 0;
};

}  // namespace dangle
