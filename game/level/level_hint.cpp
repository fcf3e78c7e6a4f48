/*
 * Joins a fixed prefix and the mechanic's enum name into a hint's store key.
 */
#include "game/level/level_hint.h"

#include "engine/reflect/codecs.h"

namespace dangle {

std::string LevelHint::SeenKey(LevelMechanic m) { return std::string(SEEN_KEY_PREFIX) + EnumName(m); }

std::string LevelHint::SeenKey() const { return SeenKey(mechanic); }

}  // namespace dangle
