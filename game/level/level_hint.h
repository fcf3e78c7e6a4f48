#pragma once
// A one-line hint that a level carries for a mechanic it brings in, with the object to put a
// spotlight on (a chain link, a knot, a hidden character, a pipe, the slot row):
//
//   {"type": "LevelHint", "mechanic": "Chains", "text": "Chains cannot be cut: cut the rope above",
//    "target": {"ref": "/children/7"}}
//
// A level may carry several (one per mechanic it brings in). The game shows each at the start of
// the level, the first time only (the store remembers "Hint:" + the mechanic's name); see
// game/ui/mechanic_hint.h. Data only: the level does nothing with it.
#include <string>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace dangle {

enum class LevelMechanic { Chains, FreeJoints, HiddenCharacters, Pipes, RuntimeRopes, FiveSlots };
DANGLE_ENUM_INFO(LevelMechanic, "level mechanic", {LevelMechanic::Chains, "Chains"},
                 {LevelMechanic::FreeJoints, "FreeJoints"}, {LevelMechanic::HiddenCharacters, "HiddenCharacters"},
                 {LevelMechanic::Pipes, "Pipes"}, {LevelMechanic::RuntimeRopes, "RuntimeRopes"},
                 {LevelMechanic::FiveSlots, "FiveSlots"})

class LevelHint : public Component {
    DANGLE_COMPONENT(LevelHint)
public:
    static constexpr const char* SEEN_KEY_PREFIX = "Hint:";

    static void Reflect(FieldBuilder<LevelHint>& b) {
        b.Field("mechanic", &LevelHint::mechanic).Field("text", &LevelHint::text).Field("target", &LevelHint::target);
    }

    LevelMechanic mechanic = LevelMechanic::Chains;
    std::string text;
    Handle<SceneObject> target;  // empty: no spotlight

    // "Hint:Chains", ...: 1 once the hint for the mechanic has been shown.
    std::string SeenKey() const;
    static std::string SeenKey(LevelMechanic m);
};

}  // namespace dangle
