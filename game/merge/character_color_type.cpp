/*
 * Turns a colour value into a name or a drawing colour; only the drawing colour rejects values
 * outside the enumeration.
 */
#include "game/merge/character_color_type.h"

#include <array>
#include <stdexcept>

namespace dangle {

std::string ColorName(CharacterColorType type) {
    const char* name = EnumName(type);
    if (*name) return name;
    return std::to_string(static_cast<int>(type));
}

Color DebugColor(CharacterColorType type) {
    // Indexed by the enum's number, so the order must follow CharacterColorType: entry 6 is Red.
    static constexpr std::array<Color, 8> COLORS = {
        Color(1, 1, 1),
        Color(1, 100 / 255.0f, 0),
        Color(0, 0, 1),
        Color(0, 1, 0),
        Color(1, 105 / 255.0f, 180 / 255.0f),
        Color(128 / 255.0f, 0, 128 / 255.0f),
        Color(1, 0, 0),
        Color(1, 235 / 255.0f, 4 / 255.0f),
    };
    const int i = static_cast<int>(type);
    // Checked while still signed, before the cast to size_t.
    if (i < 0 || i >= static_cast<int>(COLORS.size()))
        throw std::out_of_range("no debug colour for colour value " + std::to_string(i));
    return COLORS[static_cast<size_t>(i)];
}

}  // namespace dangle
