/*
 * Finds a template by a linear search of the table; a hidden character skips the search, so its
 * colour needs no row.
 */
#include "game/merge/character_to_enum_mapping.h"

#include "engine/services/log.h"

namespace dangle {

const SceneObject* CharacterToEnumMapping::GetTemplate(CharacterColorType characterColorType, bool isHidden) const {
    if (isHidden) return hiddenChacacter.Get();
    for (const Char2EnumMap& row : char2EnumMap)
        if (row.characterColorType == characterColorType) return row.template_.Get();
    Log::Error("CharacterToEnumMapping has no template for colour " + ColorName(characterColorType));
    return nullptr;
}

}  // namespace dangle
