#include "game/demos/demos_types.h"

#include "engine/render/mesh_renderer.h"

#include "game/demos/dynamic_wire.h"
#include "game/demos/mesh_demo.h"
#include "game/demos/morph_demo_scene.h"
#include "game/demos/ping_pong_mover.h"

namespace dangle {

void RegisterDemoTypes() {
    TypeRegistry::Register<DynamicWire>();
    TypeRegistry::Register<DynamicWireSegment>();
    TypeRegistry::Register<MeshDemo>();
    TypeRegistry::Register<PingPongMover>();
    RegisterMeshRendererTypes();  // the wire's segments and the morph carry mesh filters and renderers
    RegisterMorphMeshes();
}

}  // namespace dangle
