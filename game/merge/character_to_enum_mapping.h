#pragma once
// The data asset that maps each colour to its character template, plus the template that a hidden
// character wears whatever its colour. Shared by every level that names it.
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/scene/scene_object.h"
#include "game/merge/character_color_type.h"

namespace dangle {

struct CharacterToEnumMapping {
    static constexpr const char* TYPE_NAME = "CharacterToEnumMapping";

    // One row of the table.
    struct Char2EnumMap {
        static constexpr const char* TYPE_NAME = "Char2EnumMap";
        CharacterColorType characterColorType = CharacterColorType::None;
        // The character template for that colour (a prototype root; copy it to use it). Named
        // "template" in content files.
        Handle<SceneObject> template_;

        static void Reflect(FieldBuilder<Char2EnumMap>& b) {
            b.Field("characterColorType", &Char2EnumMap::characterColorType).Field("template", &Char2EnumMap::template_);
        }
    };

    std::vector<Char2EnumMap> char2EnumMap;
    Handle<SceneObject> hiddenChacacter;

    static void Reflect(FieldBuilder<CharacterToEnumMapping>& b) {
        b.Field("char2EnumMap", &CharacterToEnumMapping::char2EnumMap)
            .Field("hiddenChacacter", &CharacterToEnumMapping::hiddenChacacter);
    }

    // `hiddenChacacter` when `isHidden`; otherwise the template of the first row, in table order,
    // of that colour. A colour without a row has no template: the error log names it and the
    // result is nullptr, and the step that asked stops there.
    const SceneObject* GetTemplate(CharacterColorType characterColorType, bool isHidden) const;
};

}  // namespace dangle
