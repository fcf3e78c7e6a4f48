/*
 * Builds a scene object with the collider that matches a primitive type, then hands it to one
 * process-wide dressing function, which may add more to it.
 */
#include "engine/physics3d/primitives.h"

#include "engine/physics3d/collider_3d.h"

namespace dangle {

namespace {
PrimitiveDressing& Dressing() {
    static PrimitiveDressing dressing;
    return dressing;
}
}  // namespace

const char* PrimitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere: return "Sphere";
        case PrimitiveType::Box: return "Cube";
        case PrimitiveType::Cylinder: return "Cylinder";
    }
    return "Primitive";
}

SceneObject* CreatePrimitive(Scene& scene, PrimitiveType type, SceneObject* parent) {
    SceneObject* o = scene.CreateObject(PrimitiveName(type), parent);
    switch (type) {
        case PrimitiveType::Sphere: o->Add<SphereCollider3D>(); break;
        case PrimitiveType::Box: o->Add<BoxCollider3D>(); break;
        case PrimitiveType::Cylinder: o->Add<CylinderCollider3D>(); break;
    }
    // An empty std::function throws when called, so without a dressing the object keeps just its
    // collider. Objects made earlier aren't dressed afterwards.
    if (Dressing()) Dressing()(*o, type);
    return o;
}

void SetPrimitiveDressing(PrimitiveDressing dressing) { Dressing() = std::move(dressing); }

}  // namespace dangle
