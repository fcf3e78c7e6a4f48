#pragma once
// What the merge area needs from the level that holds it. The level component implements this
// interface and hands itself to its merge-area logic when it makes it (GameLogic(host)); the
// characters' own components find the level they hang or stand in as the nearest host on their
// object or above it (FindInAncestors). Nothing looks the level up process-wide, so two levels can
// run side by side.
//
//   class LevelView : public Component, public MergeAreaHost {
//       void SetUp() { gameLogic = std::make_unique<GameLogic>(this); ... }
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
