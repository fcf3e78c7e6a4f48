#pragma once
// The seven colours of the characters (and None), as stored in content files by name.
#include <string>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"

namespace dangle {

enum class CharacterColorType : int {
    None = 0,
    Orange = 1,
    Blue = 2,
    Green = 3,
    Pink = 4,
    Purple = 5,
    Red = 6,
    Yellow = 7,
};

DANGLE_ENUM_INFO(CharacterColorType, "colour",
                 {CharacterColorType::None, "None"}, {CharacterColorType::Orange, "Orange"},
                 {CharacterColorType::Blue, "Blue"}, {CharacterColorType::Green, "Green"},
                 {CharacterColorType::Pink, "Pink"}, {CharacterColorType::Purple, "Purple"},
                 {CharacterColorType::Red, "Red"}, {CharacterColorType::Yellow, "Yellow"})

// The colour's name ("Red"); the number for a value outside the enumeration.
std::string ColorName(CharacterColorType type);

// The colour in which the design view draws a hanging character of this colour. Throws
// std::out_of_range for a value outside 0 to 7.
Color DebugColor(CharacterColorType type);

}  // namespace dangle
