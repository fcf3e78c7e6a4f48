/*
 * Passes a tear request on to the shared Events hub and puts both component types in the type
 * registry.
 */
#include "game/core/events.h"

#include "engine/reflect/type_info.h"

namespace dangle {

void Cube::TearRope(int /*index*/) {
    Events* events = Events::Instance();
    if (!events || events->OnTearRope.Empty()) return;
    events->OnTearRope.Invoke();
}

void RegisterCoreTypes() {
    TypeRegistry::Register<Events>();
    TypeRegistry::Register<Cube>();
}

}  // namespace dangle
